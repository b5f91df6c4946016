// Results checked against an independent reference on thousands of random
// arguments per function. The reference is the C library at long double
// precision (64-bit mantissa), or exact integer arithmetic for the integer
// operations. Bounds are in units in the last place (ulp) of the double
// result:
//  - 1 ulp where the result is one library call (log, exp, pow, sqrt, radian
//    trig): the library is faithfully rounded.
//  - 2 ulp for the hyperbolic functions (glibc documents them at up to 2).
//  - 2.5 ulp for the inverse functions in degrees and grads: the library
//    call (1), a division and a multiplication (0.5 each) and pi's own
//    rounding (0.35).
//  - 3 ulp for sine, cosine and tangent in degrees and grads: the reduced
//    angle is exact, but converting it to radians rounds twice (the constant
//    pi/180 and the product), and the tangent's condition number near 45
//    degrees is about 1.6.
//  - acos in degrees and grads is 90 (100) less the arc sine, which cancels
//    near x = 1: held to 2.5 ulp of the right angle instead.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>

#include "engine/integer_ops.h"
#include "tests/engine/engine_fixture.h"

namespace {

constexpr long double kPiL = 3.14159265358979323846264338327950288L;
constexpr int kSamples = 4000;

double Ulp(double v) {
  v = std::fabs(v);
  if (v == 0) return std::numeric_limits<double>::denorm_min();
  return std::nextafter(v, std::numeric_limits<double>::infinity()) - v;
}

// Error of got against ref in ulps of the double nearest ref.
double UlpError(double got, long double ref) {
  if (std::isnan(ref)) return std::isnan(got) ? 0 : INFINITY;
  double nearest = static_cast<double>(ref);
  if (std::isinf(nearest)) return got == nearest ? 0 : INFINITY;
  return static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / Ulp(nearest));
}

class ReferenceTest : public EngineTest {
 protected:
  std::mt19937_64 rng_{20261216};

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  // Magnitudes spread evenly over decades, with a random sign when asked.
  double LogUniform(double loExp, double hiExp, bool signed_) {
    double v = std::pow(10.0, Uniform(loExp, hiExp));
    return signed_ && (rng_() & 1) ? -v : v;
  }

  double RunUnary(uint8_t code, double x) {
    CalcReset();
    CalcSetAngleMode(unit_);
    CalcPush(x);
    CalcExecute(&code);
    return CalcGetLevel(0);
  }
  double RunBinary(uint8_t code, double y, double x) {
    CalcReset();
    CalcSetAngleMode(unit_);
    CalcPush(y);
    CalcPush(x);
    CalcExecute(&code);
    return CalcGetLevel(0);
  }

  // Runs one function over generated arguments and returns the worst error.
  double Worst(uint8_t code, const std::function<double()>& arg,
               const std::function<long double(long double)>& ref) {
    double worst = 0;
    for (int i = 0; i < kSamples; ++i) {
      double x = arg();
      double e = UlpError(RunUnary(code, x), ref(x));
      EXPECT_FALSE(std::isinf(e)) << "code " << int(code) << " x " << x;
      worst = std::max(worst, e);
    }
    return worst;
  }

  uint32_t unit_ = kAngleRadians;
};

TEST_F(ReferenceTest, LogarithmsExponentialsAndRoots) {
  struct Case {
    const char* name;
    uint8_t code;
    std::function<double()> arg;
    std::function<long double(long double)> ref;
    double bound;
  };
  const std::vector<Case> cases = {
      {"log", 99, [&] { return LogUniform(-300, 300, false); }, [](long double x) { return std::log10(x); }, 1},
      {"ln", 100, [&] { return LogUniform(-300, 300, false); }, [](long double x) { return std::log(x); }, 1},
      {"ln1p", 101, [&] { return LogUniform(-15, 10, false); }, [](long double x) { return std::log1p(x); }, 1},
      {"exp", 102, [&] { return Uniform(-700, 700); }, [](long double x) { return std::exp(x); }, 1},
      {"expm1", 103, [&] { return LogUniform(-15, 2.8, true); }, [](long double x) { return std::expm1(x); }, 1},
      {"pow10", 104, [&] { return Uniform(-300, 300); }, [](long double x) { return std::pow(10.0L, x); }, 1},
      {"sqrt", 108, [&] { return LogUniform(-300, 300, false); }, [](long double x) { return std::sqrt(x); }, 0.5},
      {"cbrt", 122, [&] { return LogUniform(-300, 300, true); }, [](long double x) { return std::cbrt(x); }, 1},
      {"sinh", 132, [&] { return LogUniform(-10, 2.8, true); }, [](long double x) { return std::sinh(x); }, 2},
      {"cosh", 133, [&] { return Uniform(-700, 700); }, [](long double x) { return std::cosh(x); }, 2},
      {"tanh", 134, [&] { return LogUniform(-10, 1.3, true); }, [](long double x) { return std::tanh(x); }, 2},
      {"asinh", 135, [&] { return LogUniform(-10, 300, true); }, [](long double x) { return std::asinh(x); }, 2},
      {"acosh", 136, [&] { return 1 + LogUniform(-10, 300, false); }, [](long double x) { return std::acosh(x); }, 2},
      {"atanh", 137, [&] { return Uniform(-0.999999, 0.999999); }, [](long double x) { return std::atanh(x); }, 2},
  };
  for (const Case& c : cases) {
    double worst = Worst(c.code, c.arg, c.ref);
    EXPECT_LE(worst, c.bound) << c.name;
    RecordProperty(c.name, std::to_string(worst));
  }
}

TEST_F(ReferenceTest, PowerOfYToTheX) {
  double worst = 0;
  for (int i = 0; i < kSamples; ++i) {
    double y = LogUniform(-5, 5, false);
    double x = Uniform(-60, 60);
    worst = std::max(worst, UlpError(RunBinary(105, y, x), std::pow(static_cast<long double>(y), x)));
  }
  EXPECT_LE(worst, 1);
}

TEST_F(ReferenceTest, TrigonometryInEveryUnit) {
  // Reference reduction: nearest quarter turn, in long double, then the
  // long double functions.
  auto reference = [](int fn, long double x, long double full) -> long double {
    long double r = std::fmod(x, full);
    long double quarter = full / 4;
    long double k = std::nearbyint(r / quarter);
    long double u = (r - k * quarter) * (2 * kPiL / full);
    int q = static_cast<int>(std::fmod(std::fmod(k, 4.0L) + 4, 4.0L));
    long double s = std::sin(u), c = std::cos(u);
    long double sin[] = {s, c, -s, -c}, cos[] = {c, -s, -c, s};
    if (fn == 0) return sin[q];
    if (fn == 1) return cos[q];
    return sin[q] / cos[q];
  };
  struct Unit {
    uint32_t unit;
    long double full;
    double bound;
  };
  for (Unit u : {Unit{kAngleDegrees, 360, 3}, Unit{kAngleGrads, 400, 3}}) {
    unit_ = u.unit;
    for (int fn = 0; fn < 3; ++fn) {
      double worst = Worst(static_cast<uint8_t>(125 + fn), [&] { return Uniform(-3 * u.full, 3 * u.full); },
                           [&](long double x) { return reference(fn, x, u.full); });
      EXPECT_LE(worst, u.bound) << "unit " << u.unit << " fn " << fn;
      // Small angles of both signs, where a reduction that adds a full turn
      // to a negative angle would lose most digits.
      worst = Worst(static_cast<uint8_t>(125 + fn), [&] { return LogUniform(-300, 2, true); },
                    [&](long double x) { return reference(fn, x, u.full); });
      EXPECT_LE(worst, u.bound) << "small angles, unit " << u.unit << " fn " << fn;
    }
  }
  unit_ = kAngleRadians;
  EXPECT_LE(Worst(125, [&] { return Uniform(-1000, 1000); }, [](long double x) { return std::sin(x); }), 1);
  EXPECT_LE(Worst(126, [&] { return Uniform(-1000, 1000); }, [](long double x) { return std::cos(x); }), 1);
  EXPECT_LE(Worst(127, [&] { return Uniform(-1000, 1000); }, [](long double x) { return std::tan(x); }), 1);
}

TEST_F(ReferenceTest, InverseTrigonometryInEveryUnit) {
  struct Unit {
    uint32_t unit;
    long double scale;  // radians to the unit
    long double right;  // a right angle in the unit
  };
  for (Unit u : {Unit{kAngleRadians, 1, kPiL / 2}, Unit{kAngleDegrees, 180 / kPiL, 90},
                 Unit{kAngleGrads, 200 / kPiL, 100}}) {
    unit_ = u.unit;
    const double bound = u.unit == kAngleRadians ? 1 : 2.5;
    EXPECT_LE(Worst(128, [&] { return Uniform(-1, 1); }, [&](long double x) { return std::asin(x) * u.scale; }), bound)
        << u.unit;
    EXPECT_LE(Worst(130, [&] { return LogUniform(-10, 10, true); },
                    [&](long double x) { return std::atan(x) * u.scale; }),
              bound)
        << u.unit;
    double worstAtan2 = 0, worstAcos = 0;
    for (int i = 0; i < kSamples; ++i) {
      double y = Uniform(-10, 10), x = Uniform(-10, 10);
      worstAtan2 = std::max(worstAtan2, UlpError(RunBinary(131, y, x), std::atan2(static_cast<long double>(y), x) * u.scale));
      double c = Uniform(-1, 1);
      long double ref = std::acos(static_cast<long double>(c)) * u.scale;
      double got = RunUnary(129, c);
      double err = u.unit == kAngleRadians
                       ? UlpError(got, ref)
                       : static_cast<double>(std::fabs(got - ref) / Ulp(static_cast<double>(u.right)));
      worstAcos = std::max(worstAcos, err);
    }
    EXPECT_LE(worstAtan2, bound) << u.unit;
    EXPECT_LE(worstAcos, bound) << u.unit;
  }
}

TEST_F(ReferenceTest, IntegerArithmeticMatchesExactIntegers) {
  for (int i = 0; i < kSamples; ++i) {
    unsigned size = 1 + static_cast<unsigned>(rng_() % 48);
    uint64_t mask = (uint64_t{1} << size) - 1;
    uint64_t a = rng_() & mask, b = rng_() & mask;
    for (uint8_t code : {93, 94, 95, 96}) {
      CalcReset();
      CalcSetWordSize(size);
      CalcSetBase(kBaseHex);
      CalcPush(static_cast<double>(b));
      CalcPush(static_cast<double>(a));
      CalcExecute(&code);
      uint64_t expected;
      switch (code) {
        case 93: expected = (b + a) & mask; break;
        case 94: expected = (b - a) & mask; break;
        case 95: expected = static_cast<uint64_t>((static_cast<unsigned __int128>(b) * a) & mask); break;
        default:
          if (a == 0) {
            EXPECT_TRUE(CalcTestStatus(kStatusError));
            continue;
          }
          expected = b / a;
      }
      ASSERT_EQ(CalcGetLevel(0), static_cast<double>(expected))
          << "size " << size << " " << b << " op" << int(code) << " " << a;
    }
  }
}

TEST_F(ReferenceTest, BitwiseAndFloorModMatchExactIntegers) {
  const int64_t two52 = int64_t{1} << 52;
  for (int i = 0; i < kSamples; ++i) {
    int64_t a = static_cast<int64_t>(rng_() % (2 * two52)) - two52;  // -(2^52) .. 2^52 - 1
    int64_t b = static_cast<int64_t>(rng_() % (2 * two52)) - two52;
    uint64_t ua = static_cast<uint64_t>(a) & (two52 - 1), ub = static_cast<uint64_t>(b) & (two52 - 1);
    for (auto [code, expected] : {std::pair<uint8_t, uint64_t>{83, ua & ub}, {84, ua | ub}, {87, ua ^ ub}}) {
      CalcReset();
      CalcPush(static_cast<double>(b));
      CalcPush(static_cast<double>(a));
      CalcExecute(&code);
      ASSERT_EQ(CalcGetLevel(0), static_cast<double>(expected)) << b << " op" << int(code) << " " << a;
    }
    int64_t m = static_cast<int64_t>(rng_() % 1000000) + 1;
    if (rng_() & 1) m = -m;
    int64_t r = a % m;
    if (r != 0 && ((r < 0) != (m < 0))) r += m;
    ASSERT_EQ(FloorMod(static_cast<double>(a), static_cast<double>(m)), static_cast<double>(r)) << a << " " << m;
  }
}

}  // namespace
