/*
 * Draws a bitmap control with tappable rectangles, and gives host list views columns built from
 * resource records plus a press-and-hold notice. For the bitmap control, the window handler makes
 * a state record on kMsgCreate, finds it again by window for painting and pen messages, and frees
 * it on kMsgDestroy. Pen messages pass through the shared pen tracker, whose callback flips the
 * pressed flag, repaints the hot spot and posts its command. The list part swaps in a window
 * procedure of its own and passes messages on to the one it replaced.
 */
#include "ui/tables/image_map.h"

#include <cstdlib>
#include <unordered_map>

#include "host/controls.h"
#include "host/draw_surface.h"
#include "host/message_loop.h"
#include "host/sys/byte_order.h"
#include "platform/prefs.h"  // FourCC
#include "resources/resource_table.h"
#include "ui/widgets/class_registry.h"
#include "ui/widgets/pen_tracker.h"
#include "ui/widgets/widget.h"
#include "ui/widgets/window_handlers.h"

namespace {

// Set in stateFlags while the pen is down inside the current hot spot, and cleared when it strays
// out or lifts.
constexpr uint16_t kFlagPressed = 1;

// The control's state. It is a widget record of its own, outside any tree, so
// that the pen tracker can follow a stroke on it whether or not a widget of
// the form is attached to the window.
struct ImageMapState : NativeWidget {
  // Both surfaces belong to this record and are released in FreeState.
  HostSurface* normal;
  HostSurface* pressed;   // null: the hot spot is drawn inverted
  // Runs parallel to hotSpots: commands[i] belongs to hotSpots[i], and both arrays hold count
  // entries in resource order.
  uint16_t* commands;
  Rect* hotSpots;         // logical units
  uint16_t stateFlags;
  uint16_t count;
  // Chosen at pen-down, kept through the moves, and reset once the pen-up has been handled.
  int16_t current;        // -1 for none
};

// The map does not own the records. Create adds an entry as soon as the record is filled in, and
// kMsgDestroy erases it before the record is freed.
std::unordered_map<HostWindow, ImageMapState*>& States() {
  static std::unordered_map<HostWindow, ImageMapState*> states;
  return states;
}

// Null before creation has got far enough and after destruction; the window handler then falls
// back to the generic one.
ImageMapState* StateOf(HostWindow window) {
  auto it = States().find(window);
  return it == States().end() ? nullptr : it->second;
}

// The record came from WidgetAlloc, so it goes away through its own ops rather than delete. Its
// map entry must be erased first, or the map would keep a dangling pointer.
void FreeState(ImageMapState* s) {
  HostDestroyBitmap(s->normal);
  HostDestroyBitmap(s->pressed);
  delete[] s->commands;
  delete[] s->hotSpots;
  s->ops->destroy(s, 1);
}

// Loads and checks the resource and bitmaps before registering anything, so a refused creation
// leaves no entry in States(). Each refusal sets the last error and returns -1.
uintptr_t Create(HostWindow window, const HostCreateRecord* create) {
  ImageMapResource resource;
  if (!ImageMapParse(RawResourceData(create->id), &resource) || resource.normalBitmap == 0) {
    HostSetLastError(kHostErrorNoResource);
    return static_cast<uintptr_t>(-1);
  }
  HostSurface* normal = HostLoadBitmap(resource.normalBitmap);
  HostSurface* pressed = resource.pressedBitmap ? HostLoadBitmap(resource.pressedBitmap) : nullptr;
  // A pressed bitmap that is named but does not load refuses the control; inversion is used only
  // when the resource names none.
  if (!normal || (resource.pressedBitmap && !pressed)) {
    HostDestroyBitmap(normal);
    HostDestroyBitmap(pressed);
    HostSetLastError(kHostErrorNoResource);
    return static_cast<uintptr_t>(-1);
  }
  auto* s = static_cast<ImageMapState*>(WidgetAlloc(sizeof(ImageMapState)));
  if (!s) {
    HostDestroyBitmap(normal);
    HostDestroyBitmap(pressed);
    HostSetLastError(kHostErrorNoMemory);
    return static_cast<uintptr_t>(-1);
  }
  // The null parent keeps the record out of the tree. The window is filled in by hand, since
  // repainting and command posting both need it.
  initWidget(s, &kNativeWidgetOps, nullptr, FourCC("ImgM"), create->id, nullptr);
  s->window = window;
  s->normal = normal;
  s->pressed = pressed;
  s->count = static_cast<uint16_t>(resource.hotSpots.size());
  s->commands = new uint16_t[s->count];
  s->hotSpots = new Rect[s->count];
  for (uint16_t i = 0; i < s->count; ++i) {
    const ImageMapHotSpot& h = resource.hotSpots[i];
    s->commands[i] = h.command;
    // Converted once here, so hit tests can compare with the pen position directly and only
    // drawing has to convert to device pixels.
    s->hotSpots[i] = ResourceRect(h.x, h.y, h.width, h.height, 1);
  }
  s->current = -1;
  // Registered before the move below, so a message the window receives while being resized already
  // finds its state.
  States()[window] = s;
  // The picture sets the size; the position stays.
  HostRect r;
  HostWindowRect(window, &r);
  HostPoint at{r.left, r.top};
  // The window rectangle is in screen coordinates, but a child is moved in its parent's client
  // coordinates. With the parent's client area at (100, 50), a child at screen (110, 70) must be
  // moved to (10, 20).
  if (HostWindow parent = HostParent(window); parent && (HostStyle(window) & kStyleChild))
    HostScreenToClient(parent, &at);
  HostMoveWindow(window, at.x, at.y, HostSurfaceWidth(normal), HostSurfaceHeight(normal), true);
  return 0;
}

void Paint(HostWindow window, ImageMapState* s) {
  HostRect update;
  HostSurface* surface = HostBeginPaint(window, &update);
  if (surface) {
    HostBlit(surface, 0, 0, HostSurfaceWidth(s->normal), HostSurfaceHeight(s->normal), s->normal, 0, 0,
             HostBlitMode::kCopy);
    if ((s->stateFlags & kFlagPressed) && s->current >= 0) {
      const HostRect r = ToDeviceRect(s->hotSpots[s->current]);
      // The same rectangle serves as source and destination, so a pressed bitmap has to have the
      // same layout as the normal one.
      const HostSurface* source = s->pressed ? s->pressed : s->normal;
      HostBlit(surface, r.left, r.top, r.right - r.left, r.bottom - r.top, source, r.left, r.top,
               s->pressed ? HostBlitMode::kCopy : HostBlitMode::kInvert);
    }
  }
  // Called even when no surface came back, so that begin and end stay paired.
  HostEndPaint(window);
}

// Needs current to name the hot spot still, so it runs before HandlePen resets it. The update call
// paints at once, which lets even a short tap show.
void RepaintHotSpot(ImageMapState* s) {
  if (s->current < 0) return;
  const HostRect r = ToDeviceRect(s->hotSpots[s->current]);
  HostInvalidate(s->window, &r, false);
  HostUpdateWindow(s->window);
}

// The tracker's callback. At pen-up the flag is cleared before the repaint, so the spot is drawn
// normal again; the command is posted, not sent, so the parent acts after the stroke has unwound.
void Pen(const WidgetEvent& event, Widget* w, const Rect&, bool inside) {
  auto* s = static_cast<ImageMapState*>(w);
  if (event.type == kMsgPenUp) {
    const int16_t hit = s->current;
    s->stateFlags &= static_cast<uint16_t>(~kFlagPressed);
    RepaintHotSpot(s);
    if (inside && hit >= 0)
      HostPostMessage(HostParent(s->window), kMsgCommand, s->commands[hit],
                      reinterpret_cast<uintptr_t>(s->window));
    return;
  }
  s->stateFlags = static_cast<uint16_t>(inside ? s->stateFlags | kFlagPressed : s->stateFlags & ~kFlagPressed);
  RepaintHotSpot(s);
}

bool HandlePen(HostWindow window, ImageMapState* s, uint32_t type, uintptr_t lparam) {
  const WidgetEvent event{window, static_cast<uint16_t>(type), 0, lparam};
  if (type == kMsgPenDown) {
    int32_t x, y;
    eventPenPosition(event, &x, &y);
    // Hot spots are tried in resource order; a tap between them does nothing.
    s->current = -1;
    for (uint16_t i = 0; i < s->count; ++i) {
      // The first match wins, so of two overlapping hot spots the earlier one in the resource gets
      // the tap.
      if (RectContains(s->hotSpots[i], x, y)) {
        s->current = static_cast<int16_t>(i);
        break;
      }
    }
    if (s->current < 0) return true;
    HostSetFocus(window);
  }
  // Moves and the lift of a stroke that began between hot spots end here.
  if (s->current < 0) return true;
  trackPen(event, s->hotSpots[s->current], s, Pen);
  // Reset only after the tracker has run, because Pen reads current to find the command.
  if (type == kMsgPenUp) s->current = -1;
  return true;
}

}  // namespace

// The header takes 6 bytes and each hot spot 10, so 3 hot spots need 36 bytes; further bytes are
// ignored. On false, out is left untouched.
bool ImageMapParse(std::span<const uint8_t> data, ImageMapResource* out) {
  if (data.size() < 6) return false;
  const uint8_t* p = data.data();
  const uint16_t count = bytes::GetLE16(p + 4);
  if (data.size() < 6 + static_cast<size_t>(count) * 10) return false;
  out->normalBitmap = bytes::GetLE16(p);
  out->pressedBitmap = bytes::GetLE16(p + 2);
  out->hotSpots.clear();
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* h = p + 6 + i * 10;
    // The command stays unsigned, while the coordinates are signed: 0xFFFF reads as -1.
    out->hotSpots.push_back({bytes::GetLE16(h), static_cast<int16_t>(bytes::GetLE16(h + 2)),
                             static_cast<int16_t>(bytes::GetLE16(h + 4)), static_cast<int16_t>(bytes::GetLE16(h + 6)),
                             static_cast<int16_t>(bytes::GetLE16(h + 8))});
  }
  return true;
}

void ImageMapInstall() { ClassSetHandler(FourCC("ImgM"), imageMapWindowHandler); }

uintptr_t imageMapWindowHandler(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgCreate) {
    if (Create(window, reinterpret_cast<const HostCreateRecord*>(lparam)) == static_cast<uintptr_t>(-1))
      return static_cast<uintptr_t>(-1);
    // A widget built by the form builder is attached as usual.
    return genericWindowHandler(window, type, word, lparam);
  }
  ImageMapState* s = StateOf(window);
  if (!s) return genericWindowHandler(window, type, word, lparam);
  switch (type) {
    case kMsgPaint:
      Paint(window, s);
      return 0;
    case kMsgPenDown:
    case kMsgPenMove:
    case kMsgPenUp:
      HandlePen(window, s, type, lparam);
      return 0;
    case kMsgChar:
      return HostSendMessage(HostParent(window), kMsgChar, word, lparam);
    case kMsgGetDialogCode:
      return kDialogWantsAllKeys | kDialogWantsChars;
    case kMsgDestroy:
      // Out of the map before it is freed; the break then lets the generic handler see the
      // destruction too.
      States().erase(window);
      FreeState(s);
      break;
    default:
      break;
  }
  return genericWindowHandler(window, type, word, lparam);
}

int32_t ImageMapCurrentHotSpot(HostWindow control) {
  ImageMapState* s = StateOf(control);
  return s ? s->current : -1;
}

bool ImageMapPressed(HostWindow control) {
  ImageMapState* s = StateOf(control);
  return s && (s->stateFlags & kFlagPressed);
}

// List view columns.
namespace {

constexpr uint32_t kHoldTimer = 0x4C76;
// A pen that strays further than this (device pixels) is a drag, not a hold.
constexpr int32_t kHoldSlop = 4;

struct HeldList {
  HostWindowProc previous;
  int32_t item = -1;  // the item under a pen that is still held, or -1
  uintptr_t at = 0;
};

std::unordered_map<HostWindow, HeldList>& HeldLists() {
  static std::unordered_map<HostWindow, HeldList> lists;
  return lists;
}

// A press on an item starts the timer, and straying or lifting cancels it. If the timer fires with
// the item still set, the parent is told. Other timers and unrelated messages go to the previous
// procedure.
uintptr_t HoldHook(HostWindow list, uint32_t type, uint32_t word, uintptr_t lparam) {
  auto it = HeldLists().find(list);
  if (it == HeldLists().end()) return HostDefaultProc(list, type, word, lparam);
  HeldList& h = it->second;
  // Copied out because kMsgDestroy erases the entry h refers to, and the procedure is still needed
  // afterwards.
  const HostWindowProc previous = h.previous;
  switch (type) {
    case kMsgPenDown:
      HostKillTimer(list, kHoldTimer);
      h.at = lparam;
      h.item = HostListItemAt(list, HostUnpackPoint(lparam).x, HostUnpackPoint(lparam).y);
      if (h.item >= 0) HostSetTimer(list, kHoldTimer, kListHoldMs);
      break;
    case kMsgPenMove: {
      const HostPoint p = HostUnpackPoint(lparam), from = HostUnpackPoint(h.at);
      // Each axis is checked by itself: from x 100 the pen may reach 104, and 105 cancels the
      // hold.
      if (h.item >= 0 && (std::abs(p.x - from.x) > kHoldSlop || std::abs(p.y - from.y) > kHoldSlop)) {
        HostKillTimer(list, kHoldTimer);
        h.item = -1;
      }
      break;
    }
    case kMsgPenUp:
      HostKillTimer(list, kHoldTimer);
      h.item = -1;
      break;
    case kMsgTimer:
      if (word != kHoldTimer) break;
      HostKillTimer(list, kHoldTimer);
      if (h.item >= 0) {
        const int32_t item = h.item;
        // Cleared before the parent is called, so a tick arriving during that call finds nothing
        // to report.
        h.item = -1;
        if (HostWindow parent = HostParent(list))
          HostSendMessage(parent, kEventListItemHeld, static_cast<uint32_t>(item), h.at);
      }
      return 0;
    case kMsgPenHold: {
      // The right button holds at once; the list handles the press first
      // (selecting the row) so the parent sees the row selected.
      HostKillTimer(list, kHoldTimer);
      h.item = -1;
      const HostPoint p = HostUnpackPoint(lparam);
      // Looked up before the list handles the press, so the notice names the item that was under
      // the pen then.
      const int32_t item = HostListItemAt(list, p.x, p.y);
      const uintptr_t result = previous ? previous(list, type, word, lparam) : HostDefaultProc(list, type, word, lparam);
      if (item >= 0)
        if (HostWindow parent = HostParent(list)) HostSendMessage(parent, kEventListItemHeld, static_cast<uint32_t>(item), lparam);
      return result;
    }
    case kMsgDestroy:
      HostKillTimer(list, kHoldTimer);
      HeldLists().erase(it);
      HostSetWindowProc(list, previous);
      break;
  }
  return previous ? previous(list, type, word, lparam) : HostDefaultProc(list, type, word, lparam);
}

}  // namespace

void ListColumnInstall() { ClassSetCreateProc(FourCC("Lvcl"), listColumnCreate); }

// An id of 0x5001 means column 1, 80 pixels wide.
uint32_t listColumnCreate(HostWindow list, uint32_t, uint16_t id, const char16_t* title) {
  const int32_t index = id & 0xFF;
  if (!HostListInsertColumn(list, index, id >> 8, title ? title : u"")) {
    // A failure without a host error code must still return a non-zero status, since zero means
    // success.
    const uint32_t error = HostLastError();
    return error ? error : kHostErrorInvalidParameter;
  }
  // Hooked once per list: a second time would store HoldHook as its own previous procedure, and it
  // would call itself without end.
  if (index == 0 && !HeldLists().count(list)) {
    HeldList& h = HeldLists()[list];
    h.previous = HostSetWindowProc(list, HoldHook);
  }
  return ERR_NONE;
}
