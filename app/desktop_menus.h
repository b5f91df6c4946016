// The menus a desktop user looks for beside the calculator's own: an Edit
// menu (Undo, Redo, Copy, Paste: what Ctrl+Z, Ctrl+Shift+Z, Ctrl+C and Ctrl+V do) and a Help menu (User Guide,
// Keyboard Map, About) on the calculator's bar, the Help menu on every other
// screen's bar, and Quit at the end of every Tools menu. The display's context
// menu is the calculator pane's (ui/panes/calc_pane.h).
#pragma once

#include <cstdint>

#include "host/window.h"

// The guide at its keyboard reference.
constexpr uint32_t kCmdKeyboardMap = 10009;
inline constexpr char16_t kKeyboardMapCommandLine[] = u"file:Numbrel Pro help.htm#keyboard-reference";

// Adds the menus to the bars; they show wherever those bars are built from
// then on.
void DesktopMenusInstall();
// Greys Undo and Redo when there is nothing to undo or redo.
void DesktopMenusRefreshHistory(HostWindow window);
