/*
 * Pins the resource table entry by entry and then exercises the functions that read it: lookup by
 * type and id, enumeration by position, and the string list calls. The expected order, ids and
 * texts are typed out here, so a change to the resources has to be repeated in these lists. Order
 * is part of the contract, because a position counts through the whole table and not within one
 * type. The string lists are read both through the copying calls and as stored pointers, which
 * ties the count to the end marker in the data.
 */
#include "platform/resources.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/resource_table.h"
#include "tests/resources/resource_text.h"

namespace {

using restext::Ascii;
using restext::Tag;

TEST(ResourceTable, HoldsEveryResourceInItsOrder) {
  // Each row is the four characters of the type tag, case included, then the id. The colour
  // schemes must stay first and together, since the enumeration test below walks them from
  // position 0.
  const std::vector<std::string> expected = {
      "sKIN 1000", "sKIN 1100", "sKIN 1200", "sKIN 1300", "sKIN 1400", "sKIN 1500",
      "sLAY 1300", "sLAY 1000", "sLAY 1400",
      "sHPE 4096", "sHPE 4608", "sHPE 4352", "sHPE 4864", "sHPE 5376", "sHPE 5120", "sHPE 5632",
      "sBAR 1300", "sKEY 1500", "sDSP 1100", "sDSP 1000", "sDSP 1300", "sDSP 5208", "sKEY 1000", "sKEY 1400",
      "Talt 5010", "Talt 1000", "Talt 5000", "Talt 5011",
      "Talt 3160", "Talt 3161", "Talt 3162", "Talt 3163", "Talt 3164", "Talt 3165", "Talt 3166", "Talt 3167",
      "Talt 3168", "Talt 3169", "Talt 3170", "Talt 3171", "Talt 3180", "Talt 3150", "Talt 3152", "Talt 3140",
      "Talt 3151", "Talt 3000", "Talt 3001", "Talt 3002", "Talt 3003", "Talt 3004", "Talt 3005", "Talt 3006",
      "Talt 3007", "Talt 3008", "Talt 3009", "Talt 3010", "Talt 3011", "Talt 3100", "Talt 3101",
      "dLog 101", "dLog 1500", "dLog 5001", "dLog 5101", "dLog 5701", "dLog 5201", "dLog 5301", "dLog 5600", "dLog 5500",
      "DLGT 1500", "DLGT 3501", "DLGT 5210", "DLGT 5401", "DLGT 5500", "DLGT 5600",
      "NFNT 32263", "NFNT 32391", "NFNT 32523", "NFNT 32655", "NFNT 32152", "NFNT 32138",
      "MENU 125", "MENU 126", "MENU 129", "MENU 131", "MENU 135", "MENU 147", "MENU 152",
      "MBAR 125", "MBAR 126", "MBAR 129", "MBAR 131", "MBAR 135", "MBAR 152", "MBAR 157",
      "str# 1001", "str# 1002", "str# 1003", "str# 1004", "str# 1070", "str# 1010", "str# 1020", "str# 1030",
      "str# 1040", "str# 1050", "str# 1060", "str# 1080",
  };
  std::vector<std::string> actual;
  std::set<std::pair<uint32_t, uint32_t>> seen;
  for (const ResourceEntry& e : ResourceTableEntries()) {
    actual.push_back(Tag(e.type) + " " + std::to_string(e.id));
    EXPECT_NE(e.data, nullptr) << actual.back();
    // Ids must fit 16 bits because ResourceAt reports them through a uint16_t.
    EXPECT_LE(e.id, 0xFFFFu) << actual.back();
    // An id may recur under another type, as 1000 does, so the pair is what must be unique. The
    // insertion reports false when the pair is already in the set.
    EXPECT_TRUE(seen.insert({e.type, e.id}).second) << "duplicate " << actual.back();
  }
  EXPECT_EQ(actual, expected);
}

TEST(ResourceTable, FindReturnsTheEntryOfThatTypeAndIdOrNothing) {
  const auto* alert = static_cast<const AlertRecord*>(ResourceFind(kResAlert, 3005));
  ASSERT_NE(alert, nullptr);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix and leaves the rest of the message open.
  EXPECT_EQ(Ascii(alert->message).rfind("Out of place ELSE.", 0), 0u);
  ResourceRelease(alert);

  // The same id under another type is another resource.
  EXPECT_NE(ResourceFind(kResSkin, 1300), ResourceFind(kResLayout, 1300));
  EXPECT_NE(ResourceFind(kResKeypad, 1000), nullptr);
  // 3102 would follow the last alert of its run, 3101, so a lookup that settled for a near id
  // would fail here.
  EXPECT_EQ(ResourceFind(kResAlert, 3102), nullptr);
  EXPECT_EQ(ResourceFind(kResSkin, 1600), nullptr);
  EXPECT_EQ(ResourceFind(FourCC("xxxx"), 1000), nullptr);

  // The typed getters must hand back the very same record as the untyped lookup, not an equal one.
  EXPECT_EQ(ResourceGet<SkinRecord>(1400), ResourceFind(kResSkin, 1400));
  EXPECT_EQ(FormFind(5301), ResourceFind(kResForm, 5301));
}

TEST(ResourceTable, EnumeratingColourSchemesByPositionYieldsTheSixInOrder) {
  std::vector<uint16_t> ids;
  uint16_t id = 0;
  // The walk ends at the first null. Positions 0 to 5 hold the schemes; position 6 holds a layout,
  // whose type does not match, so the loop stops there.
  for (uint32_t position = 0; const void* data = ResourceAt(kResSkin, position, &id); ++position) {
    EXPECT_EQ(data, ResourceFind(kResSkin, id));
    ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{1000, 1100, 1200, 1300, 1400, 1500}));

  // 77 is a marker: position 0 holds a colour scheme, so asking for an alert there must fail and
  // leave the id as it was.
  id = 77;
  EXPECT_EQ(ResourceAt(kResAlert, 0, &id), nullptr);  // the type must match the entry's
  EXPECT_EQ(id, 77);
  const uint32_t size = static_cast<uint32_t>(ResourceTableEntries().size());
  // The last position of the table, whose entry is string list 1080. One further is past the end
  // and must give null.
  EXPECT_NE(ResourceAt(kResStringList, size - 1, &id), nullptr);
  EXPECT_EQ(id, 1080);
  EXPECT_EQ(ResourceAt(kResStringList, size, &id), nullptr);
}

std::vector<std::string> ListEntries(uint16_t listId) {
  std::vector<std::string> out;
  // Room for 63 units and the terminator. A longer entry would arrive cut and fail the comparison
  // with its full text.
  char16_t buffer[64];
  for (uint32_t i = 0; i < StringListCount(listId); ++i) {
    StringListGet(listId, i, buffer, std::size(buffer));
    out.push_back(Ascii(buffer));
  }
  return out;
}

TEST(StringLists, HoldTheirEntriesInOrder) {
  std::vector<std::string> registers;
  for (int i = 0; i <= 19; ++i) registers.push_back(std::to_string(i));
  for (char c = 'A'; c <= 'Z'; ++c) registers.push_back(std::string(1, c));
  for (const char* s : {"x", "y", "z", "t"}) registers.push_back(s);
  for (int i = 4; i <= 15; ++i) registers.push_back("stk" + std::to_string(i));
  // 20 numbers, 26 letters, 4 stack names and 12 "stk" entries make 62. This checks the loops
  // above before their result is used as the expected list.
  ASSERT_EQ(registers.size(), 62u);

  const std::vector<std::pair<uint16_t, std::vector<std::string>>> lists = {
      {1001, {"Edit", "Program Name:"}},
      {1002, {"Edit", "String:"}},
      {1003, {"Edit", "Constant:"}},
      {1004, {"Edit", "Label name:"}},
      {1010, {"replace", "+", "-", "*", "/", "and", "or", "xor"}},
      {1020, {"true", "false", "x<>0", "x=0", "x<0", "x<=0", "x>0", "x>=0", "x<>y", "x=y", "x<y",
              "x<=y", "x>y", "x>=y", "x and y", "x or y", "x xor y", "entry", "overwrite", "input",
              "user1", "user2", "user3", "user4", "user5", "not entry", "not overwrite", "not user1",
              "not user2", "not user3", "not user4", "not user5", "not input"}},
      {1030, {"no action", "exit", "cont", "skip"}},
      {1040, {"overwrite", "input", "user1", "user2", "user3", "user4", "user5"}},
      {1050, {"deg", "rad", "grd"}},
      {1060, {"dec", "bin", "oct", "hex"}},
      {1070, registers},
      {1080, {"All", "Numeric", "Reg & Stack", "Control Flow", "Display", "Math", "Trig", "Financial",
              "Statistics", "Obsolete"}},
  };
  for (const auto& [id, entries] : lists) {
    EXPECT_EQ(ListEntries(id), entries) << "list " << id;
    // As stored: the empty string ends the list and a null pointer follows.
    const auto* raw = static_cast<const char16_t* const*>(ResourceFind(kResStringList, id));
    ASSERT_NE(raw, nullptr) << "list " << id;
    // For list 1050 the texts sit at 0 to 2, the empty string at 3 and the null at 4. The pointer
    // is checked first because the next line reads through it.
    ASSERT_NE(raw[entries.size()], nullptr) << "list " << id;
    EXPECT_EQ(raw[entries.size()][0], u'\0') << "list " << id;
    EXPECT_EQ(raw[entries.size() + 1], nullptr) << "list " << id;
  }
  EXPECT_EQ(StringListCount(1020), 33u);
}

TEST(StringLists, GetCutsToTheCapacityAndAlwaysTerminates) {
  EXPECT_EQ(StringListCount(1030), 4u);

  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // The capacity includes the terminator, so 3 leaves room for two letters of "grd". The mark at
  // index 3 shows that nothing was written beyond the capacity.
  StringListGet(1050, 2, buffer, 3);
  EXPECT_EQ(std::u16string(buffer), u"gr");
  EXPECT_EQ(buffer[3], u'#');

  StringListGet(1050, 2, buffer, 4);
  EXPECT_EQ(std::u16string(buffer), u"grd");
  StringListGet(1050, 2, buffer, 1);
  EXPECT_EQ(std::u16string(buffer), u"");

  // The call before left a terminator here, so the mark is set again to show that a capacity of 0
  // writes nothing at all.
  buffer[0] = u'#';
  StringListGet(1050, 0, buffer, 0);  // no room even for the terminator
  EXPECT_EQ(buffer[0], u'#');

  // Past the end, or a list that does not exist: an empty text.
  StringListGet(1050, 3, buffer, 8);
  EXPECT_EQ(std::u16string(buffer), u"");
  StringListGet(1099, 0, buffer, 8);
  EXPECT_EQ(std::u16string(buffer), u"");
  EXPECT_EQ(StringListCount(1099), 0u);
}

// Every alert and string list that the application's modules name.
TEST(ResourceTable, HoldsEveryAlertAndStringListTheApplicationUses) {
  const uint16_t alerts[] = {1000, 3000, 3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009,
                             3010, 3011, 3100, 3101, 3140, 3150, 3151, 3152, 3160, 3162, 3163, 3164, 3165,
                             3166, 3169, 3170, 3171, 5000, 5010, 5011};
  for (uint16_t id : alerts) EXPECT_NE(ResourceGet<AlertRecord>(id), nullptr) << "alert " << id;

  const uint16_t lists[] = {1001, 1002, 1003, 1004, 1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080};
  // A list that does not exist counts 0, so a count above 0 proves both that the list is there and
  // that it has entries.
  for (uint16_t id : lists) EXPECT_GT(StringListCount(id), 0u) << "string list " << id;
}

}  // namespace
