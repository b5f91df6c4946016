// The calculator's window as the desktop sees it (its frame, command bar
// included) and the screen it is on, for tests that measure them. Kept apart
// from the fixture: Qt's headers and the display's names do not mix.
#pragma once

struct DesktopWindowGeometry {
  bool found = false;
  int x = 0, y = 0, width = 0, height = 0;  // screen pixels
};

// The visible top-level window titled "Numbrel Pro".
DesktopWindowGeometry MainDesktopWindow();
// The height of the primary screen's available area, in screen pixels.
int ScreenAvailableHeight();
