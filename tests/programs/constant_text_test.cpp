// A constant's text between its stored form ("." point, "," grouping) and the
// form the user reads and types, for the separator pairs locales use.
#include "programs/constant_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/calc_state.h"

namespace {

struct SeparatorCase {
  const char* locale;
  char16_t decimal;
  char16_t thousands;
  std::u16string shown;  // "1,234.5" stored, as the user reads it
};

class ConstantTextTest : public ::testing::TestWithParam<SeparatorCase> {
 protected:
  void SetUp() override { CalcReset(); }
  void TearDown() override { CalcReset(); }
};

TEST_P(ConstantTextTest, StoredAndShownFormsTurnIntoEachOther) {
  const SeparatorCase& c = GetParam();
  CalcSetSeparators(c.decimal, c.thousands);
  EXPECT_EQ(ConstantShownText(u"1,234.5"), c.shown);
  EXPECT_EQ(ConstantStoredText(c.shown), u"1,234.5");
  // Everything but the two separators stays as it is, both ways.
  for (const std::u16string stored : {u"-1.5e-07", u"0.0", u"12", u"", u"1,000,000.25e+3"})
    EXPECT_EQ(ConstantStoredText(ConstantShownText(stored)), stored);
  EXPECT_EQ(ConstantShownText(u"-1e-07"), u"-1e-07");
}

// The swapped pair is where converting one separator after the other would
// turn every point into a grouping and back again.
INSTANTIATE_TEST_SUITE_P(Locales, ConstantTextTest,
                         ::testing::Values(SeparatorCase{"English", u'.', u',', u"1,234.5"},
                                           SeparatorCase{"German", u',', u'.', u"1.234,5"},
                                           SeparatorCase{"French", u',', u' ', u"1 234,5"},
                                           SeparatorCase{"Swiss", u'.', u'\'', u"1'234.5"},
                                           SeparatorCase{"Arabic", u'\u066B', u'\u066C', u"1\u066C234\u066B5"}),
                         [](const ::testing::TestParamInfo<SeparatorCase>& info) { return info.param.locale; });

}  // namespace
