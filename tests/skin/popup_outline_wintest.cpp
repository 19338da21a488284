// A pop-up whose outline cannot be built: the failure is told, the window
// outlives its creation message and closes afterwards, once; the count of
// pop-ups, the colour timer and the call in its slot stay in step.
#include <gtest/gtest.h>

#include "calls/callerlist.h"
#include "calls/popup_logic.h"
#include "calls/win32/popup_window.h"
#include "platform/message_box.h"
#include "shell/cycle.h"
#include "shell/win32/shell.h"
#include "skin/win32/skin.h"

namespace {

int g_boxes = 0;
int CountBox(PlatWindow, const char *, const char *, unsigned) {
  ++g_boxes;
  return kIdOk;
}

int g_creating = -1, g_focus = 0, g_buttonFocus = 0;
HWND g_buttons[kPopupSlots];
void FailingOutline(int slot) { CreateWindowRegion(-1, nullptr, PopupWindow(slot)); }
void NoOutline(int) {}
void NoPaint(HDC, int) {}

extern const PopupKind kFailingKind;
LRESULT CALLBACK FailingPopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const LRESULT result = PopupSharedMessage(kFailingKind, window, message, wParam, lParam, &handled);
  return handled ? result : DefWindowProcA(window, message, wParam, lParam);
}
const PopupKind kFailingKind = {
    "NuvFailingPopup", "STATIC", kPopupHeight, 1,     g_buttons, &g_focus, &g_buttonFocus,
    &g_creating,       nullptr,  FailingOutline, NoOutline, NoPaint, 64, nullptr,
};

TEST(PopupOutline, FailedOutlineClosesThePopupOnceAndLogsItsCallMissed) {
  hInst = GetModuleHandleA(nullptr);
  PlatSetMessageBoxHook(CountBox);
  WNDCLASSA wc{};
  wc.lpfnWndProc = FailingPopupProc;
  wc.hInstance = hInst;
  wc.lpszClassName = kFailingKind.className;
  ASSERT_NE(0, RegisterClassA(&wc));

  ASSERT_EQ(0, TakeCall("5:Ann Example:2045551212:1999-03-15-1432", 3));
  g_creating = 0;
  ASSERT_EQ(0, OpenPopupWindow(kFailingKind, 0));
  EXPECT_EQ(1, g_boxes);
  EXPECT_EQ(1, PopupsActive);
  ASSERT_NE(nullptr, PopupWindow(0));
  EXPECT_TRUE(IsWindow(PopupWindow(0)));

  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(nullptr, PopupWindow(0));
  EXPECT_EQ(0, PopupsActive);
  EXPECT_EQ(0, CyclingTimerActive);
  // The call whose window went without a decision is not lost.
  ASSERT_EQ(1, CallListEnd);
  EXPECT_STREQ("Ann Example", CallerLog[0].name);
  EXPECT_STREQ("Missed Call", CallerLog[0].action);
  EXPECT_EQ(0, Caller[0].sessionId);
  PlatSetMessageBoxHook(nullptr);
}

}  // namespace
