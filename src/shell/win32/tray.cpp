// The lamp in the notification area: the status light's state, the
// monitored number as tip, a left click brings the main window up and a
// right click opens its menu.

#include "shell/win32/shell.h"  // first: Windows Sockets before windows.h
#include <shellapi.h>

#include "config/config.h"
#include "config/settings.h"
#include "shell/msgbox.h"
#include "shell/main_layout.h"
#include "shell/status.h"
#include "shell/tray_place.h"
#include "shell/win32/shell.h"

// The record as the first shell versions know it: every version accepts it.
static NOTIFYICONDATAA tnid;
static bool TrayIconAdded;

#if !defined(_WIN64)
static_assert(NOTIFYICONDATAA_V1_SIZE == 88, "the tray record of the first shell version");
#endif

namespace {

constexpr UINT kTrayIconId = 2000;

// The three lamps, loaded once: the lamp changes every second while it
// blinks, and the shell copies the picture it is given.
HICON Lamps[kNotifyIconCount];
// The lamp the shell shows (dark when added), -1 while there is none.
int ShownLamp = -1;

HICON Lamp(HINSTANCE instance, int index) {
  if (!Lamps[index])
    Lamps[index] = static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(NotifyIcon[index]), IMAGE_ICON, 16, 16, 0));
  return Lamps[index];
}

}  // namespace

namespace {

// The owner window carries the taskbar entry. Without a tray icon a hidden
// client shows it, so that it can always be reached; it goes again once the
// icon is back.
bool EntryShownForTray;

void ShowEntryWithoutIcon() {
  if (!hMainScreen || IsWindowVisible(hMainScreen) || EntryShownForTray) return;
  EntryShownForTray = true;
  SetWindowPos(hNuvMainScreen, nullptr, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HideEntryAgain() {
  if (!EntryShownForTray) return;
  EntryShownForTray = false;
  if (hMainScreen && !IsWindowVisible(hMainScreen))
    SetWindowPos(hNuvMainScreen, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Adds the icon with the lamp of now. A shell whose tray is not there yet
// (a program started with Windows) refuses it: the next tick tries again.
void AddTrayIcon(HINSTANCE instance, int lamp) {
  tnid.hIcon = Lamp(instance, lamp);
  TrayIconAdded = Shell_NotifyIconA(NIM_ADD, &tnid) != FALSE;
  if (TrayIconAdded) {
    ShownLamp = lamp;
    HideEntryAgain();
  } else {
    ShownLamp = -1;
    ShowEntryWithoutIcon();
  }
}

}  // namespace

void StartTrayIcon(HINSTANCE instance, HWND window) {
  tnid = {};
  tnid.cbSize = NOTIFYICONDATAA_V1_SIZE;
  tnid.hWnd = window;
  tnid.uID = kTrayIconId;
  tnid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  tnid.uCallbackMessage = WM_NUV_TRAY;
  LoadFmtMessage(1121, tnid.szTip, 64, Config.USERID);
  AddTrayIcon(instance, 2);
}

void ChangeNotifyIcon(HINSTANCE instance) {
  NotifyIconNumber = NextNotifyIconIndex(NotifyIconNumber);
  if (!tnid.hWnd) return;
  if (!TrayIconAdded) {
    AddTrayIcon(instance, NotifyIconNumber);
    return;
  }
  // The shell is told only when the lamp changes: a steady lamp costs
  // nothing each second.
  if (NotifyIconNumber == ShownLamp) return;
  tnid.hIcon = Lamp(instance, NotifyIconNumber);
  // Only the picture changes: the shell is not given the tip and the
  // message again each second.
  NOTIFYICONDATAA lamp = tnid;
  lamp.uFlags = NIF_ICON;
  if (!Shell_NotifyIconA(NIM_MODIFY, &lamp)) {
    // The icon is gone (the shell ended): added again from the next tick.
    TrayIconAdded = false;
    ShownLamp = -1;
    ShowEntryWithoutIcon();
    return;
  }
  ShownLamp = NotifyIconNumber;
}

UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageA("TaskbarCreated");
  return message;
}

void RestoreTrayIcon(HINSTANCE instance) {
  if (!tnid.hWnd) return;
  AddTrayIcon(instance, NotifyIconNumber);
}

void RemoveTrayIcon() {
  if (TrayIconAdded) Shell_NotifyIconA(NIM_DELETE, &tnid);
  TrayIconAdded = false;
  tnid.hWnd = nullptr;
  ShownLamp = -1;
  for (HICON &lamp : Lamps) {
    if (lamp) DestroyIcon(lamp);
    lamp = nullptr;
  }
}

LRESULT Do_TrayNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (wParam != kTrayIconId) return DefWindowProcA(window, message, wParam, lParam);
  switch (lParam) {
    case WM_LBUTTONUP:
      if (CheckConfigNUVNumber() && CheckConfigPassword()) {
        SetWindowPos(hNuvMainScreen, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetWindowPos(hMainScreen, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        OpenMainWindow();
        SetForegroundWindow(hMainScreen);
      } else {
        SetForegroundWindow(GetConfigHandle());
      }
      return 0;
    case WM_RBUTTONUP: {
      POINT pt;
      GetCursorPos(&pt);
      MenuSelect = 0;
      // At the cursor, away from the taskbar, inside the work area.
      RECT work;
      if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      const TrayRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      const TrayMenuPlace place =
          PlaceTrayMenu(pt.x, pt.y, screen, TrayRect{work.left, work.top, work.right, work.bottom});
      TrackClientMenu(window, place.x, place.y,
                      (place.alignRight ? TPM_RIGHTALIGN : TPM_LEFTALIGN) |
                          (place.alignBottom ? TPM_BOTTOMALIGN : TPM_TOPALIGN));
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
