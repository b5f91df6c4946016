// The widget object model. Every element of the user interface is a widget:
// a node of a tree with a rectangle, a tag, an id, flags and a class. A class
// is a table of fourteen operations; records are plain data whose first field
// points to the table, and a derived class copies its base's table and
// replaces entries. Records are allocated with WidgetAlloc and freed by
// destroy, so they must stay plain data (no members with constructors).
//
// A NativeWidget owns a window of the host; other widgets are drawn in the
// window of their nearest windowed ancestor, and their bounds are in that
// window's client space (in logical units).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/window.h"
#include "platform/status.h"
#include "ui/widgets/geometry.h"
#include "ui/widgets/widget_events.h"

struct Widget;

struct WidgetEvent {
  HostWindow window;
  uint16_t type;
  uint32_t word;
  uintptr_t lparam;
};

struct WidgetOps {
  void (*destroy)(Widget* w, uint32_t deleteSelf);
  void (*getBounds)(Widget* w, Rect* out);
  void (*setBounds)(Widget* w, const Rect& bounds);
  void (*setFrame)(Widget* w, int32_t x, int32_t y, int32_t width, int32_t height);
  void (*getContentRect)(Widget* w, Rect* out);
  void (*show)(Widget* w);
  void (*hide)(Widget* w, uint32_t immediate);
  void (*getSize)(Widget* w, uint32_t reserved, int32_t* width, int32_t* height);
  void (*activate)(Widget* w, const WidgetEvent& event);
  void (*paint)(Widget* w, const Rect& update);
  void (*invalidate)(Widget* w, const Rect* rect);
  uint32_t (*handleEvent)(Widget* w, const WidgetEvent& event, uintptr_t* result);
  HostWindow (*nativeWindow)(Widget* w);
  void (*close)(Widget* w);
};

// Flag bits.
constexpr uint16_t kWidgetVisible = 0x1;
constexpr uint16_t kWidgetDirty = 0x2;
constexpr uint16_t kWidgetHidePending = 0x4;
constexpr uint16_t kWidgetActive = 0x8;
constexpr uint16_t kWidgetInitial16 = 0x10;
constexpr uint16_t kWidgetPressed = 0x20;
constexpr uint16_t kWidgetInitial64 = 0x40;
constexpr uint16_t kWidgetFailed = 0x80;
constexpr uint16_t kWidgetHasWindow = 0x100;
constexpr uint16_t kWidgetInitialFlags = 91;  // visible, dirty, active, 16, 64

struct Widget {
  const WidgetOps* ops;
  Widget* parent;
  uint16_t childCount;
  uint16_t childCapacity;
  Widget** children;  // creation order; owned
  Rect bounds;
  uint32_t tag;
  uint16_t id;
  uint16_t flags;
};

struct NativeWidget : Widget {
  HostWindow window;
  uint32_t classWord;  // 0; for the class's own use
};

struct Pane : NativeWidget {
  Widget* focus;  // in the subtree, or null
};

// The base classes' tables, for derived classes to copy.
extern const WidgetOps kWidgetOps;
extern const WidgetOps kNativeWidgetOps;
extern const WidgetOps kPaneOps;

// Zeroed memory for a record of size bytes, or null; freed by destroy.
void* WidgetAlloc(size_t size);
void WidgetFree(Widget* w);

// Constructors on allocated records. Each stores parent, tag, id and bounds
// (empty when null), sets the initial flags and appends the widget to the
// parent's children. The native form then makes the window; the pane form
// also clears the focus child. A failure sets kWidgetFailed and is returned.
Status initWidget(Widget* w, const WidgetOps* ops, Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds);
Status initNativeWidget(NativeWidget* w, const WidgetOps* ops, Widget* parent, uint32_t tag, uint16_t id,
                        const Rect* bounds, uint32_t style, uint32_t extra, const char16_t* caption);
Status initPane(Pane* w, const WidgetOps* ops, Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds,
                uint32_t style, uint32_t extra, const char16_t* caption);
// Allocate and construct; null only when memory is short (status says so).
// On other failures the half-built widget is returned with kWidgetFailed.
Widget* newWidget(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, Status* status);
NativeWidget* newNativeWidget(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style,
                              uint32_t extra, const char16_t* caption, Status* status);
Pane* newPane(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
              const char16_t* caption, Status* status);

// Tree operations.
Status addChild(Widget* w, Widget* child);
// Depth first, w itself first: appends child to the widget with that id.
// Returns 1 when attached, 0 when there is none.
uint32_t attachUnder(Widget* w, Widget* child, uint16_t id);
Status removeChild(Widget* w, Widget* child);
// The first direct child with that tag (any when 0) and id (any when 0).
Widget* findChild(Widget* w, uint32_t tag, uint16_t id);
uint16_t indexOfChild(Widget* w, Widget* child);  // 0xFFFF when absent
Status reserveChildren(Widget* w, uint16_t n);
// Marks for repainting in the native window, never erasing: rect, or without
// one the whole window when w owns it and its bounds otherwise.
void redraw(Widget* w, const Rect* rect);
// The deepest widget of the subtree containing the point, or null; the point
// is in the coordinate space of w's bounds.
Widget* hitTest(Widget* w, int32_t x, int32_t y);
// Queues an event at the native window of w's parent.
void postToParent(Widget* w, uint16_t type, uint32_t word, uintptr_t lparam);
uint32_t forwardToParent(Widget* w, const WidgetEvent& event, uintptr_t* result);
void setFlag(Widget* w, uint16_t mask, bool on);

// A logical rectangle in device pixels (the host's rectangles).
HostRect ToDeviceRect(const Rect& r);
Rect FromDeviceRect(const HostRect& r);
