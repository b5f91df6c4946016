#include "ui/display/display.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "engine/calc_state.h"
#include "engine/entry.h"
#include "engine/notifier.h"
#include "host/message_loop.h"
#include "host/window.h"
#include "platform/resources.h"
#include "programs/runner.h"
#include "ui/draw/draw.h"
#include "ui/draw/text.h"
#include "ui/skin/colour_scheme.h"
#include "ui/skin/shape_program.h"
#include "ui/widgets/widget_factory.h"
#include "ui/widgets/window_handlers.h"

namespace {

// The elements the engine's state decides; the lines and the chooser area
// are never switched by it.
constexpr uint32_t kStateElements = 0x3FFF00F3;
// Changes that touch X (stack, modes, entry, separators) and the other
// levels (stack, modes, separators).
constexpr uint32_t kXChanges = 0x154;
// Differs from kXChanges by 0x40, the entry bit: keying a digit rewrites X and leaves the other
// levels unformatted.
constexpr uint32_t kLevelChanges = 0x114;

// Returned by reference so that DisplaySetChooser can assign through it; one chooser serves every
// display.
FunctionSetChooser& Chooser() {
  static FunctionSetChooser chooser = nullptr;
  return chooser;
}

// Lit and not waiting to be erased.
uint32_t Shown(const Display* d) { return d->lit & ~d->toClear; }

Rect ContentOf(Display* d) {
  Rect c;
  d->ops->getContentRect(d, &c);
  return c;
}

// An element's rectangle in the display's window.
Rect ElementRect(const Display* d, const DisplayElement& e, const Rect& content) {
  const Rect r = ResourceRect(e.x, e.y, e.width, e.height, d->scaleClass);
  return {r.left + content.left, r.top + content.top, r.right + content.left, r.bottom + content.top};
}

DisplayLine* LineAt(Display* d, uint16_t i) { return static_cast<DisplayLine*>(d->children[i]); }

// Strict on both sides: a rectangle ending at 20 and one starting at 20 share no row, nor does an
// empty overlap count.
bool SameRows(const Rect& a, const Rect& b) { return a.top < b.bottom && b.top < a.bottom; }

// Annunciators lit only for a moment: the shift, a pending STO or RCL, RUN.
bool ComesAndGoes(uint32_t id) {
  return id == kElementF || id == kElementG || id == kElementSto || id == kElementRcl || id == kElementRun;
}

constexpr int32_t kArrowPixels = 9;  // the down arrow after the name

// Where the name and its arrow may be drawn: the element and the arrow's box
// after it; short of a rectangle the display gave up in the name's rows, and
// grown leftwards over the places of the annunciators beside it that come and
// go (the name gives way to them while they are lit), so that a name wider
// than its element still shows whole where the layout leaves room.
Rect NameReach(const Display* d, const DisplayElement& name, const Rect& content) {
  const Rect r = ElementRect(d, name, content);
  Rect reach{r.left, r.top, r.right + kArrowPixels * OnePixel(), r.bottom};
  const Rect& g = d->givenUp;
  // A zero width means nothing was given up. The cut applies when the given-up rectangle starts
  // strictly inside the reach; one starting at or left of the name leaves the reach as it is.
  if (RectWidth(g) > 0 && SameRows(g, r) && g.left > r.left && g.left < reach.right) reach.right = g.left;
  // Repeats until a pass adds nothing, since the table may list neighbours in any order. With the
  // name starting at 100, F at 60 to 80 listed before G at 80 to 100, the first pass skips F and
  // takes G (left 80), the second takes F (left 60), and the third ends the loop. It must end,
  // because each step moves left strictly down to some element's edge.
  for (bool grew = true; grew;) {
    grew = false;
    for (uint16_t i = 0; i < d->elementCount; ++i) {
      const DisplayElement& e = d->elements[i];
      const Rect a = ElementRect(d, e, content);
      if (ComesAndGoes(e.id) && SameRows(a, r) && a.left < reach.left && a.right >= reach.left) {
        reach.left = a.left;
        grew = true;
      }
    }
  }
  return reach;
}

// The rectangle an element draws in: its own, or the name's reach.
Rect DrawnRect(const Display* d, const DisplayElement& e, const Rect& content) {
  return e.id == kElementName ? NameReach(d, e, content) : ElementRect(d, e, content);
}

void InvalidateElements(Display* d, uint32_t mask) {
  // Tested before the name is added to the mask, so an empty change redraws nothing.
  // DisplayDestroy leaves the table null.
  if (!mask || !d->elements) return;
  // The name gives way to the annunciators that come and go in its reach.
  if (mask & (kElementF | kElementG | kElementSto | kElementRcl | kElementRun)) mask |= kElementName;
  const Rect content = ContentOf(d);
  for (uint16_t i = 0; i < d->elementCount; ++i) {
    if (!(d->elements[i].id & mask)) continue;
    const Rect r = DrawnRect(d, d->elements[i], content);
    redraw(d, &r);
  }
}

// ---- The annunciator rule ----

uint32_t Pick(uint32_t value, std::initializer_list<uint32_t> ids) {
  // A value past the list gives 0, so an unexpected engine setting lights no annunciator instead
  // of reading beyond the list.
  return value < ids.size() ? ids.begin()[value] : 0;
}

// Each list stands in the order of the engine's numbering, so its order must not change: base 1
// picks kElementDec, shift 1 picks kElementF. The leading 0 in the shift and prefix lists stands
// for none pending.
uint32_t WantedElements() {
  uint32_t w = kElementName | kElementMessage;
  w |= Pick(CalcGetBase(), {kElementHex, kElementDec, kElementOct, kElementBin});
  w |= Pick(CalcGetDisplayFormat(), {kElementFix, kElementSci, kElementEng, kElementRat});
  w |= Pick(CalcGetAngleMode(), {kElementRad, kElementDeg, kElementGrd});
  w |= Pick(CalcGetPayment(), {kElementBeg, kElementEnd});
  w |= Pick(CalcGetShift(), {0, kElementF, kElementG});
  w |= Pick(CalcGetPrefix(), {0, kElementSto, kElementRcl});
  if (RunnerIsActive()) w |= kElementRun;
  return w;
}

// X as the engine orders it: the error mark, the number being keyed, the value.
void ShowX(Display* d) {
  if (CalcTestStatus(kStatusError))
    setLineText(d, kLineX, u"-e-");
  else if (CalcTestStatus(kStatusEntry))
    setLineText(d, kLineX, EntryText().c_str());
  else
    setLineValue(d, kLineX, CalcGetLevel(0));
}

// Why "-e-" shows, where a desktop user looks: the display's tip, gone with
// the error.
void ShowErrorTip(Display* d) {
  HostSetToolTip(d->window, CalcTestStatus(kStatusError) ? CalcErrorText(CalcGetError()) : u"");
}

int DisplayChanged(void* listener, int channel, uint32_t mask) {
  auto* d = static_cast<Display*>(listener);
  if (mask & kChangeRunState) {
    if (RunnerIsActive())
      lightElements(d, kElementRun);
    else
      unlightElements(d, kElementRun);
    // A running program keeps the message loop waiting: show it now.
    HostUpdateWindow(d->window);
  }
  if (d->suspended & 1) return 0;
  setLineMode(d, (CalcGetPrefFlags() & kPrefMoreStack) ? kLineMode2 : kLineMode1);
  const uint32_t wanted = WantedElements();
  unlightElements(d, Shown(d) & ~wanted & kStateElements);
  lightElements(d, wanted & ~Shown(d));
  if (channel == kChannelSkin) redraw(d, nullptr);  // every colour changed
  if (mask == kChangeKeyState) return 1;
  if (mask & kChangeStatus) ShowErrorTip(d);
  if ((mask & kXChanges) && (Shown(d) & kLineX)) ShowX(d);
  if (mask & kLevelChanges) {
    for (int level = 1; level <= 3; ++level) {
      const uint32_t id = kLineX << level;
      if (Shown(d) & id) setLineValue(d, id, CalcGetLevel(level));
    }
  }
  if (mask & kChangeAnnunciator) lightElements(d, kElementMessage);
  return 1;
}

// ---- Painting ----

// The set's name without the application's creator code in front.
std::u16string SetName() {
  std::u16string name = CalcGetFunctionSetName();
  // Compares the first four characters with the bytes of kCalcCreator, highest byte first (shifts
  // 24, 16, 8, 0). A name shorter than four characters is kept whole.
  bool prefixed = name.size() >= 4;
  for (int i = 0; i < 4 && prefixed; ++i)
    prefixed = name[i] == static_cast<char16_t>(kCalcCreator >> (24 - 8 * i) & 0xFF);
  if (prefixed) name.erase(0, 4);
  return name;
}

// The name right-aligned against its arrow at the right end of its reach,
// after the annunciators lit in the reach; a name longer than the room left
// is cut rather than drawn over its neighbours.
void DrawName(const Display* d, const DisplayElement& e, const Rect& reach, const Rect& content) {
  const auto font = static_cast<uint8_t>(e.font), glyphs = static_cast<uint8_t>(e.glyphFont);
  const std::u16string name = SetName();
  const int32_t p = OnePixel();
  int32_t left = reach.left;
  for (uint16_t i = 0; i < d->elementCount; ++i) {
    const DisplayElement& a = d->elements[i];
    const Rect r = ElementRect(d, a, content);
    if (ComesAndGoes(a.id) && (a.id & Shown(d)) && RectsIntersect(r, reach)) left = std::max(left, r.right + p);
  }
  const int32_t right = reach.right - kArrowPixels * p;
  // Whole characters only: a glyph cut in half reads as another letter.
  std::u16string shown = name;
  while (!shown.empty() && labelWidth(font, glyphs, shown.c_str()) + 4 * p > right - left) shown.pop_back();
  const int32_t w = labelWidth(font, glyphs, shown.c_str()) + 4 * p;
  // With left 40, right 100, one unit to the pixel and a label 30 wide, w is 34 and the box runs
  // from 66 to 100. When lit annunciators leave no room, left reaches right, the box is empty and
  // just the arrow is drawn.
  const Rect box{std::max(left, right - w), reach.top, right, reach.bottom};
  if (box.left < box.right) {
    eraseRect(box);
    drawLabel(font, glyphs, shown.c_str(), box);
  }
  const Rect arrow{right, reach.top, reach.right, reach.bottom};
  eraseRect(arrow);
  drawLabel(font, glyphs, u"\\D", arrow);
}

void DrawMessage(const DisplayElement& e, const Rect& r) {
  const std::u16string text = CalcGetAnnunciator();
  if (text.empty()) return;
  const auto font = static_cast<uint8_t>(e.font), glyphs = static_cast<uint8_t>(e.glyphFont);
  const int32_t w = labelWidth(font, glyphs, text.c_str()) + 4 * OnePixel();
  // The box is no wider than the text, so the background beyond a short message stays visible, and
  // a long one stops at the element's edge.
  const Rect box{r.left, r.top, std::min(r.right, r.left + w), r.bottom};
  eraseRect(box);
  drawLabel(font, glyphs, text.c_str(), box);
}

bool IsAnnunciator(uint32_t id) {
  // Two numeric ranges, 0x10 to 0x80 and 0x10000 to 0x20000000; the gap between them holds the
  // stack lines' ids.
  return (id >= kElementF && id <= kElementRcl) || (id >= kElementBin && id <= kElementRat);
}

// Lit line elements arrive here too and match no branch, as their child widgets draw them.
void DrawElement(const Display* d, const DisplayElement& e, const Rect& r, const Rect& content) {
  if (IsAnnunciator(e.id)) {
    const std::u16string text(DisplayElementText(e));
    eraseRect(r);
    drawLabel(static_cast<uint8_t>(e.font), static_cast<uint8_t>(e.glyphFont), text.c_str(), r);
  } else if (e.id == kElementName) {
    DrawName(d, e, r, content);
  } else if (e.id == kElementMessage) {
    DrawMessage(e, r);
  }
}

// The order matters: background, erasures, lit elements, then lines. Erasing after drawing would
// wipe a newly lit element that shares the place of one going out. An invisible display returns
// before toClear is used, so its erasures stay pending.
void DisplayPaint(Widget* w, const Rect& update) {
  auto* d = static_cast<Display*>(w);
  if (!(d->flags & kWidgetVisible)) return;
  const Rect content = ContentOf(d);
  runShapeProgramInClass(d->background, content, currentColourScheme(), d->scaleClass);
  setBackColour(DisplayColour(kDisplayBackColour));
  setTextColour(DisplayColour(kDisplayTextColour));
  for (uint16_t i = 0; i < d->elementCount; ++i) {
    const Rect r = DrawnRect(d, d->elements[i], content);
    if ((d->elements[i].id & d->toClear) && RectsIntersect(r, update)) eraseRect(r);
  }
  d->lit &= ~d->toClear;
  d->toClear = 0;
  for (uint16_t i = 0; i < d->elementCount; ++i) {
    const DisplayElement& e = d->elements[i];
    const Rect r = DrawnRect(d, e, content);
    if ((e.id & d->lit) && RectsIntersect(r, update)) DrawElement(d, e, r, content);
  }
  for (uint16_t i = 0; i < d->childCount; ++i) {
    Widget* line = d->children[i];
    if ((line->flags & kWidgetVisible) && RectsIntersect(line->bounds, update)) line->ops->paint(line, update);
  }
}

// ---- Taps ----

void OpenChooser(Display* d, const Rect& content) {
  // PenDown calls this after hitting a shown name element, so the second search finds at least
  // that one and area is not null when it is used.
  if (!Chooser()) return;
  const DisplayElement* area = nullptr;
  for (uint16_t i = 0; i < d->elementCount && !area; ++i)
    if (d->elements[i].id & kElementChooser) area = &d->elements[i];
  for (uint16_t i = 0; i < d->elementCount && !area; ++i)
    if (d->elements[i].id & kElementName) area = &d->elements[i];
  Chooser()(d, ElementRect(d, *area, content));
}

uint32_t PenDown(Display* d, const WidgetEvent& event) {
  int32_t x = 0, y = 0;
  if (!eventPenPosition(event, &x, &y)) return 0;
  for (uint16_t i = 0; i < d->childCount; ++i) {
    Widget* line = d->children[i];
    if ((line->flags & kWidgetVisible) && RectContains(line->bounds, x, y)) {
      // Posted, not handled on the spot: the message comes back through DisplayHandleEvent, which
      // forwards it to the parent.
      HostPostMessage(d->window, kEvDisplayTapped, line->id, reinterpret_cast<uintptr_t>(line));
      return 1;
    }
  }
  const Rect content = ContentOf(d);
  for (uint16_t i = 0; i < d->elementCount; ++i) {
    const DisplayElement& e = d->elements[i];
    // Lines were tested above as child widgets. Elements waiting to be erased no longer take taps,
    // though their bits are still in lit.
    if (IsLineElement(e.id) || !(e.id & Shown(d))) continue;
    // Uses the drawn rectangle, so the arrow and the name's extended reach answer as the name.
    // Where that reach covers a lit annunciator, the one earlier in the table takes the tap.
    if (!RectContains(DrawnRect(d, e, content), x, y)) continue;
    if (e.id & kElementName)
      OpenChooser(d, content);
    else
      NotifyDispatch(kChannelCommand, kCommandPreferences);
    return 1;
  }
  return 0;
}

uint32_t DisplayHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  switch (event.type) {
    case kEvPenDown:
      return PenDown(static_cast<Display*>(w), event);
    case kEvDisplayTapped:
    case kEvChar:
    case kEvKeyDown:
    case kMsgPenHold:  // the right button: the pane's context menu
      return forwardToParent(w, event, result);
    default:
      return 0;
  }
}

// Unregisters first, so that no change is delivered to a display being taken apart. The elements
// and the background lie in the resource record and are dropped with it. The base destroy comes
// last, since it may free the display.
void DisplayDestroy(Widget* w, uint32_t deleteSelf) {
  auto* d = static_cast<Display*>(w);
  NotifyUnregister(kChannelEngine, d);
  NotifyUnregister(kChannelSkin, d);
  if (d->resource) ResourceRelease(d->resource);
  d->resource = nullptr;
  d->elements = nullptr;
  d->background = nullptr;
  d->elementCount = 0;
  kNativeWidgetOps.destroy(w, deleteSelf);
}

// Starts from the native widget's table and replaces three entries, so show, hide and
// getContentRect keep their native behaviour.
const WidgetOps* DisplayOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kNativeWidgetOps;
    o.paint = DisplayPaint;
    o.handleEvent = DisplayHandleEvent;
    o.destroy = DisplayDestroy;
    return o;
  }();
  return &ops;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// A line's text keeps clear of the elements the display draws inside the
// line: those in its left half push its start right, the others its end left.
Rect TextArea(const Display* d, const Rect& bounds, const Rect& content) {
  Rect area = bounds;
  for (uint16_t i = 0; i < d->elementCount; ++i) {
    const DisplayElement& e = d->elements[i];
    if (IsLineElement(e.id) || e.id == kElementChooser) continue;
    const Rect r = ElementRect(d, e, content);
    if (!Inside(r, bounds)) continue;
    // Compares doubled centres, which avoids a division. In a line from 0 to 160, an element at 10
    // to 30 gives 40 < 160 and moves the start to 30; one at 140 to 155 gives 295 and moves the
    // end to 140. An element exactly in the middle counts as right.
    if (r.left + r.right < bounds.left + bounds.right)
      area.left = std::max(area.left, r.right);
    else
      area.right = std::min(area.right, r.left);
  }
  return area;
}

Status BuildLines(Display* d) {
  uint16_t lines = 0;
  // Lines are counted beforehand so that room for the children is reserved in one step.
  for (uint16_t i = 0; i < d->elementCount; ++i) lines += IsLineElement(d->elements[i].id) ? 1 : 0;
  Status status = reserveChildren(d, lines);
  const Rect content = ContentOf(d);
  for (uint16_t i = 0; status == ERR_NONE && i < d->elementCount; ++i) {
    const DisplayElement& e = d->elements[i];
    if (!IsLineElement(e.id)) continue;
    // The id joins the table index with the level's bit, for instance index 3 and 0x200 give
    // 0x203, so lines of different modes for one level still have distinct ids. This holds for
    // indexes below 0x100. The element's text chooses the mode.
    DisplayLine* line = createDisplayLine(d, static_cast<uint16_t>(i | e.id), LineModeOf(DisplayElementText(e)),
                                          ElementRect(d, e, content), e.font, e.glyphFont, &status);
    if (!line) break;
    // LinePaint erases this area and runs after the display's own elements are drawn, so an
    // annunciator inside the line would vanish if its place were not left out.
    line->area = TextArea(d, line->bounds, content);
    // Lines start hidden; setLineMode later shows those of the chosen mode.
    line->ops->hide(line, 1);
    unlightElements(d, e.id);
  }
  return status;
}

Widget* MakeDisplay(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t, uint32_t extra,
                    const char16_t*, Status* status) {
  const int32_t scaleClass = (extra & kExtraLayoutComponent) ? LayoutScaleClass() : ScreenScaleClass();
  return createDisplayInClass(parent, id, bounds ? *bounds : Rect{0, 0, 0, 0}, scaleClass, status);
}

}  // namespace

Display* createDisplay(Widget* parent, uint16_t id, const Rect& bounds, Status* status) {
  return createDisplayInClass(parent, id, bounds, LayoutScaleClass(), status);
}

Display* createDisplayInClass(Widget* parent, uint16_t id, const Rect& bounds, int32_t scaleClass,
                              Status* status) {
  const DisplayRecord* record = ResourceGet<DisplayRecord>(id);
  if (!record) {
    *status = ERR_RES_NOT_FOUND;
    return nullptr;
  }
  auto* d = static_cast<Display*>(WidgetAlloc(sizeof(Display)));
  if (!d) {
    // No display exists yet to own the record; once d->resource is set, DisplayDestroy releases
    // it.
    ResourceRelease(record);
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  d->resource = record;
  // Points into the record, as background does, so the record has to be held as long as the
  // display lives.
  d->elements = record->elements;
  d->elementCount = static_cast<uint16_t>(record->elementCount);
  d->background = record->program;
  d->scaleClass = scaleClass;
  *status = initNativeWidget(d, DisplayOps(), parent, kResDisplay, id, &bounds, 0, 0, u"");
  if (*status == ERR_NONE) *status = BuildLines(d);
  if (*status == ERR_NONE) {
    setLineMode(d, (CalcGetPrefFlags() & kPrefMoreStack) ? kLineMode2 : kLineMode1);
    *status = NotifyRegister(kChannelEngine, d, DisplayChanged);
  }
  if (*status == ERR_NONE) *status = NotifyRegister(kChannelSkin, d, DisplayChanged);
  if (*status != ERR_NONE) {
    // The window handle is copied first because destroy frees the display. The parent lets go of
    // the child before that, so it keeps no pointer to freed memory, and the host window goes
    // last.
    HostWindow window = d->window;
    if (d->parent) removeChild(d->parent, d);
    d->ops->destroy(d, 1);
    if (window) HostDestroyWindow(window);
    return nullptr;
  }
  // Lines have no text and annunciators are unset until this change arrives and DisplayChanged
  // fills them from the engine.
  NotifyPost(kChannelEngine, kChangeAll);
  return d;
}

// Also cancels a pending erase, and invalidates even what is lit already, which callers use to
// redraw an element whose content changed.
void lightElements(Display* display, uint32_t mask) {
  display->lit |= mask;
  display->toClear &= ~mask;
  InvalidateElements(display, mask);
}

// The bits stay in lit until DisplayPaint has erased them; meanwhile Shown leaves them out.
// Elements that are not lit are ignored.
void unlightElements(Display* display, uint32_t mask) {
  const uint32_t m = mask & display->lit;
  display->toClear |= m;
  InvalidateElements(display, m);
}

void setLineMode(Display* display, uint32_t modeTag) {
  bool present = false;
  for (uint16_t i = 0; i < display->childCount; ++i) present = present || display->children[i]->tag == modeTag;
  if (!present) modeTag = kLineMode1;
  // Lines of several modes share the X bit: every hide comes first, so that
  // no hide takes away a bit a show has just given.
  for (uint16_t i = 0; i < display->childCount; ++i) {
    DisplayLine* line = LineAt(display, i);
    // Lines already in the right state are skipped, so calling this on each engine change causes
    // no redraw by itself.
    if (!(line->flags & kWidgetVisible) || line->tag == modeTag) continue;
    line->ops->hide(line, 1);
    unlightElements(display, LineElementId(line));
  }
  for (uint16_t i = 0; i < display->childCount; ++i) {
    DisplayLine* line = LineAt(display, i);
    if ((line->flags & kWidgetVisible) || line->tag != modeTag) continue;
    line->ops->show(line);
    lightElements(display, LineElementId(line));
  }
}

Status setLineText(Display* display, uint32_t lineId, const char16_t* text) {
  for (uint16_t i = 0; i < display->childCount; ++i) {
    DisplayLine* line = LineAt(display, i);
    // Hidden lines keep their old text; if no visible line matches, the result is still ERR_NONE.
    if (!(line->flags & kWidgetVisible) || LineElementId(line) != lineId) continue;
    if (const Status status = lineSetText(line, text)) return status;
  }
  return ERR_NONE;
}

Status setLineValue(Display* display, uint32_t lineId, double value) {
  for (uint16_t i = 0; i < display->childCount; ++i) {
    DisplayLine* line = LineAt(display, i);
    if (!(line->flags & kWidgetVisible) || LineElementId(line) != lineId) continue;
    // Formatting is done per line, since the room differs: a kLineMode1 line starts from width 14
    // and length 16, other modes from 18 and 22, and each narrows until the text fits.
    if (const Status status = lineSetValue(line, value)) return status;
  }
  return ERR_NONE;
}

std::u16string displayLineText(Display* display, uint32_t lineId) {
  for (uint16_t i = 0; i < display->childCount; ++i) {
    DisplayLine* line = LineAt(display, i);
    if ((line->flags & kWidgetVisible) && LineElementId(line) == lineId) return lineText(line);
  }
  return {};
}

void suspendUpdates(Display* display) { display->suspended |= 1; }

void resumeUpdates(Display* display) {
  // Clears bit 0 before the flush; otherwise DisplayChanged would refuse the waiting changes
  // again. The bit is a flag, not a count, so one resume ends several suspends.
  display->suspended &= static_cast<uint16_t>(~1u);
  NotifyFlush(display);
}

void displayGiveUp(Display* display, const Rect& r) {
  // Stored before the name is invalidated, because NameReach reads it. A later call replaces the
  // earlier rectangle.
  display->givenUp = r;
  HostExcludeRect(display->window, ToDeviceRect(r));
  InvalidateElements(display, kElementName);
}

void DisplaySetChooser(FunctionSetChooser chooser) { Chooser() = chooser; }

void DisplayInstallClass() { WidgetSetFactory(kResDisplay, MakeDisplay); }
