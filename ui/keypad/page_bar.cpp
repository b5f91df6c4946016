/*
 * Runs a bar of buttons of which one can stay down to mark the current page. A tap goes from
 * ButtonHandleEvent through trackPen to ButtonPen, which posts kEvBarActivated; BarHandleEvent
 * then moves the selection with selectBarButton. kWidgetPressed serves both as the look under the
 * pen and as the mark of the selected button, so changes to bar->selected have to change the flag
 * too. Buttons paint in the normal cycle or at once through RepaintButton.
 */
#include "ui/keypad/page_bar.h"

#include "engine/calc_state.h"
#include "host/message_loop.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "resources/bitmaps.h"
#include "ui/draw/draw.h"
#include "ui/skin/colour_scheme.h"
#include "ui/widgets/pen_tracker.h"

namespace {

ColourValue SchemeColour(uint32_t i) {
  const SkinColour* scheme = currentColourScheme();
  // Without a scheme the colour is 0. The index is not checked, so a scheme needs at least 13
  // entries for the index 12 used here.
  return scheme ? ToColourValue(scheme[i]) : 0;
}

void PaintButton(BarButtonWidget* b) {
  setForeColour(SchemeColour(1));
  setBackColour(SchemeColour(11));
  setTextColour(SchemeColour(12));
  const int32_t unit = 1, px = OnePixel();
  const Rect r{b->bounds.left + unit, b->bounds.top + unit, b->bounds.right - unit, b->bounds.bottom - unit};
  frameRect(r);
  // Inside the outline; erasing r itself would wipe its left and top edges.
  eraseRect(Rect{r.left + px, r.top + px, r.right, r.bottom});
  if (b->bitmap) drawBitmapColourised(b->bitmap, r.left + px, r.top + px);
  // Inverting comes last, over the finished button, so the drawing above is the same for both
  // states.
  if (b->flags & kWidgetPressed) invertRect(b->bounds);
  setFlag(b, kWidgetDirty, false);
}

void ButtonPaint(Widget* w, const Rect&) { PaintButton(static_cast<BarButtonWidget*>(w)); }

// Paints at once, outside the paint cycle when none is in progress.
void RepaintButton(BarButtonWidget* b) {
  if (currentTarget()) {
    PaintButton(b);
    return;
  }
  HostWindow window = b->ops->nativeWindow(b);
  HostSurface* surface = getWindowSurface(window);
  // With no surface the changed flag is kept and shows at the next paint.
  if (!surface) return;
  HostSurface* previous = setTarget(surface);
  PaintButton(b);
  setTarget(previous);
  releaseWindowSurface(window);
}

void ButtonPen(const WidgetEvent& event, Widget* w, const Rect&, bool inside) {
  auto* b = static_cast<BarButtonWidget*>(w);
  HostWindow window = b->ops->nativeWindow(b);
  switch (event.type) {
    case kEvPenDown:
      setFlag(b, kWidgetPressed, inside);
      RepaintButton(b);
      HostPostMessage(window, kEvBarPressed, 0, reinterpret_cast<uintptr_t>(b));
      break;
    case kEvPenMove:
      setFlag(b, kWidgetPressed, inside);
      RepaintButton(b);
      break;
    case kEvPenUp:
      // The button goes up here even for a tap that will select it; BarHandleEvent puts it down
      // again when the posted message arrives.
      setFlag(b, kWidgetPressed, false);
      RepaintButton(b);
      if (inside) {
        if (!(CalcGetPrefFlags() & kPrefQuietButtons)) SoundPlay(kSoundClick);
        HostPostMessage(window, kEvBarActivated, 0, reinterpret_cast<uintptr_t>(b));
      } else {
        HostPostMessage(window, kEvBarReleasedOutside, 0, reinterpret_cast<uintptr_t>(b));
      }
      break;
    default:
      break;
  }
}

uint32_t ButtonHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t*) {
  if (event.type != kEvPenDown && event.type != kEvPenMove && event.type != kEvPenUp) return 0;
  // The selected button stays down: tapping it again does nothing.
  if (event.type == kEvPenDown && (w->flags & kWidgetPressed)) return 0;
  // Moves and releases get here although the button is pressed, because a button held under the
  // pen carries that flag too.
  trackPen(event, w->bounds, w, ButtonPen);
  return 1;
}

const WidgetOps* ButtonOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kWidgetOps;
    o.paint = ButtonPaint;
    o.handleEvent = ButtonHandleEvent;
    return o;
  }();
  return &ops;
}

void BarPaint(Widget* w, const Rect& update) {
  kWidgetOps.paint(w, update);
  setFlag(w, kWidgetDirty, false);
}

uint32_t BarHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  if (event.type != kEvBarActivated) return 0;
  auto* bar = static_cast<PageBar*>(w);
  auto* button = reinterpret_cast<BarButtonWidget*>(event.lparam);
  // The pointer comes from a message, so it is compared with the bar's children before it is used;
  // a button of another bar is left to other handlers.
  if (indexOfChild(bar, button) == 0xFFFF) return 0;
  if (selectBarButton(bar, button) == 0) {
    *result = 0;
    return 1;
  }
  return 0;  // a new page: the calculator pane shows it
}

void BarDestroy(Widget* w, uint32_t deleteSelf) {
  auto* bar = static_cast<PageBar*>(w);
  if (bar->record) ResourceRelease(bar->record);
  bar->record = nullptr;
  // Comes last, as it may free the bar.
  kWidgetOps.destroy(w, deleteSelf);
}

const WidgetOps* BarOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kWidgetOps;
    o.paint = BarPaint;
    o.handleEvent = BarHandleEvent;
    o.destroy = BarDestroy;
    return o;
  }();
  return &ops;
}

}  // namespace

void registerPageBarBitmaps() {
  // A row must hold at least width characters: '#' becomes black and other characters white. The
  // first image that cannot be made ends the loop, leaving the later ones unregistered.
  for (const PixelArt& art : res::kPageBarBitmaps) {
    HostSurface* image = HostCreateBitmap(art.width, art.height);
    if (!image) return;
    for (int y = 0; y < art.height; ++y)
      for (int x = 0; x < art.width; ++x)
        HostSetPixel(image, x, y, art.rows[y][x] == '#' ? kHostBlack : kHostWhite);
    HostAddBitmapResource(art.id, image);
    HostDestroyBitmap(image);
  }
}

PageBar* createPageBar(Widget* parent, uint16_t id, const Rect& bounds, Status* status) {
  const BarRecord* record = ResourceGet<BarRecord>(id);
  if (!record) {
    *status = ERR_RES_NOT_FOUND;
    return nullptr;
  }
  auto* bar = static_cast<PageBar*>(WidgetAlloc(sizeof(PageBar)));
  if (!bar) {
    ResourceRelease(record);
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  bar->record = record;
  bar->program = record->program;
  bar->selected = nullptr;
  *status = initWidget(bar, BarOps(), parent, kResBar, id, &bounds);
  if (*status == ERR_NONE) *status = reserveChildren(bar, record->buttonCount);
  registerPageBarBitmaps();
  const int32_t scaleClass = LayoutScaleClass();
  for (uint32_t i = 0; *status == ERR_NONE && i < record->buttonCount; ++i) {
    const BarButton& r = record->buttons[i];
    Rect b = ResourceRect(r.x, r.y, r.width, r.height, scaleClass);
    // Record positions count from the bar's corner: x 5 in a bar at left 20 gives 25 at a scale of
    // one to one.
    b = {b.left + bounds.left, b.top + bounds.top, b.right + bounds.left, b.bottom + bounds.top};
    auto* button = static_cast<BarButtonWidget*>(WidgetAlloc(sizeof(BarButtonWidget)));
    if (!button) {
      *status = ERR_NO_MEMORY;
      break;
    }
    *status = initWidget(button, ButtonOps(), bar, 0, r.id, &b);
    button->bitmap = r.bitmap;
    button->word = 0;
    if (*status != ERR_NONE) {
      WidgetFree(button);
      break;
    }
    // The initial button is marked without a repaint; an id that matches no button leaves the bar
    // with no selection.
    if (r.id == record->initial) {
      setFlag(button, kWidgetPressed, true);
      bar->selected = button;
    }
  }
  if (*status != ERR_NONE) {
    // Detached first, so the parent keeps no pointer to the freed bar.
    if (bar->parent) removeChild(bar->parent, bar);
    bar->ops->destroy(bar, 1);
    return nullptr;
  }
  return bar;
}

uint32_t selectBarButton(PageBar* bar, BarButtonWidget* button) {
  // A null button is accepted and clears the selection. The 0 tells BarHandleEvent that nothing
  // changed.
  if (bar->selected == button) return 0;
  if (BarButtonWidget* old = bar->selected) {
    setFlag(old, kWidgetPressed, false);
    RepaintButton(old);
  }
  bar->selected = button;
  if (button) {
    setFlag(button, kWidgetPressed, true);
    RepaintButton(button);
  }
  return 1;
}

void stepBarSelection(PageBar* bar, int32_t delta) {
  const int32_t n = bar->childCount;
  if (n == 0) return;
  const uint16_t at = bar->selected ? indexOfChild(bar, bar->selected) : 0;
  const int32_t from = at == 0xFFFF ? 0 : at;
  // The second modulo makes a negative step wrap: 4 buttons, from 0, delta -1 gives (-1 + 4) % 4 =
  // 3. With no selection, counting starts at button 0. No message is posted, so showing the page
  // is left to the caller.
  const int32_t to = ((from + delta) % n + n) % n;
  selectBarButton(bar, barButton(bar, static_cast<uint32_t>(to)));
}

uint16_t selectedButtonId(const PageBar* bar) { return bar->selected ? bar->selected->id : 0; }

BarButtonWidget* barButton(PageBar* bar, uint32_t index) {
  return index < bar->childCount ? static_cast<BarButtonWidget*>(bar->children[index]) : nullptr;
}

Widget* createPageBarComponent(Widget* pane, uint16_t id, const Rect& bounds, Status* status) {
  return createPageBar(pane, id, bounds, status);
}
