#include "engine/integer_ops.h"

#include <cmath>
#include <cstdint>

#include "engine/calc_state.h"
#include "engine/operations.h"

namespace {

constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo52 = 4503599627370496.0;

// A base other than hex or octal counts as binary here and in the next two helpers, so callers
// must not pass decimal.
unsigned Radix(unsigned base) { return base == kBaseHex ? 16 : base == kBaseOctal ? 8 : 2; }
int MaxDigits(unsigned base) { return base == kBaseHex ? 12 : base == kBaseOctal ? 16 : 48; }
const char16_t* Suffix(unsigned base) { return base == kBaseHex ? u"hex" : base == kBaseOctal ? u"oct" : u"bin"; }

// (a * b) mod m by doubling and adding, reducing after every step so that no
// intermediate value reaches 2m; m is at most 2^48, far below 2^63.
uint64_t MulMod(uint64_t a, uint64_t b, uint64_t m) {
  uint64_t result = 0;
  a %= m;
  // One subtraction is enough because result and a both stay below m. For 5 x 6 mod 7, a runs 5,
  // 3, 6 and the set bits of 6 add 3 and 6, giving 9 - 7 = 2.
  while (b) {
    if (b & 1) {
      result += a;
      if (result >= m) result -= m;
    }
    a += a;
    if (a >= m) a -= m;
    b >>= 1;
  }
  return result;
}

void SwitchBase(unsigned base) {
  double x = CalcGetX();
  // A change of base is a mode, not a result: stack lift stays as it was, so
  // 5 ENTER HEX 3 still keys 3 over the copy of 5.
  const bool liftDisabled = CalcTestStatus(kStatusOverwrite);
  CalcSetXSaveLastX(FloorMod(std::trunc(x), WordModulus()));
  CalcSetStatus(kStatusOverwrite, liftDisabled);
  CalcSetBase(base);
}

void ToHex() { SwitchBase(kBaseHex); }
void ToOctal() { SwitchBase(kBaseOctal); }
void ToBinary() { SwitchBase(kBaseBinary); }
void ToDecimal() {
  // The entry must be finished under the old base, since EntryValue reads the typed digits in
  // whatever base is current.
  CalcFinishEntry();
  CalcSetBase(kBaseDecimal);
}

double SetBaseByRadix(double x) {
  static const double kRadixOf[] = {16, 10, 8, 2};  // indexed by base
  double previous = kRadixOf[CalcGetBase()];
  double radix = std::floor(x + 0.5);
  // The argument was rounded to the nearest integer, so 15.5 selects hex; a radix not listed, such
  // as 12, selects decimal.
  unsigned base = radix == 16 ? kBaseHex : radix == 8 ? kBaseOctal : radix == 2 ? kBaseBinary : kBaseDecimal;
  CalcSetBase(base);
  return previous;
}

double SetWordSize(double x) {
  double previous = CalcGetWordSize();
  // The value as an unsigned integer, modulo 256: 300 gives 44, -1 gives 255.
  double t = std::trunc(x);
  double n = std::isfinite(t) ? FloorMod(t, 256) : 0;
  // A size outside the limits is replaced by 32, not clamped to the nearer limit.
  unsigned size = (n >= kMinWordSize && n <= kMaxWordSize) ? static_cast<unsigned>(n) : 32;
  CalcSetWordSize(size);
  return previous;
}

// Each operand wrapped, floored, taken modulo 2^52 (so negatives in decimal
// act as 52-bit two's complement), then combined as two 32-bit halves.
template <typename Op>
double Bitwise(double x, double y, Op op) {
  // In decimal -1 becomes 2^52 - 1, so ANDing it with 255 gives 255.
  double a = FloorMod(std::floor(Wrap(x)), kTwo52);
  double b = FloorMod(std::floor(Wrap(y)), kTwo52);
  // An infinite or NaN operand is NaN by now, and converting that to an integer is undefined.
  if (!std::isfinite(a) || !std::isfinite(b)) return NAN;
  auto hi = [](double v) { return static_cast<uint32_t>(std::floor(v / kTwo32)); };
  auto lo = [](double v) { return static_cast<uint32_t>(std::fmod(v, kTwo32)); };
  // The upper half is below 2^20, so the recombined value stays below 2^52 and is exact in a
  // double.
  return op(hi(a), hi(b)) * kTwo32 + op(lo(a), lo(b));
}

double And(double x, double y) { return Bitwise(x, y, [](uint32_t a, uint32_t b) { return a & b; }); }
double Or(double x, double y) { return Bitwise(x, y, [](uint32_t a, uint32_t b) { return a | b; }); }
double Xor(double x, double y) { return Bitwise(x, y, [](uint32_t a, uint32_t b) { return a ^ b; }); }

}  // namespace

double BitwiseOp(int op, double x, double y) { return op == 0 ? And(x, y) : op == 1 ? Or(x, y) : Xor(x, y); }

double FloorMod(double v, double m) {
  if (m == 0) return v;
  // fmod is exact, so this is the true floored remainder where the textbook
  // v - floor(v / m) * m would lose everything to rounding (huge v).
  double r = std::fmod(v, m);
  if (r == 0) return 0.0;  // never -0
  // A remainder whose sign differs from m's is moved up by m: -1 modulo 256 gives 255.
  if ((r < 0) != (m < 0)) r += m;
  return r;
}

double WordModulus() { return static_cast<double>(CalcGetWordMask()) + 1.0; }

// Truncation comes before the modulus, so fractions drop toward zero: -1.5 in 8 bits gives 255,
// where flooring would give 254.
double Wrap(double v) {
  if (CalcGetBase() == kBaseDecimal) return v;
  return FloorMod(std::trunc(v), WordModulus());
}

double IntegerAdd(double x, double y) { return Wrap(y + x); }
// Y is the left operand: 3 - 5 in 8 bits is -2, which wraps to 254.
double IntegerSubtract(double x, double y) { return Wrap(y - x); }

// The product of two 48-bit words can need 96 bits, more than a double holds exactly, so it is
// formed in integers by MulMod. The casts rely on the non-negative whole operands that Wrap gives
// outside decimal.
double IntegerMultiply(double x, double y) {
  double a = Wrap(x), b = Wrap(y);
  if (!std::isfinite(a) || !std::isfinite(b)) return NAN;
  uint64_t m = CalcGetWordMask() + 1;
  return static_cast<double>(MulMod(static_cast<uint64_t>(a), static_cast<uint64_t>(b), m));
}

double IntegerDivide(double x, double y) {
  if (x == 0) {
    CalcSetError(CalcError::kDivideByZero);
    return 0;
  }
  return Wrap(y / x);
}

// Two's complement within the word: in 8 bits 5 gives 251 and 251 gives 5. A larger value is
// wrapped first, so 300 becomes 44 and gives 212.
double IntegerNegate(double x) {
  double v = std::floor(x);
  double m = static_cast<double>(CalcGetWordMask());
  if (v > m) v = FloorMod(v, m + 1);
  // Tested after wrapping, because subtracting 0 from m + 1 would give 256 in 8 bits, which is
  // outside the word.
  if (v == 0) return 0;
  if (v < 0) return x;
  return (m + 1) - v;
}

std::u16string FormatInBase(double value, unsigned base) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  double v = std::floor(value);
  if (v == 0 || !std::isfinite(v)) return u"0";
  double radix = Radix(base);
  std::u16string reversed;
  // Digits come out lowest first and are reversed at the end. The digit limit also ends the loop
  // for negatives, where flooring keeps v at -1: in hex, -1 prints as twelve Fs.
  for (int n = 0; v != 0 && n < MaxDigits(base); ++n) {
    reversed.push_back(kDigits[static_cast<int>(FloorMod(v, radix))]);
    v = std::floor(v / radix);
  }
  return std::u16string(reversed.rbegin(), reversed.rend());
}

bool ParseInBase(const std::u16string& text, unsigned base, double* value) {
  std::u16string body = text;
  const std::u16string suffix = Suffix(base);
  // The suffix is optional and must match in lower case.
  if (body.size() >= 3 && body.compare(body.size() - 3, 3, suffix) == 0) body.resize(body.size() - 3);
  const unsigned radix = Radix(base);
  double sum = 0, weight = 1;
  // Reads from the right with growing weights: "1F" in hex is 15 + 1 x 16 = 31. Blanks are skipped
  // anywhere, empty text gives 0, and *value is written only on success.
  for (auto it = body.rbegin(); it != body.rend(); ++it) {
    char16_t c = *it;
    if (c == u' ' || c == u'\t') continue;
    unsigned d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else
      return false;
    // Letters are decoded in every base, so this test is what refuses an A in octal or a 2 in
    // binary.
    if (d >= radix) return false;
    sum += d * weight;
    weight *= radix;
  }
  *value = sum;
  return true;
}

void IntegerOpsInstall() {
  OperationSetPlain(78, ToHex);
  OperationSetPlain(79, ToOctal);
  OperationSetPlain(80, ToBinary);
  OperationSetPlain(81, ToDecimal);
  OperationSetUnary(82, SetBaseByRadix);
  OperationSetUnary(85, SetWordSize);
  OperationSetBinary(83, And);
  OperationSetBinary(84, Or);
  OperationSetBinary(87, Xor);
}
