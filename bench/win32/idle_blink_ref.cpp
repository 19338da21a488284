// The equal-work yardstick of the client's idle cost with its lamp blinking:
// a window of the main window's size and place with a one-second timer that
// alternates the same tray icons (green and dark) and copies the same
// 17 x 17 light into the window, as the blinking lamp asks of the program
// and the shell every second. The program carries the client's resources.

#include <windows.h>
#include <shellapi.h>

#include "shell/status.h"

namespace {

constexpr int kWidth = 317, kHeight = 194;
constexpr int kLedLeft = 282, kLedTop = 147, kLedSide = 17;
constexpr int kMainPicture = 1001;
constexpr int kTrayGreen = 3000, kTrayDark = 3002;
constexpr UINT kTrayMessage = WM_APP + 1;

NOTIFYICONDATAA tray;
HICON icons[2];
HBITMAP leds[2];
HBITMAP mainPicture;
bool lit = true;

void Blit(HDC dc, HBITMAP picture, int x, int y, int width, int height) {
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, picture);
  BitBlt(dc, x, y, width, height, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void CALLBACK Tick(HWND window, UINT, UINT_PTR, DWORD) {
  lit = !lit;
  tray.hIcon = icons[lit ? 0 : 1];
  Shell_NotifyIconA(NIM_MODIFY, &tray);
  HDC dc = GetDC(window);
  Blit(dc, leds[lit ? 0 : 1], kLedLeft, kLedTop, kLedSide, kLedSide);
  ReleaseDC(window, dc);
}

LRESULT CALLBACK RefProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      Blit(reinterpret_cast<HDC>(wParam), mainPicture, 0, 0, kWidth, kHeight);
      return 1;
    case WM_DESTROY:
      Shell_NotifyIconA(NIM_DELETE, &tray);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  icons[0] = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(kTrayGreen), IMAGE_ICON, 16, 16, 0));
  icons[1] = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(kTrayDark), IMAGE_ICON, 16, 16, 0));
  leds[0] = LoadBitmapA(instance, MAKEINTRESOURCEA(kLedGreen));
  leds[1] = LoadBitmapA(instance, MAKEINTRESOURCEA(kLedDark));
  mainPicture = LoadBitmapA(instance, MAKEINTRESOURCEA(kMainPicture));

  WNDCLASSA wc = {};
  wc.lpfnWndProc = RefProc;
  wc.hInstance = instance;
  wc.lpszClassName = "NuvIdleBlinkRef";
  RegisterClassA(&wc);
  // Where the client puts its main window: the middle of the screen.
  HWND window = CreateWindowExA(0, "NuvIdleBlinkRef", "idle reference, blinking", WS_POPUP | WS_VISIBLE,
                                (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2,
                                (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2, kWidth, kHeight, nullptr,
                                nullptr, instance, nullptr);
  // The same icon record as the client's: message, icon and tip.
  tray.cbSize = NOTIFYICONDATAA_V1_SIZE;
  tray.hWnd = window;
  tray.uID = 2000;
  tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  tray.uCallbackMessage = kTrayMessage;
  tray.hIcon = icons[0];
  lstrcpynA(tray.szTip, "NUV: (204) 555-3636", sizeof tray.szTip);
  Shell_NotifyIconA(NIM_ADD, &tray);
  SetTimer(window, 1, 1000, Tick);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  for (HICON icon : icons) DestroyIcon(icon);
  for (HBITMAP led : leds) DeleteObject(led);
  DeleteObject(mainPicture);
  return 0;
}
