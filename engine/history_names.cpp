/*
 * Turns operation codes and X values into the text of the tape. A code is looked up in a constant
 * table first, then through its label and keyword, and ends as a number when these fail. Lines are
 * built from the stored entries and the display settings in force at the call, so an old entry can
 * read differently after a change of format or base.
 */
#include <cstring>

#include "engine/history.h"
#include "engine/number_format.h"
#include "engine/operations.h"

namespace {

// The names are string literals, so a pointer handed out from the table stays valid for the whole
// run.
struct Name {
  uint8_t code;
  const char16_t* name;
};

// The one table of short names: the keys' tips name their operations with
// it too, so the tape reads as the keypad does.
constexpr Name kNames[] = {
    {0, u"0"},
    {1, u"1"},
    {2, u"2"},
    {3, u"3"},
    {4, u"4"},
    {5, u"5"},
    {6, u"6"},
    {7, u"7"},
    {8, u"8"},
    {9, u"9"},
    {10, u"A"},
    {11, u"B"},
    {12, u"C"},
    {13, u"D"},
    {14, u"E"},
    {15, u"F"},
    {17, u"."},
    {18, u"EEX"},
    {19, u"CHS"},
    {21, u"ENTER"},
    {22, u"R\u2191"},
    {23, u"R\u2193"},
    {24, u"DROP"},
    {25, u"x\u21C4y"},
    {26, u"CLREG"},
    {27, u"P\u21C4S"},
    {28, u"CLx"},
    {29, u"\u2190"},
    {30, u"LSTx"},
    {33, u"STO"},
    {34, u"RCL"},
    {49, u"XEQ"},
    {61, u"CLSTK"},
    {78, u"HEX"},
    {79, u"OCT"},
    {80, u"BIN"},
    {81, u"DEC"},
    {83, u"AND"},
    {84, u"OR"},
    {87, u"XOR"},
    {91, u"f"},
    {92, u"g"},
    {93, u"+"},
    {94, u"\u2212"},
    {95, u"\u00D7"},
    {96, u"\u00F7"},
    {98, u"MOD"},
    {99, u"LOG"},
    {100, u"LN"},
    {102, u"e\u02E3"},
    {104, u"10\u02E3"},
    {105, u"y\u02E3"},
    {106, u"1/x"},
    {107, u"x\u00B2"},
    {108, u"\u221Ax"},
    {109, u"\u03C0"},
    {113, u"INT"},
    {114, u"FRAC"},
    {116, u"SECS"},
    {117, u"HOURS"},
    {118, u"H.MS"},
    {119, u"R\u2192P"},
    {120, u"P\u2192R"},
    {122, u"CBRT"},
    {123, u"\u2192RAD"},
    {124, u"\u2192DEG"},
    {125, u"SIN"},
    {126, u"COS"},
    {127, u"TAN"},
    {128, u"SIN\u207B\u00B9"},
    {129, u"COS\u207B\u00B9"},
    {130, u"TAN\u207B\u00B9"},
    {139, u"PV"},
    {144, u"CLFIN"},
    {146, u"PMT"},
    {147, u"FV"},
    {148, u"N"},
    {149, u"i"},
    {155, u"\u03A3+"},
    {156, u"\u03A3\u2212"},
    {157, u"x\u0304"},
    {158, u"s"},
    {159, u"CL \u03A3"},
    {160, u"RAND"},
    {161, u"n!"},
    {162, u"% CH"},
    {163, u"%"},
};

}  // namespace

const char16_t* OperationShortName(int code) {
  // The comparison is made as int, so a negative code or one above 255 matches nothing instead of
  // wrapping onto an entry.
  for (const Name& n : kNames)
    if (n.code == code) return n.name;
  return nullptr;
}

std::u16string HistoryOperationName(int code) {
  if (const char16_t* name = OperationShortName(code)) return name;
  // A label drawn without the symbol font reads as the key does.
  std::u16string label = OperationLabel(code);
  if (!label.empty() && label.find(u'\\') == std::u16string::npos) return label;
  std::u16string keyword = OperationKeyword(code);
  if (!keyword.empty()) return keyword;
  // Last three decimal digits, padded with zeros: 45 gives "#045", 1234 gives "#234".
  return u"#" + std::u16string(1, static_cast<char16_t>(u'0' + code / 100 % 10)) +
         static_cast<char16_t>(u'0' + code / 10 % 10) + static_cast<char16_t>(u'0' + code % 10);
}

std::u16string HistoryFormatX(double x) {
  std::u16string text = FormatValue(x, 0);
  size_t first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  text = text.substr(first, last - first);
  // "5." is the display's whole number; the tape reads "5".
  if (text.size() > 1 && text.back() == CalcGetDecimalSeparator()) text.pop_back();
  // This reaches the exponent's sign and both hyphens of "-e-" (shown for NaN) too, so the result
  // is for reading, not for parsing back as a number.
  for (char16_t& c : text)
    if (c == u'-') c = u'\u2212';
  return text;
}

std::u16string TapeEntryLine(const TapeEntry& entry) {
  if (!entry.showsX) return entry.text;
  return entry.text + u" \u2192 " + HistoryFormatX(entry.x);
}

std::u16string HistoryTapeText() {
  std::u16string text;
  for (const TapeEntry& e : HistoryTape()) {
    // Undone entries are still in the vector until a new operation replaces them, but are no
    // longer in effect.
    if (e.undone) continue;
    text += TapeEntryLine(e);
    // The last line ends with a newline too; a tape with nothing in effect gives an empty string.
    text += u'\n';
  }
  return text;
}
