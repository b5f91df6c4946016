// The Assign Button dialog (5500): a miniature of the built-in keypad on
// which the user picks the key, and with f or g its shift level, that a
// program label is put on.
#pragma once

#include <cstdint>

#include "host/window.h"

// Runs the dialog modally over owner, starting from a label's position byte.
// True with *chosen set when the user pressed OK (the shown position) or No
// Button (0); false, *chosen untouched, for Cancel or when the dialog could
// not be made.
bool AssignButton(HostWindow owner, uint8_t current, uint8_t* chosen);

// Tests: the centre (device pixels, in the miniature's control 5503) of the
// miniature key whose unshifted operation is op, while the dialog runs.
bool AssignButtonKeyCentreForTesting(uint8_t op, HostPoint* at);
