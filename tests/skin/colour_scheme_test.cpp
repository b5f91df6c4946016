// Colour schemes: the shades and luminance, loading and its notice, the
// scheme list and the preference records.
#include "ui/skin/colour_scheme.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "platform/prefs.h"
#include "tests/support/temp_folder.h"

namespace {

// The registration passes the address of notices_ as listener, so the fixture's counter rises
// here. Calls whose mask lacks the skin bit leave it alone.
int Count(void* listener, int, uint32_t mask) {
  if (mask & kSkinChangedMask) ++*static_cast<int*>(listener);
  return 1;
}

// The scheme, its list, the capacity limit and the listeners are state outside the fixture, so
// both ends of a test reset them.
class ColourSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any preference is read, so the tests start without stored records and never touch
    // the user's own; the 1 replaces a value already set.
    setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    NotifyReset();
    // A scheme still loaded would make a load of the same id succeed without a notice, and the
    // counts would be off.
    unloadColourScheme();
    freeSchemeList();
    schemeListSetCapacityLimit(0);
    ASSERT_EQ(NotifyRegister(kChannelSkin, &notices_, Count), ERR_NONE);
  }
  void TearDown() override {
    unloadColourScheme();
    freeSchemeList();
    schemeListSetCapacityLimit(0);
    // The registration holds a pointer to notices_, which dies with the fixture, so it must not
    // outlive the test.
    NotifyReset();
  }
  TempFolder home_;
  int notices_ = 0;
};

TEST(Shades, ChannelsSaturateAtTheEnds) {
  struct Case {
    uint8_t channel, lighter, darker;
  };
  // The step is 51. 204 is the highest channel that lightens without clamping (204 + 51 = 255),
  // and 51 the lowest that darkens without it (51 - 51 = 0).
  for (const Case& c : {Case{204, 255, 153}, Case{203, 254, 152}, Case{52, 103, 1}, Case{51, 102, 0},
                        Case{0, 51, 0}, Case{255, 255, 204}}) {
    // The cast makes a failure print a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(LighterChannel(c.channel), c.lighter) << int(c.channel);
    EXPECT_EQ(DarkerChannel(c.channel), c.darker) << int(c.channel);
  }
}

TEST(Shades, LuminanceOf128IsNeitherLightNorDark) {
  const SkinColour grey128{0, 129, 129, 129};  // (129 * 65535) >> 16 = 128
  const SkinColour grey127{0, 128, 128, 128};
  const SkinColour grey129{0, 130, 130, 130};
  EXPECT_EQ(Luminance(grey128), 128u);
  EXPECT_FALSE(IsLight(grey128));
  EXPECT_FALSE(IsDark(grey128));
  EXPECT_TRUE(IsDark(grey127));
  EXPECT_TRUE(IsLight(grey129));
  // The weights add up to 65535, not 65536, so the shift rounds white down to 254.
  EXPECT_EQ(Luminance(SkinColour{0, 255, 255, 255}), 254u);
  EXPECT_EQ(Luminance(SkinColour{0, 0, 0, 255}), 29u);  // blue weighs least
}

TEST_F(ColourSchemeTest, LoadingBuildsThirtyNineEntriesAndNotifiesOnce) {
  ASSERT_TRUE(loadColourScheme(1300));  // "Art"
  EXPECT_EQ(notices_, 1);
  EXPECT_EQ(currentColourSchemeId(), 1300);
  const SkinColour* t = currentColourScheme();
  ASSERT_NE(t, nullptr);
  // Colour 2 is 99996B: lighter 153+51, 107+51; darker 153-51, 107-51.
  auto rgb = [](const SkinColour& c) { return std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                                               std::to_string(c.blue) + " @" + std::to_string(c.index); };
  EXPECT_EQ(rgb(t[2]), "153,153,107 @153");
  // The 39 entries are three runs of 13: colour i at i, its lighter shade at 13 + i, its darker
  // one at 26 + i.
  EXPECT_EQ(rgb(t[13 + 2]), "204,204,158 @204");
  EXPECT_EQ(rgb(t[26 + 2]), "102,102,56 @102");
  // Colour 6 is 99FFCC: 255 stays 255, 204 saturates; 153 and 204 darken.
  EXPECT_EQ(rgb(t[13 + 6]), "204,255,255 @204");
  EXPECT_EQ(rgb(t[26 + 6]), "102,204,153 @102");
  // Colour 1 is 333399 with index 0x33: the index fills the low byte and blue, 0x99, the top one.
  EXPECT_EQ(ToColourValue(t[1]), 0x99333333u);  // index | red << 8 | green << 16 | blue << 24

  EXPECT_TRUE(loadColourScheme(1300));  // already loaded: nothing happens
  EXPECT_EQ(notices_, 1);
  EXPECT_EQ(currentColourScheme(), t);
}

TEST_F(ColourSchemeTest, AFailedLoadLeavesNoSchemeButKeepsTheOldId) {
  ASSERT_TRUE(loadColourScheme(1400));
  EXPECT_FALSE(loadColourScheme(1234));
  // The old table is gone although its id stays, so callers must test the pointer, not the id.
  EXPECT_EQ(currentColourScheme(), nullptr);
  EXPECT_EQ(currentColourSchemeId(), 1400);
  EXPECT_FALSE(loadColourScheme(1400));  // the remembered id: reported, not reloaded
  EXPECT_EQ(currentColourScheme(), nullptr);
  EXPECT_EQ(notices_, 1);
  // A different id does load, which ends the failed state; only the two successful loads were
  // notified.
  EXPECT_TRUE(loadColourScheme(1000));
  EXPECT_EQ(notices_, 2);
}

TEST_F(ColourSchemeTest, TheSchemeListFollowsTheResourceTable) {
  ASSERT_EQ(buildSchemeList(), ERR_NONE);
  ASSERT_EQ(schemeCount(), 6u);
  const uint16_t ids[] = {1000, 1100, 1200, 1300, 1400, 1500};
  const char16_t* names[] = {u"Classic", u"Snow", u"Autumn", u"Art", u"Blue gold", u"Shoe"};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(schemeId(i), ids[i]);
    EXPECT_EQ(std::u16string(schemeName(i)), names[i]);
    EXPECT_EQ(schemeKind(i), i < 2 ? 3 : 2);
    EXPECT_EQ(schemeIndex(ids[i]), i);
  }
  // A miss can't be 0, which is the index of the first scheme.
  EXPECT_EQ(schemeIndex(1234), 0xFFFF);
  EXPECT_EQ(schemeId(6), 0);

  // Four entries fit at first; growing to eight is refused: the scan stops.
  schemeListSetCapacityLimit(4);
  // The rebuild starts afresh, so the six earlier entries don't survive; the four read before the
  // refusal do.
  EXPECT_EQ(buildSchemeList(), ERR_NO_MEMORY);
  EXPECT_EQ(schemeCount(), 4u);
}

TEST_F(ColourSchemeTest, PreferencesFallBackToDefaultsAndAreWrittenOnlyOnChange) {
  EXPECT_EQ(schemePreference(), 1400);
  EXPECT_EQ(schemePreference(1), 1000);  // a display of one colour
  EXPECT_EQ(layoutPreference(), 1300);

  ASSERT_TRUE(loadColourScheme(1400));
  // Clears the notice sent by the load itself.
  notices_ = 0;
  setSchemePreference(1400);  // the loaded one: not written
  EXPECT_EQ(notices_, 0);
  uint32_t size = 0;
  EXPECT_EQ(PrefGet(kSkinPrefCreator, kSchemePrefId, nullptr, &size), -1);

  setSchemePreference(1200);
  EXPECT_EQ(notices_, 1);
  EXPECT_EQ(schemePreference(), 1200);

  // Another version or another size counts as missing.
  const uint8_t two[2] = {0xB0, 0x04};  // 1200
  // The bytes are valid, 0xB0 + 4 * 256 = 1200, so only the version can cause the fallback to
  // 1400.
  PrefSet(kSkinPrefCreator, kSchemePrefId, 8193, two, 2);
  EXPECT_EQ(schemePreference(), 1400);
  const uint8_t three[3] = {0xB0, 0x04, 0};
  PrefSet(kSkinPrefCreator, kSchemePrefId, 8192, three, 3);
  EXPECT_EQ(schemePreference(), 1400);

  setLayoutPreference(1400);
  EXPECT_EQ(layoutPreference(), 1400);

  // A well-formed record naming nothing this version has reads as missing.
  const struct {
    // 1100 and 1500 are scheme ids but not layouts, so each record is checked against its own set.
    uint16_t record, stored, read;
  } unknown[] = {{kSchemePrefId, 4321, 1400}, {kSchemePrefId, 0, 1400},   {kSchemePrefId, 1600, 1400},
                 {kLayoutPrefId, 4242, 1300}, {kLayoutPrefId, 1100, 1300}, {kLayoutPrefId, 1500, 1300}};
  for (const auto& u : unknown) {
    // Records store the low byte first: 4321 is 0x10E1, written as E1 10.
    const uint8_t bytes[2] = {static_cast<uint8_t>(u.stored & 0xFF), static_cast<uint8_t>(u.stored >> 8)};
    PrefSet(kSkinPrefCreator, u.record, kSkinPrefVersion, bytes, 2);
    EXPECT_EQ(u.record == kSchemePrefId ? schemePreference() : layoutPreference(), u.read) << u.stored;
  }
}

}  // namespace
