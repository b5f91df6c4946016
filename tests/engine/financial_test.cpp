#include "engine/financial.h"

#include <cmath>
#include <string>

#include "tests/engine/engine_fixture.h"

namespace {

constexpr uint8_t kN = 148, kI = 149, kPmt = 146, kPv = 139, kFv = 147, kEnter = 21, kChs = 19, kSto = 33,
                  kRcl = 34, kNStar = 138, kIStar = 142, kPmtStar = 141, kFvStar = 140, kAnnuity = 143,
                  kBeginEnd = 145, kClearFin = 144;

class FinancialTest : public EngineTest {
 protected:
  // Keys a number as typed digits (and CHS), the way a user enters it.
  static void Number(double v) {
    std::string text = std::to_string(std::fabs(v));
    for (char c : text) CalcPressKey(c == '.' ? 17 : static_cast<uint8_t>(c - '0'));
    if (v < 0) CalcPressKey(kChs);
  }
  static void Key(uint8_t code) { CalcPressKey(code); }
  // Stores each value by typing it and pressing its key.
  static void Store(double n, double iPercent, double pmt, double pv, double fv) {
    Number(n), Key(kN);
    Number(iPercent), Key(kI);
    Number(pmt), Key(kPmt);
    Number(pv), Key(kPv);
    Number(fv), Key(kFv);
  }
  static double X() { return CalcGetLevel(0); }
};

TEST_F(FinancialTest, StoreThenSolveAsAUserKeysIt) {
  Number(360), Key(kN);
  Number(0.5), Key(kI);
  EXPECT_EQ(CalcGetRegister(kRegI), 0.005);  // a fraction per period
  EXPECT_EQ(CalcGetAnnunciator(), u"i =");
  Number(100000), Key(kPv);
  Number(0), Key(kFv);
  Key(kPmt);  // nothing typed since the last financial key: solve
  EXPECT_NEAR(X(), -599.5505251527, 1e-9);
  EXPECT_EQ(CalcGetRegister(kRegPmt), X());
  EXPECT_EQ(CalcGetAnnunciator(), u"PMT =");
  EXPECT_FALSE(CalcTestStatus(kStatusFreshX));

  Key(kBeginEnd);  // changes no stack level, so X is still the last result
  EXPECT_EQ(CalcGetAnnunciator(), u"BEGIN");
  Key(kPmt);
  EXPECT_NEAR(X(), -596.5676867190, 1e-9);
  Key(kEnter);  // any stack write makes X fresh again: the key stores
  Key(kPmt);
  EXPECT_EQ(CalcGetRegister(kRegPmt), X());
  EXPECT_EQ(CalcGetLevel(1), X());  // stored, not pushed

  // Typing 5 and pressing i stores; i again solves.
  CalcReset();
  Store(10, 5, 0, -1000, 2000);
  EXPECT_EQ(CalcGetRegister(kRegI), 0.05);
  Key(kI);
  EXPECT_NEAR(X(), 7.177346253629, 1e-9);
  Key(kRcl), Key(kI);
  EXPECT_NEAR(X(), 7.177346253629, 1e-9);
  EXPECT_NEAR(CalcGetLevel(1), 7.177346253629, 1e-9);

  // STO N stores X without solving, even right after a financial result.
  Key(kSto), Key(kN);
  EXPECT_NEAR(CalcGetRegister(kRegN), 7.177346253629, 1e-9);
}

TEST_F(FinancialTest, ClosedFormsInBothTimings) {
  struct Case {
    const char* what;
    bool begin;
    double n, i, pmt, pv, fv;  // i in percent; the unknown is solved
    uint8_t key;
    double expected;
  };
  const Case cases[] = {
      {"mortgage payment", false, 360, 0.5, 0, 100000, 0, kPmt, -599.55052515275},
      {"mortgage payment, BEGIN", true, 360, 0.5, 0, 100000, 0, kPmt, -596.56768671916},
      {"zero rate: periods", false, 0, 0, -10, 100, 0, kN, 10},
      {"zero rate: payment", false, 12, 0, 0, 1200, -600, kPmt, -50},
      {"zero rate: present value", false, 12, 0, -50, 0, -600, kPv, 1200},
      {"zero rate: future value", true, 12, 0, -50, 1000, 0, kFv, -400},
      {"savings future value", false, 120, 0.25, -100, 0, 0, kFv, 13974.141887633},
      {"savings future value, BEGIN", true, 120, 0.25, -100, 0, 0, kFv, 14009.077242352},
      {"present value of an annuity", false, 20, 6, 1000, 0, 0, kPv, -11469.921218565},
      {"periods to pay off", false, 0, 1, -100, 5000, 0, kN, 69.660716893575},
      {"periods to pay off, BEGIN", true, 0, 1, -100, 5000, 0, kN, 68.670569270506},
      // -PV/N (1 + i (N+1)/2) to first order: i is so small the rest is below a double's reach.
      {"tiny rate stays accurate", false, 360, 1e-9, 0, 100000, 0, kPmt, -277.777778279166},
  };
  for (const Case& c : cases) {
    CalcReset();
    if (c.begin) Key(kBeginEnd);
    CalcSetRegister(kRegN, c.n);
    CalcSetRegister(kRegI, c.i / 100);
    CalcSetRegister(kRegPmt, c.pmt);
    CalcSetRegister(kRegPv, c.pv);
    CalcSetRegister(kRegFv, c.fv);
    CalcSetStatus(kStatusFreshX, false);  // as if a financial key came last
    Key(c.key);
    EXPECT_FALSE(CalcTestStatus(kStatusError)) << c.what;
    EXPECT_NEAR(X(), c.expected, 1e-11 * std::max(1.0, std::fabs(c.expected))) << c.what;
  }
}

TEST_F(FinancialTest, InterestSolverConvergesAndFailsWhereItShould) {
  struct Case {
    const char* what;
    bool begin;
    double n, pmt, pv, fv;
    bool ok;
    double percent;
  };
  const Case cases[] = {
      {"loan", false, 360, -599.55052515275, 100000, 0, true, 0.5},
      {"loan, BEGIN", true, 360, -596.56768671916, 100000, 0, true, 0.5},
      {"lump sum, no payments", false, 10, 0, -1000, 2000, true, 7.1773462536},
      {"savings from zero", false, 120, -100, 0, 13974.141887633, true, 0.25},
      {"negative rate", false, 10, -100, 1000, 0, true, 0},
      {"shrinking deposit", false, 10, 0, -1000, 900, true, -1.04807417},
      {"one period", false, 1, -110, 100, 0, true, 10},
      {"very long", false, 10000, -0.5, 100, 0, true, 0.5},
      {"very short with large rate", false, 2, -150, 100, 0, true, 118.614066163},
      // Two rates fit (-2 % and 2.4992 %): the bracket's ends agree in sign, so
      // the range is searched, and the rate nearest the first guess (from the
      // payments' rate, 2.5 %) is the answer.
      {"two roots", false, 360, -250, 10000, 12484.384001183, true, 2.4992231458616582},
      // 14.4359 % and 53.1722 % fit; the first guess starts from 60 %.
      {"two roots, the nearer", false, 10, -30, 50, 400, true, 53.172213268384724},
      {"no sign change", false, 10, 10, 100, 100, false, 0},
      {"no periods", false, 0, -10, 100, 0, false, 0},
      {"negative periods", false, -5, -10, 100, 0, false, 0},
      {"no payments, no present value", false, 10, 0, 0, 100, false, 0},
      {"no payments, same signs", false, 10, 0, 100, 100, false, 0},
  };
  for (const Case& c : cases) {
    Tvm t{c.n, 0, c.pmt, c.pv, c.fv, c.begin};
    double i = 99;
    int rounds = 0;
    ASSERT_EQ(SolveInterest(t, &i, &rounds), c.ok) << c.what << " gave " << i * 100;
    if (!c.ok) continue;
    EXPECT_NEAR(i * 100, c.percent, 1e-6) << c.what;
    EXPECT_LE(rounds, 100) << c.what;
    // The answer satisfies the money equation it was solved from.
    Tvm back = t;
    back.i = i;
    double pv;
    if (i != 0 && SolvePv(back, &pv)) {
      EXPECT_NEAR(pv, c.pv, 1e-6 * std::max(1.0, std::fabs(c.pv))) << c.what;
    }
  }
}

TEST_F(FinancialTest, InterestSolverFindsARootFromEitherSideOfTheBracket) {
  // Loans (PV in, payments out) and savings (payments in, FV out): one sign
  // change each, so one rate fits. Built from a known rate, each must give
  // that rate back, whichever side of the root the first guess falls. (One
  // period paid at its end grows nothing, so any rate fits it: n starts at 2.)
  for (double rate : {-0.02, -0.001, 0.0, 1e-6, 0.001, 0.01, 0.05, 0.25}) {
    for (double n : {2.0, 12.0, 360.0}) {
      for (bool begin : {false, true}) {
        for (bool loan : {true, false}) {
          Tvm t{n, rate, -250, 0, 0, begin};
          ASSERT_TRUE(loan ? SolvePv(t, &t.pv) : SolveFv(t, &t.fv));
          t.i = 0;
          double solved;
          int rounds;
          ASSERT_TRUE(SolveInterest(t, &solved, &rounds)) << rate << " " << n << " " << begin << " " << loan;
          EXPECT_NEAR(solved, rate, 1e-9) << rate << " " << n << " " << begin << " " << loan;
        }
      }
    }
  }
}

TEST_F(FinancialTest, ErrorsChangeNothing) {
  // N = 0 and PMT solves: error, and the registers and stack stay.
  CalcSetRegister(kRegN, 0);
  CalcSetRegister(kRegI, 0.01);
  CalcSetRegister(kRegPv, 100);
  CalcPush(42);
  CalcSetStatus(kStatusFreshX, false);
  const std::vector<uint8_t> before = Snapshot();
  Key(kPmt);
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  std::vector<uint8_t> after = Snapshot();
  after[kCalcStateSize] &= static_cast<uint8_t>(~kStatusError);
  EXPECT_EQ(after, before);

  // No sign change: i fails.
  CalcReset();
  CalcSetRegister(kRegN, 10);
  CalcSetRegister(kRegPmt, 10);
  CalcSetRegister(kRegPv, 100);
  CalcSetRegister(kRegFv, 100);
  CalcSetStatus(kStatusFreshX, false);
  Key(kI);
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  EXPECT_EQ(CalcGetRegister(kRegI), 0);

  // A rate of -100 % or below has no periods, payments or values.
  CalcReset();
  CalcSetRegister(kRegN, 10);
  CalcSetRegister(kRegI, -1);
  CalcSetRegister(kRegPv, 100);
  CalcSetStatus(kStatusFreshX, false);
  Key(kFv);
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  EXPECT_EQ(CalcGetRegister(kRegFv), 0);
}

TEST_F(FinancialTest, ObsoleteSignVariants) {
  // N* retries with the payment's sign flipped when PV = 0.
  CalcSetRegister(kRegI, 0.01);
  CalcSetRegister(kRegPmt, 5);  // interest alone outgrows this payment: no N
  CalcSetRegister(kRegFv, 1000);
  CalcSetStatus(kStatusFreshX, false);
  Key(kN);
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  Key(kChs);  // clears the error
  CalcSetStatus(kStatusFreshX, false);
  Key(kNStar);
  EXPECT_FALSE(CalcTestStatus(kStatusError));
  EXPECT_NEAR(X(), std::log(3.0) / std::log(1.01), 1e-9);  // as with PMT = -5
  EXPECT_EQ(CalcGetRegister(kRegPmt), 5);  // put back

  // i* likewise: with PMT and FV of the same sign only the retry has a root.
  CalcReset();
  CalcSetRegister(kRegN, 10);
  CalcSetRegister(kRegPmt, 100);
  CalcSetRegister(kRegFv, 1100);
  CalcSetStatus(kStatusFreshX, false);
  Key(kI);
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  Key(kChs);
  CalcSetStatus(kStatusFreshX, false);
  Key(kIStar);
  EXPECT_FALSE(CalcTestStatus(kStatusError));
  EXPECT_NEAR(X(), 2.100169514848, 1e-9);
  EXPECT_EQ(CalcGetRegister(kRegPmt), 100);

  // PMT* and FV* show and take the opposite sign of their register.
  CalcReset();
  Number(250), Key(kPmtStar);
  EXPECT_EQ(CalcGetRegister(kRegPmt), -250);
  EXPECT_EQ(CalcGetAnnunciator(), u"PMT* =");
  Key(kRcl), Key(kPmtStar);
  EXPECT_EQ(X(), 250);
  CalcSetRegister(kRegN, 12);
  CalcSetRegister(kRegI, 0);
  CalcSetRegister(kRegPv, 0);
  CalcSetStatus(kStatusFreshX, false);
  Key(kFvStar);  // FV = 3000; the key shows -FV
  EXPECT_EQ(CalcGetRegister(kRegFv), 3000);
  EXPECT_EQ(X(), -3000);
  EXPECT_EQ(CalcGetAnnunciator(), u"FV* =");
}

TEST_F(FinancialTest, TimingAndClearing) {
  CalcPush(0);
  Key(kAnnuity);
  EXPECT_EQ(X(), 1);  // it was END
  EXPECT_EQ(CalcGetPayment(), kPaymentBegin);
  CalcPush(7);
  Key(kAnnuity);
  EXPECT_EQ(X(), 0);
  EXPECT_EQ(CalcGetPayment(), kPaymentEnd);

  Key(kBeginEnd);
  EXPECT_EQ(CalcGetAnnunciator(), u"BEGIN");
  for (int r = kRegN; r <= kRegFv; ++r) CalcSetRegister(r, r);
  CalcSetRegister(kRegFv + 1, 99);
  Key(kClearFin);
  for (int r = kRegN; r <= kRegFv; ++r) EXPECT_EQ(CalcGetRegister(r), 0) << r;
  EXPECT_EQ(CalcGetRegister(kRegFv + 1), 99);
  EXPECT_EQ(CalcGetPayment(), kPaymentEnd);
  EXPECT_EQ(CalcGetAnnunciator(), u"");
}

}  // namespace
