/*
 * Builds a pane of Key widgets from a keypad record, draws it and turns pen strokes into posted
 * messages. A stroke goes from KeyHandleEvent through trackPen to KeyPen, which posts to the
 * keypad's own window; KeypadHandleEvent passes the activation on to the parent. PaintKey serves
 * both the offscreen image and direct painting on the window. Code that changes an operation or
 * label therefore has to drop the image, or the next full paint copies the old look back.
 */
#include "ui/keypad/keypad.h"

#include <algorithm>
#include <string>

#include "engine/calc_state.h"
#include "engine/operations.h"
#include "host/message_loop.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "ui/draw/draw.h"
#include "ui/keypad/page_bar.h"
#include "ui/keypad/soft_row.h"
#include "ui/skin/colour_scheme.h"
#include "ui/skin/shape_cache.h"
#include "ui/skin/shape_program.h"
#include "ui/widgets/pen_tracker.h"
#include "ui/widgets/widget_factory.h"
#include "ui/widgets/window_handlers.h"

const uint8_t kXeqOperations[kXeqCount] = {
    163, 162, 97,  83,  129, 136, 128, 135, 130, 131, 137, 80,  122, 112, 115, 144, 26,
    159, 61,  126, 133, 81,  124, 24,  102, 103, 114, 161, 111, 147, 78,  118, 117, 113,
    149, 106, 100, 101, 99,  157, 98,  148, 79,  84,  120, 109, 146, 104, 139, 119, 123,
    160, 23,  22,  110, 116, 125, 132, 107, 108, 155, 156, 158, 127, 134, 87,  105};

namespace {

XeqChooser& Chooser() {
  static XeqChooser chooser = nullptr;
  return chooser;
}

Keypad* KeypadOf(Widget* key) { return static_cast<Keypad*>(key->parent); }

// The slot needs room for kKeyLabelChars + 1 units: a longer label is cut at 7 and the terminator
// is still written. A null label gives an empty string.
void CopyLabel(char16_t* slot, const char16_t* label) {
  uint32_t n = 0;
  for (; label && label[n] && n < kKeyLabelChars; ++n) slot[n] = label[n];
  slot[n] = 0;
}

std::u16string LabelOf(uint16_t operation) { return OperationLabel(operation).substr(0, kKeyLabelChars); }

void PaintKey(Key* key) {
  const auto* shape = static_cast<const ShapeRecord*>(getShape(kResShape, static_cast<uint16_t>(KeyShapeId(key->shapeWord))));
  if (!shape) return;  // every built-in key has its shape; a missing one leaves a gap
  const ShapeKey face{key->shapeWord, key->labelLayout, {key->labels[0], key->labels[1], key->labels[2]}};
  runShapeProgram(shape->program, key->bounds, currentColourScheme(), &face, (key->flags & kWidgetPressed) != 0);
  releaseShape(shape);
}

void KeyPaint(Widget* w, const Rect&) { PaintKey(static_cast<Key*>(w)); }

void PlayClick() {
  if (!(CalcGetPrefFlags() & kPrefQuietButtons)) SoundPlay(kSoundClick);
}

}  // namespace

void openXeqList(Key* key) {
  Keypad* keypad = KeypadOf(key);
  PlayClick();
  if (!Chooser()) return;
  Rect content;
  keypad->ops->getContentRect(keypad, &content);
  const int32_t picked = Chooser()(keypad, XeqListRect(key->bounds, content));
  if (picked < 0) return;
  // A dismissed list posts 20 (kOpNone) like a picked operation; a negative result has returned
  // above. The last argument is 0 where KeyPen passes the key, so a receiver cannot count on a key
  // pointer.
  HostPostMessage(keypad->window, kEvKeyActivated, static_cast<uint32_t>(picked), 0);
}

namespace {

void KeyPen(const WidgetEvent& event, Widget* w, const Rect&, bool inside) {
  Key* key = static_cast<Key*>(w);
  // Read again for each event, so the release posts the operation of the shift state at that
  // moment, even if it was different when the pen went down.
  const uint16_t operation = keyOperation(key, CalcGetShift());
  HostWindow window = KeypadOf(key)->window;
  switch (event.type) {
    case kEvPenDown:
      setFlag(key, kWidgetPressed, inside);
      pressKeyRepaint(key);
      HostPostMessage(window, kEvKeyPressed, operation, reinterpret_cast<uintptr_t>(key));
      break;
    case kEvPenMove:
      setFlag(key, kWidgetPressed, inside);
      pressKeyRepaint(key);
      break;
    case kEvPenUp:
      // The pressed look ends with the stroke, wherever the pen is lifted.
      setFlag(key, kWidgetPressed, false);
      // Painted before the XEQ list opens below, since the list runs modally and the key would
      // look pressed all that time.
      pressKeyRepaint(key);
      // Sliding off the key before lifting the pen cancels it: a different message is posted, and
      // neither the activation nor the list follows.
      if (!inside) {
        HostPostMessage(window, kEvFormOpened, operation, reinterpret_cast<uintptr_t>(key));
      } else if (operation == kOpXeq) {
        openXeqList(key);
      } else {
        HostPostMessage(window, kEvKeyActivated, operation, reinterpret_cast<uintptr_t>(key));
      }
      break;
    default:
      break;
  }
}

uint32_t KeyHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t*) {
  if (event.type != kEvPenDown && event.type != kEvPenMove && event.type != kEvPenUp) return 0;
  trackPen(event, w->bounds, w, KeyPen);
  return 1;
}

const WidgetOps* KeyOps() {
  // Made on first use from a copy of the base table, so entries not replaced here keep the plain
  // widget's behaviour; the keys share this one table.
  static const WidgetOps ops = [] {
    WidgetOps o = kWidgetOps;
    o.paint = KeyPaint;
    o.handleEvent = KeyHandleEvent;
    return o;
  }();
  return &ops;
}

void PaintKeypadContent(Keypad* keypad, const Rect& content) {
  runShapeProgram(keypad->program, content, currentColourScheme(), nullptr, false);
  for (uint16_t i = 0; i < keypad->childCount; ++i) {
    Widget* c = keypad->children[i];
    // A child with a window of its own (the XEQ list) paints there.
    if ((c->flags & kWidgetVisible) && !(c->flags & kWidgetHasWindow)) c->ops->paint(c, content);
  }
}

void KeypadPaint(Widget* w, const Rect&) {
  auto* keypad = static_cast<Keypad*>(w);
  if (!(keypad->flags & kWidgetVisible)) return;
  Rect c;
  keypad->ops->getContentRect(keypad, &c);
  if (!keypad->image) {
    Status status = ERR_NONE;
    HostSurface* image = createOffscreen(RectWidth(c), RectHeight(c), &status);
    if (!image) {
      PaintKeypadContent(keypad, c);  // no image: draw straight onto the window each time
      return;
    }
    HostSurface* previous = setTarget(image);
    PaintKeypadContent(keypad, c);
    setTarget(previous);
    keypad->image = image;
  }
  copyBitmap(keypad->image, Rect{0, 0, RectWidth(c), RectHeight(c)}, c.left, c.top);
}

uint32_t KeypadHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  switch (event.type) {
    case kEvKeyActivated:
    case kEvChar:
    case kEvKeyDown:
      return forwardToParent(w, event, result);
    case kEvEraseBackground:
      *result = 1;
      return 1;  // the image covers everything
    default:
      return 0;
  }
}

void KeypadDestroy(Widget* w, uint32_t deleteSelf) {
  auto* keypad = static_cast<Keypad*>(w);
  dropImage(keypad);
  if (keypad->record) ResourceRelease(keypad->record);
  keypad->record = nullptr;
  // The pane's destroy comes last because with deleteSelf it may free the widget whose fields are
  // used above.
  kPaneOps.destroy(w, deleteSelf);
}

const WidgetOps* KeypadOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kPaneOps;
    o.paint = KeypadPaint;
    o.handleEvent = KeypadHandleEvent;
    o.destroy = KeypadDestroy;
    return o;
  }();
  return &ops;
}

// Operations and labels of a key record.
void ApplyRecord(Key* key, const KeyRecord& r) {
  // The record supplies operation numbers, and the label texts are looked up from them. The index
  // is also the shift state with which keyOperation reads the slot.
  for (int i = 0; i < 3; ++i) {
    key->ops[i] = r.ops[i];
    CopyLabel(key->labels[i], LabelOf(r.ops[i]).c_str());
  }
}

Key* BuildKey(Keypad* keypad, const KeyRecord& r, const Rect& content, int32_t scaleClass) {
  auto* key = static_cast<Key*>(WidgetAlloc(sizeof(Key)));
  if (!key) return nullptr;
  if (initWidget(key, KeyOps(), keypad, 0, 0, nullptr) != ERR_NONE) {
    WidgetFree(key);
    return nullptr;
  }
  key->shapeWord = static_cast<uint16_t>(r.shape);
  key->labelLayout = r.labels;
  key->identity = r.ops[0];
  for (uint16_t& op : key->ops) op = 255;
  ApplyRecord(key, r);
  const auto* shape = static_cast<const ShapeRecord*>(getShape(kResShape, static_cast<uint16_t>(KeyShapeId(r.shape))));
  const int32_t x = ResourceToLogical(r.x, scaleClass) + content.left;
  const int32_t y = ResourceToLogical(r.y, scaleClass) + content.top;
  if (shape) {
    // rects[1] is the key face relative to the record's position and rects[0] the extent relative
    // to the face's corner, so bounds must be final before extent is worked out. At a scale of one
    // to one, record x 10, content left 4 and face x 2 give a left edge of 16; an extent x of -3
    // then starts at 13.
    const ShapeRect& b = shape->rects[1];
    const ShapeRect& e = shape->rects[0];
    key->bounds = ResourceRect(b.x, b.y, b.width, b.height, scaleClass);
    key->bounds = {key->bounds.left + x, key->bounds.top + y, key->bounds.right + x, key->bounds.bottom + y};
    const Rect extent = ResourceRect(e.x, e.y, e.width, e.height, scaleClass);
    key->extent = {extent.left + key->bounds.left, extent.top + key->bounds.top, extent.right + key->bounds.left,
                   extent.bottom + key->bounds.top};
    releaseShape(shape);
  } else {
    // Without a shape the record's own rectangle takes the taps, though PaintKey draws nothing
    // there.
    key->bounds = ResourceRect(r.x, r.y, r.width, r.height, scaleClass);
    key->bounds = {key->bounds.left + content.left, key->bounds.top + content.top,
                   key->bounds.right + content.left, key->bounds.bottom + content.top};
    key->extent = key->bounds;
  }
  return key;
}

Widget* MakeKeypad(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t, uint32_t, const char16_t*,
                   Status* status) {
  return createKeypad(parent, id, bounds ? *bounds : Rect{0, 0, 0, 0}, status);
}

}  // namespace

Keypad* createKeypad(Widget* parent, uint16_t id, const Rect& bounds, Status* status) {
  const KeypadRecord* record = ResourceGet<KeypadRecord>(id);
  if (!record) {
    *status = ERR_RES_NOT_FOUND;
    return nullptr;
  }
  auto* keypad = static_cast<Keypad*>(WidgetAlloc(sizeof(Keypad)));
  if (!keypad) {
    // No keypad exists yet to own the record, so it is released here; after the assignment below
    // KeypadDestroy does it.
    ResourceRelease(record);
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  keypad->record = record;
  keypad->program = record->program;
  keypad->image = nullptr;
  *status = initPane(keypad, KeypadOps(), parent, kResKeypad, id, &bounds, 0, 0, u"");
  if (*status == ERR_NONE) *status = reserveChildren(keypad, static_cast<uint16_t>(record->keyCount));
  Rect content;
  keypad->ops->getContentRect(keypad, &content);
  const int32_t scaleClass = LayoutScaleClass();
  for (uint32_t i = 0; *status == ERR_NONE && i < record->keyCount; ++i)
    if (!BuildKey(keypad, record->keys[i], content, scaleClass)) *status = ERR_NO_MEMORY;
  if (*status != ERR_NONE) {
    // The handle is saved because the keypad must not be read after destroy. Detaching comes
    // first, or the parent would keep a pointer to a freed child.
    HostWindow window = keypad->window;
    if (keypad->parent) removeChild(keypad->parent, keypad);
    keypad->ops->destroy(keypad, 1);
    if (window) HostDestroyWindow(window);
    return nullptr;
  }
  return keypad;
}

void setKeyOperation(Key* key, uint32_t position, uint16_t operation, const char16_t* label) {
  // Position numbers are not slot numbers: kKeyPositionF is 0 but selects slot 1. kKeyPositionG on
  // a key that shows no g label selects slot 0 and so replaces the unshifted operation. Dropping
  // the image and repainting are left to the caller.
  uint32_t slot = 0;
  if (position == kKeyPositionF && (key->labelLayout & kKeyShowsF)) slot = 1;
  if (position == kKeyPositionG && (key->labelLayout & kKeyShowsG)) slot = 2;
  key->ops[slot] = operation;
  CopyLabel(key->labels[slot], label);
}

void resetKeys(Keypad* keypad, uint16_t id) {
  const KeypadRecord* record = ResourceGet<KeypadRecord>(id);
  if (record) {
    // The id may name a record with a different number of keys; the smaller count keeps both
    // arrays in range, and keys beyond it stay as they are.
    const uint32_t n = std::min<uint32_t>(record->keyCount, keypad->childCount);
    for (uint32_t i = 0; i < n; ++i) ApplyRecord(keypadKey(keypad, i), record->keys[i]);
    ResourceRelease(record);
  }
  dropImage(keypad);
  redraw(keypad, nullptr);
}

uint32_t assignKey(Keypad* keypad, uint8_t identity, uint32_t position, uint16_t operation, const char16_t* label) {
  for (uint32_t i = 0; i < keypad->childCount; ++i) {
    Key* key = keypadKey(keypad, i);
    // Matching by identity, not by current operation, finds a key again after it has been
    // reassigned. Nothing is redrawn here, so the new label waits for the next paint.
    if (key->identity != identity) continue;
    setKeyOperation(key, position, operation, label);
    dropImage(keypad);
    return 1;
  }
  return 0;
}

void refreshRunStopKey(Keypad* keypad) {
  const std::u16string label = LabelOf(kOpRunStop);
  for (uint32_t i = 0; i < keypad->childCount; ++i) {
    Key* key = keypadKey(keypad, i);
    if (key->ops[0] != kOpRunStop) continue;
    setKeyOperation(key, kKeyPositionMain, kOpRunStop, label.c_str());
    dropImage(keypad);
    pressKeyRepaint(key);
  }
}

void dropImage(Keypad* keypad) {
  if (keypad->image) releaseOffscreen(keypad->image);
  keypad->image = nullptr;
}

void pressKeyRepaint(Key* key) {
  if (currentTarget()) {
    PaintKey(key);
    return;
  }
  HostWindow window = KeypadOf(key)->window;
  HostSurface* surface = getWindowSurface(window);
  if (!surface) return;
  HostSurface* previous = setTarget(surface);
  PaintKey(key);
  // The target goes back before the surface is released, or later drawing would use a released
  // surface.
  setTarget(previous);
  releaseWindowSurface(window);
}

// A shift value above kShiftG reads slot 0 and so stays inside the array.
uint16_t keyOperation(const Key* key, uint8_t shift) { return key->ops[shift <= kShiftG ? shift : 0]; }

Key* keypadKey(Keypad* keypad, uint32_t index) {
  return index < keypad->childCount ? static_cast<Key*>(keypad->children[index]) : nullptr;
}

uint32_t keypadKeyCount(const Keypad* keypad) { return keypad->childCount; }

Rect XeqListRect(const Rect& k, const Rect& c) {
  // For k (200, 250, 240, 280) in c (0, 0, 240, 320) the list is first (200, 250, 280, 400), then
  // moves by 40 and 80 to (160, 170, 240, 320). Left and top are corrected last, so a list wider
  // than the content starts at 0 and runs past the right edge.
  Rect r{k.left, k.top, k.left + 2 * RectWidth(k), k.top + 5 * RectHeight(k)};
  const int32_t dx = r.right > c.right ? r.right - c.right : 0;
  const int32_t dy = r.bottom > c.bottom ? r.bottom - c.bottom : 0;
  r = {r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
  const int32_t ex = r.left < 0 ? -r.left : 0;
  const int32_t ey = r.top < 0 ? -r.top : 0;
  return {r.left + ex, r.top + ey, r.right + ex, r.bottom + ey};
}

void KeypadSetXeqChooser(XeqChooser chooser) { Chooser() = chooser; }

void KeypadInstallClasses() {
  WidgetSetFactory(kResKeypad, MakeKeypad);
  WidgetSetComponentFactory(kComponentSoftRow, createSoftRowComponent);
  WidgetSetComponentFactory(kResBar, createPageBarComponent);
}
