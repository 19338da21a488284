// The main window: the skinned panel with the caller display, the status
// light and the monitored number. Its creation is the program's start-up
// sequence; its destruction ends the message loop.

#include "shell/win32/shell.h"  // first: Windows Sockets before windows.h
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calls/callerlist.h"
#include "config/config.h"
#include "config/settings.h"
#include "config/validate.h"
#include "config/win32/password_dlg.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "protocol/app_hooks.h"
#include "protocol/event.h"
#include "protocol/nuvproto.h"
#include "protocol/trace.h"
#include "shell/account.h"
#include "shell/main_layout.h"
#include "shell/main_timer.h"
#include "shell/msgbox.h"
#include "shell/receive_error.h"
#include "shell/win32/help_open.h"
#include "shell/win32/shell.h"
#include "skin/bands_generated.h"
#include "skin/win32/button_layer.h"
#include "skin/win32/skin.h"

// The popup of the caller display, built by BuildClientMenu, shown by TrackClientMenu; its two log
// items are greyed or enabled by EnableLogMenuItems.
HMENU hClientMenu;
// The button layer over the panel, created in Do_WM_CREATE with child id 1000 and given its own
// region; OpenAccountPage owns the shell call to it.
HWND hClientButtons;
// Set by TryCloseHiddenWindow_Proc when it raised another window; TryCloseHiddenWindow clears it
// before each enumeration.
int OtherWindowActivated;
// The main window's screen rectangle once it has its size.
static RECT MainWindowRect;

namespace {

RECT ToRect(const MainRect &r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The setting as a number, or fallback when it does not start with one.
int ReadInt(const char *text, int fallback) {
  int value;
  // sscanf skips leading blanks and stops at the first non-digit, so "30s" gives 30 and "" or "x"
  // gives fallback.
  return std::sscanf(text, "%d", &value) == 1 ? value : fallback;
}

void BuildClientMenu() {
  hClientMenu = CreatePopupMenu();
  char text[96];
  const struct {
    unsigned textId;
    int command;
  } items[] = {{1696, kCmdClearLog}, {1697, kCmdOpenLog}, {0, 0},
               {1698, kCmdClose},    {0, 0},            {1699, kCmdAbout}};
  for (const auto &item : items) {
    if (!item.command) {
      AppendMenuA(hClientMenu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    PlatLoadString(item.textId, text, sizeof text);
    AppendMenuA(hClientMenu, MF_STRING, item.command, text);
  }
}

// Fills the protocol's start-up record from the settings and starts it.
int StartProtocol() {
  NuvProtoParams params = {};
  params.userId = CrunchPhoneNumber(Config.USERID);
  params.password = Config.PASSWORD;
  params.version = Config.VERSION;
  int service;
  // A SERVICE that does not start with a number falls back to the string table's default, and to
  // -1 if that is not numeric either.
  if (std::sscanf(Config.SERVICE, "%d", &service) != 1) {
    char text[96];
    PlatLoadString(kIdsServiceDefault, text, sizeof text);
    service = ReadInt(text, -1);
  }
  params.service = service;
  params.packetTimeout = ReadInt(Config.PACKETTIMEOUT, -1);
  // Every numeric setting that cannot be read is passed as -1, as retryInterval always is.
  params.retryInterval = -1;
  params.dutySeconds = ReadInt(Config.DUTY, -1);
  params.maxResends = ReadInt(Config.PACKETRESENDS, -1);
  params.fallbackSeconds = static_cast<int>(Config_readOnly.fallbackSeconds);
  params.switchSeconds = static_cast<int>(Config_readOnly.switchSeconds);
  params.loginValidSeconds = static_cast<int>(Config_readOnly.loginValidSeconds);
  params.fallbackCallback = NuvEventProvideFallbackServer;
  return NuvProtoInit(&nuvLogin, &params);
}

LRESULT Do_WM_CREATE(HWND window) {
  hMainScreen = window;
  if (std::atoi(Config.DEBUG) == 1) Debug_OpenTraceWindow();
  BuildClientMenu();

  const int numberOk = CheckConfigNUVNumber();
  const int passwordOk = CheckConfigPassword();
  // An invalid password is wiped from the settings before the dialog opens.
  if (!passwordOk) Config.PASSWORD[0] = '\0';
  if (!numberOk || !passwordOk) {
    // When the dialog returns -1, creation still returns 0; the posted WM_CLOSE reaches ExitNUV
    // through Do_WayOut once creation is over.
    if (CreatePasswordDialog(hInst, window) == -1) {
      PostMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    }
  }

  const int started = StartProtocol();
  if (started != 0) {
    // Codes 6, 10 and 11 are shown with the code as insert 1; any other nonzero code gets the
    // generic text.
    if (started == 6 || started == 10 || started == 11)
      errorMessageBox(nullptr, 1435, 1441, started);
    else
      stringMessageBox(nullptr, 1435, 1436, kMbIconError);
    // The window is still being created: it closes once its creation is over.
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  NuvEventConnectionType(&nuvLogin, Config.RAS[0] == '1' ? 1 : 0);
  // Only FD_READ is asked for; each notification comes back as WM_NUV_SOCKET and goes to
  // Do_WSA_ASYNC.
  WSAAsyncSelect(static_cast<SOCKET>(nuvLogin.local.socket), window, WM_NUV_SOCKET, FD_READ);

  // Returning -1 from WM_CREATE makes the window's creation fail.
  if (!LoadAllBitmaps(hInst, window)) return -1;
  LoadSounds(hInst);
  // A failed outline was told and the close request posted: nothing more
  // is started for a window that is about to close.
  if (!CreateWindowRegion(ClientRegionRectCount, ClientRegionRect, window)) return 0;
  SetUpRas();
  // The window takes the size of its region's bounding rectangle; MainWindowRect then holds its
  // screen rectangle.
  SetWindowPos(window, nullptr, 0, 0, ClientRegionRectBound.right, ClientRegionRectBound.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(window, &MainWindowRect);

  hClientButtons = CreateWindowExA(0, "NEWSTATIC", "", WS_CHILD | WS_VISIBLE | BS_LEFT, 0, 0,
                                   kMainWidth, kMainHeight, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000)), hInst, nullptr);
  // The layer is shaped by its own rectangle list, as the main window was; a failure returns 0 as
  // above.
  if (!CreateWindowRegion(ClientButtonsRegionRectCount, ClientButtonsRegionRect, hClientButtons))
    return 0;

  char caption[80];
  // The caption is text 1121 with the user id as insert; the panel and the hidden window get the
  // same caption.
  LoadFmtMessage(1121, caption, sizeof caption, Config.USERID);
  SetWindowTextA(window, caption);
  SetWindowTextA(hNuvMainScreen, caption);

  SetTimer(window, 1, 1000, MainTimerProc);
  StartTrayIcon(hInst, window);
  VcLoadList();

  SplashTimer = 3;
  CreateDialogA(hInst, MAKEINTRESOURCEA(kDialogSplash), nullptr, SplashWndProc);
  return 0;
}

void Do_WM_DESTROY() {
  // The last save may show a box: nothing may log in again meanwhile.
  StopProtocol();
  RemoveTrayIcon();
  // Cleared before the final save, so UpdateLedDisplay and UpdateCallerSpot draw nothing and
  // TryCloseHiddenWindow no longer counts the panel.
  hMainScreen = nullptr;
  VcSaveListFinal();
  DestroyBitmaps();
  UnloadSounds();
  // Ends the message loop, as the file's purpose requires.
  PostQuitMessage(0);
}

LRESULT Do_WM_ERASEBKGND(HWND, HDC dc) {
  DrawClientBackground(dc);
  DrawClientTitleEnd(dc);
  VcList(GetCallerInView());
  SetStateLED(hMainScreen, LoggedIn);
  DrawNuvIdNumber(dc);
  // Returning 1 tells Windows the background is drawn.
  return 1;
}

LRESULT Do_WM_NCHITTEST(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The default hit test runs first so any non-client code is kept; only client hits in the top
  // strip become HTCAPTION, which lets a drag there move the window.
  const LRESULT hit = DefWindowProcA(window, message, wParam, lParam);
  if (hit != HTCLIENT) return hit;
  // The coordinates go through short because screen positions on other monitors can be negative.
  POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(window, &pt);
  return pt.y < kMainDragStripHeight ? HTCAPTION : hit;
}

void Do_WM_COMMAND(HWND window, int command) {
  switch (command) {
    case kCmdAbout:
      DialogBoxA(hInst, "ABOUTBOX", window, About);
      break;
    case kCmdClearLog:
      // Only Yes clears; kBoxNotShown (0), returned when the same box is already up, never counts
      // as Yes.
      if (stringMessageBox(window, 1037, 1036, kMbYesNo | kMbIconQuestion) == kIdYes) VcClearAll();
      break;
    case kCmdClose:
      ExitNUV();
      break;
    case kCmdOpenLog:
      CreateLogWindow(hInst, window);
      break;
    default:
      break;
  }
}

void Do_WM_PALETTECHANGED(HWND window, HWND causedBy) {
  // The window that caused the change is not realized again; the change is then passed on to the
  // other open windows with a null sender.
  if (causedBy != window) RealizeWindowPalette(window, GethPalette());
  HWND others[] = {hMessageWnd, hConfigWnd, PopupWindow(0), PopupWindow(1), PopupWindow(2)};
  for (HWND other : others)
    if (other) SendMessageA(other, WM_PALETTECHANGED, 0, 0);
}

void OpenAccountPage() {
  char target[256];
  MakeAccountTarget(target, sizeof target);
  const INT_PTR result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(hClientButtons, "open", target, nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute reports success with a value above 32; anything at or below it shows the error
  // box with the last error.
  if (result <= 32) HandleShellExecuteError(target);
}

void DrawTextIn(HDC dc, const char *text, const MainRect &where, UINT format) {
  RECT r = ToRect(where);
  // DT_NOPREFIX makes an '&' in a caller's name appear as written rather than as an underline.
  DrawTextA(dc, text, -1, &r, format | DT_NOPREFIX);
}

}  // namespace

// Runs before MainWndProc's switch and returns 1 when it handled the message and stored its
// result. WM_CLOSE goes to ExitNUV instead of the default handling, which would destroy the
// window.
int Do_WayOut(UINT message, WPARAM wParam, LRESULT *result) {
  switch (message) {
    case WM_CLOSE:
      ExitNUV();
      *result = 0;
      return 1;
    case WM_QUERYENDSESSION:
      *result = TRUE;
      return 1;
    case WM_ENDSESSION:
      // A nonzero wParam means the session really ends; otherwise nothing is done.
      if (wParam) EndNuvSession();
      *result = 0;
      return 1;
    default:
      return 0;
  }
}

void TrackClientMenu(HWND window, int x, int y, UINT flags) {
  // A menu of a window in the background closes when the user clicks
  // elsewhere only if its window is in the foreground, and the message
  // after it lets the menu's end be handled at once.
  SetForegroundWindow(window);
  const int command = TrackPopupMenu(hClientMenu, flags | TPM_RETURNCMD, x, y, 0, window, nullptr);
  PostMessageA(window, WM_NULL, 0, 0);
  // With TPM_RETURNCMD the choice comes back as a number (0 when the menu was dismissed) and is
  // dispatched at once through WM_COMMAND.
  if (command) SendMessageA(window, WM_COMMAND, command, 0);
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Do_WayOut(message, wParam, &result)) return result;
  // The taskbar's message number is only known at run time, so it cannot be a case label; when the
  // taskbar is created again the tray icon is restored.
  if (message == TaskbarCreatedMessage()) {
    RestoreTrayIcon(hInst);
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      return Do_WM_CREATE(window);
    case WM_DESTROY:
      Do_WM_DESTROY();
      return 0;
    case WM_ACTIVATE:
      // Any activation other than WA_INACTIVE moves the keyboard focus to the window.
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(window);
      return 0;
    case WM_ERASEBKGND:
      return Do_WM_ERASEBKGND(window, reinterpret_cast<HDC>(wParam));
    case WM_NCHITTEST:
      return Do_WM_NCHITTEST(window, message, wParam, lParam);
    case WM_COMMAND:
      Do_WM_COMMAND(window, LOWORD(wParam));
      return 0;
    case WM_PARENTNOTIFY:
      return Do_WM_PARENTNOTIFY_Main(window, message, wParam, lParam);
    case WM_QUERYNEWPALETTE:
      RealizeWindowPalette(window, GethPalette());
      return TRUE;
    case WM_PALETTECHANGED:
      Do_WM_PALETTECHANGED(window, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_NUV_TRAY:
      return Do_TrayNotify(window, message, wParam, lParam);
    case WM_NUV_SOCKET:
      return Do_WSA_ASYNC(window, message, wParam, lParam);
    case WM_POWERBROADCAST:
      Do_WM_POWERBROADCAST(wParam);
      // TRUE grants the power request after Do_WM_POWERBROADCAST has handled it.
      return TRUE;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT Do_WM_PARENTNOTIFY_Main(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  switch (LOWORD(wParam)) {
    case WM_RBUTTONDOWN:
      // A right press inside the display arms MenuSelect; the button layer's WM_RBUTTONUP opens
      // the menu only while it is armed and the release is still inside.
      if (InsideClearScreenStrictly(RectClearScreen, x, y)) MenuSelect = 1;
      break;
    case WM_LBUTTONDOWN:
      // Left presses go to the button layer, which draws the pressed button and keeps the mouse
      // until the release.
      SkinLayerPress(MainButtonLayer, window, x, y);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT Do_WSA_ASYNC(HWND, UINT, WPARAM, LPARAM lParam) {
  // Only reads are handled; any other socket event is ignored.
  if (WSAGETSELECTEVENT(lParam) != FD_READ) return 0;
  const int status = NuvProtoProcessIncoming(&nuvLogin);
  // A failed read is reported through ReportReceiveError, which never nests its box while the
  // socket keeps signalling.
  if (status != 0) ReportReceiveError(status);
  return 0;
}

void DoMainButtonAction(int code) {
  switch (code) {
    case kBtnConfig:
      OpenConfigureBox(hMainScreen, -1);
      break;
    case kBtnGoWeb:
      OpenAccountPage();
      break;
    case kBtnLeft:
      VcPrev();
      break;
    case kBtnRight:
      VcNext();
      break;
    case kBtnGarbage:
      VcClearOne();
      break;
    case kBtnExit:
      // MB_DEFBUTTON2 makes No the default, so Enter does not end the program.
      if (stringMessageBox(hMainScreen, 1152, 1153, kMbYesNo | MB_DEFBUTTON2 | kMbIconQuestion) ==
          kIdYes)
        ExitNUV();
      break;
    case kBtnMinimize:
      // The hidden window and the panel are both hidden without activation; CloseMainWindow then
      // hands the foreground to another program's window when no other window of this program is
      // open.
      SetWindowPos(hNuvMainScreen, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hMainScreen, nullptr, 0, 0, kMainWidth, kMainHeight,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      CloseMainWindow();
      break;
    case kBtnHelp:
      OpenHelp(hMainScreen);
      break;
    default:
      break;
  }
}

void OpenHiddenWindow() {}

void OpenMainWindow() {
  OpenHiddenWindow();
  ShowWindow(hMainScreen, SW_SHOWNORMAL);
  SetWindowPos(hMainScreen, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void ShowMainQuietly() {
  constexpr UINT kQuiet = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE;
  SetWindowPos(hNuvMainScreen, HWND_TOP, 0, 0, 0, 0, kQuiet);
  SetWindowPos(hMainScreen, HWND_TOP, 0, 0, 0, 0, kQuiet);
  OpenHiddenWindow();
  // The taskbar entry flashes until the user comes to the program.
  FLASHWINFO flash = {};
  flash.cbSize = sizeof flash;
  flash.hwnd = hNuvMainScreen;
  flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
  // The taskbar entry flashes only when neither window is in front; FLASHW_TIMERNOFG keeps it
  // flashing until the program comes to the foreground.
  if (GetForegroundWindow() != hNuvMainScreen && GetForegroundWindow() != hMainScreen)
    FlashWindowEx(&flash);
}

void CloseMainWindow() {
  ShowWindow(hMainScreen, SW_HIDE);
  TryCloseHiddenWindow(nullptr);
}

namespace {

BOOL CALLBACK TryCloseHiddenWindow_Proc(HWND window, LPARAM progman) {
  // Invisible and minimized windows are passed over, as are this program's two main windows and
  // the desktop's Progman window.
  if (!IsWindowVisible(window) || IsIconic(window)) return TRUE;
  if (window == hNuvMainScreen || window == hMainScreen ||
      window == reinterpret_cast<HWND>(progman))
    return TRUE;
  char caption[2];
  // A two-byte buffer only tests whether the window has a caption; untitled windows are skipped.
  if (GetWindowTextA(window, caption, sizeof caption) == 0) return TRUE;
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  OtherWindowActivated = 1;
  // FALSE stops the enumeration at the first window that qualifies, the topmost, since EnumWindows
  // goes from the top of the stacking order down.
  return FALSE;
}

}  // namespace

int TryCloseHiddenWindow(HWND closing) {
  // Returns 0 while the panel is visible or any other window of the program is open; closing is
  // the window now closing, which does not count against itself.
  if (hMainScreen && IsWindowVisible(hMainScreen) && hMainScreen != closing) return 0;
  HWND others[] = {hConfigWnd, hMessageWnd, hAbout, hLogScreen,
                   PopupWindow(0), PopupWindow(1), PopupWindow(2)};
  for (HWND other : others)
    if (other && other != closing) return 0;
  OtherWindowActivated = 0;
  EnumWindows(TryCloseHiddenWindow_Proc,
              reinterpret_cast<LPARAM>(FindWindowA("Progman", nullptr)));
  if (!OtherWindowActivated)
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_ALLCHILDREN);
  return 1;
}

// --- The caller display ---

void UpdateLedDisplay(CallerRecord entry) {
  if (!hMainScreen) return;
  HDC dc = GetDC(hMainScreen);
  HGDIOBJ oldFont = SelectObject(dc, hnewsfont);
  const RECT screen = ToRect(RectClearScreen);
  DrawClientRect(&screen, dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 255, 0));
  // A stored text is cut to its field, however the file was damaged.
  entry.name[sizeof entry.name - 1] = '\0';
  entry.number[sizeof entry.number - 1] = '\0';
  entry.time[sizeof entry.time - 1] = '\0';
  entry.action[sizeof entry.action - 1] = '\0';
  char text[96];
  // LoadFmtMessage returns text, so each line is formatted into the same buffer and drawn before
  // the next one reuses it.
  DrawTextIn(dc, LoadFmtMessage(3016, text, sizeof text, entry.name), RectCallerName, DT_LEFT | DT_TOP);
  DrawTextIn(dc, LoadFmtMessage(3017, text, sizeof text, entry.number), RectCallerNumber, DT_LEFT | DT_TOP);
  DrawTextIn(dc, LoadFmtMessage(3018, text, sizeof text, entry.time), RectCallerTime, DT_LEFT | DT_TOP);
  DrawTextIn(dc, entry.action, RectCallerAction, DT_LEFT | DT_TOP);
  // The old font is put back before the device context is released.
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(hMainScreen, dc);
}

void UpdateCallerSpot(const char *text) {
  if (!hMainScreen) return;
  HDC dc = GetDC(hMainScreen);
  HGDIOBJ oldFont = SelectObject(dc, hnewsfont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 255, 0));
  DrawTextIn(dc, text ? text : "", RectCallerSpot, DT_RIGHT | DT_TOP);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(hMainScreen, dc);
}

void DrawNuvIdNumber(HDC dc) {
  char digits[41];
  // The digits are copied into a 41-byte buffer, at most 40 characters, before they are made
  // pretty.
  std::snprintf(digits, sizeof digits, "%s", CrunchPhoneNumber(Config.USERID));
  char pretty[kConfigFieldSize];
  std::snprintf(pretty, sizeof pretty, "%s", MakePhoneNumberPretty(digits));
  HGDIOBJ oldFont = SelectObject(dc, hnewsfont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 255, 0));
  DrawTextIn(dc, pretty, RectNuvIdNumber, DT_CENTER | DT_TOP | DT_SINGLELINE);
  if (oldFont) SelectObject(dc, oldFont);
  // The pretty form is written back into Config.USERID, so every later reader of the setting sees
  // that form, and the next paint crunches it again.
  std::snprintf(Config.USERID, sizeof Config.USERID, "%s", pretty);
}

void EnableLogMenuItems(int state) {
  // Values other than 0 and 1 leave both items as they are.
  if (state != 0 && state != 1) return;
  const UINT flags = MF_BYCOMMAND | (state ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(hClientMenu, kCmdClearLog, flags);
  EnableMenuItem(hClientMenu, kCmdOpenLog, flags);
}

void NotifyLogWindow(int count, int disableDelete) {
  if (!hLogScreen) return;
  // The count travels as lParam of a kLogRefresh command; the post means the log window refreshes
  // later, not during this call.
  PostMessageA(hLogScreen, WM_COMMAND, kLogRefresh, count);
  // Control 8004 is only disabled here; this function never enables it again.
  if (disableDelete) EnableWindow(GetDlgItem(hLogScreen, 8004), FALSE);
}
