#include "engine/history.h"

#include <string>

#include "host/sys/settings_store.h"
#include "platform/prefs.h"
#include "tests/engine/engine_fixture.h"

namespace {

constexpr uint8_t kSto = op::kStoKey, kEnter = op::kEnter, kAdd = op::kAdd, kMultiply = op::kMultiply,
                  kDivide = op::kDivide, kSigmaPlus = op::kStatsPlus, kAngle = 77, kDsp = 75, kWordSize = 85,
                  kHex = 78, kBin = 80, kBeginEnd = 145, kSqrt = 108, kEex = op::kEex, kChs = op::kChs;

class HistoryTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    HistoryReset();
  }
  // A key as the calculator's front ends dispatch it.
  static void Press(uint8_t code) {
    HistoryBegin();
    CalcPressKey(code);
    HistoryEnd(code);
  }
  static void Keys(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) Press(c);
  }
  // The bytes an undo must give back: the record and the status bits kept.
  static std::vector<uint8_t> State() {
    std::vector<uint8_t> bytes(kCalcStateSize);
    CalcStateRecord(bytes.data());
    bytes.push_back(static_cast<uint8_t>(CalcTestStatus(kStatusWholeWord) & (kStatusOverwrite | kStatusFreshX)));
    return bytes;
  }
  static std::u16string Line(size_t i) { return TapeEntryLine(HistoryTape().at(i)); }
};

struct OperationCase {
  const char* name;
  std::vector<uint8_t> setup;      // keys before
  std::vector<uint8_t> operation;  // the keys of one completed operation
};

// Every kind of state an operation can change: the stack and last X, the
// registers, the statistics registers, the modes, the base with the word
// size cutting X down.
const OperationCase kOperations[] = {
    {"number and ENTER", {}, {1, 2, kEnter}},
    {"division", {1, 2, kEnter}, {3, kDivide}},
    {"unary", {2}, {kSqrt}},
    {"STO arithmetic", {5, kSto, 1, 3}, {kSto, kMultiply, 1}},
    {"statistics", {2, kEnter, 3}, {kSigmaPlus}},
    {"angle mode", {}, {1, kAngle}},
    {"display format", {}, {1, kDsp}},
    {"BEGIN/END", {}, {kBeginEnd}},
    {"word size", {}, {8, kWordSize}},
    {"base with word wrap", {8, kWordSize, 3, 0, 0}, {kHex}},
    {"binary then sign", {4, kWordSize, 9}, {kBin}},
    {"exponent entry", {}, {1, kEex, 3, kChs, kEnter}},
};

TEST_F(HistoryTest, UndoAndRedoGiveBackTheExactStateOfEveryOperation) {
  for (const OperationCase& c : kOperations) {
    SCOPED_TRACE(c.name);
    CalcReset();
    HistoryReset();
    for (uint8_t k : c.setup) Press(k);
    if (CalcTestStatus(kStatusEntry)) Press(kEnter);
    const auto before = State();
    const size_t levels = HistoryUndoCount();
    for (uint8_t k : c.operation) Press(k);
    const auto after = State();
    ASSERT_NE(after, before);
    EXPECT_EQ(HistoryUndoCount(), levels + 1);  // one level for the whole operation
    ASSERT_TRUE(HistoryUndo());
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(CalcTestStatus(kStatusEntry));
    ASSERT_TRUE(HistoryRedo());
    EXPECT_EQ(State(), after);
    EXPECT_FALSE(HistoryRedo());
    // Undo all the way, then redo all the way.
    while (HistoryUndo()) {
    }
    CalcState fresh = CalcDefaultState();
    std::vector<uint8_t> freshBytes(kCalcStateSize);
    CalcStateToBytes(fresh, freshBytes.data());
    EXPECT_TRUE(std::equal(freshBytes.begin(), freshBytes.end(), State().begin()));
    while (HistoryRedo()) {
    }
    EXPECT_EQ(State(), after);
  }
}

TEST_F(HistoryTest, UndoWhileKeyingCancelsTheNumberAndIsNoLevel) {
  Keys({7, kEnter});
  const auto before = State();
  Keys({4, 2});
  EXPECT_EQ(HistoryUndoCount(), 1u);  // the digits are not levels
  EXPECT_TRUE(HistoryCanUndo());
  ASSERT_TRUE(HistoryUndo());
  EXPECT_FALSE(CalcTestStatus(kStatusEntry));
  EXPECT_EQ(State(), before);
  EXPECT_EQ(HistoryUndoCount(), 1u);
  EXPECT_FALSE(HistoryCanRedo());
  // The next undo takes back "7 ENTER".
  ASSERT_TRUE(HistoryUndo());
  EXPECT_EQ(CalcGetX(), 0);
}

TEST_F(HistoryTest, ANewOperationAfterUndoDropsTheRedoAndTheUndoneEntries) {
  Keys({2, kEnter, 3, kAdd});
  ASSERT_TRUE(HistoryUndo());
  ASSERT_EQ(HistoryTape().size(), 2u);
  EXPECT_TRUE(HistoryTape()[1].undone);
  Keys({4, kMultiply});
  EXPECT_FALSE(HistoryCanRedo());
  ASSERT_EQ(HistoryTape().size(), 2u);
  EXPECT_EQ(Line(1), u"4 \u00D7 \u2192 8");
}

TEST_F(HistoryTest, ShiftsAndPrefixesWaitForTheKeyThatCompletesThem) {
  Keys({5, kSto});
  EXPECT_EQ(HistoryUndoCount(), 0u);  // the prefix waits for its register
  Press(1);
  ASSERT_EQ(HistoryTape().size(), 1u);
  EXPECT_EQ(Line(0), u"5 STO 1");
  EXPECT_EQ(CalcGetRegister(1), 5);
  // A shift pressed twice is nothing at all.
  Keys({op::kShiftF, op::kShiftF});
  EXPECT_EQ(HistoryTape().size(), 1u);
}

TEST_F(HistoryTest, TheTapeReadsAsTheUserKeyedIt) {
  struct Row {
    std::vector<uint8_t> keys;
    const char16_t* line;
  };
  const Row rows[] = {
      {{1, 2, kEnter}, u"12 ENTER"},
      {{3, kDivide}, u"3 \u00F7 \u2192 4"},
      {{kSto, 1}, u"STO 1"},
      {{kChs}, u"CHS \u2192 \u22124"},
  };
  for (const Row& r : rows) {
    for (uint8_t k : r.keys) Press(k);
  }
  // A failing operation changes nothing: no entry for it.
  Press(kSqrt);
  ASSERT_EQ(HistoryTape().size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Line(i), rows[i].line) << i;
  EXPECT_EQ(HistoryTapeText(), u"12 ENTER\n3 \u00F7 \u2192 4\nSTO 1\nCHS \u2192 \u22124\n");
  // The value follows the display format; the entry keeps X whole.
  CalcSetDisplayFormat(kFormatFixed);
  CalcSetDigits(2);
  EXPECT_EQ(HistoryFormatX(-599.5512), u"\u2212599.55");
}

TEST_F(HistoryTest, WordsNameARunOrAPaste) {
  HistoryBegin();
  CalcPush(2.5);
  HistoryEnd(kOperationNone, u"Paste");
  HistoryBegin();
  CalcSetXSaveLastX(-599.55);
  HistoryEnd(kOperationNone, u"run LOAN");
  ASSERT_EQ(HistoryTape().size(), 2u);
  EXPECT_EQ(Line(0), u"Paste \u2192 2.5");
  EXPECT_EQ(Line(1), u"run LOAN \u2192 \u2212599.55");
  ASSERT_TRUE(HistoryUndo());
  EXPECT_EQ(CalcGetX(), 2.5);
}

TEST_F(HistoryTest, LevelsAreBoundedAndTheTapeKeepsItsLastEntries) {
  Press(op::kPi);
  for (size_t i = 0; i < kTapeMaxEntries + 5; ++i) Press(kChs);
  EXPECT_EQ(HistoryUndoCount(), kHistoryMaxLevels);
  EXPECT_EQ(HistoryTape().size(), kTapeMaxEntries);
  EXPECT_EQ(HistoryTape().front().id, 7u);
  size_t undone = 0;
  while (HistoryUndo()) ++undone;
  EXPECT_EQ(undone, kHistoryMaxLevels);
  EXPECT_LT(HistoryBytesPerLevel(), 1024u);
}

TEST_F(HistoryTest, BackToHereUndoesOrRedoesToThatEntry) {
  Keys({1, kEnter, 2, kAdd, 3, kMultiply, 4, kAdd});
  ASSERT_EQ(HistoryTape().size(), 4u);
  ASSERT_TRUE(HistoryGoBackTo(1));
  EXPECT_EQ(CalcGetX(), 3);
  EXPECT_EQ(HistoryRedoCount(), 2u);
  ASSERT_TRUE(HistoryGoBackTo(3));  // an undone entry: forward again
  EXPECT_EQ(CalcGetX(), 13);
  ASSERT_TRUE(HistoryGoBackTo(0));
  EXPECT_EQ(CalcGetX(), 1);
  EXPECT_FALSE(HistoryGoBackTo(9));
}

TEST_F(HistoryTest, BackToHereRefusesEntriesOlderThanTheLevels) {
  Press(op::kPi);
  for (size_t i = 0; i < kHistoryMaxLevels + 2; ++i) Press(kChs);
  EXPECT_FALSE(HistoryCanGoBackTo(0));
  EXPECT_FALSE(HistoryGoBackTo(0));
  EXPECT_TRUE(HistoryCanGoBackTo(2));  // the state after it is the oldest level
  EXPECT_EQ(HistoryUndoCount(), kHistoryMaxLevels);
}

TEST_F(HistoryTest, LevelsAndTapeSurviveARestart) {
  Keys({6, kEnter, 7, kMultiply, 5, kSto, 2});
  ASSERT_TRUE(HistoryUndo());
  const auto now = State();
  ASSERT_TRUE(HistorySave());
  ASSERT_TRUE(CalcSaveState());
  const std::u16string tape = HistoryTapeText();

  HistoryReset();
  CalcReset();
  ASSERT_TRUE(CalcLoadState());
  ASSERT_TRUE(HistoryLoad());
  // The record comes back; the stack-lift bit is the state's own affair.
  EXPECT_TRUE(std::equal(now.begin(), now.begin() + kCalcStateSize, State().begin()));
  EXPECT_EQ(HistoryTapeText(), tape);
  EXPECT_EQ(HistoryTape().size(), 3u);
  ASSERT_TRUE(HistoryRedo());
  EXPECT_EQ(CalcGetRegister(2), 5);
  ASSERT_TRUE(HistoryUndo());
  ASSERT_TRUE(HistoryUndo());
  EXPECT_EQ(CalcGetX(), 6);
  // Numbers go on from where they were.
  Press(op::kPi);
  EXPECT_GT(HistoryTape().back().id, 3u);
}

TEST_F(HistoryTest, ADamagedRecordIsIgnoredAndNothingElseIsLost) {
  Keys({6, kEnter, 7, kMultiply});
  const std::vector<uint8_t> good = HistoryToBytes();
  // Every truncation and a flipped bit anywhere are refused whole.
  for (size_t n = 0; n < good.size(); n += 97) EXPECT_FALSE(HistoryFromBytes(good.data(), n)) << n;
  for (size_t i = 0; i < good.size(); i += 61) {
    std::vector<uint8_t> bad = good;
    bad[i] ^= 0x10;
    EXPECT_FALSE(HistoryFromBytes(bad.data(), bad.size())) << i;
  }
  EXPECT_EQ(HistoryTape().size(), 2u);  // the levels in memory stay

  ASSERT_TRUE(HistorySave());
  ASSERT_TRUE(CalcSaveState());
  // The record's file damaged on disk: the state beside it still loads.
  const std::string file = host::SettingsKeyFile(PrefKeyPath(kCalcCreator, kHistoryPrefId));
  FILE* f = std::fopen(file.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 40, SEEK_SET);
  std::fputc(0x5A, f);
  std::fclose(f);
  HistoryReset();
  CalcReset();
  EXPECT_FALSE(HistoryLoad());
  EXPECT_TRUE(HistoryTape().empty());
  EXPECT_FALSE(HistoryCanUndo());
  ASSERT_TRUE(CalcLoadState());
  EXPECT_EQ(CalcGetX(), 42);
}

}  // namespace
