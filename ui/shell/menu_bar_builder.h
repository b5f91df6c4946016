// A window's command bar built from the built-in resources: a menu bar
// resource lists the buttons, and each drop-down opens one pop-up of a menu
// resource. Commands arrive at the window as kMsgCommand with notice 0, which
// the widget layer turns into menu commands (1028).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/menu_bar.h"
#include "host/message_loop.h"
#include "host/window.h"
#include "platform/status.h"

// Gives the top-level window the bar built from menu bar resource barId,
// replacing the bar it has. ERR_RES_NOT_FOUND when the bar or a menu or pop-up
// it names is missing, ERR_BAD_HANDLE when the window cannot take a bar; the
// window keeps its bar on failure.
Status MenuBarShow(HostWindow window, uint16_t barId);
// The keys that give commands (the shell's accelerators): bars built from now
// on name the key of each button and item whose command has one, in its tip
// and beside the item. The table is copied; null or 0 for none.
void MenuBarSetCommandKeys(const HostAccelerator* keys, size_t count);

// Desktop entries added below the items of one drop-down (buttonIndex) of a
// bar, after a separator, wherever that bar is built from now on; items with a
// null text are separators. The table is copied; count 0 removes them.
void MenuBarSetExtraItems(uint16_t barId, uint16_t buttonIndex, const HostMenuItem* items, size_t count);

// A desktop drop-down (text and items; a null text is a separator) added to a
// bar wherever it is built from now on: before the bar's button `before`, or
// after its last one when `before` is the button count or more. Extra items
// of MenuBarSetExtraItems keep counting the bar's own buttons. The table is
// copied; count 0 removes the drop-down of that text and place.
void MenuBarSetExtraDropDown(uint16_t barId, uint16_t before, const char16_t* text, const HostMenuItem* items,
                             size_t count);

// Takes the window's bar away.
void MenuBarHide(HostWindow window);
// The id of the bar the window shows; 0 for none.
uint16_t MenuBarCurrent(HostWindow window);
// Enable or check the buttons and items of the window's bar that have that
// command; false when it has none.
bool MenuBarEnable(HostWindow window, uint16_t command, bool enable);
bool MenuBarCheck(HostWindow window, uint16_t command, bool check);

// Shows pop-up `popup` of menu resource menuId as a context menu at a client
// position of window (device pixels) and returns the chosen command, or 0
// when it was dismissed or the menu is missing.
uint16_t MenuPopupRun(HostWindow window, uint16_t menuId, uint16_t popup, int32_t x, int32_t y);
