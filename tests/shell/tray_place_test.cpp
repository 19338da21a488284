// The tray menu's place for each edge of the taskbar, the cursor inside and
// outside the work area.
#include <gtest/gtest.h>

#include "shell/tray_place.h"

namespace {

// The screen is 1024x768 and the work area loses 30 or 60 pixels on the taskbar's side. A cursor
// outside the work area is moved to its nearest edge; right and bottom are exclusive, so 738 gives
// 737 and 964 gives 963. The align flags open the menu away from the taskbar: alignBottom is false
// only for a top taskbar, and alignRight is true only for a right one.
TEST(TrayMenu, OpensAtTheCursorAwayFromTheTaskbarInsideTheWorkArea) {
  const TrayRect screen{0, 0, 1024, 768};
  struct Case {
    const char *what;
    TrayRect work;
    int x, y;
    TrayMenuPlace want;
  } cases[] = {
      {"taskbar at the bottom: above the cursor", {0, 0, 1024, 738}, 1000, 750, {1000, 737, false, true}},
      {"taskbar at the top: below the cursor", {0, 30, 1024, 768}, 1000, 10, {1000, 30, false, false}},
      {"taskbar on the left: right of the cursor", {60, 0, 1024, 768}, 20, 700, {60, 700, false, true}},
      {"taskbar on the right: left of the cursor", {0, 0, 964, 768}, 1000, 700, {963, 700, true, true}},
      {"no taskbar: at the cursor, above it", {0, 0, 1024, 768}, 500, 400, {500, 400, false, true}},
      {"cursor in the work area stays where it is", {0, 0, 1024, 738}, 300, 200, {300, 200, false, true}},
  };
  // SCOPED_TRACE tags any failing check with the case's text.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TrayMenuPlace got = PlaceTrayMenu(c.x, c.y, screen, c.work);
    EXPECT_EQ(c.want.x, got.x);
    EXPECT_EQ(c.want.y, got.y);
    EXPECT_EQ(c.want.alignRight, got.alignRight);
    EXPECT_EQ(c.want.alignBottom, got.alignBottom);
  }
}

}  // namespace
