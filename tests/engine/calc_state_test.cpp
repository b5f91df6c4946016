/*
 * Checks the calculator's global state through its public calls: the stack, the number being
 * keyed, the modes, the saved record and the change notices. Values are pushed oldest first, while
 * Stack(n) lists X first, so the expected lists run backwards. CalcGetLevel gives the stack as it
 * would look once a pending entry is finished, while Stack shows what is stored, and several tests
 * depend on that difference. The persistence tests compare encoded bytes, because the record
 * layout is part of what must stay fixed.
 */
#include "engine/calc_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "engine/notifier.h"
#include "host/sys/byte_order.h"
#include "platform/prefs.h"
#include "tests/engine/engine_fixture.h"

namespace {

using CalcStateTest = EngineTest;

TEST_F(CalcStateTest, FreshStateHasTheDocumentedDefaults) {
  const CalcState& s = CalcGetState();
  EXPECT_EQ(CalcGetLevel(0), 0.0);
  EXPECT_EQ(s.base, kBaseDecimal);
  EXPECT_EQ(s.displayFormat, kFormatFixed);
  EXPECT_EQ(s.digits, kDigitsAll);
  EXPECT_EQ(s.angleMode, kAngleDegrees);
  EXPECT_EQ(s.payment, kPaymentEnd);
  EXPECT_EQ(s.wordSize, 32);
  EXPECT_EQ(s.wordMask, 0xFFFFFFFFull);
  EXPECT_EQ(s.prefFlags, 0x0A);
  EXPECT_EQ(CalcStackDepth(), 16);
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQNumbrel Pro");
  // kStatusWholeWord makes the call return the raw status word, so zero here means that no status
  // bit at all is set.
  EXPECT_EQ(CalcTestStatus(kStatusWholeWord), 0u);
  EXPECT_EQ(CalcGetDecimalSeparator(), u'.');
  EXPECT_EQ(CalcGetThousandsSeparator(), u',');
}

TEST_F(CalcStateTest, PushLiftsAndOverwriteReplacesX) {
  PushAll({1, 2, 3});
  EXPECT_EQ(Stack(4), (std::vector<double>{3, 2, 1, 0}));
  // Overwrite works for one push: 9 replaces the 3 in X without a lift, and the push itself clears
  // the flag, so the next push lifts again.
  CalcSetStatus(kStatusOverwrite, true);
  CalcPush(9);
  EXPECT_EQ(Stack(4), (std::vector<double>{9, 2, 1, 0}));
  EXPECT_FALSE(CalcTestStatus(kStatusOverwrite));
  EXPECT_TRUE(CalcTestStatus(kStatusFreshX));
}

TEST_F(CalcStateTest, SixteenLevelStackPopDuplicatesTheTopAndRollsWrapAround) {
  for (int i = 1; i <= 16; ++i) CalcPush(i);  // X = 16 ... level 15 = 1
  EXPECT_EQ(CalcPop(), 16);
  EXPECT_EQ(CalcGetState().stack[0].value, 15);
  EXPECT_EQ(CalcGetState().stack[14].value, 1);
  EXPECT_EQ(CalcGetState().stack[15].value, 1);  // the top level keeps its value

  // The levels are now 15, 14 ... 1, 1. Rolling down puts 15 at level 15 and 14 in X, and rolling
  // up must undo exactly that.
  CalcRollDown();  // X goes to the top
  EXPECT_EQ(CalcGetState().stack[15].value, 15);
  EXPECT_EQ(CalcGetState().stack[0].value, 14);
  CalcRollUp();
  EXPECT_EQ(CalcGetState().stack[0].value, 15);
  EXPECT_EQ(CalcGetState().stack[15].value, 1);
}

TEST_F(CalcStateTest, FourLevelStackDiscardsAtTAndLeavesUpperLevelsAlone) {
  // These two levels are filled before the depth drops to four, so that any move reaching past T
  // would disturb 44 or 55.
  CalcSetLevel(4, 44);
  CalcSetLevel(15, 55);
  CalcSetPrefFlags(kPrefFourLevelStack, true);
  EXPECT_EQ(CalcStackDepth(), 4);

  PushAll({1, 2, 3, 4, 5});
  EXPECT_EQ(Stack(4), (std::vector<double>{5, 4, 3, 2}));
  CalcRollDown();
  EXPECT_EQ(Stack(4), (std::vector<double>{4, 3, 2, 5}));
  EXPECT_EQ(CalcGetState().stack[4].value, 44);
  EXPECT_EQ(CalcGetState().stack[15].value, 55);

  CalcSetPrefFlags(kPrefFourLevelStack, false);
  EXPECT_EQ(CalcStackDepth(), 16);
}

TEST_F(CalcStateTest, PopOnFourLevelStackDuplicatesT) {
  CalcSetPrefFlags(kPrefFourLevelStack, true);
  PushAll({1, 2, 3, 4});
  EXPECT_EQ(CalcPop(), 4);
  EXPECT_EQ(Stack(4), (std::vector<double>{3, 2, 1, 1}));
}

TEST_F(CalcStateTest, PopOnSixteenLevelStackTakesTFromLevelFour) {
  // With sixteen levels T is not the end of the stack: the pop moves the 9 down into it, where a
  // four-level stack would repeat the 1.
  PushAll({9, 1, 2, 3, 4});  // level 4 holds 9
  EXPECT_EQ(CalcPop(), 4);
  EXPECT_EQ(Stack(4), (std::vector<double>{3, 2, 1, 9}));
}

// The stack keeps its levels in a ring; whatever mix of moves and depth
// changes comes, every level must read as a plain array of sixteen would
// give it, and so must the saved record.
TEST_F(CalcStateTest, StackMovesMatchAPlainArrayThroughDepthChanges) {
  std::vector<double> model(kStackLevels, 0.0);
  int depth = kStackLevels;
  std::mt19937 rng(7);
  // Each push gets a number not used before, so a level that ends up in the wrong place cannot
  // match by chance.
  double next = 1;
  for (int i = 0; i < 5000; ++i) {
    const int top = depth - 1;
    switch (rng() % 7) {
      case 0: case 1:
        CalcPush(next);
        // The rotation brings the deepest active level to the front, and the next line overwrites
        // it, which is how a push loses that level. At depth 4, a b c d becomes d a b c, then next
        // a b c.
        std::rotate(model.begin(), model.begin() + top, model.begin() + depth);
        model[0] = next++;
        break;
      case 2:
        EXPECT_EQ(CalcPop(), model[0]);
        // The copy stops short of the deepest active level, which therefore keeps its value and
        // appears twice, as after a real pop.
        std::copy(model.begin() + 1, model.begin() + depth, model.begin());
        break;
      case 3:
        CalcRollUp();
        std::rotate(model.begin(), model.begin() + top, model.begin() + depth);
        break;
      case 4:
        CalcRollDown();
        std::rotate(model.begin(), model.begin() + 1, model.begin() + depth);
        break;
      case 5:
        CalcSwapXY();
        std::swap(model[0], model[1]);
        break;
      default:
        depth = depth == 4 ? kStackLevels : 4;
        // Only the depth changes here. The levels above four must keep their values while they are
        // out of use and be found in place when the depth returns to sixteen.
        CalcSetStackDepth(depth);
        break;
    }
    // All sixteen levels are compared whatever the depth, so a four-level move that touches level
    // 4 or above fails at the move that did it.
    for (int level = 0; level < kStackLevels; ++level)
      ASSERT_EQ(CalcGetLevel(level), model[static_cast<size_t>(level)]) << "after move " << i << ", level " << level;
  }
  // The record must hold the levels in order from X, wherever the ring happens to start after 5000
  // moves. Each level takes 24 bytes, with its value at byte 16.
  std::array<uint8_t, kCalcStateSize> bytes{};
  CalcStateToBytes(CalcGetState(), bytes.data());
  for (int level = 0; level < kStackLevels; ++level)
    EXPECT_EQ(bytes::GetLEDouble(bytes.data() + 24 * level + 16), model[static_cast<size_t>(level)]) << level;
}

TEST_F(CalcStateTest, LevelsDuringEntryShowTheComingLift) {
  PushAll({7, 8});
  StartEntry("12.5");
  EXPECT_EQ(CalcGetLevel(0), 12.5);
  EXPECT_EQ(CalcGetLevel(1), 8);  // the stored X
  EXPECT_EQ(CalcGetLevel(2), 7);
  EXPECT_EQ(Stack(2), (std::vector<double>{8, 7}));  // nothing moved yet

  // With lift disabled the typed number will replace X.
  CalcSetStatus(kStatusOverwrite, true);
  // The stored 8 is about to be replaced, so level 1 already reads as the 7 beneath it.
  EXPECT_EQ(CalcGetLevel(1), 7);

  // Lift must be enabled again before the entry is finished, or 12.5 would replace the 8 instead
  // of pushing it up.
  CalcSetStatus(kStatusOverwrite, false);
  EXPECT_EQ(CalcGetX(), 12.5);  // finishes the entry
  EXPECT_FALSE(CalcTestStatus(kStatusEntry));
  EXPECT_EQ(Stack(3), (std::vector<double>{12.5, 8, 7}));
}

TEST_F(CalcStateTest, LevelsDuringEntryOnFourLevelStackStopAtT) {
  CalcSetPrefFlags(kPrefFourLevelStack, true);
  CalcSetLevel(4, 40);
  PushAll({1, 2, 3, 4});
  StartEntry("5");
  EXPECT_EQ(CalcGetLevel(3), 2);   // T after the lift
  EXPECT_EQ(CalcGetLevel(4), 40);  // above the depth: unchanged by the lift
}

TEST_F(CalcStateTest, ResultPrimitivesKeepLastX) {
  PushAll({2, 3});
  // The old X, 3, goes to last X and 9 takes its place without a lift. The second call takes both
  // values from its arguments, so the 9 is not kept anywhere.
  CalcSetXSaveLastX(9);
  EXPECT_EQ(CalcGetLevel(0), 9);
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 3);
  CalcSetXAndLastX(4, 5);
  EXPECT_EQ(CalcGetLevel(0), 4);
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 5);
  EXPECT_EQ(CalcGetLevel(1), 2);
}

TEST_F(CalcStateTest, ModeSetters) {
  CalcSetDigits(10);
  EXPECT_EQ(CalcGetDigits(), kDigitsAll);
  CalcSetDigits(4);
  EXPECT_EQ(CalcGetDigits(), 4);

  // The mask is replaced only when the size changes.
  CalcState s = CalcGetState();
  // A mask that does not fit size 32 is planted directly in the state, so that setting 32 again
  // shows whether the mask was recomputed.
  s.wordMask = 0x1234;
  CalcSetState(s);
  EXPECT_TRUE(CalcSetWordSize(32));
  EXPECT_EQ(CalcGetWordMask(), 0x1234u);
  EXPECT_TRUE(CalcSetWordSize(48));
  EXPECT_EQ(CalcGetWordMask(), 0xFFFFFFFFFFFFull);
  EXPECT_TRUE(CalcSetWordSize(1));
  EXPECT_EQ(CalcGetWordMask(), 1u);
  // Sizes run from 1 to 48. A refused size returns false and leaves the previous one, here 1, in
  // force.
  EXPECT_FALSE(CalcSetWordSize(0));
  EXPECT_FALSE(CalcSetWordSize(49));
  EXPECT_EQ(CalcGetWordSize(), 1);

  CalcSetUserFlag(4, true);
  EXPECT_TRUE(CalcTestUserFlag(4));
  EXPECT_EQ(CalcGetUserFlags(), 0x10);
  CalcSetUserFlag(4, false);
  EXPECT_FALSE(CalcTestUserFlag(4));

  CalcSetFunctionSet(3, u"A name that is much longer than thirty-one units");
  EXPECT_EQ(CalcGetFunctionSetName().size(), 31u);
  EXPECT_EQ(CalcGetFunctionSetNumber(), 3);

  CalcSetAnnunciator(u"0123456789012345678901234567");
  EXPECT_EQ(CalcGetAnnunciator(), u"012345678901234567890123");

  // Starting from zero leaves only the three fields set below: shift in the lowest bits, prefix
  // from bit 2 and storage operator from bit 4. Each setter must keep the bits of the others.
  CalcSetKeyState(0);
  CalcSetPrefix(kPrefixRcl);
  CalcSetStorageOperator(9);
  CalcSetShift(kShiftG);
  EXPECT_EQ(CalcGetKeyState(), 9 << 4 | kPrefixRcl << 2 | kShiftG);
  EXPECT_EQ(CalcGetPrefix(), kPrefixRcl);
  EXPECT_EQ(CalcGetStorageOperator(), 9);
}

TEST_F(CalcStateTest, TestStatusWantsEveryBitAndReturnsTheWordFor511) {
  CalcSetStatus(kStatusInput | kStatusEntry, true);
  // A match gives 1, not the value of the bits asked for. Asking for two bits when only one is set
  // gives 0.
  EXPECT_EQ(CalcTestStatus(kStatusInput), 1u);
  EXPECT_EQ(CalcTestStatus(kStatusInput | kStatusError), 0u);
  EXPECT_EQ(CalcTestStatus(kStatusWholeWord), kStatusInput | kStatusEntry);
}

TEST_F(CalcStateTest, RecordLayoutIsLittleEndianAtTheDocumentedOffsets) {
  CalcState s = CalcDefaultState();
  s.stack[1].value = 1.5;
  s.lastX.value = -2.0;
  s.reg[19].value = 1e300;
  s.functionSetNumber = 0x0102;
  uint8_t bytes[kCalcStateSize];
  CalcStateToBytes(s, bytes);

  // The sixteen levels fill bytes 0 to 383, last X follows at 384 and the registers start at 408.
  // Register 19 has its value at 408 + 456 + 16 = 880, so it ends just where the word mask begins
  // at 888.
  EXPECT_EQ(bytes::GetLEDouble(bytes + 24 + 16), 1.5);
  EXPECT_EQ(bytes::GetLEDouble(bytes + 384 + 16), -2.0);
  EXPECT_EQ(bytes::GetLEDouble(bytes + 408 + 19 * 24 + 16), 1e300);
  EXPECT_EQ(bytes::GetLE64(bytes + 888), 0xFFFFFFFFull);
  EXPECT_EQ(bytes[896], 32);
  EXPECT_EQ(bytes[897], 255);
  EXPECT_EQ(bytes[899], 0x0A);
  EXPECT_EQ(bytes::GetLE32(bytes + 900), 1u);
  EXPECT_EQ(bytes::GetLE32(bytes + 904), 1u);
  EXPECT_EQ(bytes::GetLE32(bytes + 912), 1u);
  // The name is stored as 16-bit units, low byte first. The default name has fifteen units, so its
  // final letter is unit 14, at byte 946.
  EXPECT_EQ(bytes[916], 0x02);
  EXPECT_EQ(bytes[917], 0x01);
  EXPECT_EQ(bytes[918], 'n');
  EXPECT_EQ(bytes[919], 0);
  EXPECT_EQ(bytes[918 + 2 * 14], 'o');
  EXPECT_EQ(bytes[982], 0);
  EXPECT_EQ(bytes[983], 0);

  CalcState back;
  ASSERT_TRUE(CalcStateFromBytes(bytes, sizeof bytes, &back));
  uint8_t again[kCalcStateSize];
  // Encoding the decoded state again compares every byte of the record, including fields not
  // checked one by one above.
  CalcStateToBytes(back, again);
  EXPECT_EQ(std::memcmp(bytes, again, kCalcStateSize), 0);
}

TEST_F(CalcStateTest, SaveAndLoadRoundTripTheWholeState) {
  PushAll({1.25, -3e-200, NAN});
  CalcSetRegister(7, 42);
  CalcSetBase(kBaseHex);
  CalcSetWordSize(12);
  CalcSetAngleMode(kAngleGrads);
  CalcSetPrefFlags(kPrefFourLevelStack | kPrefQuietButtons, true);
  CalcSetUserFlag(2, true);
  CalcSetFunctionSet(4, u"Loans");
  // Bytes are compared instead of values because the NaN in X is not equal to itself.
  std::vector<uint8_t> before = Snapshot();
  CalcSaveState();

  // The reset puts the depth back to sixteen, so the four seen after loading can only come from
  // the saved preferences.
  CalcReset();
  EXPECT_EQ(CalcStackDepth(), 16);
  CalcLoadState();
  std::vector<uint8_t> after = Snapshot();
  // The record part must match exactly; the run state is not saved.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + kCalcStateSize, after.begin()));
  EXPECT_EQ(CalcStackDepth(), 4);
  EXPECT_TRUE(std::isnan(CalcGetLevel(0)));
  EXPECT_EQ(CalcGetFunctionSetName(), u"Loans");
}

TEST_F(CalcStateTest, ForeignOrDamagedRecordsFallBackToDefaults) {
  uint8_t record[kCalcStateSize];
  CalcState odd = CalcDefaultState();
  // The 99 marks this record: seeing it in X later means that the record was accepted.
  odd.stack[0].value = 99;
  CalcStateToBytes(odd, record);

  struct Case {
    const char* what;
    uint16_t version;
    uint32_t size;
    int patchOffset;  // -1: none
    uint8_t patchValue;
  };
  const Case cases[] = {
      {"other version", 0x3011, kCalcStateSize, -1, 0},
      {"short record", kCalcStateVersion, kCalcStateSize - 1, -1, 0},
      {"word size 0", kCalcStateVersion, kCalcStateSize, 896, 0},
      {"word size 200", kCalcStateVersion, kCalcStateSize, 896, 200},
      {"digits 12", kCalcStateVersion, kCalcStateSize, 897, 12},
      {"base 9", kCalcStateVersion, kCalcStateSize, 912, 9},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data(record, record + kCalcStateSize);
    data.resize(c.size);
    if (c.patchOffset >= 0) data[c.patchOffset] = c.patchValue;
    PrefSet(kCalcCreator, 0, c.version, data.data(), c.size);
    CalcReset();
    // The 5 tells the outcomes apart: a load that did nothing would leave 5, an accepted record
    // would give 99, and only a return to the defaults gives 0.
    CalcPush(5);
    CalcLoadState();
    EXPECT_EQ(CalcGetLevel(0), 0) << c.what;
    EXPECT_EQ(CalcGetWordSize(), 32) << c.what;
  }

  // And the unchanged record does load.
  PrefSet(kCalcCreator, 0, kCalcStateVersion, record, kCalcStateSize);
  // X is 0 from the last refused record, so 99 shows that the base record is valid and that each
  // case failed through its own change.
  CalcLoadState();
  EXPECT_EQ(CalcGetLevel(0), 99);
}

TEST_F(CalcStateTest, SettersPostTheirMasks) {
  // Static, so that the lambda can reach it without a capture. It outlives the test, hence the
  // clear before use.
  static std::vector<uint32_t> seen;
  seen.clear();
  int listener = 0;
  NotifyRegister(kChannelEngine, &listener, [](void*, int, uint32_t mask) {
    seen.push_back(mask);
    return 1;
  });
  CalcSetBase(kBaseOctal);
  CalcSetWordSize(16);
  CalcSetRegister(0, 1);
  CalcSetAnnunciator(u"BEGIN");
  CalcSetSeparators(u',', u'\u00A0');
  CalcSetError(CalcError::kDivideByZero);
  CalcSetStatus(kStatusInput, true);
  // One mask for each call, in call order, so a setter that posted twice or not at all would also
  // fail here. A base change posts 28, which includes the 16 of the word size and the 8 of a
  // register.
  EXPECT_EQ(seen, (std::vector<uint32_t>{28, 16, 8, 32, 256, 5, 1}));
  EXPECT_EQ(CalcGetThousandsSeparator(), u' ');

  seen.clear();
  CalcSetBase(kBaseOctal);  // no change, no post
  // The input bit is still set from the call above, so setting it again changes nothing and must
  // stay silent.
  CalcSetStatus(kStatusInput, true);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
