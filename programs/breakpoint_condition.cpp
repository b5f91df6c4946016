/*
 * Checks, evaluates, prints, parses and stores breakpoint conditions. Text and stored bytes are
 * both read into a local condition, which must pass BreakpointConditionValid before it reaches the
 * caller's. The numbers 8 to 13 tie the parts together: the comparison switch, the table of texts
 * and the parser's search all rely on the same order.
 */
#include "programs/breakpoint_condition.h"

#include <cmath>
#include <string>

#include "engine/calc_state.h"
#include "engine/number_format.h"
#include "engine/number_parse.h"
#include "host/sys/byte_order.h"
#include "programs/program.h"

bool BreakpointConditionValid(const BreakpointCondition& c) {
  switch (c.subject) {
    // A plain breakpoint is valid whatever its other fields hold, since nothing else is consulted
    // for it.
    case BreakOn::kAlways: return true;
    case BreakOn::kX: break;
    case BreakOn::kRegister:
      if (c.index >= kBreakRegisters) return false;
      break;
    case BreakOn::kVariable:
      if (c.index >= kBreakVariables) return false;
      break;
    // A subject cast from a stored byte can lie outside the enum and is refused here.
    default: return false;
  }
  return c.comparison >= kFirstComparison && c.comparison <= kLastComparison && std::isfinite(c.value);
}

// Compares doubles exactly, with no tolerance: 0.1 + 0.2 worked out in doubles is not equal to
// 0.3. If a is NaN, only "<>" holds.
bool BreakpointCompare(uint8_t comparison, double a, double b) {
  switch (comparison) {
    case 8: return a != b;
    case 9: return a == b;
    case 10: return a < b;
    case 11: return a <= b;
    case 12: return a > b;
    case 13: return a >= b;
    default: return false;
  }
}

// The index goes to the getters unchecked, so the condition should have passed
// BreakpointConditionValid first.
bool BreakpointConditionHolds(const BreakpointCondition& c, Program* program) {
  double v = 0;
  switch (c.subject) {
    case BreakOn::kAlways: return true;
    case BreakOn::kX: v = CalcGetLevel(0); break;
    case BreakOn::kRegister: v = CalcGetRegister(c.index); break;
    // Without a program a variable counts as 0, so "A=0" holds and "A>0" does not.
    case BreakOn::kVariable: v = program ? ProgramGetVariable(program, c.index) : 0; break;
    default: return false;
  }
  return BreakpointCompare(c.comparison, v, c.value);
}

std::u16string BreakpointComparisonText(uint8_t comparison) {
  // In order of condition number from 8: number 11 takes entry 3, "<=".
  static const char16_t* const kTexts[] = {u"<>", u"=", u"<", u"<=", u">", u">="};
  if (comparison < kFirstComparison || comparison > kLastComparison) return {};
  return kTexts[comparison - kFirstComparison];
}

std::u16string BreakpointConditionText(const BreakpointCondition& c) {
  std::u16string subject;
  switch (c.subject) {
    case BreakOn::kAlways: return {};
    case BreakOn::kX: subject = u"x"; break;
    case BreakOn::kRegister:
      // Always two digits: index 3 gives "R03", index 19 "R19".
      subject = {u'R', static_cast<char16_t>(u'0' + c.index / 10 % 10), static_cast<char16_t>(u'0' + c.index % 10)};
      break;
    case BreakOn::kVariable:
      if (c.index <= 25) {
        // Index 25 is still "Z"; index 26 becomes "V26".
        subject = std::u16string(1, static_cast<char16_t>(u'A' + c.index));
      } else {
        const std::string digits = std::to_string(c.index);
        subject = u"V" + std::u16string(digits.begin(), digits.end());
      }
      break;
  }
  std::u16string number;
  if (!FormatExact(c.value, kBaseDecimal, &number)) number = u"?";
  return subject + BreakpointComparisonText(c.comparison) + number;
}

void BreakpointConditionPut(uint8_t* out, const BreakpointCondition& c) {
  out[0] = static_cast<uint8_t>(c.subject);
  out[1] = c.comparison;
  bytes::PutBE16(out + 2, c.index);
  bytes::PutBEDouble(out + 4, c.value);
}

bool BreakpointConditionGet(const uint8_t* in, BreakpointCondition* c) {
  BreakpointCondition read;
  read.subject = static_cast<BreakOn>(in[0]);
  read.comparison = in[1];
  read.index = bytes::GetBE16(in + 2);
  read.value = bytes::GetBEDouble(in + 4);
  // A plain breakpoint is refused here although it is valid, so one written by
  // BreakpointConditionPut does not read back.
  if (read.subject == BreakOn::kAlways || !BreakpointConditionValid(read)) return false;
  *c = read;
  return true;
}

namespace {

bool Space(char16_t c) { return c == u' ' || c == u'\t'; }

// Digits at text[*at], at most five, as a number; false when there are none.
bool Digits(const std::u16string& text, size_t* at, int* n) {
  size_t i = *at;
  int value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - *at < 5) value = value * 10 + (text[i++] - u'0');
  if (i == *at) return false;
  *at = i;
  *n = value;
  return true;
}

}  // namespace

bool BreakpointConditionParse(const std::u16string& text, BreakpointCondition* out) {
  size_t at = 0;
  while (at < text.size() && Space(text[at])) ++at;
  if (at == text.size()) {
    *out = BreakpointCondition{};
    return true;
  }
  BreakpointCondition c;
  const char16_t first = text[at++];
  int n = 0;
  // Only the small letter is the stack level; a capital "X" is variable 23.
  if (first == u'x') {
    c.subject = BreakOn::kX;
  } else if ((first == u'R' || first == u'V') && Digits(text, &at, &n)) {
    c.subject = first == u'R' ? BreakOn::kRegister : BreakOn::kVariable;
    c.index = static_cast<uint16_t>(n);
  } else if (first >= u'A' && first <= u'Z') {
    // "R" or "V" without digits also lands here, because Digits leaves the position alone when it
    // fails: "V=2" means variable 21, the same as "V21=2".
    c.subject = BreakOn::kVariable;
    c.index = static_cast<uint16_t>(first - u'A');
  } else {
    return false;
  }
  while (at < text.size() && Space(text[at])) ++at;
  // Clears the default of 9, since zero marks "none found yet" and also stops the search after a
  // match.
  c.comparison = 0;
  // The two-character comparisons first, so "<=" is not read as "<".
  for (int length : {2, 1}) {
    for (uint8_t k = kFirstComparison; k <= kLastComparison && !c.comparison; ++k) {
      const std::u16string op = BreakpointComparisonText(k);
      // The position may equal the text's length, which compare accepts as an empty remainder, so
      // "x" alone matches nothing.
      if (op.size() == static_cast<size_t>(length) && text.compare(at, op.size(), op) == 0) {
        c.comparison = k;
        at += op.size();
      }
    }
  }
  if (!c.comparison) return false;
  size_t end = text.size();
  while (end > at && Space(text[end - 1])) --end;
  if (!ParseDecimal(text.substr(at, end - at), true, &c.value)) return false;
  // Catches an index that reads well but is out of range, such as "R20>1".
  if (!BreakpointConditionValid(c)) return false;
  *out = c;
  return true;
}
