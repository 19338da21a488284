// The program's timers: the one-second tick of the main window and the
// 20 ms colour cycle of the pop-ups' caller texts.

#include "shell/win32/shell.h"  // first: Windows Sockets before windows.h

#include <cstdio>

#include "config/settings.h"
#include "protocol/app_hooks.h"
#include "protocol/event.h"
#include "protocol/nuvproto.h"
#include "shell/cycle.h"
#include "shell/main_timer.h"
#include "shell/status.h"
#include "shell/win32/shell.h"
#include "skin/win32/skin.h"

namespace {

void TickChangeNotifyIcon() { ChangeNotifyIcon(hInst); }

void TickSplashValue(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  Debug_SetStatusItem(318, text);
}

void TickCloseSplash() {
  if (hSplash) DestroyWindow(hSplash);
}

int TickSlotOpen(int slot) { return hQryWndPop[slot] != nullptr; }

void TickRing() { MyPlaySound(1); }

void TickCloseMissedPopup(int slot) {
  if (PopupWindow(slot)) SendMessageA(PopupWindow(slot), WM_CLOSE, 0, 0);
  ShowMainQuietly();
}

// The light is drawn when its picture changes; every repaint of the window
// draws it anyway, so a steady light costs nothing each second, and a window
// that is hidden in the tray or minimised is not drawn into at all.
int LastLedPicture;
void TickRedrawLed() {
  const int picture = StatusLedPicture(LoggedIn);
  if (picture == LastLedPicture) return;
  if (!IsWindowVisible(hMainScreen) || IsIconic(hMainScreen)) {
    // Unknown once shown again: the first tick after draws it.
    LastLedPicture = 0;
    return;
  }
  LastLedPicture = picture;
  SetStateLED(hMainScreen, LoggedIn);
}

void TickWatchDogValue(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d ", value);
  Debug_SetStatusItem(313, text);
}

void TickCheckNetwork() {
  if (!PowerSuspended()) FindNetwork();
}

void TickLoginChange() { NuvEventLoginChange(&nuvLogin); }

void TickProtocol() {
  NuvProtoTimerTick(&nuvLogin);
  NuvEventReportDecisions(&nuvLogin);
}

constexpr MainTickHooks kMainTickHooks = {
    TickChangeNotifyIcon, TickSplashValue, TickCloseSplash,   TickSlotOpen,
    TickRing,             TickCloseMissedPopup, TickRedrawLed, TickWatchDogValue,
    TickCheckNetwork,     TickLoginChange,   TickProtocol,
};

}  // namespace

void CALLBACK MainTimerProc(HWND, UINT, UINT_PTR, DWORD) { MainTick(kMainTickHooks); }

void Popup_AssertCyclingTimer() {
  if (CyclingTimerActive) return;
  CyclingTimerId = SetTimer(nullptr, 0, 20, Popup_CyclingTimerProc);
  CyclingTimerActive = 1;
}

void Popup_CheckKillCyclingTimer() {
  for (PlatWindow popup : hQryWndPop)
    if (popup) return;
  KillTimer(nullptr, CyclingTimerId);
  CyclingTimerActive = 0;
}

void CALLBACK Popup_CyclingTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  CycleColourStep();
  const int kind = CycleDrawKind(GetUserService());
  for (int slot = 0; slot < kPopupSlots; ++slot) {
    if (!hQryWndPop[slot]) continue;
    if (kind == kCycleDrawBasic)
      BasicDrawMessageCallerText(slot);
    else if (kind == kCycleDrawFull)
      DrawMessageCallerText(slot);
  }
}
