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
// The primary screen's available area (the screen less its panels).
DesktopWindowGeometry ScreenFreeArea();
// The calculator's window with the frame the desktop draws round it.
DesktopWindowGeometry MainDesktopFrame();
// The desktop asks the calculator's window to take another size and place
// (a drag of its frame): screen pixels, without the frame.
bool AskMainWindowGeometry(int x, int y, int width, int height);
// Lets the desktop's events arrive and the window settle (a while of Qt's
// event loop), then handles the messages they queued.
void SettleDesktop();

// How the desktop stacks the visible top-level window titled title.
struct DesktopStacking {
  bool found = false;
  bool aboveOwner = false;  // a dialog transient for the window titled owner: kept above it
  bool modal = false;       // the other windows take no input while it shows
};
DesktopStacking DesktopWindowStacking(const char16_t* title, const char16_t* owner);

// A key pressed and released as the desktop delivers it, to the widget with
// the keyboard focus; qtKey is Qt's code (the upper-case letter for letters).
bool PressDesktopKey(int qtKey, bool control);
