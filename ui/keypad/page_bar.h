// The page bar: a row of buttons, one selected at a time, that chooses the
// soft-key page. Buttons draw in the window of the bar's pane.
#pragma once

#include <cstdint>

#include "resources/records.h"
#include "ui/widgets/widget.h"

struct BarButtonWidget : Widget {
  uint16_t bitmap;  // 0 for none
  uint32_t word;    // 0
};

struct PageBar : Widget {
  BarButtonWidget* selected;
  const int16_t* program;  // kept from the resource, never drawn
  const BarRecord* record;
};

// Builds the bar of 'sBAR' id in bounds (the buttons are placed from its
// corner) and selects the record's initial button.
PageBar* createPageBar(Widget* parent, uint16_t id, const Rect& bounds, Status* status);
// Selects button: 0 when it was selected already, else 1 (both buttons are
// repainted at once).
uint32_t selectBarButton(PageBar* bar, BarButtonWidget* button);
// Selects the button delta places after the selected one, wrapping around.
void stepBarSelection(PageBar* bar, int32_t delta);
uint16_t selectedButtonId(const PageBar* bar);
BarButtonWidget* barButton(PageBar* bar, uint32_t index);
// The soft-key page a bar button chooses (button 1301 shows page 0).
constexpr int32_t kFirstPageButton = 1301;

// Registers the button bitmaps with the host (done by createPageBar).
void registerPageBarBitmaps();

Widget* createPageBarComponent(Widget* pane, uint16_t id, const Rect& bounds, Status* status);
