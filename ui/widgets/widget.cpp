// The base classes Widget, NativeWidget and Pane, and the tree operations.
#include "ui/widgets/widget.h"

#include <cstdlib>
#include <cstring>

#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "ui/widgets/class_registry.h"
#include "ui/widgets/pen_tracker.h"
#include "ui/widgets/window_handlers.h"

namespace {

constexpr uint32_t kLargeCapacity = 0x3FFF;
// Capacities that reach kLargeCapacity by doubling are raised to this: 8192 doubles to 16384,
// which passes 16383 and becomes 32767.
constexpr uint32_t kMaxCapacity = 0x7FFF;

// The new array is allocated before the old one is freed, so a failure leaves the children and the
// capacity as they were. The capacity must be at least childCount, because that many pointers are
// copied.
Status GrowTo(Widget* w, uint32_t capacity) {
  auto** items = static_cast<Widget**>(std::malloc(capacity * sizeof(Widget*)));
  if (!items) return ERR_NO_MEMORY;
  if (w->childCount) std::memcpy(items, w->children, w->childCount * sizeof(Widget*));
  std::free(w->children);
  w->children = items;
  w->childCapacity = static_cast<uint16_t>(capacity);
  return ERR_NONE;
}

// Appending to a full array doubles it (from 1) until it holds the needed
// count; a large array jumps to the largest capacity at once.
Status EnsureRoom(Widget* w, uint32_t needed) {
  if (needed <= w->childCapacity) return ERR_NONE;
  // An empty array starts from 1, since doubling 0 would never end. A capacity of 4 with 5 needed
  // becomes 8.
  uint32_t capacity = w->childCapacity ? w->childCapacity : 1;
  while (capacity < needed) {
    capacity *= 2;
    if (capacity >= kLargeCapacity) capacity = kMaxCapacity;
    if (capacity == kMaxCapacity) break;
  }
  // True when more than 32767 entries are needed: the loop stops at the largest capacity, which
  // still falls short.
  if (capacity < needed) return ERR_NO_MEMORY;
  return GrowTo(w, capacity);
}

// Detaches every native window of the subtree from its widget, so that no
// message reaches a record about to be freed, whatever order the host
// destroys the windows in.
void DetachWindows(Widget* w) {
  // The flag guards the cast, as a plain Widget record has no window field.
  if (w->flags & kWidgetHasWindow) HostSetUserData(static_cast<NativeWidget*>(w)->window, nullptr);
  for (uint16_t i = 0; i < w->childCount; ++i) DetachWindows(w->children[i]);
}

// ---- Widget ----

void WidgetDestroy(Widget* w, uint32_t deleteSelf) {
  // The tracker holds a bare pointer, so the stroke must end before the record is freed. The
  // parent's array is not touched here: a widget destroyed on its own has to leave it through
  // removeChild first.
  penTrackerForget(w);
  // Children are owned by their parent and are freed with it, so each must come from WidgetAlloc.
  for (uint16_t i = 0; i < w->childCount; ++i) w->children[i]->ops->destroy(w->children[i], 1);
  std::free(w->children);
  w->children = nullptr;
  w->childCount = 0;
  w->childCapacity = 0;
  // With bit 0 clear the record's memory stays with the caller, emptied of children.
  if (deleteSelf & 1) WidgetFree(w);
}

void WidgetGetBounds(Widget* w, Rect* out) { *out = w->bounds; }
void WidgetSetBounds(Widget* w, const Rect& bounds) { w->bounds = bounds; }
void WidgetSetFrame(Widget* w, int32_t x, int32_t y, int32_t width, int32_t height) {
  w->bounds = {x, y, x + width, y + height};
}

void WidgetShow(Widget* w) {
  // The flag must be set before redraw, which does nothing for an invisible widget. Showing also
  // cancels a pending hide.
  w->flags = static_cast<uint16_t>((w->flags | kWidgetVisible) & ~kWidgetHidePending);
  redraw(w, nullptr);
}

// With immediate 0 a visible widget is only marked and keeps its visible flag. A nonzero value, or
// a widget already invisible, clears both flags at once.
void WidgetHide(Widget* w, uint32_t immediate) {
  if ((w->flags & kWidgetVisible) && immediate == 0)
    w->flags |= kWidgetHidePending;
  else
    w->flags = static_cast<uint16_t>(w->flags & ~(kWidgetVisible | kWidgetHidePending));
}

void WidgetGetSize(Widget* w, uint32_t, int32_t* width, int32_t* height) {
  Rect r;
  // Goes through the operations table, so a widget that overrides getBounds is measured by its own
  // version and not by the stored bounds.
  w->ops->getBounds(w, &r);
  *width = RectWidth(r);
  *height = RectHeight(r);
}

// Only the low 16 bits decide: a word of 0x10000 deactivates.
void WidgetActivate(Widget* w, const WidgetEvent& event) { setFlag(w, kWidgetActive, (event.word & 0xFFFF) != 0); }

void PaintChildren(Widget* w, const Rect& update) {
  for (uint16_t i = 0; i < w->childCount; ++i) {
    Widget* c = w->children[i];
    // A child with its own window is painted through that window, not as part of this one.
    if (!(c->flags & kWidgetVisible) || (c->flags & kWidgetHasWindow)) continue;
    Rect b;
    c->ops->getBounds(c, &b);
    if (RectsIntersect(b, update)) c->ops->paint(c, update);
  }
}

void WidgetPaint(Widget* w, const Rect& update) {
  if ((w->flags & kWidgetVisible) && RectsIntersect(w->bounds, update)) PaintChildren(w, update);
}

void WidgetInvalidate(Widget* w, const Rect* rect) {
  // A null rectangle does nothing here, whereas redraw takes it to mean the whole widget.
  if (!(w->flags & kWidgetVisible) || !rect) return;
  HostRect r = ToDeviceRect(*rect);
  HostInvalidate(w->ops->nativeWindow(w), &r, false);
}

uint32_t WidgetHandleEvent(Widget*, const WidgetEvent&, uintptr_t*) { return 0; }

// Climbs the parents until one has a window of its own; a tree without any gives null.
HostWindow WidgetNativeWindow(Widget* w) { return w->parent ? w->parent->ops->nativeWindow(w->parent) : nullptr; }

void WidgetClose(Widget*) {}

// ---- NativeWidget ----

HostWindow NativeWindowOf(Widget* w) { return static_cast<NativeWidget*>(w)->window; }

void NativeDestroy(Widget* w, uint32_t deleteSelf) {
  // Has to come before WidgetDestroy, which frees the children this walk reads.
  DetachWindows(w);
  WidgetDestroy(w, deleteSelf);
}

void NativeGetBounds(Widget* w, Rect* out) {
  HostWindow window = NativeWindowOf(w);
  HostRect r;
  if (!HostWindowRect(window, &r)) {
    *out = w->bounds;
    return;
  }
  HostWindow parent = HostParent(window);
  // The host reports screen coordinates. A child window is moved into its parent's client space:
  // at screen (300, 200) in a client area that starts at (100, 50), it gets (200, 150). Other
  // windows stay in screen coordinates.
  if (parent && (HostStyle(window) & kStyleChild)) {
    HostPoint origin{r.left, r.top};
    HostScreenToClient(parent, &origin);
    r = {origin.x, origin.y, origin.x + (r.right - r.left), origin.y + (r.bottom - r.top)};
  }
  *out = FromDeviceRect(r);
}

void NativeSetFrame(Widget* w, int32_t x, int32_t y, int32_t width, int32_t height) {
  // The stored bounds are not updated; NativeGetBounds asks the host for the position. Truncation
  // shows when reading back: at factor 4 an x of 10 becomes pixel 2 and returns as 8.
  HostMoveWindow(NativeWindowOf(w), LogicalToDevice(x), LogicalToDevice(y), LogicalToDevice(width),
                 LogicalToDevice(height), true);
}

void NativeSetBounds(Widget* w, const Rect& b) { NativeSetFrame(w, b.left, b.top, RectWidth(b), RectHeight(b)); }

void NativeGetContentRect(Widget* w, Rect* out) {
  HostRect r;
  // Client coordinates start at 0, so the fallback keeps only the size of the stored bounds.
  if (!HostClientRect(NativeWindowOf(w), &r)) {
    *out = {0, 0, RectWidth(w->bounds), RectHeight(w->bounds)};
    return;
  }
  *out = FromDeviceRect(r);
}

void NativeShow(Widget* w) {
  WidgetShow(w);
  HostShowWindow(NativeWindowOf(w), true);
}

void NativeHide(Widget* w, uint32_t immediate) {
  WidgetHide(w, immediate);
  // A deferred hide keeps the window until the widget completes it.
  if (!(w->flags & kWidgetVisible)) HostShowWindow(NativeWindowOf(w), false);
}

bool IsNativeControlTag(uint32_t tag) {
  switch (tag) {
    case FourCC("Btn "): case FourCC("BFld"): case FourCC("CLab"): case FourCC("Chec"): case FourCC("DBtn"):
    case FourCC("Fld "): case FourCC("Fram"): case FourCC("Icon"): case FourCC("LLab"): case FourCC("Labl"):
    case FourCC("Pict"): case FourCC("PopT"): case FourCC("RLab"): case FourCC("SelT"): case FourCC("VScl"):
    case FourCC("cBox"): case FourCC("eTxt"):
      return true;
    default:
      return false;
  }
}

void NativeGetSize(Widget* w, uint32_t reserved, int32_t* width, int32_t* height) {
  // For these tags width and height are left untouched, so the caller must set them beforehand.
  if (IsNativeControlTag(w->tag)) return;
  WidgetGetSize(w, reserved, width, height);
}

void NativePaint(Widget* w, const Rect& update) {
  // The update rectangle is in the window's own client space.
  Rect content;
  w->ops->getContentRect(w, &content);
  if ((w->flags & kWidgetVisible) && RectsIntersect(content, update)) PaintChildren(w, update);
}

// Posted, not sent: the close is handled later from the queue, and the widget still exists when
// this returns.
void NativeClose(Widget* w) { HostPostMessage(NativeWindowOf(w), kMsgClose, 0, 0); }

uint32_t PaneHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  // This is the pane's one difference from a native widget. An event climbs through nested panes
  // until an ancestor handles it or, like a plain widget, answers 0.
  return forwardToParent(w, event, result);
}

}  // namespace

// Entries are matched to the fields of WidgetOps by position, so a change of their order there
// must be made in all three tables. WidgetGetBounds also fills the content slot, as a windowless
// widget's content is its whole bounds.
const WidgetOps kWidgetOps = {WidgetDestroy,  WidgetGetBounds, WidgetSetBounds,   WidgetSetFrame,     WidgetGetBounds,
                              WidgetShow,     WidgetHide,      WidgetGetSize,     WidgetActivate,     WidgetPaint,
                              WidgetInvalidate, WidgetHandleEvent, WidgetNativeWindow, WidgetClose};

const WidgetOps kNativeWidgetOps = {NativeDestroy,    NativeGetBounds,  NativeSetBounds,   NativeSetFrame,
                                    NativeGetContentRect, NativeShow,   NativeHide,        NativeGetSize,
                                    WidgetActivate,   NativePaint,      WidgetInvalidate,  WidgetHandleEvent,
                                    NativeWindowOf,   NativeClose};

const WidgetOps kPaneOps = {NativeDestroy,    NativeGetBounds,  NativeSetBounds,   NativeSetFrame,
                            NativeGetContentRect, NativeShow,   NativeHide,        NativeGetSize,
                            WidgetActivate,   NativePaint,      WidgetInvalidate,  PaneHandleEvent,
                            NativeWindowOf,   NativeClose};

// Gives zeroed memory without running constructors. It pairs with WidgetFree, so a widget
// destroyed with deleteSelf 1 must have been allocated here.
void* WidgetAlloc(size_t size) { return std::calloc(1, size); }
void WidgetFree(Widget* w) { std::free(w); }

Status initWidget(Widget* w, const WidgetOps* ops, Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds) {
  w->ops = ops;
  // Stays null until addChild succeeds, so a widget that could not be added has no parent.
  w->parent = nullptr;
  w->childCount = w->childCapacity = 0;
  w->children = nullptr;
  w->bounds = bounds ? *bounds : Rect{0, 0, 0, 0};
  w->tag = tag;
  w->id = id;
  w->flags = kWidgetInitialFlags;
  if (!parent) return ERR_NONE;
  Status status = addChild(parent, w);
  if (status) w->flags |= kWidgetFailed;
  return status;
}

Status initNativeWidget(NativeWidget* w, const WidgetOps* ops, Widget* parent, uint32_t tag, uint16_t id,
                        const Rect* bounds, uint32_t style, uint32_t extra, const char16_t* caption) {
  w->window = nullptr;
  w->classWord = 0;
  Status status = initWidget(w, ops, parent, tag, id, bounds);
  if (status) return status;
  status = ClassRegisterAll();
  if (!status) status = ClassCreateWindow(w, style, extra, caption);
  // The widget is already in its parent's array when registration or window creation fails. It
  // stays there, marked as failed, and is destroyed with the parent unless it is removed first.
  if (status) w->flags |= kWidgetFailed;
  return status;
}

Status initPane(Pane* w, const WidgetOps* ops, Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds,
                uint32_t style, uint32_t extra, const char16_t* caption) {
  w->focus = nullptr;
  Status status = initNativeWidget(w, ops, parent, tag, id, bounds, style, extra, caption);
  // Drops any focus that was set while the window was being created.
  w->focus = nullptr;
  return status;
}

Widget* newWidget(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, Status* status) {
  auto* w = static_cast<Widget*>(WidgetAlloc(sizeof(Widget)));
  if (!w) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  *status = initWidget(w, &kWidgetOps, parent, tag, id, bounds);
  // Returned even when initialisation failed, so the caller must look at the status; null means
  // only that the record could not be allocated.
  return w;
}

NativeWidget* newNativeWidget(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style,
                              uint32_t extra, const char16_t* caption, Status* status) {
  auto* w = static_cast<NativeWidget*>(WidgetAlloc(sizeof(NativeWidget)));
  if (!w) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  *status = initNativeWidget(w, &kNativeWidgetOps, parent, tag, id, bounds, style, extra, caption);
  return w;
}

Pane* newPane(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
              const char16_t* caption, Status* status) {
  auto* w = static_cast<Pane*>(WidgetAlloc(sizeof(Pane)));
  if (!w) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  *status = initPane(w, &kPaneOps, parent, tag, id, bounds, style, extra, caption);
  return w;
}

Status addChild(Widget* w, Widget* child) {
  // Room is made before anything changes, so on failure neither widget is altered.
  Status status = EnsureRoom(w, static_cast<uint32_t>(w->childCount) + 1);
  if (status) return status;
  w->children[w->childCount++] = child;
  child->parent = w;
  return ERR_NONE;
}

uint32_t attachUnder(Widget* w, Widget* child, uint16_t id) {
  // A widget is tested before its descendants. If the id matches but adding fails, the result is 0
  // and the callers up the tree go on looking for another widget with that id.
  if (w->id == id) return addChild(w, child) == ERR_NONE ? 1 : 0;
  for (uint16_t i = 0; i < w->childCount; ++i)
    if (attachUnder(w->children[i], child, id)) return 1;
  return 0;
}

Status removeChild(Widget* w, Widget* child) {
  uint16_t at = indexOfChild(w, child);
  if (at == 0xFFFF) return ERR_NOT_A_CHILD;
  // Closes the gap and keeps the order of the rest: removing index 1 of 5 moves three pointers.
  // The child is not destroyed, so it passes to the caller.
  std::memmove(w->children + at, w->children + at + 1, (w->childCount - at - 1) * sizeof(Widget*));
  --w->childCount;
  return ERR_NONE;
}

Widget* findChild(Widget* w, uint32_t tag, uint16_t id) {
  for (uint16_t i = 0; i < w->childCount; ++i) {
    Widget* c = w->children[i];
    // Zero matches any tag or id, so passing zero for both gives the first child. Only direct
    // children are searched.
    if ((tag == 0 || c->tag == tag) && (id == 0 || c->id == id)) return c;
  }
  return nullptr;
}

uint16_t indexOfChild(Widget* w, Widget* child) {
  for (uint16_t i = 0; i < w->childCount; ++i)
    if (w->children[i] == child) return i;
  // Cannot be a real index: a 16-bit count ends at 65535, so the last index is at most 65534.
  return 0xFFFF;
}

Status reserveChildren(Widget* w, uint16_t n) {
  if (n <= w->childCapacity) return ERR_NONE;
  // Allocates exactly n entries without the doubling of EnsureRoom. A smaller n never shrinks the
  // array.
  return GrowTo(w, n);
}

void redraw(Widget* w, const Rect* rect) {
  if (!(w->flags & kWidgetVisible)) return;
  HostWindow window = w->ops->nativeWindow(w);
  if (rect) {
    HostRect r = ToDeviceRect(*rect);
    HostInvalidate(window, &r, false);
  } else if (w->flags & kWidgetHasWindow) {
    HostInvalidate(window, nullptr, false);
  } else {
    // A windowless widget invalidates its bounds within the window it is drawn in.
    Rect b;
    w->ops->getBounds(w, &b);
    HostRect r = ToDeviceRect(b);
    HostInvalidate(window, &r, false);
  }
}

Widget* hitTest(Widget* w, int32_t x, int32_t y) {
  Rect content;
  w->ops->getContentRect(w, &content);
  // Moves the point from the parent's space into the widget's content space. For a native widget
  // at left 100 whose content starts at 0, x 130 becomes 30; for a plain widget content and bounds
  // are the same and nothing shifts.
  x += content.left - w->bounds.left;
  y += content.top - w->bounds.top;
  if (!(w->flags & (kWidgetVisible | kWidgetActive | kWidgetInitial16)) || !RectContains(content, x, y)) return nullptr;
  // The deepest widget containing the point wins, and among overlapping children the earlier one.
  // The widget itself is returned when no child takes the point.
  for (uint16_t i = 0; i < w->childCount; ++i)
    if (Widget* hit = hitTest(w->children[i], x, y)) return hit;
  return w;
}

void postToParent(Widget* w, uint16_t type, uint32_t word, uintptr_t lparam) {
  if (w->parent) HostPostMessage(w->parent->ops->nativeWindow(w->parent), type, word, lparam);
}

uint32_t forwardToParent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  // At the top of the tree the event counts as unhandled and result is left as it was.
  return w->parent ? w->parent->ops->handleEvent(w->parent, event, result) : 0;
}

void setFlag(Widget* w, uint16_t mask, bool on) {
  w->flags = static_cast<uint16_t>(on ? w->flags | mask : w->flags & ~mask);
}

HostRect ToDeviceRect(const Rect& r) {
  // Each edge is truncated by itself, so the pixel width depends on the position: at factor 4, 0
  // to 6 covers one pixel and 2 to 8 covers two.
  return {LogicalToDevice(r.left), LogicalToDevice(r.top), LogicalToDevice(r.right), LogicalToDevice(r.bottom)};
}

Rect FromDeviceRect(const HostRect& r) {
  return {DeviceToLogical(r.left), DeviceToLogical(r.top), DeviceToLogical(r.right), DeviceToLogical(r.bottom)};
}
