/*
 * Holds the one number being typed as characters plus sign and point fields, and turns it into a
 * double or display text only when asked. EntryStart opens an entry by clearing the buffer and
 * setting the entry status; EntryType and EntryBackspace then edit either the mantissa or the
 * exponent, as inExponent says. EntryValue and EntryText read the same buffer without changing it,
 * both in the calculator's current base, so the base must not change between typing and reading.
 */
#include "engine/entry.h"

#include <cmath>

#include "engine/calc_state.h"
#include "engine/integer_ops.h"
#include "engine/notifier.h"
#include "engine/number_format.h"
#include "engine/number_parse.h"

namespace {

EntryBuffer g_entry;

// A string that fills its array has no closing zero, so the capacity bounds the scan.
int Length(const char16_t* units, int capacity) {
  int n = 0;
  while (n < capacity && units[n]) ++n;
  return n;
}

std::u16string Text(const char16_t* units, int capacity) { return std::u16string(units, Length(units, capacity)); }

// The hex, octal and binary limits all come to 48 bits: 12 x 4, 16 x 3 and 48 x 1. In decimal a
// stored point raises the limit to 17, so it takes no digit's place.
int MantissaLimit(uint32_t base) {
  switch (base) {
    case kBaseHex: return 12;
    case kBaseOctal: return 16;
    case kBaseBinary: return 48;
    default: return 16 + g_entry.pointEntered;
  }
}

bool Accepted(char16_t c, uint32_t base) {
  switch (base) {
    case kBaseHex: return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    case kBaseOctal: return c >= u'0' && c <= u'7';
    case kBaseBinary: return c == u'0' || c == u'1';
    default: return (c >= u'0' && c <= u'9') || c == u'.';
  }
}

void PostEntry() { NotifyPost(kChannelEngine, kChangeEntry); }

}  // namespace

EntryBuffer& EntryGetBuffer() { return g_entry; }

void EntryReset() { g_entry = EntryBuffer(); }

double EntryValue() {
  const uint32_t base = CalcGetBase();
  const std::u16string mantissa = Text(g_entry.mantissa, kMantissaUnits);
  if (base != kBaseDecimal) {
    double v = 0;
    return ParseInBase(mantissa, base, &v) ? v : 0.0;
  }
  // The whole line read as one decimal number, so 1.1 EEX 1 CHS is the double
  // nearest 0.11 rather than 1.1 times the double nearest 0.1.
  std::u16string text = g_entry.mantissaSign < 0 ? u"-" : u"";
  bool digit = false;
  for (char16_t c : mantissa) {
    // The buffer keeps '.' in every locale, while ParseDecimal is given the current separator.
    text += c == u'.' ? CalcGetDecimalSeparator() : c;
    digit = digit || c != u'.';
  }
  if (!digit) return 0.0;  // "." alone, or an empty line
  const std::u16string exponent = Text(g_entry.exponent, kExponentUnits);
  // An exponent without digits is left out, so 5 EEX reads as 5; with digits, -5 EEX 3 CHS becomes
  // "-5e-3".
  if (!exponent.empty()) text += (g_entry.exponentSign < 0 ? u"e-" : u"e+") + exponent;
  double v = 0;
  if (ParseDecimal(text, false, &v)) return v;
  // Only an exponent beyond the double's range gets here.
  bool huge = g_entry.exponentSign > 0;
  return huge ? (g_entry.mantissaSign < 0 ? -INFINITY : INFINITY) : (g_entry.mantissaSign < 0 ? -0.0 : 0.0);
}

std::u16string EntryText() {
  std::u16string text = g_entry.mantissaSign < 0 ? u"-" : u"";
  text += Text(g_entry.mantissa, kMantissaUnits);
  if (g_entry.inExponent) {
    text += u'e';
    text += g_entry.exponentSign < 0 ? u'-' : u'+';
    std::u16string exponent = Text(g_entry.exponent, kExponentUnits);
    // Pads to two digits: EEX alone shows e+00, and typing 5 makes it e+05.
    if (exponent.size() < 2) exponent.insert(0, 2 - exponent.size(), u'0');
    text += exponent;
  }
  switch (CalcGetBase()) {
    case kBaseHex: return text + u" hex";
    case kBaseOctal: return text + u" oct";
    case kBaseBinary: return text + u" bin";
    default: ApplySeparators(text); return text;
  }
}

void EntryStart() {
  // Keys may call this on each press; only the first press of a number clears the buffer.
  if (CalcTestStatus(kStatusEntry)) return;
  EntryReset();
  // The visible stack shifts up by one while the number is typed.
  if (!CalcTestStatus(kStatusOverwrite)) NotifyPost(kChannelEngine, kChangeStack);
  CalcSetStatus(kStatusEntry, true);
}

void EntryType(char16_t c) {
  EntryStart();
  const uint32_t base = CalcGetBase();
  if (g_entry.inExponent) {
    int n = Length(g_entry.exponent, kExponentUnits);
    // The limit of 3 in an array of 4 keeps a closing zero.
    if (c >= u'0' && c <= u'9' && n < kExponentDigits) g_entry.exponent[n] = c;
  } else {
    int n = Length(g_entry.mantissa, kMantissaUnits);
    bool secondPoint = c == u'.' && g_entry.pointEntered;
    if (Accepted(c, base) && !secondPoint && n < MantissaLimit(base)) {
      g_entry.mantissa[n] = c;
      if (c == u'.') g_entry.pointEntered = 1;
    }
  }
  PostEntry();
}

bool EntryBackspace() {
  if (g_entry.inExponent) {
    int n = Length(g_entry.exponent, kExponentUnits);
    if (n > 0) {
      g_entry.exponent[n - 1] = 0;
      PostEntry();
      return false;
    }
    // An empty exponent goes, and the last mantissa character with it.
    g_entry.inExponent = 0;
  }
  int n = Length(g_entry.mantissa, kMantissaUnits);
  if (n > 0) {
    // Deleting the point lets another be typed and takes back the extra unit in MantissaLimit.
    if (g_entry.mantissa[n - 1] == u'.') g_entry.pointEntered = 0;
    g_entry.mantissa[n - 1] = 0;
  }
  PostEntry();
  // n was counted before the removal, so 1 means the last character has just gone. The entry
  // status stays set; the caller ends the entry.
  return n <= 1;
}
