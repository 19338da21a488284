#pragma once
// Where the tray icon's menu opens: at the cursor, on the side away from the
// taskbar, inside the work area (the screen less the taskbar). The taskbar's
// edge is told by the work area: the side where it stops short of the screen.

struct TrayRect {
  int left, top, right, bottom;
};

struct TrayMenuPlace {
  int x, y;          // the menu's anchor point
  bool alignRight;   // the menu's right edge at x (else its left edge)
  bool alignBottom;  // the menu's bottom edge at y (else its top edge)
};

// The anchor and alignment for a cursor at (x, y). A work area that fills
// the screen (a taskbar that hides itself, or none) opens the menu above and
// to the right of the cursor, as with the taskbar at the bottom.
TrayMenuPlace PlaceTrayMenu(int x, int y, const TrayRect &screen, const TrayRect &work);
