// The owner window: never seen (zero size at the origin), it carries the
// program's taskbar entry with its caption and icon.

#include "shell/win32/shell.h"  // first: Windows Sockets before windows.h

LRESULT CALLBACK NuvMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    HICON icon = LoadIconA(reinterpret_cast<LPCREATESTRUCTA>(lParam)->hInstance,
                           MAKEINTRESOURCEA(kIconProgram));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    return 0;
  }
  // The taskbar entry chosen while the main window is hidden (shown for
  // want of a tray icon): the main window comes with it.
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && hMainScreen &&
      !IsWindowVisible(hMainScreen))
    OpenMainWindow();
  LRESULT result = 0;
  if (Do_WayOut(message, wParam, &result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}
