// Program-wide handles, the window classes, the single-instance rule and the
// two ways out: the orderly exit and the emergency exit after an account
// error.

#include "shell/win32/shell.h"  // first: Windows Sockets before windows.h
#include <shellapi.h>

#include <cstring>

#include "calls/callerlist.h"
#include "config/config.h"
#include "config/settings.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "protocol/app_hooks.h"
#include "protocol/nuvproto.h"
#include "shell/main_timer.h"
#include "shell/msgbox.h"
#include "shell/win32/help_open.h"
#include "shell/win32/message.h"
#include "shell/win32/shell.h"
#include "skin/win32/button_layer.h"

HINSTANCE hInst;
HWND hNuvMainScreen;
HWND hMainScreen;
WSADATA stWSAData;
HFONT hnewsfont, holdsfont, hnewCTRLfont;
int MisconfiguredShown;
HWND hDlgCurrent;
// Filled in by each of the three RegisterSkinLayerClass calls below, which are given its address.
WNDPROC SystemButtonProc;

void *GetMainInstance() { return hInst; }
PlatWindow GetMainWindowHandle() { return hMainScreen; }
HWND GetNuvMainWindowHandle() { return hNuvMainScreen; }

namespace {

// Window classes that draw everything themselves.
ATOM RegisterPlainClass(HINSTANCE instance, const char *name, WNDPROC proc) {
  // hbrBackground stays null from the zero fill, so the system paints no background for these
  // classes.
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconProgram));
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // arrow
  wc.lpszClassName = name;
  return RegisterClassA(&wc);
}

}  // namespace

// In this order.
int RegisterNuvClasses(HINSTANCE instance) {
  // Every class is registered even after one fails; the result is 1 only when all of them succeed.
  int ok = 1;
  ok &= RegisterPlainClass(instance, "NUVMAIN", NuvMainWndProc) != 0;
  ok &= RegisterPlainClass(instance, "NUV", MainWndProc) != 0;
  ok &= RegisterPlainClass(instance, "PopupClass", PopupDlgBoxProc) != 0;
  ok &= RegisterPlainClass(instance, "BasicPopupClass", BasicPopupDlgBoxProc) != 0;
  ok &= RegisterMessageClass();
  ok &= RegisterMessageButtonClass();
  ok &= RegisterSkinLayerClass(instance, "PopupBtnClass", PopupButtonProc, &SystemButtonProc);
  ok &= RegisterSkinLayerClass(instance, "NEWSTATIC", ButtonProc, &SystemButtonProc);
  ok &= RegisterSkinLayerClass(instance, "BasicPopupButtonClass", BasicPopupButtonProc,
                               &SystemButtonProc);
  return ok;
}

int FindThisNuvInstance(const char *number) {
  char caption[80];
  // The caption is built from the number, so only an instance running for the same number matches
  // the class and caption.
  LoadFmtMessage(1121, caption, sizeof caption, number);
  HWND other = FindWindowA("NUV", caption);
  if (!other) return 0;
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  // That instance's owner window is raised too, as it carries the taskbar entry.
  if (HWND owner = GetWindow(other, GW_OWNER)) {
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    BringWindow2Top(owner);
  }
  return 1;
}

void BringWindow2Top(HWND window) {
  // Minimizing and then restoring first puts a minimized window back in its normal state before it
  // goes to the top.
  ShowWindow(window, SW_MINIMIZE);
  ShowWindow(window, SW_RESTORE);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void StopProtocol() {
  if (hMainScreen) {
    // Timer 1 on the main window is the tick; an event mask of 0 cancels the socket's
    // notifications to the window.
    KillTimer(hMainScreen, 1);
    if (nuvLogin.local.socket)
      WSAAsyncSelect(static_cast<SOCKET>(nuvLogin.local.socket), hMainScreen, 0, 0);
  }
  // A LOGOUT to every server whose LOGIN was answered, whatever the light
  // shows yet; none the second time, the table being empty then.
  NuvProtoClusterLogout(&nuvLogin);
  NuvProtoTimerEnable(&nuvLogin, 0);
  LoggedIn = 0;
}

void ExitNUV() {
  // Reached again from a close request while it runs: once is enough.
  static bool leaving = false;
  if (leaving) return;
  leaving = true;
  // The protocol stops before any window is destroyed, so no tick or socket message reaches a
  // window that is going away.
  StopProtocol();
  if (hConfigWnd) DestroyWindow(hConfigWnd);
  if (hLogScreen) DestroyWindow(hLogScreen);
  CloseHelp(hMainScreen);
  if (hMainScreen) DestroyWindow(hMainScreen);
  if (hNuvMainScreen) DestroyWindow(hNuvMainScreen);
  // hMainScreen keeps its old value here; only the owner handle is cleared.
  hNuvMainScreen = nullptr;
}

// Nothing is destroyed here: it logs out and saves the caller list, and the process then ends.
void EndNuvSession() {
  static bool ended = false;
  if (ended) return;
  ended = true;
  StopProtocol();
  VcSaveListFinal();
}

void EmergencyShutdown(const char *caption, const char *text, const char *target) {
  // A nonzero SplashTimer means the splash is still up. MINIMIZE is set to '1' only while the
  // splash is destroyed, then put back, so the stored setting is unchanged.
  if (SplashTimer != 0) {
    SplashTimer = 0;
    const char remembered = Config.MINIMIZE[0];
    if (remembered == '0') Config.MINIMIZE[0] = '1';
    if (hSplash) DestroyWindow(hSplash);
    Config.MINIMIZE[0] = remembered;
  }
  // The main window, the pop-ups, the configuration window and the log window are all put away
  // before the question, so the box stands alone.
  if (hMainScreen)
    SetWindowPos(hMainScreen, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  for (int slot = 0; slot < kPopupSlots; ++slot)
    if (PopupWindow(slot)) SendMessageA(PopupWindow(slot), WM_CLOSE, 0, 0);
  if (hConfigWnd) DestroyWindow(hConfigWnd);
  if (hLogScreen) DestroyWindow(hLogScreen);
  // Only on Yes is the target opened. A ShellExecute result of 32 or less is an error, which is
  // handed on.
  if (PlatMessageBox(nullptr, text, caption, kMbYesNo) == kIdYes) {
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) HandleShellExecuteError(target);
  }
  // The program leaves whatever the answer.
  ExitNUV();
}

void HandleMisconfiguredAccount() {
  // Shown at most once per run.
  if (MisconfiguredShown) return;
  MisconfiguredShown = 1;
  char address[96];
  // The support address goes into both the text and the target.
  PlatLoadString(kIdsSupportAddress, address, sizeof address);
  char text[1024];
  LoadFmtMessage(1426, text, sizeof text, address);
  char target[96];
  LoadFmtMessage(1988, target, sizeof target, address);
  char caption[96];
  PlatLoadString(1425, caption, sizeof caption);
  EmergencyShutdown(caption, text, target);
}
