// A stand-in for a screen that this version does not have yet (debugger,
// editor): it says which screen was asked for and goes back to the
// calculator on a tap or key.
#pragma once

#include <cstdint>

#include "ui/widgets/widget.h"

// Builds the stand-in for form formId under parent, filling bounds.
NativeWidget* createPlaceholderForm(Widget* parent, uint16_t formId, const Rect& bounds, Status* status);
// The screen's name as the menus give it ("Stack", "Program List", ...).
const char16_t* placeholderTitle(uint16_t formId);
// What dismissing does for a full-screen form: back to the calculator.
void PlaceholderSetDismissAction(void (*action)(uint16_t formId));
