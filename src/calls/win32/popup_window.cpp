/*
 * Runs the incoming-call pop-up windows of both kinds through one set of handlers. A PopupKind
 * supplies the class names, the height, the artwork layer, the outline builders and pointers to
 * the shared slot globals. OpenPopupForCall takes the call into a slot, records the slot as being
 * created and makes the window. WM_CREATE then binds the window to that slot, builds its outlines
 * and button child, and lifts every pop-up to the top without activating it. Each message first
 * finds its slot through SlotOfWindow, and destruction frees the slot and reports the window gone.
 * The decision logic reaches back through ClosePopupWindow, OpenTransferDropDown and
 * ShowMainAfterCall.
 */
#include "calls/win32/popup_window.h"

#include <cstring>

#include "calls/callerlist.h"
#include "config/config.h"
#include "shell/cycle.h"
#include "skin/win32/skin.h"

// Per slot, the outlines of the pop-up and of its button window, closed and with the drop-down
// open.
HRGN hRgnPopup[kPopupSlots], hRgnPopupButtons[kPopupSlots];
HRGN hRgnPopupDropdown[kPopupSlots], hRgnPopupDropdownButtons[kPopupSlots];

namespace {

// Every open pop-up stepped out of the top band and back in, so that the
// window system stacks them on top again, slot 0 uppermost.
void RestackPopups() {
  constexpr UINT kRestack = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  // Slots are walked from 2 down to 0, so slot 0 is made topmost last and ends uppermost.
  for (int i = kPopupSlots - 1; i >= 0; --i) {
    if (!PopupWindow(i)) continue;
    SetWindowPos(PopupWindow(i), HWND_NOTOPMOST, 0, 0, 0, 0, kRestack);
    SetWindowPos(PopupWindow(i), HWND_TOPMOST, 0, 0, 0, 0, kRestack);
  }
}

const PopupKind *KindOfSlot(int slot) {
  HWND window = PopupWindow(slot);
  if (!window) return nullptr;
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  // Any class other than the basic pop-up's is treated as the full pop-up.
  return std::strcmp(name, BasicPopup.className) == 0 ? &BasicPopup : &FullPopup;
}

// With show 0 the window is only placed. Passing SWP_SHOWWINDOW places it and shows it as well.
void PlaceTopmost(const PopupKind &kind, HWND window, int slot, UINT show) {
  int x, y;
  PopupPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), kPopupWidth, kind.height,
                slot, &x, &y);
  SetWindowPos(window, HWND_TOPMOST, x, y, kPopupWidth, kind.height, SWP_NOACTIVATE | show);
}

LRESULT Do_WM_CREATE(const PopupKind &kind, HWND window) {
  // The slot comes from *kind.creating, which OpenPopupForCall sets before the window is created,
  // because SlotOfWindow cannot find a window that is not yet in hQryWndPop. Returning -1 makes
  // the window creation fail.
  const int slot = *kind.creating;
  if (slot < 0 || slot >= kPopupSlots) return -1;
  // The foreground window is remembered here and restored below if making the pop-up took it away.
  HWND previous = GetForegroundWindow();
  POINT cursor;
  if (GetCursorPos(&cursor)) SetCursorPos(cursor.x, cursor.y);
  hQryWndPop[slot] = window;
  PlaceTopmost(kind, window, slot, 0);

  kind.buildRegion(slot);
  HWND buttons = CreateWindowExA(0, kind.buttonClassName, "", WS_CHILD | WS_VISIBLE, 0, 0,
                                 kPopupWidth, kind.height, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kind.buttonId)),
                                 hInst, nullptr);
  kind.buttons[slot] = buttons;
  // The button child takes its own outline once it exists.
  kind.buildButtonRegion(slot);
  PlaceTopmost(kind, window, slot, SWP_SHOWWINDOW);

  // Every open pop-up on top, slot 0 uppermost, without activating any of
  // them: the user's program keeps the keyboard and is never deactivated.
  *kind.creating = -1;
  // *kind.creating is back at -1 before the pop-ups are restacked.
  RestackPopups();
  if (previous && previous != window && GetForegroundWindow() != previous)
    SetForegroundWindow(previous);
  Popup_AssertCyclingTimer();
  return 0;
}

LRESULT Do_WM_NCHITTEST(const PopupKind &kind, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
  const LRESULT hit = DefWindowProcA(window, message, wParam, lParam);
  if (hit != HTCLIENT) return hit;
  // The coordinates are screen coordinates and can be negative on extra monitors, hence the casts
  // through short.
  POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(window, &pt);
  // A client hit strictly inside the pop-up's rectangle reports the caption, so dragging anywhere
  // moves the window. For example, with height 187, (100, 50) is moved as a caption while (0, 50)
  // stays client.
  const bool inside = pt.x > 0 && pt.x < kPopupWidth && pt.y > 0 && pt.y < kind.height;
  return inside ? HTCAPTION : hit;
}

}  // namespace

void PopupDrawText(HDC dc, const char *text, RECT where, COLORREF colour, UINT format) {
  // The previous font is put back afterwards, so the caller's device context is left unchanged.
  HGDIOBJ oldFont = SelectObject(dc, hnewsfont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextA(dc, text, -1, &where, format);
  if (oldFont) SelectObject(dc, oldFont);
}

// Draws straight onto the window's device context, outside WM_PAINT, in the current cycle colour.
// The user id, when asked for, is drawn in green.
void PopupDrawCaller(int slot, bool userId) {
  if (slot < 0 || slot >= kPopupSlots || !PopupWindow(slot)) return;
  HWND window = PopupWindow(slot);
  HDC dc = GetDC(window);
  const COLORREF colour = GetCurrentCycleColour();
  PopupDrawText(dc, Caller[slot].name, RECT{28, 48, 213, 68}, colour, DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  PopupDrawText(dc, Caller[slot].number, RECT{28, 64, 213, 84}, colour, DT_CENTER | DT_VCENTER);
  if (userId) PopupDrawText(dc, Config.USERID, RECT{94, 103, 217, 118}, RGB(0, 255, 0), DT_CENTER | DT_VCENTER);
  ReleaseDC(window, dc);
}

void PopupPressNotify(const PopupKind &kind, HWND window, WPARAM wParam, LPARAM lParam) {
  // A press comes forward; the creation of the button window, which also
  // notifies, must not: it would take the keyboard from the user's program.
  const WORD event = LOWORD(wParam);
  // Only button presses bring the pop-up forward, and only a left press goes on to press an
  // artwork button.
  if (event != WM_LBUTTONDOWN && event != WM_RBUTTONDOWN && event != WM_MBUTTONDOWN) return;
  SetForegroundWindow(window);
  if (event != WM_LBUTTONDOWN) return;
  // *kind.focus was set to this window's slot by PopupSharedMessage before this call.
  const int slot = *kind.focus;
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  const SkinButtonEntry *hit = SkinHitButton(kind.layer->buttons, kind.layer->count, x, y);
  // A press that misses every button does nothing, as does a button that the kind's enabled check
  // refuses for this slot. A kind without an enabled check allows every button.
  if (!hit || (kind.enabled && !kind.enabled(slot, hit->code))) return;
  SkinLayerPress(*kind.layer, window, x, y);
}

void OpenPopupForCall(const PopupKind &kind, char *payload, unsigned sessionId) {
  const int slot = TakeCall(payload, sessionId);
  // When all slots are taken, TakeCall has changed and logged nothing, and no window is made.
  if (slot < 0) return;
  *kind.creating = slot;
  OpenPopupWindow(kind, slot);
  // hQryWndPop[slot] is set in WM_CREATE, so Caller[slot].hwnd stays null if the creation failed.
  Caller[slot].hwnd = hQryWndPop[slot];
}

int OpenPopupWindow(const PopupKind &kind, int slot) {
  // PopupsActive is counted up before creation and counted down again here if the window could not
  // be made.
  if (PopupsActive >= kPopupSlots) return -1;
  ++PopupsActive;
  HWND window = CreateWindowExA(WS_EX_TOPMOST, kind.className, "NUV Popup", WS_POPUP, CW_USEDEFAULT,
                                CW_USEDEFAULT,
                                kPopupWidth, kind.height, nullptr, nullptr, hInst, nullptr);
  if (!window) {
    --PopupsActive;
    return -1;
  }
  char title[96];
  // The title is cut to the smaller of the kind's titleSize and this 96-character buffer.
  PopupTitle(slot, title, static_cast<int>(kind.titleSize < sizeof title ? kind.titleSize : sizeof title));
  SetWindowTextA(window, title);
  OpenHiddenWindow();
  return 0;
}

LRESULT PopupSharedMessage(const PopupKind &kind, HWND window, UINT message, WPARAM wParam,
                           LPARAM lParam, bool *handled) {
  *kind.focus = SlotOfWindow(hQryWndPop, window, *kind.focus);
  *handled = true;
  switch (message) {
    case WM_CREATE:
      return Do_WM_CREATE(kind, window);
    case WM_CLOSE:
      ReleaseCapture();
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // The slot is freed before PopupWindowGone runs, so an undecided call is logged as missed
      // without a window.
      hQryWndPop[*kind.focus] = nullptr;
      TryCloseHiddenWindow(nullptr);
      Popup_CheckKillCyclingTimer();
      PopupWindowGone(*kind.focus);
      return 0;
    case WM_NCDESTROY: {
      const int slot = *kind.focus;
      if (slot >= 0 && slot < kPopupSlots) {
        hQryWndPop[slot] = nullptr;
        // Frees the slot again, closes the drop-down state and forgets the button child, so the
        // slot's next pop-up starts closed.
        PopUpState[slot] = kPopUpStateNormal;
        kind.buttons[slot] = nullptr;
      }
      if (PopupsActive > 0) --PopupsActive;
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_ERASEBKGND:
      kind.paint(reinterpret_cast<HDC>(wParam), *kind.focus);
      // kind.paint draws the whole pop-up. Returning 1 tells the system the background is already
      // erased.
      return 1;
    case WM_NCHITTEST:
      return Do_WM_NCHITTEST(kind, window, message, wParam, lParam);
    case WM_PARENTNOTIFY:
      PopupPressNotify(kind, window, wParam, lParam);
      return 0;
    case WM_QUERYNEWPALETTE:
      RealizeWindowPalette(window, GethPalette());
      return TRUE;
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(wParam) != window) RealizeWindowPalette(window, GethPalette());
      return 0;
    default:
      *handled = false;
      return 0;
  }
}

LRESULT PopupButtonMessage(const PopupKind &kind, HWND child, UINT message, WPARAM wParam,
                           LPARAM lParam) {
  // *kind.buttonFocus becomes the slot that owns this child and falls back to 0 when it is out of
  // range.
  for (int i = 0; i < kPopupSlots; ++i)
    if (kind.buttons[i] == child) *kind.buttonFocus = i;
  if (*kind.buttonFocus < 0 || *kind.buttonFocus >= kPopupSlots) *kind.buttonFocus = 0;
  bool handled = false;
  const LRESULT result = SkinLayerMessage(*kind.layer, GetParent(child), child, message, wParam,
                                          lParam, &handled);
  if (handled) return result;
  // Messages the skin layer does not handle go to the original system button procedure.
  return CallWindowProcA(SystemButtonProc, child, message, wParam, lParam);
}

// --- What the decisions call in the windows ---

void ClosePopupWindow(int slot) {
  if (slot < 0 || slot >= kPopupSlots) return;
  // SendMessageA waits for the WM_CLOSE handler, which destroys the window, so the slot is free
  // once this returns.
  if (HWND window = PopupWindow(slot)) SendMessageA(window, WM_CLOSE, 0, 0);
}

void OpenTransferDropDown(int slot, int n) {
  if (slot < 0 || slot >= kPopupSlots) return;
  HWND window = PopupWindow(slot);
  // Only a full pop-up has a drop-down. Other kinds and n outside 2..4 are ignored.
  if (!window || KindOfSlot(slot) != &FullPopup) return;
  if (n < 2 || n > 4) return;
  // n of 2..4 selects band list 0..2.
  Build_PUDD_Region(n - 2, slot);
  Build_PUDDB_Region(n - 2, slot);
  // For example, n = 3 gives 216 + 29 × 3 = 303 pixels.
  const int height = DropDownHeight(n);
  if (HWND buttons = hPopupButtons[slot])
    SetWindowPos(buttons, nullptr, 0, 0, kPopupWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(window, nullptr, 0, 0, kPopupWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Erasing makes WM_ERASEBKGND repaint the grown pop-up through kind.paint.
  InvalidateRect(window, nullptr, TRUE);
}

// Neither a missed call nor one the server ended is the user's doing: the
// main window comes up without taking the keyboard from where they type.
void ShowMainAfterCall(int) { ShowMainQuietly(); }
