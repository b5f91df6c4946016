// The shared window handlers: they turn host messages into WidgetEvents for
// the widget attached to the window, and route pane events along the focus
// chain.
#pragma once

#include <cstdint>

#include "host/window.h"

struct Pane;
struct Widget;
struct WidgetEvent;

uintptr_t genericWindowHandler(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);
uintptr_t paneWindowHandler(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);

// Delivers an event to a pane: reclassifies commands, then offers the event
// to the focus child (or the hit widget for a pen down) and on up to the pane.
uint32_t paneDispatch(Pane* pane, const WidgetEvent& event, uintptr_t* result);

// The type a command event (273) becomes from its notice and the class of
// the control that sent it; other types are returned unchanged.
uint16_t reclassifyEvent(const WidgetEvent& event);

// The pen position of a pen event (512-514) in logical units; false for other
// types.
bool eventPenPosition(const WidgetEvent& event, int32_t* x, int32_t* y);
