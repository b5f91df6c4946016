#include "engine/financial.h"

#include <cmath>
#include <utility>

#include "engine/calc_state.h"
#include "engine/operations.h"

namespace {

// (1 + i)^N - 1, accurate for small i.
double GrowthMinusOne(double n, double i) { return std::expm1(n * std::log1p(i)); }

// f(i) = -(money equation) and its exact derivative; at i = 0 their limits.
void MoneyFunction(const Tvm& t, double i, double* f, double* df) {
  const double s = t.begin ? 1.0 : 0.0;
  if (i == 0) {
    *f = -(t.pv + t.n * t.pmt + t.fv);
    *df = -(t.pv * t.n + t.pmt * (s * t.n + t.n * (t.n - 1) / 2));
    return;
  }
  const double vm1 = GrowthMinusOne(t.n, i);
  const double v = vm1 + 1;
  const double dv = t.n * v / (1 + i);        // d(1+i)^N / di
  const double a = vm1 / i;                    // ((1+i)^N - 1) / i
  const double da = (dv * i - vm1) / (i * i);  // its derivative
  const double w = 1 + i * s;
  *f = -(t.pv * v + t.pmt * w * a + t.fv);
  *df = -(t.pv * dv + t.pmt * (s * a + w * da));
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

bool SolveN(const Tvm& t, double* n) {
  if (t.i <= -1) return false;
  if (t.i == 0) {
    if (t.pmt == 0) return false;
    *n = -(t.pv + t.fv) / t.pmt;
    return Finite(*n);
  }
  const double w = 1 + t.i * (t.begin ? 1 : 0);
  const double a = t.pv * t.i + w * t.pmt;
  const double b = w * t.pmt - t.fv * t.i;
  if (a == 0 || b == 0 || b / a <= 0) return false;
  *n = std::log(b / a) / std::log1p(t.i);
  return Finite(*n);
}

bool SolvePmt(const Tvm& t, double* pmt) {
  if (t.n == 0 || t.i <= -1) return false;
  if (t.i == 0) {
    *pmt = -(t.pv + t.fv) / t.n;
  } else {
    const double w = 1 + t.i * (t.begin ? 1 : 0);
    const double vm1 = GrowthMinusOne(t.n, t.i);
    *pmt = -(t.pv * (vm1 + 1) + t.fv) * (t.i / w) / vm1;
  }
  return Finite(*pmt);
}

bool SolvePv(const Tvm& t, double* pv) {
  if (t.i <= -1) return false;
  if (t.i == 0) {
    *pv = -t.fv - t.n * t.pmt;
  } else {
    const double w = 1 + t.i * (t.begin ? 1 : 0);
    const double sm1 = std::expm1(-t.n * std::log1p(t.i));  // (1+i)^-N - 1
    *pv = t.pmt * w * sm1 / t.i - t.fv * (sm1 + 1);
  }
  return Finite(*pv);
}

bool SolveFv(const Tvm& t, double* fv) {
  if (t.i <= -1) return false;
  if (t.i == 0) {
    *fv = -t.pv - t.n * t.pmt;
  } else {
    const double w = 1 + t.i * (t.begin ? 1 : 0);
    const double vm1 = GrowthMinusOne(t.n, t.i);
    *fv = -t.pv * (vm1 + 1) - t.pmt * w * vm1 / t.i;
  }
  return Finite(*fv);
}

namespace {

// A first rate close to the root, so that Newton needs few rounds: a few
// fixed-point steps of the money equation solved for the payments' rate.
// Loans (PV and PMT of opposite signs) start from the perpetuity rate -PMT/PV,
// which no finite term reaches, and step down; savings from nothing (PV 0)
// start from the first terms of (1+i)^N and step the growth equation.
double FirstGuess(const Tvm& t) {
  const double s = t.begin ? 1.0 : 0.0;
  if (t.pv != 0 && t.pmt * t.pv < 0) {
    double i = -t.pmt / t.pv;
    for (int k = 0; k < 3; ++k) {
      const double d = std::exp(-t.n * std::log1p(i));  // (1+i)^-N
      const double den = t.pv + t.fv * d;
      if (den == 0) break;
      const double next = -t.pmt * (1 + i * s) * (1 - d) / den;
      if (!(next > -1) || !Finite(next)) break;
      i = next;
    }
    return i;
  }
  if (t.pv == 0 && t.n > 1) {
    const double f = t.fv / -t.pmt;  // the payments' growth: above N for a positive rate
    double i = 2 * (f - t.n) / (t.n * (t.n - 1));
    for (int k = 0; k < 3; ++k) {
      const double base = 1 + i * f / (1 + i * s);
      if (!(base > 0)) break;
      const double next = std::expm1(std::log(base) / t.n);
      if (!Finite(next)) break;
      i = next;
    }
    return i;
  }
  if (t.pv != 0) return -(t.n * t.pmt + t.pv + t.fv) / (t.n * (t.pv - t.fv));
  return t.fv / (t.n * t.pmt) * (-1) - 1;
}

// With no sign change between the bracket's ends (cash flows that change
// sign more than once may have two rates, or none), looks for one across the
// range in even steps of log(1+i) and keeps the one nearest the guess.
bool FindBracket(const Tvm& t, double guess, double* lo, double* hi) {
  constexpr int kSteps = 240;
  const double from = std::log1p(*lo), to = std::log1p(*hi);
  const double at = guess > -1 ? std::log1p(guess) : from;
  double previousX = from, previousF, df, bestDistance = INFINITY;
  MoneyFunction(t, *lo, &previousF, &df);
  bool found = false;
  for (int k = 1; k <= kSteps; ++k) {
    const double x = from + (to - from) * k / kSteps;
    double f;
    MoneyFunction(t, std::expm1(x), &f, &df);
    if (Finite(f) && Finite(previousF) && previousF * f <= 0) {
      const double distance = std::fabs((previousX + x) / 2 - at);
      if (distance < bestDistance) {
        bestDistance = distance;
        *lo = std::expm1(previousX);
        *hi = std::expm1(x);
        found = true;
      }
    }
    previousX = x;
    previousF = f;
  }
  return found;
}

}  // namespace

bool SolveInterest(const Tvm& t, double* result, int* iterations) {
  if (iterations) *iterations = 0;
  if (!(t.n > 0)) return false;
  if (t.pmt == 0) {
    if (t.pv == 0 || t.fv * (-1 / t.pv) <= 0) return false;
    *result = std::expm1(std::log(-t.fv / t.pv) / t.n);  // (-FV/PV)^(1/N) - 1
    return Finite(*result);
  }

  // The bracket keeps (1+i)^N between e^-33 and e^207.
  double lo = std::expm1(-33 / t.n), hi = std::expm1(207 / t.n);
  double g = FirstGuess(t);
  double flo, fhi, df;
  MoneyFunction(t, lo, &flo, &df);
  MoneyFunction(t, hi, &fhi, &df);
  if (!(flo * fhi <= 0)) {
    if (!FindBracket(t, g, &lo, &hi)) return false;
    MoneyFunction(t, lo, &flo, &df);
  }
  double xl = lo, xh = hi;
  if (flo > 0) std::swap(xl, xh);
  if (!(g >= lo && g <= hi)) g = (lo + hi) / 2;
  double dxOld = (hi - lo) / 2, dx = dxOld;

  for (int round = 1; round <= 100; ++round) {
    if (iterations) *iterations = round;
    double f;
    MoneyFunction(t, g, &f, &df);
    if (f < 0)
      xl = g;
    else
      xh = g;
    const bool newtonInside = ((g - xh) * df - f) * ((g - xl) * df - f) <= 0;
    if (newtonInside && std::fabs(2 * f) <= std::fabs(dxOld * df)) {
      dxOld = dx;
      dx = f / df;
      const double before = g;
      g -= dx;
      if (g == before) break;
    } else {
      dxOld = dx;
      dx = (xh - xl) / 2;
      g = xl + dx;
      if (g == xl) break;
    }
    if (std::fabs(dx) <= 1e-10 * std::fabs(g)) break;
    if (round == 100) return false;
  }
  *result = g;
  return Finite(g);
}

namespace {

struct KeySpec {
  int reg;
  const char16_t* annunciator;
  bool (*solve)(const Tvm&, double*);
  double scale;  // what the user sees per unit stored: 100 for i (percent)
  double sign;   // -1 for the sign-flipped obsolete keys
};

Tvm Registers() {
  return Tvm{CalcGetRegister(kRegN),  CalcGetRegister(kRegI),  CalcGetRegister(kRegPmt),
             CalcGetRegister(kRegPv), CalcGetRegister(kRegFv), CalcGetPayment() == kPaymentBegin};
}

bool SolveI(const Tvm& t, double* i) { return SolveInterest(t, i); }

// Stores X, recalls, or solves, as the key state and the freshness of X say.
// Returns false when solving failed (the error status is then set).
bool FinancialKey(const KeySpec& k) {
  if (CalcGetPrefix() == kPrefixRcl) {
    CalcPush(k.sign * CalcGetRegister(k.reg) * k.scale);
    return true;
  }
  if (CalcGetPrefix() == kPrefixSto || CalcTestStatus(kStatusEntry) || CalcTestStatus(kStatusFreshX)) {
    CalcSetRegister(k.reg, k.sign * CalcGetX() / k.scale);
  } else {
    double value;
    if (!k.solve(Registers(), &value)) {
      CalcSetError(CalcError::kNoSolution);
      return false;
    }
    CalcSetRegister(k.reg, value);
    CalcPush(value * k.scale);
  }
  CalcSetAnnunciator(k.annunciator);
  CalcSetStatus(kStatusInput | kStatusFreshX, false);
  return true;
}

const KeySpec kN{kRegN, u"N =", SolveN, 1, 1};
const KeySpec kI{kRegI, u"i =", SolveI, 100, 1};
const KeySpec kPmt{kRegPmt, u"PMT =", SolvePmt, 1, 1};
const KeySpec kPv{kRegPv, u"PV =", SolvePv, 1, 1};
const KeySpec kFv{kRegFv, u"FV =", SolveFv, 1, 1};

void NKey() { FinancialKey(kN); }
void IKey() { FinancialKey(kI); }
void PmtKey() { FinancialKey(kPmt); }
void PvKey() { FinancialKey(kPv); }
void FvKey() { FinancialKey(kFv); }

// N* and i*: when solving failed with PV = 0, try again with the payment's
// sign flipped, so a payment keyed with the same sign as FV still works.
void RetryWithFlippedPayment(const KeySpec& k) {
  if (FinancialKey(k) || CalcGetRegister(kRegPv) != 0) return;
  CalcSetStatus(kStatusError, false);
  const double pmt = CalcGetRegister(kRegPmt);
  CalcSetRegister(kRegPmt, -pmt);
  FinancialKey(k);
  CalcSetRegister(kRegPmt, pmt);
}
void NStarKey() { RetryWithFlippedPayment(kN); }
void IStarKey() { RetryWithFlippedPayment(kI); }

// PMT* and FV*: the register holds the opposite sign of what the key shows.
void FlippedKey(const KeySpec& k, const char16_t* annunciator, bool needsPv) {
  const bool solving = CalcGetPrefix() == kPrefixNone && !CalcTestStatus(kStatusEntry) &&
                       !CalcTestStatus(kStatusFreshX);
  if (!solving) {
    KeySpec flipped = k;
    flipped.sign = -1;
    flipped.annunciator = annunciator;
    FinancialKey(flipped);
    return;
  }
  if (!FinancialKey(k)) return;
  if (!needsPv || CalcGetRegister(kRegPv) != 0) CalcSetLevel(0, -CalcGetRegister(k.reg));
  CalcSetStatus(kStatusFreshX, false);
  CalcSetAnnunciator(annunciator);
}
void PmtStarKey() { FlippedKey(kPmt, u"PMT* =", true); }
void FvStarKey() { FlippedKey(kFv, u"FV* =", false); }

// "annuity": 0 selects BEGIN, anything else END; returns the previous timing.
double SetAnnuity(double x) {
  double previous = CalcGetPayment() == kPaymentBegin ? 0 : 1;
  CalcSetPayment(std::floor(x + 0.5) == 0 ? kPaymentBegin : kPaymentEnd);
  return previous;
}

void ToggleBeginEnd() {
  CalcFinishEntry();
  const bool begin = CalcGetPayment() != kPaymentBegin;
  CalcSetPayment(begin ? kPaymentBegin : kPaymentEnd);
  CalcSetAnnunciator(begin ? u"BEGIN" : u"END");
}

void ClearFinancial() {
  CalcFinishEntry();
  for (int r = kRegN; r <= kRegFv; ++r) CalcSetRegister(r, 0);
  CalcSetPayment(kPaymentEnd);
  CalcSetAnnunciator(u"");
  CalcSetStatus(kStatusInput | kStatusFreshX, false);
}

}  // namespace

void FinancialInstall() {
  OperationSetPlain(148, NKey);
  OperationSetPlain(149, IKey);
  OperationSetPlain(146, PmtKey);
  OperationSetPlain(139, PvKey);
  OperationSetPlain(147, FvKey);
  OperationSetPlain(138, NStarKey);
  OperationSetPlain(142, IStarKey);
  OperationSetPlain(141, PmtStarKey);
  OperationSetPlain(140, FvStarKey);
  OperationSetUnary(143, SetAnnuity);
  OperationSetPlain(145, ToggleBeginEnd);
  OperationSetPlain(144, ClearFinancial);
}
