// The equal-work yardstick of the pop-up's colour cycle: a topmost window
// with the pop-up's outline (its band list) and picture, which every 20 ms
// copies the same background under the caller's name and number from the
// pop-up's picture and draws the same two texts in the pulsing green, under
// the same Wine. The program carries the client's resources.
//
//   nuv_cycle_equal_ref.exe [lifeMs]    closes itself after lifeMs (default: never)

#include <windows.h>

#include <cstdlib>

#include "shell/cycle.h"

#include "skin/bands_generated.h"

namespace {

constexpr int kWidth = 265, kHeight = 187;
constexpr int kPopupPicture = 1011;
const RECT kName = {28, 48, 213, 68};
const RECT kNumber = {28, 64, 213, 84};

HWND window;
HFONT font;
HDC pictureDc;

// The client's own colour step, one every 20 ms.
COLORREF CycleColour() {
  CycleColourStep();
  return GetCurrentCycleColour();
}

void DrawTexts(HDC dc, COLORREF colour) {
  // The background under both texts, then the texts.
  BitBlt(dc, kName.left, kName.top, kName.right - kName.left, kNumber.bottom - kName.top, pictureDc,
         kName.left, kName.top, SRCCOPY);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  RECT name = kName, number = kNumber;
  DrawTextA(dc, "Bench Caller", -1, &name, DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  DrawTextA(dc, "(204) 555-1212", -1, &number, DT_CENTER | DT_VCENTER);
  SelectObject(dc, old);
}

void CALLBACK CycleTick(HWND, UINT, UINT_PTR, DWORD) {
  HDC dc = GetDC(window);
  DrawTexts(dc, CycleColour());
  ReleaseDC(window, dc);
}

LRESULT CALLBACK RefProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, kWidth, kHeight, pictureDc, 0, 0, SRCCOPY);
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void CALLBACK EndOfLife(HWND hwnd, UINT, UINT_PTR, DWORD) { PostMessageA(hwnd, WM_CLOSE, 0, 0); }

HRGN Outline() {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (int i = 0; i < PopupRegionRectCount; ++i) {
    const NuvBand &b = PopupRegionRect[i];
    HRGN band = CreateRectRgn(b.left, b.top, b.right, b.bottom);
    CombineRgn(region, region, band, RGN_OR);
    DeleteObject(band);
  }
  return region;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int) {
  const long lifeMs = std::strtol(cmdLine, nullptr, 10);
  HBITMAP picture = LoadBitmapA(instance, MAKEINTRESOURCEA(kPopupPicture));
  pictureDc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldPicture = SelectObject(pictureDc, picture);

  WNDCLASSA wc = {};
  wc.lpfnWndProc = RefProc;
  wc.hInstance = instance;
  wc.lpszClassName = "NuvCycleEqualRef";
  RegisterClassA(&wc);
  font = CreateFontA(16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  // Where the client puts its first pop-up.
  window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, "NuvCycleEqualRef", "equal-work cycle reference",
                           WS_POPUP, (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2,
                           (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 3, kWidth, kHeight, nullptr, nullptr,
                           instance, nullptr);
  SetWindowRgn(window, Outline(), FALSE);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  // A timer without window, as the client's cycle uses.
  SetTimer(nullptr, 0, 20, CycleTick);
  if (lifeMs > 0) SetTimer(window, 1, static_cast<UINT>(lifeMs), EndOfLife);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  SelectObject(pictureDc, oldPicture);
  DeleteDC(pictureDc);
  DeleteObject(picture);
  DeleteObject(font);
  return 0;
}
