// Pop-up windows run modally: a list shown over the form until it is ended.
#pragma once

#include <cstdint>

#include "host/window.h"

constexpr int32_t kPopupDismissed = -1;  // a tap outside the pop-up
constexpr int32_t kPopupQuit = -2;       // the quit message came; it is queued again

// Brings the window to the top without moving or resizing it, shows and
// paints it, and runs a nested loop until: event 1060 reaches the window (the
// result is its word); a pen-down in any window lands outside the window's
// rectangle (kPopupDismissed; the tap is not delivered); the quit message
// comes (kPopupQuit); or the window is destroyed (kPopupDismissed).
int32_t PopupRun(HostWindow popup);
// Posts event 1060 with value to the pop-up, ending PopupRun with value.
void PopupEnd(HostWindow popup, int32_t value);
