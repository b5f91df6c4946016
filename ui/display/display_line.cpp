#include "ui/display/display_line.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "engine/calc_state.h"
#include "engine/number_format.h"
#include "ui/draw/fonts.h"
#include "ui/draw/text.h"
#include "ui/skin/colour_scheme.h"

namespace {

constexpr uint8_t kSuffixFont = 6;  // the base suffix; the display fonts stop before its letters
constexpr uint8_t kLongFont = 7;    // texts too long for a 1LIN line's own font
constexpr uint32_t kShortLength = 16;
constexpr uint32_t kMiddleLength = 28;
constexpr uint32_t kUpperHalfLength = 24;
// The exponent form's length below which no digit would be left: "-1.e-123".
constexpr int kShortestExponentLength = 8;

// ---- Drawing a number ----

// Keeps the caller's font across the drawing.
class FontScope {
 public:
  FontScope() : previous_(currentFont()) {}
  ~FontScope() { setFont(previous_); }

 private:
  uint8_t previous_;
};

int32_t Width(std::u16string_view text, uint8_t font) {
  setFont(font);
  return textWidth(text.data(), static_cast<uint32_t>(text.size()));
}

// Lays a number out piece by piece, drawing the pieces or only measuring
// them, and remembers whether any piece had to be cut to its room.
class NumberPen {
 public:
  explicit NumberPen(bool draw) : draw_(draw) {}
  bool fits() const { return fits_; }
  void cut() { fits_ = false; }

  // As much of text as fits between x and right, the cell's bottom at
  // baseline; returns where the next character would start.
  int32_t Left(std::u16string_view text, uint8_t font, int32_t x, int32_t right, int32_t baseline) {
    setFont(font);
    auto n = static_cast<uint32_t>(text.size());
    while (n > 0 && textWidth(text.data(), n) > right - x) --n;
    if (n < text.size()) fits_ = false;
    if (draw_) drawChars(text.data(), n, x, baseline - fontHeight());
    return x + textWidth(text.data(), n);
  }

 private:
  bool draw_;
  bool fits_ = true;
};

bool HasBaseSuffix(std::u16string_view t) {
  return t.find(u" hex") != t.npos || t.find(u" oct") != t.npos || t.find(u" bin") != t.npos;
}

bool IsBaseDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || c == CalcGetThousandsSeparator() ||
         c == CalcGetDecimalSeparator();
}

// Digits, then the suffix in the smaller font right after them. Digits that
// leave no room for the suffix are cut and followed by "..." instead.
void LayInteger(NumberPen& pen, std::u16string_view t, const Rect& r, uint8_t font, int32_t baseline) {
  size_t end = !t.empty() && t[0] == u'-' ? 1 : 0;
  while (end < t.size() && IsBaseDigit(t[end])) ++end;
  const std::u16string_view digits = t.substr(0, end), suffix = t.substr(end);
  const int32_t room = RectWidth(r);
  // The suffix stands on the digits' baseline, whatever the two fonts' descents.
  setFont(font);
  const int32_t line = baseline - fontHeight() + fontAscent();
  setFont(kSuffixFont);
  const int32_t suffixBottom = line - fontAscent() + fontHeight();
  if (end < t.size() && Width(digits, font) + Width(suffix, kSuffixFont) <= room) {
    const int32_t x = pen.Left(digits, font, r.left, r.right, baseline);
    pen.Left(suffix, kSuffixFont, x, r.right, suffixBottom);
    return;
  }
  pen.cut();
  const int32_t x = pen.Left(digits, font, r.left, r.right - Width(u"...", kSuffixFont), baseline);
  pen.Left(u"...", kSuffixFont, x, r.right, suffixBottom);
}

// Where the exponent starts: an 'e' or 'E' followed by a sign or a digit.
size_t ExponentAt(std::u16string_view t) {
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != u'e' && t[i] != u'E') continue;
    const char16_t next = t[i + 1];
    if (next == u'+' || next == u'-' || (next >= u'0' && next <= u'9')) return i;
  }
  return t.npos;
}

void LayNumber(NumberPen& pen, std::u16string_view t, const Rect& r, uint8_t font, int32_t baseline,
               bool signColumn) {
  if (HasBaseSuffix(t)) {
    LayInteger(pen, t, r, font, baseline);
    return;
  }
  if (t == u"-e-") {
    pen.Left(t, font, r.left, r.right, baseline);
    return;
  }
  const size_t sign = !t.empty() && t[0] == u'-' ? 1 : 0;
  std::u16string_view mantissa = t;
  int32_t right = r.right;
  const int32_t minus = Width(u"-", font);
  const int32_t start = signColumn ? r.left + minus : r.left;
  if (signColumn) mantissa.remove_prefix(sign);
  if (sign < t.size() && (t[sign] == u'I' || t[sign] == u'N')) {
    mantissa = t.substr(signColumn ? sign : 0, signColumn ? 3 : sign + 3);  // "Inf" and the like carry no exponent
  } else if (const size_t e = ExponentAt(t); e != t.npos) {
    mantissa = t.substr(signColumn ? sign : 0, e - (signColumn ? sign : 0));
    const bool negative = t[e + 1] == u'-';
    const std::u16string_view digits = t.substr(t[e + 1] == u'+' || negative ? e + 2 : e + 1);
    const int32_t left = r.right - Width(digits, font);
    pen.Left(digits, font, left, r.right, baseline);
    if (negative) pen.Left(u"-", font, left - minus, left, baseline);
    right = left - minus - Width(u" ", font);
    // The blank that keeps a positive exponent where a negative one's sign
    // goes gives way to a mantissa digit rather than leave a digit's gap.
    if (!negative && start + Width(mantissa, font) > right) right += minus;
  }
  if (signColumn && sign) pen.Left(u"-", font, r.left, right, baseline);
  pen.Left(mantissa, font, start, right, baseline);
}

}  // namespace

void drawNumber(const std::u16string& text, const Rect& r, uint8_t font, int32_t baseline, bool signColumn) {
  const FontScope keep;
  NumberPen pen(true);
  LayNumber(pen, text, r, font, baseline, signColumn);
}

bool numberFits(const std::u16string& text, const Rect& r, uint8_t font, bool signColumn) {
  const FontScope keep;
  NumberPen pen(false);
  LayNumber(pen, text, r, font, r.bottom, signColumn);
  return pen.fits();
}

// ---- The line widget ----

namespace {

const char16_t* RegisterLabel(uint32_t element) {
  switch (element) {
    case kLineX: return u"X: ";
    case kLineY: return u"Y: ";
    case kLineZ: return u"Z: ";
    default: return u"T: ";
  }
}

// Where a one-line X in its own font puts the bottom of the cell: 2 units
// above the line's bottom. A font whose cell fills the line leaves the digits
// no margin that way (layout 1400's X met the page bar above it), so there
// the digits are centred in the line instead.
int32_t OneLineBaseline(const Rect& l, uint8_t font) {
  setFont(font);
  if (fontHeight() < RectHeight(l)) return l.bottom - 2;
  const int32_t p = OnePixel();
  const int32_t digits = fontAscent() - fontDigitTop();
  const int32_t top = l.top + p * ((RectHeight(l) - digits) / 2 / p);
  return top - fontDigitTop() + fontHeight();
}

// The rule a stack line draws its text by. In measure mode (draw false) it
// draws nothing and only reports whether the text fits without a cut.
bool LayStackLine(const DisplayLine* line, const std::u16string& text, bool draw) {
  const Rect& l = line->area;
  const auto font = static_cast<uint8_t>(line->font);
  const int32_t bottom = l.bottom - 2;
  NumberPen pen(draw);
  if (line->tag == kLineMode1) {
    const int32_t middle = (l.top + l.bottom) / 2;
    if (text.size() <= kShortLength) {
      LayNumber(pen, text, l, font, OneLineBaseline(l, font), true);
    } else if (text.size() <= kMiddleLength) {
      LayNumber(pen, text, l, kLongFont, middle, false);
    } else {
      const std::u16string_view t = text;
      LayNumber(pen, t.substr(0, kUpperHalfLength), Rect{l.left, l.top, l.right, middle}, kLongFont, middle, false);
      LayNumber(pen, t.substr(kUpperHalfLength), Rect{l.left, middle, l.right, l.bottom}, kLongFont, bottom, false);
    }
    return pen.fits();
  }
  Rect r = l;
  if (line->tag == kLineMode2) {
    const char16_t* label = RegisterLabel(LineElementId(line));
    setFont(font);
    if (draw) drawChars(label, 3, l.left, l.top);
    r.left += textWidth(label, 3) + OnePixel();
  }
  LayNumber(pen, text, r, font, bottom, false);
  return pen.fits();
}

// A text the line's rule would cut, such as a long number being keyed (never
// a value: values are formatted to fit). A one-line X tries the long font
// first; otherwise the rightmost characters are shown, since they are the
// ones being typed, after a mark that says more goes before them.
void DrawUnfitted(const DisplayLine* line, const std::u16string& text) {
  const Rect& l = line->area;
  uint8_t font = static_cast<uint8_t>(line->font);
  int32_t baseline = l.bottom - 2;
  Rect r = l;
  if (line->tag == kLineMode1) {
    font = kLongFont;
    baseline = (l.top + l.bottom) / 2;
    if (numberFits(text, l, kLongFont, false)) {
      drawNumber(text, l, kLongFont, baseline, false);
      return;
    }
  } else if (line->tag == kLineMode2) {
    const char16_t* label = RegisterLabel(LineElementId(line));
    setFont(font);
    drawChars(label, 3, l.left, l.top);
    r.left += textWidth(label, 3) + OnePixel();
  }
  const std::u16string_view mark = u"...";
  const int32_t room = RectWidth(r) - Width(mark, kSuffixFont);
  size_t start = 0;
  while (start < text.size() && Width(std::u16string_view(text).substr(start), font) > room) ++start;
  const std::u16string_view tail = std::u16string_view(text).substr(start);
  NumberPen pen(true);
  if (start > 0) {
    setFont(font);
    const int32_t onDigits = baseline - fontHeight() + fontAscent();  // the mark sits on the digits' baseline
    setFont(kSuffixFont);
    pen.Left(mark, kSuffixFont, r.left, r.right, onDigits - fontAscent() + fontHeight());
  }
  pen.Left(tail, font, r.right - Width(tail, font), r.right, baseline);
}

void LinePaint(Widget* w, const Rect&) {
  auto* line = static_cast<DisplayLine*>(w);
  if (!(line->flags & kWidgetVisible)) return;
  const Rect& l = line->area;
  setBackColour(DisplayColour(kDisplayBackColour));
  setTextColour(DisplayColour(kDisplayTextColour));
  eraseRect(l);
  if (line->flags & kWidgetHidePending) {
    line->ops->hide(line, 1);
    return;
  }
  const std::u16string text = lineText(line);
  if (text.empty()) return;
  if (LineElementId(line) > kLineT) {
    drawLabel(static_cast<uint8_t>(line->font), static_cast<uint8_t>(line->glyphFont), text.c_str(), l);
    return;
  }
  // A font taller than the line must not paint over its neighbours.
  const uint8_t previous = currentFont();
  clipTo(l);
  if (HasBaseSuffix(text) || LayStackLine(line, text, false))
    LayStackLine(line, text, true);
  else
    DrawUnfitted(line, text);
  clearClip();
  setFont(previous);
}

void LineDestroy(Widget* w, uint32_t deleteSelf) {
  auto* line = static_cast<DisplayLine*>(w);
  HandleFree(line->text);
  line->text = nullptr;
  kWidgetOps.destroy(w, deleteSelf);
}

const WidgetOps* LineOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kWidgetOps;
    o.paint = LinePaint;
    o.destroy = LineDestroy;
    return o;
  }();
  return &ops;
}

}  // namespace

ColourValue DisplayColour(uint32_t index) {
  if (const SkinColour* scheme = currentColourScheme()) return ToColourValue(scheme[index]);
  return index == kDisplayBackColour ? MakeColour(255, 255, 255) : MakeColour(0, 0, 0);
}

uint32_t LineModeOf(std::u16string_view text) {
  if (text == u"2LIN") return kLineMode2;
  if (text == u"MLIN") return kLineModeMulti;
  return kLineMode1;
}

DisplayLine* createDisplayLine(Widget* display, uint16_t id, uint32_t mode, const Rect& bounds, uint32_t font,
                               uint32_t glyphFont, Status* status) {
  auto* line = static_cast<DisplayLine*>(WidgetAlloc(sizeof(DisplayLine)));
  if (!line) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  line->text = nullptr;
  line->font = font;
  line->glyphFont = glyphFont;
  line->area = bounds;
  *status = initWidget(line, LineOps(), display, mode, id, &bounds);
  if (*status != ERR_NONE) {
    WidgetFree(line);
    return nullptr;
  }
  return line;
}

std::u16string lineText(const DisplayLine* line) {
  if (!line->text) return {};
  const auto* units = static_cast<const char16_t*>(HandleLock(line->text));
  std::u16string text = units ? std::u16string(units) : std::u16string();
  HandleUnlock(line->text);
  return text;
}

Status lineSetText(DisplayLine* line, const char16_t* text) {
  if (!text) {
    if (line->text) redraw(line, nullptr);
    HandleFree(line->text);
    line->text = nullptr;
    return ERR_NONE;
  }
  const std::u16string_view wanted(text);
  if (line->text && lineText(line) == wanted) return ERR_NONE;
  const auto bytes = static_cast<uint32_t>((wanted.size() + 1) * sizeof(char16_t));
  if (line->text && HandleSize(line->text) < bytes) {
    HandleFree(line->text);
    line->text = nullptr;
  }
  if (!line->text) line->text = HandleNew(bytes);
  if (!line->text) {
    redraw(line, nullptr);
    return ERR_NO_MEMORY;
  }
  if (auto* units = static_cast<char16_t*>(HandleLock(line->text))) {
    std::memcpy(units, text, bytes);
    HandleUnlock(line->text);
  }
  redraw(line, nullptr);
  return ERR_NONE;
}

void LineModeSize(uint32_t mode, int* width, int* length) {
  *width = mode == kLineMode1 ? 14 : 18;
  *length = mode == kLineMode1 ? 16 : 22;
}

bool lineFits(const DisplayLine* line, const std::u16string& text) {
  if (LineElementId(line) > kLineT) return true;
  const FontScope keep;
  return LayStackLine(line, text, false);
}

std::u16string lineFormatValue(const DisplayLine* line, double value) {
  int width = 0, length = 0;
  LineModeSize(line->tag, &width, &length);
  const uint8_t digits = CalcGetDigits();
  const uint32_t format = CalcGetDisplayFormat(), base = CalcGetBase();
  std::u16string text = FormatNumber(value, digits, format, base, width, length);
  // Each try formats the value again, one place narrower, so what is shown is
  // always the value rounded to the digits that fit, never a cut text.
  // Integers in a base keep their own rule (digits, then "...").
  while (!HasBaseSuffix(text) && !lineFits(line, text)) {
    const bool exponent = ExponentAt(text) != std::u16string::npos;
    if (exponent ? length <= kShortestExponentLength : width <= 1) break;
    if (exponent)
      --length;
    else
      --width;
    std::u16string shorter = FormatNumber(value, digits, format, base, width, length);
    if (shorter == u"-e-") break;
    text = std::move(shorter);
  }
  return text;
}

Status lineSetValue(DisplayLine* line, double value) {
  return lineSetText(line, lineFormatValue(line, value).c_str());
}
