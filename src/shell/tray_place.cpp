#include "shell/tray_place.h"

namespace {

int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

TrayMenuPlace PlaceTrayMenu(int x, int y, const TrayRect &screen, const TrayRect &work) {
  TrayMenuPlace place{Clamp(x, work.left, work.right - 1), Clamp(y, work.top, work.bottom - 1),
                      false, true};
  // The taskbar on the right pushes the menu to the left of the cursor, on
  // the top below it; at the bottom or on the left the defaults hold.
  if (work.right < screen.right) place.alignRight = true;
  if (work.top > screen.top) place.alignBottom = false;
  return place;
}
