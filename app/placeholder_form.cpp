/*
 * Builds a full-window form that shows a framed notice and waits for a tap or key. The widget is a
 * native one with its own paint and event handling; everything else falls through to the native
 * operations. Input ends in one callback shared by the whole module, which receives the form's id
 * and decides what happens next. Set that callback before input can arrive, because without one a
 * tap only marks the form as dismissed.
 */
#include "app/placeholder_form.h"

#include <cstring>

#include "host/message_loop.h"
#include "platform/prefs.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/draw/text.h"
#include "ui/skin/colour_scheme.h"

namespace {

// Platform fonts of the text: the bold heading and the body.
constexpr uint8_t kHeadingFont = 7;
constexpr uint8_t kBodyFont = 6;

void (*g_dismiss)(uint16_t) = nullptr;

struct Placeholder : NativeWidget {
  bool dismissed;
};

ColourValue SchemeColour(uint32_t index, ColourValue fallback) {
  const SkinColour* scheme = currentColourScheme();
  return scheme ? ToColourValue(scheme[index]) : fallback;
}

void DrawLine(const char16_t* text, uint8_t font, const Rect& r) {
  setFont(font);
  drawTextInRect(text, static_cast<uint32_t>(std::char_traits<char16_t>::length(text)), r, 1);
}

// Offsets are multiples of one device pixel. From the frame's top the rows span 8-24, 28-44, 44-60
// and 66-82, inside a frame 88 high, so another row needs a taller frame.
void PlaceholderPaint(Widget* w, const Rect&) {
  Rect r{0, 0, RectWidth(w->bounds), RectHeight(w->bounds)};
  const ColourValue paper = SchemeColour(11, MakeColour(255, 255, 255));
  const ColourValue ink = SchemeColour(12, MakeColour(0, 0, 0));
  setBackColour(paper);
  setForeColour(ink);
  setTextColour(ink);
  eraseRect(r);
  const int32_t px = OnePixel();
  const int32_t mid = RectHeight(r) / 2;
  const Rect frame{8 * px, mid - 44 * px, r.right - 8 * px, mid + 44 * px};
  frameRect(frame);
  const int32_t line = 16 * px;
  const Rect row{frame.left + px, frame.top + 8 * px, frame.right - px, frame.top + 8 * px + line};
  DrawLine(placeholderTitle(w->id), kHeadingFont, row);
  DrawLine(u"This screen is not in this", kBodyFont, {row.left, row.top + line + 4 * px, row.right, row.bottom + line + 4 * px});
  DrawLine(u"version of Numbrel Pro yet.", kBodyFont,
           {row.left, row.top + 2 * line + 4 * px, row.right, row.bottom + 2 * line + 4 * px});
  DrawLine(u"Tap or press a key to go back.", kBodyFont,
           {row.left, row.top + 3 * line + 10 * px, row.right, row.bottom + 3 * line + 10 * px});
}

// One key press can arrive as both a key-down and a character event. The flag is set before the
// callback runs, so the second event, or one raised during the callback, does not repeat the
// action.
void Dismiss(Placeholder* p) {
  if (p->dismissed) return;
  p->dismissed = true;
  if (g_dismiss) g_dismiss(p->id);
}

uint32_t PlaceholderHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* p = static_cast<Placeholder*>(w);
  switch (event.type) {
    case kEvPenDown:
    case kEvChar:
      Dismiss(p);
      return 1;
    case kEvKeyDown:
      // Modifier keys alone (the Ctrl of Ctrl+Q) do not dismiss.
      if (event.word == kKeyShift || event.word == kKeyControl || event.word == kKeyAlt) return 0;
      Dismiss(p);
      return 1;
    // Reports the background as handled, since painting erases the whole area itself.
    case kEvEraseBackground:
      *result = 1;
      return 1;
    default:
      return kNativeWidgetOps.handleEvent(w, event, result);
  }
}

const WidgetOps* PlaceholderOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kNativeWidgetOps;
    o.paint = PlaceholderPaint;
    o.handleEvent = PlaceholderHandleEvent;
    return o;
  }();
  return &ops;
}

}  // namespace

// Returns null only when allocation fails. If initialisation fails the widget is still returned,
// so the caller must check status and dispose of it.
NativeWidget* createPlaceholderForm(Widget* parent, uint16_t formId, const Rect& bounds, Status* status) {
  auto* p = static_cast<Placeholder*>(WidgetAlloc(sizeof(Placeholder)));
  if (!p) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  *status = initNativeWidget(p, PlaceholderOps(), parent, FourCC("NatV"), formId, &bounds,
                             kStyleChild | kStyleVisible, 0, placeholderTitle(formId));
  return p;
}

const char16_t* placeholderTitle(uint16_t formId) {
  switch (formId) {
    case 5201: return u"Program debugger";
    default: return u"Numbrel Pro";
  }
}

void PlaceholderSetDismissAction(void (*action)(uint16_t)) { g_dismiss = action; }
