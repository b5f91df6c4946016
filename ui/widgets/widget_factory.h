// Building widgets by tag, forms from 'dLog' resources and skin layouts from
// 'sLAY' resources. Classes that belong to other modules (tables, panes, the
// display, the keypad, ...) plug their constructors in with
// WidgetSetFactory / WidgetSetComponentFactory; until one is installed, asking
// for that class fails with ERR_CLASS_NOT_AVAILABLE.
#pragma once

#include <cstdint>

#include "platform/status.h"
#include "resources/records.h"
#include "ui/widgets/widget.h"

constexpr Status ERR_CLASS_NOT_AVAILABLE = 0x200000A0;

// (parent, tag, id, bounds, style, extra, caption, out status) -> widget.
using WidgetMaker = Widget* (*)(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style,
                                uint32_t extra, const char16_t* caption, Status* status);
// Layout components: (pane, resource id, bounds, out status) -> widget.
using ComponentMaker = Widget* (*)(Widget* pane, uint16_t id, const Rect& bounds, Status* status);

// The extra word createComponent gives the classes it builds through
// createWidget (sDSP, sKEY): their geometry is in the units of the layout
// being built (LayoutScaleClass). Built by a form, they get the form
// record's extra word instead, and the form's units are the screen's.
constexpr uint32_t kExtraLayoutComponent = 0x80000000;

// Tags that take a maker: Tabl, SLst, StkF, Fram, Fold, PREF, sDSP, sKEY, EDIT,
// Asgn. Returns false for any other tag.
bool WidgetSetFactory(uint32_t tag, WidgetMaker maker);
// Components that take a maker: sOFT, sBAR (sDSP and sKEY are built through
// createWidget; BBar is a plain widget).
bool WidgetSetComponentFactory(uint32_t type, ComponentMaker maker);
void WidgetFactoryReset();

// One widget for a tag; null with the status unchanged for an unknown tag.
Widget* createWidget(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                     const char16_t* caption, Status* status);
// One layout component; null with the status unchanged for an unknown type.
Widget* createComponent(Widget* pane, uint32_t type, uint16_t id, const Rect& bounds, Status* status);

// Builds the widgets of form formId under root and returns the first; then
// posts form loaded and form opened to its window. On failure the first
// widget (if any) is marked failed and returned, and nothing is posted.
Widget* buildForm(Widget* root, uint16_t formId, Status* status);
// The scale class a layout's coordinates are given in.
int32_t LayoutRecordScaleClass(const LayoutRecord& layout);
// Builds the components of layout layoutId in pane, offset by origin.
Status buildLayout(Widget* pane, uint16_t layoutId, int32_t originX, int32_t originY);
