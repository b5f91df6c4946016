// Values too long for their line are formatted again with fewer digits, so
// the line always shows a correctly rounded value whole, never a cut one; and
// the Tahoma face gives the widths the one-line X was made for.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "engine/number_format.h"
#include "tests/display/display_fixture.h"
#include "ui/draw/text.h"

namespace {

constexpr uint8_t kLongFont = 7;

int32_t WidthIn(uint8_t font, std::u16string_view text) {
  const uint8_t previous = setFont(font);
  const int32_t w = textWidth(text.data(), static_cast<uint32_t>(text.size()));
  setFont(previous);
  return w;
}

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// How the drawing rule lays a value's text out on a line: the font, whether
// the sign has a column of its own, and the room the text has.
struct Placement {
  uint8_t font;
  bool signColumn;
  int32_t room;
};

Placement PlacementOf(const DisplayLine* line, const std::u16string& text) {
  const int32_t width = RectWidth(line->area);
  const auto font = static_cast<uint8_t>(line->font);
  if (line->tag == kLineMode1)
    return text.size() <= 16 ? Placement{font, true, width} : Placement{kLongFont, false, width};
  if (line->tag == kLineMode2) return {font, false, width - WidthIn(font, u"X: ") - OnePixel()};
  return {font, false, width};
}

// The least width the text takes by the rule, worked out from the
// characters' widths: a sign column, the mantissa, and an exponent at the
// right with a space before it and its sign; a positive exponent's place for
// a sign is kept only where the line has room for it.
int32_t RuleWidth(const std::u16string& text, const Placement& p) {
  std::u16string mantissa = text, exponent;
  const size_t e = text.find(u'e');
  if (e != text.npos) {
    mantissa = text.substr(0, e);
    exponent = text.substr(e + 2);  // after "e+" or "e-"
  }
  int32_t w = 0;
  if (p.signColumn) {
    w += WidthIn(p.font, u"-");
    if (!mantissa.empty() && mantissa[0] == u'-') mantissa.erase(0, 1);
  }
  w += WidthIn(p.font, mantissa);
  if (!exponent.empty()) {
    w += WidthIn(p.font, u" ") + WidthIn(p.font, exponent);
    if (text[e + 1] == u'-') w += WidthIn(p.font, u"-");
  }
  return w;
}

bool FitsByRule(const DisplayLine* line, const std::u16string& text) {
  const Placement p = PlacementOf(line, text);
  return RuleWidth(text, p) <= p.room;
}

// A shown number read back: its significant digits and the power of ten of
// the first of them.
struct Reading {
  bool negative = false;
  std::string digits;
  int power = 0;
};

Reading Read(std::u16string_view text, char16_t decimal) {
  Reading s;
  std::string mantissa;
  int exponent = 0;
  size_t i = 0;
  if (i < text.size() && text[i] == u'-') {
    s.negative = true;
    ++i;
  }
  int beforePoint = 0;
  bool point = false;
  for (; i < text.size() && text[i] != u'e'; ++i) {
    if (text[i] == decimal) {
      point = true;
    } else if (text[i] >= u'0' && text[i] <= u'9') {
      mantissa += static_cast<char>(text[i]);
      if (!point) ++beforePoint;
    }  // anything else is the thousands separator
  }
  if (i < text.size()) exponent = std::stoi(Narrow(text.substr(i + 1)));
  size_t lead = 0;
  while (lead + 1 < mantissa.size() && mantissa[lead] == '0') ++lead;
  s.digits = mantissa.substr(lead);
  s.power = exponent + beforePoint - 1 - static_cast<int>(lead);
  return s;
}

// The value rounded to n significant digits, as the calculator promises to:
// from its shortest decimal form (the digits that read back as the same
// double), halves rounded up, so 1.025 shows as 1.03.
Reading Rounded(double value, int n) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
  const std::string text(buffer, end);
  const size_t e = text.find('e');
  Reading s;
  s.negative = value < 0;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') s.digits += text[i];
  s.power = std::stoi(text.substr(e + 1));
  if (static_cast<int>(s.digits.size()) <= n) {
    s.digits.append(n - s.digits.size(), '0');
    return s;
  }
  const bool up = s.digits[n] >= '5';
  s.digits.resize(n);
  for (int i = n - 1; up && i >= 0; --i) {
    if (s.digits[i] != '9') {
      ++s.digits[i];
      return s;
    }
    s.digits[i] = '0';
  }
  if (up) {  // 9.99 rounded up: 10.0
    s.digits.insert(s.digits.begin(), '1');
    s.digits.pop_back();
    ++s.power;
  }
  return s;
}

bool HasExponent(std::u16string_view text) { return text.find(u'e') != text.npos; }

class NumberFitTest : public DisplayTest {
 protected:
  void TearDown() override {
    CalcSetSeparators(u'.', u',');
    DisplayTest::TearDown();
  }
};

struct DisplayCase {
  uint16_t id;
  int32_t scaleClass;
  Rect bounds;
};
const DisplayCase kDisplays[] = {{1300, 1, kBounds1300}, {1100, 0, kBounds1100}};
const uint32_t kModes[] = {kLineMode1, kLineMode2, kLineModeMulti};

struct FormatCase {
  const char* name;
  uint32_t format;
  unsigned digits;
};
const FormatCase kFormats[] = {{"FIX", kFormatFixed, kDigitsAll},
                               {"FIX 4", kFormatFixed, 4},
                               {"SCI", kFormatScientific, kDigitsAll},
                               {"ENG", kFormatEngineering, kDigitsAll}};

struct Separators {
  char16_t decimal, thousands;
};
const Separators kSeparators[] = {{u'.', u','}, {u',', u'.'}, {u'.', u' '}};

// Values that are hard to fit: long digit strings, three-digit exponents,
// many integer digits that take separators; each is tried with both signs.
const double kValues[] = {3.141592653589793,   1.0 / 7,           987654321098.0,   -1.23456789012e-123,
                          6.02214076e23,       1e-9,              1.234567e-9,      -1234567.891,
                          -98765432109.87,     123456789012345.0, 0.000123456789012};

// The visible X line of the mode, with a value set.
DisplayLine* ShowIn(Display* d, uint32_t mode, double value) {
  setLineMode(d, mode);
  EXPECT_EQ(setLineValue(d, kLineX, value), ERR_NONE);
  HostPumpMessages();
  for (uint16_t i = 0; i < d->childCount; ++i) {
    auto* line = static_cast<DisplayLine*>(d->children[i]);
    if ((line->flags & kWidgetVisible) && line->tag == mode && LineElementId(line) == kLineX) return line;
  }
  return nullptr;
}

TEST_F(NumberFitTest, ValuesAreRoundedToTheDigitsThatFitNeverCut) {
  int shortened = 0;
  for (const DisplayCase& dc : kDisplays) {
    Display* d = MakeDisplay(dc.id, dc.scaleClass, dc.bounds, MakePane());
    for (const Separators& sep : kSeparators) {
      CalcSetSeparators(sep.decimal, sep.thousands);
      for (const FormatCase& fc : kFormats) {
        CalcSetDisplayFormat(fc.format);
        CalcSetDigits(fc.digits);
        for (uint32_t mode : kModes) {
          int width = 0, length = 0;
          LineModeSize(mode, &width, &length);
          for (double magnitude : kValues) {
            for (double value : {magnitude, -magnitude}) {
              DisplayLine* line = ShowIn(d, mode, value);
              ASSERT_NE(line, nullptr);
              const std::u16string shown = displayLineText(d, kLineX);
              const std::u16string full = FormatNumber(value, CalcGetDigits(), fc.format, kBaseDecimal, width, length);
              char buffer[200];
              std::snprintf(buffer, sizeof buffer, "display %u, %s, mode %c, separators '%c' '%c', %.17g: \"%s\"",
                            dc.id, fc.name, static_cast<char>(mode >> 24), static_cast<char>(sep.decimal),
                            static_cast<char>(sep.thousands), value, Narrow(shown).c_str());
              const std::string what = buffer;

              // Whole: the rule's pieces fit the line.
              EXPECT_TRUE(FitsByRule(line, shown)) << what;
              // A value whose text fits as formatted keeps all its digits.
              if (FitsByRule(line, full)) {
                EXPECT_EQ(shown, full) << what;
              } else {
                ++shortened;
              }
              // Correctly rounded at the digits shown, sign included.
              const Reading got = Read(shown, sep.decimal);
              const Reading expected = Rounded(value, static_cast<int>(got.digits.size()));
              EXPECT_EQ(got.negative, value < 0) << what;
              EXPECT_EQ(got.digits, expected.digits) << what;
              EXPECT_EQ(got.power, expected.power) << what;
              // As many digits as fit: no text the formatter makes for a
              // narrower line, in the same form, fits with more of them.
              std::set<std::u16string> tried;
              for (int w = 1; w <= width; ++w) {
                for (int l = 8; l <= length; ++l) {
                  const std::u16string t = FormatNumber(value, CalcGetDigits(), fc.format, kBaseDecimal, w, l);
                  if (!tried.insert(t).second || HasExponent(t) != HasExponent(shown) || !FitsByRule(line, t)) continue;
                  EXPECT_LE(Read(t, sep.decimal).digits.size(), got.digits.size()) << what << " but \"" << Narrow(t)
                                                                                    << "\" fits";
                }
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(shortened, 0) << "no case needed fewer digits: the table no longer tests the fitting";
}

TEST_F(NumberFitTest, WhatIsDrawnIsTheWholeText) {
  // The ink on the line is the ink of the text drawn with room to spare.
  auto uncut = [](const DisplayLine* line, const std::u16string& text) {
    const Placement p = PlacementOf(line, text);
    HostSurface* s = HostCreateBitmap(1000, 60);
    HostSurface* previous = setTarget(s);
    setBackColour(MakeColour(255, 255, 255));
    setTextColour(MakeColour(0, 0, 0));
    if (line->tag == kLineMode2) {
      setFont(p.font);
      drawChars(u"X: ", 3, 0, 0);
    }
    drawNumber(text, Rect{0, 0, 4000, 240}, p.font, 200, p.signColumn);
    int ink = 0;
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 1000; ++x) ink += HostGetPixel(s, x, y) == kHostBlack;
    setTarget(previous);
    HostDestroyBitmap(s);
    return ink;
  };
  for (const DisplayCase& dc : kDisplays) {
    Display* d = MakeDisplay(dc.id, dc.scaleClass, dc.bounds, MakePane());
    for (uint32_t format : {kFormatFixed, kFormatScientific}) {
      CalcSetDisplayFormat(format);
      for (uint32_t mode : kModes) {
        for (double value : {-1.23456789012e-123, 987654321098.0, -1234567.891, 1.0 / 7}) {
          DisplayLine* line = ShowIn(d, mode, value);
          ASSERT_NE(line, nullptr);
          // (1300's multi-line X lies partly below the window: nothing to see.)
          if (line->area.bottom > dc.bounds.bottom) continue;
          const std::u16string shown = displayLineText(d, kLineX);
          EXPECT_EQ(Ink(d, line->area), uncut(line, shown))
              << "display " << dc.id << " mode " << static_cast<char>(mode >> 24) << ": \"" << Narrow(shown) << "\"";
        }
      }
    }
  }
}

TEST_F(NumberFitTest, TheOneLineXIsAsWideAsTheFormattersLongestTexts) {
  // The widest texts the formatter makes for a one-line X (width 14, length
  // 16): exponent forms with every digit the length allows and three-digit
  // exponents, of both signs, in each format.
  const double values[] = {-8.88888888888e-188, 8.88888888888e-188, -888.888888888e188, 8.88888888888e88,
                           -8.88888888888e-88, -0.000000888888888888};
  Display* large = MakeDisplay(1300, 1, kBounds1300, MakePane());
  DisplayLine* x = ShowIn(large, kLineMode1, 0);
  ASSERT_NE(x, nullptr);
  int32_t widest = 0;
  for (uint32_t format : {kFormatFixed, kFormatScientific, kFormatEngineering}) {
    CalcSetDisplayFormat(format);
    for (double value : values) {
      const std::u16string t = FormatNumber(value, kDigitsAll, format, kBaseDecimal, 14, 16);
      ASSERT_LE(t.size(), 16u) << Narrow(t);
      widest = std::max(widest, RuleWidth(t, PlacementOf(x, t)));
      // Layout 1300's line was made for them: shown as formatted.
      ShowIn(large, kLineMode1, value);
      EXPECT_EQ(displayLineText(large, kLineX), t);
    }
  }
  EXPECT_EQ(widest, RectWidth(x->area)) << "the line is exactly as wide as the widest text";

  // Layout 1400's line is two and a half pixels narrower: there the widest
  // texts with a negative exponent keep one digit less, rounded; a positive
  // exponent gives up its sign's place first.
  Display* small = MakeDisplay(1100, 0, kBounds1100, MakePane());
  DisplayLine* x1400 = ShowIn(small, kLineMode1, 0);
  ASSERT_NE(x1400, nullptr);
  EXPECT_LT(RectWidth(x1400->area), widest);
  CalcSetDisplayFormat(kFormatScientific);
  for (double value : values) {
    ShowIn(small, kLineMode1, value);
    const std::u16string full = FormatNumber(value, kDigitsAll, kFormatScientific, kBaseDecimal, 14, 16);
    const bool negativeExponent = full.find(u"e-") != full.npos;
    EXPECT_EQ(displayLineText(small, kLineX),
              FormatNumber(value, kDigitsAll, kFormatScientific, kBaseDecimal, 14, negativeExponent ? 15 : 16))
        << value;
  }
}

TEST_F(NumberFitTest, TextsThatAreNotValuesAreNeverRounded) {
  Display* d = Make1300();
  DisplayLine* x = VisibleLine(d, kLineX);
  ASSERT_NE(x, nullptr);
  // A number being keyed is shown as typed, in the long font when the line's
  // own font has no room for it.
  const std::u16string keyed = u"987,654,321,098.";
  ASSERT_FALSE(FitsByRule(x, keyed));
  ASSERT_EQ(setLineText(d, kLineX, keyed.c_str()), ERR_NONE);
  HostPumpMessages();
  EXPECT_EQ(displayLineText(d, kLineX), keyed);
  const Extent e = InkExtent(d, x->area);
  EXPECT_LT(e.bottom, LogicalToDevice((x->area.top + x->area.bottom) / 2)) << "on the middle line";
  EXPECT_GE(e.right - e.left + 1, LogicalToDevice(WidthIn(kLongFont, keyed)) - 1) << "whole";
  // Integers in a base keep their dots.
  ASSERT_EQ(setLineText(d, kLineX, u"101010101010101010101010101010101010101010101010 bin"), ERR_NONE);
  EXPECT_EQ(displayLineText(d, kLineX), u"101010101010101010101010101010101010101010101010 bin");
}

}  // namespace
