// Desktop events for the application's windows as Qt delivers them, through
// the application's input filter and the windows' own event handlers, for
// tests that must not post host messages in their place. Kept apart from the
// fixture: Qt's headers and the display's names do not mix.
#pragma once

#include <cstdint>
#include <functional>

#include "host/window.h"

// A left click (press and release) at device pixel (x, y) of the window,
// with the keys of modifiers (kMod*) held.
void DesktopClick(HostWindow window, int x, int y, uint32_t modifiers = 0);
// A key pressed and released on the window: a letter or digit key ('Q'),
// with Ctrl held or not.
void DesktopKey(HostWindow window, char key, bool control);
// Another desktop window takes the activation from the application's.
void DesktopActivateOtherWindow();
// The window manager's close button of the window's frame.
void DesktopCloseWindow(HostWindow window);
// Runs f once, about ms milliseconds from now, from whatever event loop
// runs then (a running program's look at the queue included).
void DesktopAfter(int ms, std::function<void()> f);
// Whether a Qt dialog, message box or menu runs a loop of its own now (the
// file dialogs, the help's message box, context menus).
bool DesktopQtModalShowing();
