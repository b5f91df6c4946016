// Modal dialogs built from host windows. A dialog is a top-level frame that
// draws the border and caption, holding the dialog window proper (the client
// area) with the controls as its children: native controls ("BUTTON",
// "STATIC", "EDIT", ...) and image maps. It runs in a nested loop on the one
// message queue, so it is driven by the same pen, key and command messages as
// the rest of the user interface.
//
// Sizes in templates are dialog units of the dialogs' 8-point font, drawn 11
// pixels high (Liberation Sans, as "Arial"): its average character width, 6
// pixels, and height, 13 pixels, give 4 units per average character across
// and 8 per line down, so one unit is 1.5 pixels across and 1.625 pixels down
// (each edge rounded to the nearest pixel). A dialog never exceeds the
// 240 x 320 screen nor the desktop's free area: a wider or taller template is
// cut to it.
//
// While a dialog runs, pen and key input addressed to any window outside it
// is dropped. Return presses the default button (the focused push button, or
// else the template's default button, or else sends OK); Escape sends Cancel
// (id 2) — unless the focused control asks to keep those keys
// (kMsgGetDialogCode). A close request of the frame also sends Cancel.
#pragma once

#include <cstdint>

#include "host/window.h"
#include "resources/records.h"

struct Widget;

// Dialog units to pixels (one edge or one length at a time).
int32_t DialogUnitsToPixelsX(int32_t units);
int32_t DialogUnitsToPixelsY(int32_t units);

// Border and caption of the frame, in pixels.
constexpr int32_t kDialogBorder = 1;
constexpr int32_t kDialogCaptionHeight = 16;

// Where a dialog of that owner is kept: the desktop's free area on the
// owner's screen, in device pixels (the 240 x 320 screen for none). Every
// dialog opens centred over its owner's top-level window (a message box over
// the owner itself), moved as little as it takes to lie whole inside it
// (along a side it is longer than, it stays centred).
HostRect DialogArea(HostWindow owner);
// The tallest client area a dialog of that owner gets: the 320-pixel screen's
// or, when the free area is lower, what fits in it.
int32_t DialogMaxClientHeight(HostWindow owner);

// End codes besides the ones a dialog is ended with.
constexpr int32_t kDialogFailed = -1;  // no such template, or its windows could not be made
constexpr int32_t kDialogQuit = -2;    // the quit message came; it is queued again

// Runs the dialog template dialogId modally, owned by owner (its top-level
// window; none: the screen), and returns its end code. Every message to the
// dialog window becomes an event for pane->handleEvent, command messages
// reclassified (a button's click is 1029, a command without a control 1028,
// the word the control or command id), starting with kEvDialogInit (272),
// whose window is the dialog window; messages the pane does not handle get the
// dialog's default handling: a command with id 1 (OK) or 2 (Cancel) ends the
// dialog with that id. pane may be null. The pane is not destroyed here.
int32_t DialogRun(uint16_t dialogId, HostWindow owner, Widget* pane);
int32_t DialogRunTemplate(const DialogTemplate& dialog, HostWindow owner, Widget* pane);

// Ends the running dialog whose dialog window this is, with code.
void DialogEnd(HostWindow dialog, int32_t code);

// The frame (the top-level window) of a dialog window.
HostWindow DialogFrame(HostWindow dialog);

// Tests: called with the dialog window once a dialog is built, shown and
// painted, before its loop takes the first message. Null removes it.
using DialogOpenHook = void (*)(HostWindow dialog, void* context);
void DialogSetOpenHookForTesting(DialogOpenHook hook, void* context);
