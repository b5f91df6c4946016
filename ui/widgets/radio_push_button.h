// The radio push button (native class "RadioPushBtn", tag 'Tab '): a push
// button that stays down while it is the chosen one of its group. A group
// starts at a sibling window with kStyleGroup and runs up to the next one
// that has it; the buttons of a row of choices (FIX, SCI, ENG) form one.
//
// Its one word of window data is its state (0 or 1). It answers get state
// (240), set state (241, word = state: repaints at once when it changes) and
// set font (48). A pen lifted over it selects it in its group; a pen-down on
// the selected button is ignored; sliding off before lifting leaves the
// group's previous choice. With the keyboard focus, the arrow keys choose the
// group's previous or next button and Space chooses the focused one.
#pragma once

#include <cstdint>

#include "host/window.h"

constexpr uint32_t kMsgGetState = 240;
constexpr uint32_t kMsgSetState = 241;

// Installs the class's handler ('Tab '); the class itself is registered with
// the other widget classes (ClassRegisterAll).
void RadioPushButtonInstall();
uintptr_t radioPushButtonWindowHandler(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);

bool IsRadioPushButton(HostWindow window);
// The first button of button's group (searching back for kStyleGroup).
HostWindow RadioGroupStart(HostWindow button);
// Selects button and deselects the other radio push buttons of its group.
void RadioSelectInGroup(HostWindow button);
// The id of the selected button of the group that starts at first, 0 when
// none is selected.
uint16_t RadioGroupSelection(HostWindow first);

// The drawing objects the buttons share: made with the first button, released
// with the last (tests look at the count).
uint32_t RadioPushButtonCount();
bool RadioPushButtonObjectsHeld();
