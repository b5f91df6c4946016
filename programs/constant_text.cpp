/*
 * Converts constants between the stored separators and the calculator's, and can switch the
 * calculator itself to the stored ones for a scope.
 */
#include "programs/constant_text.h"

#include "engine/calc_state.h"

std::u16string ConstantShownText(const std::u16string& stored) {
  const char16_t point = CalcGetDecimalSeparator(), grouping = CalcGetThousandsSeparator();
  std::u16string out;
  out.reserve(stored.size());
  // One pass, so exchanged separators do not collide: with "," as point and "." as grouping,
  // "1,234.5" becomes "1.234,5".
  for (char16_t c : stored) out += c == u'.' ? point : c == u',' ? grouping : c;
  return out;
}

std::u16string ConstantStoredText(const std::u16string& shown) {
  const char16_t point = CalcGetDecimalSeparator(), grouping = CalcGetThousandsSeparator();
  std::u16string out;
  out.reserve(shown.size());
  for (char16_t c : shown) out += c == point ? u'.' : c == grouping ? u',' : c;
  return out;
}

StoredSeparators::StoredSeparators() : decimal_(CalcGetDecimalSeparator()), thousands_(CalcGetThousandsSeparator()) {
  if (decimal_ != u'.' || thousands_ != u',') CalcSetSeparators(u'.', u',');
}

StoredSeparators::~StoredSeparators() {
  // Same test as the constructor's, so separators are restored only if they were changed.
  if (decimal_ != u'.' || thousands_ != u',') CalcSetSeparators(decimal_, thousands_);
}
