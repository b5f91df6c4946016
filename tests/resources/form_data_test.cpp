// The form records against their tables, and the checks that let the form
// builder use them: every tag names a widget class, every parent resolves to
// a container built before the control, and every form fills the screen width.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resources.h"
#include "resources/resource_table.h"
#include "tests/resources/resource_text.h"

namespace {

using restext::Tag;

// Rows as typed from the form tables: tag, id, parent, left, top, width,
// height, style, extra, text. "Form n:" starts the rows of form n.
constexpr const char* kFormTables = R"rows(
Form 101:
| `PREF` | 101 | 0 | 0, 0, 240, 240 | 0x80000000 | 0x0 | "Preferences" |
| `RLab` | 1041 | 101 | 5, 15, 50, 12 | 0x10000000 | 0x0 | "Skin:" |
| `RLab` | 1002 | 101 | 5, 40, 50, 15 | 0x10000000 | 0x0 | "Format:" |
| `RLab` | 1003 | 101 | 5, 59, 50, 15 | 0x10000000 | 0x0 | "Digits:" |
| `RLab` | 1004 | 101 | 5, 78, 50, 15 | 0x10000000 | 0x0 | "Angles:" |
| `RLab` | 1005 | 101 | 5, 97, 50, 15 | 0x10000000 | 0x0 | "Base:" |
| `RLab` | 1006 | 101 | 0, 116, 55, 15 | 0x10000000 | 0x0 | "Payment:" |
| `cBox` | 1007 | 101 | 60, 11, 100, 120 | 0x10210003 | 0x0 |  |
| `Tab ` | 1008 | 101 | 60, 40, 33, 15 | 0x10030000 | 0x0 | "FIX" |
| `Tab ` | 1009 | 101 | 92, 40, 33, 15 | 0x10000000 | 0x0 | "SCI" |
| `Tab ` | 1010 | 101 | 124, 40, 35, 15 | 0x10000000 | 0x0 | "ENG" |
| `Tab ` | 1011 | 101 | 60, 59, 16, 15 | 0x10030000 | 0x0 | "0" |
| `Tab ` | 1012 | 101 | 75, 59, 16, 15 | 0x10000000 | 0x0 | "1" |
| `Tab ` | 1013 | 101 | 90, 59, 16, 15 | 0x10000000 | 0x0 | "2" |
| `Tab ` | 1014 | 101 | 105, 59, 16, 15 | 0x10000000 | 0x0 | "3" |
| `Tab ` | 1015 | 101 | 120, 59, 16, 15 | 0x10000000 | 0x0 | "4" |
| `Tab ` | 1016 | 101 | 135, 59, 16, 15 | 0x10000000 | 0x0 | "5" |
| `Tab ` | 1017 | 101 | 150, 59, 16, 15 | 0x10000000 | 0x0 | "6" |
| `Tab ` | 1018 | 101 | 165, 59, 16, 15 | 0x10000000 | 0x0 | "7" |
| `Tab ` | 1019 | 101 | 180, 59, 16, 15 | 0x10000000 | 0x0 | "8" |
| `Tab ` | 1020 | 101 | 195, 59, 16, 15 | 0x10000000 | 0x0 | "9" |
| `Tab ` | 1021 | 101 | 210, 59, 20, 15 | 0x10000000 | 0x0 | "All" |
| `Tab ` | 1022 | 101 | 60, 78, 33, 15 | 0x10030000 | 0x0 | "RAD" |
| `Tab ` | 1023 | 101 | 92, 78, 33, 15 | 0x10000000 | 0x0 | "DEG" |
| `Tab ` | 1024 | 101 | 124, 78, 33, 15 | 0x10000000 | 0x0 | "GRD" |
| `Tab ` | 1025 | 101 | 60, 97, 33, 15 | 0x10030000 | 0x0 | "HEX" |
| `Tab ` | 1026 | 101 | 92, 97, 33, 15 | 0x10000000 | 0x0 | "DEC" |
| `Tab ` | 1027 | 101 | 124, 97, 33, 15 | 0x10000000 | 0x0 | "OCT" |
| `Tab ` | 1028 | 101 | 156, 97, 33, 15 | 0x10000000 | 0x0 | "BIN" |
| `Tab ` | 1029 | 101 | 60, 116, 46, 15 | 0x10030000 | 0x0 | "BEGIN" |
| `Tab ` | 1030 | 101 | 105, 116, 40, 15 | 0x10000000 | 0x0 | "END" |
| `RLab` | 1031 | 101 | 5, 135, 50, 15 | 0x10020000 | 0x0 | "Bits:" |
| `eTxt` | 1032 | 101 | 60, 135, 28, 20 | 0x10810080 | 0x0 |  |
| `LLab` | 1033 | 101 | 107, 135, 60, 15 | 0x10000000 | 0x0 | "(wordsize)" |
| `Chec` | 1042 | 101 | 40, 160, 180, 15 | 0x10000000 | 0x0 | "Quiet Buttons" |
| `Chec` | 1043 | 101 | 40, 178, 180, 15 | 0x10000000 | 0x0 | "Emulate 4 element stack" |
| `Chec` | 1044 | 101 | 40, 196, 180, 15 | 0x10000000 | 0x0 | "Show more stack values" |
| `PBtn` | 1034 | 101 | 25, 213, 60, 27 | 0x10010000 | 0x0 | "OK" |
| `DBtn` | 1035 | 101 | 99, 213, 63, 27 | 0x10010000 | 0x0 | "Cancel" |
Form 1500:
| `Abou` | 1500 | 0 | 0, 0, 160, 160 | 0x00000000 | 0x0 | "About" |
Form 5001:
| `StkF` | 5001 | 0 | 0, 0, 240, 260 | 0x04000000 | 0x0 | "Storage Registers" |
| `sDSP` | 1300 | 5001 | 0, 0, 240, 41 | 0x10000000 | 0x0 |  |
| `Tabl` | 5003 | 5001 | 10, 70, 220, 140 | 0x10000000 | 0xa2 |  |
| `Fram` | 5004 | 5001 | 0, 41, 240, 199 | 0x14000000 | 0x0 |  |
| `Fold` | 5005 | 5004 | 15, 200, 40, 20 | 0x10000000 | 0x0 | "Stack" |
| `Fold` | 5006 | 5004 | 60, 200, 40, 20 | 0x10000000 | 0x0 | "Registers" |
Form 5101:
| `PLst` | 5101 | 0 | 0, 0, 240, 240 | 0x00000000 | 0x0 | "Program List" |
| `LLab` | 5107 | 5101 | 1, 2, 240, 20 | 0x10000000 | 0x0 | "Program List" |
| `LVue` | 5106 | 5101 | 0, 20, 240, 180 | 0x10004000 | 0x0 |  |
| `Lvcl` | 0x7500 | 5106 | 0, 0, 0, 0 | 0x10000000 | 0x0 | "Program" |
| `Lvcl` | 0x2801 | 5106 | 0, 0, 0, 0 | 0x10000000 | 0x0 | "Version" |
| `Lvcl` | 0x4602 | 5106 | 0, 0, 0, 0 | 0x10000000 | 0x0 | "Info" |
Form 5701:
| `TapF` | 5701 | 0 | 0, 0, 240, 240 | 0x00000000 | 0x0 | "History Tape" |
| `LLab` | 5707 | 5701 | 1, 2, 240, 20 | 0x10000000 | 0x0 | "History Tape" |
| `LVue` | 5706 | 5701 | 0, 20, 240, 190 | 0x10004000 | 0x0 |  |
| `Lvcl` | 0xe000 | 5706 | 0, 0, 0, 0 | 0x10000000 | 0x0 | "Operation \u{2192} X" |
| `Btn ` | 5702 | 5701 | 2, 214, 76, 22 | 0x10000000 | 0x0 | "Back to here" |
| `Btn ` | 5703 | 5701 | 82, 214, 48, 22 | 0x10000000 | 0x0 | "Clear" |
| `Btn ` | 5704 | 5701 | 134, 214, 48, 22 | 0x10000000 | 0x0 | "Copy" |
| `Btn ` | 5705 | 5701 | 186, 214, 52, 22 | 0x10000000 | 0x0 | "Save\u{2026}" |
Form 5201:
| `DBUG` | 5201 | 0 | 0, 0, 240, 240 | 0x00000000 | 0x0 | "Program Debugger" |
| `sDSP` | 5208 | 5201 | 0, 0, 240, 41 | 0x10000000 | 0x0 |  |
| `SLst` | 5216 | 5201 | 0, 41, 135, 187 | 0x10002300 | 0x9 |  |
| `SLst` | 5203 | 5201 | 140, 41, 100, 164 | 0x10002100 | 0x9 |  |
| `Fram` | 5204 | 5201 | 140, 203, 100, 22 | 0x10000000 | 0x0 |  |
| `Fold` | 5205 | 5204 | 175, 203, 33, 22 | 0x10000000 | 0x0 | "Reg" |
| `Fold` | 5206 | 5204 | 140, 203, 33, 22 | 0x10000000 | 0x0 | "Stk" |
| `Fold` | 5207 | 5204 | 205, 203, 33, 22 | 0x10000000 | 0x0 | "Var" |
| `LLab` | 5209 | 5201 | 1, 228, 238, 12 | 0x10000000 | 0x0 |  |
Form 5301:
| `EDIT` | 5301 | 0 | 0, 0, 240, 240 | 0x00000000 | 0x0 | "Editor" |
| `Labl` | 5307 | 5301 | 1, 2, 128, 20 | 0x10000000 | 0x600000 | "Program 1" |
| `BFld` | 5308 | 5301 | 0, 0, 130, 25 | 0x00000000 | 0x600000 |  |
| `SLst` | 5303 | 5301 | 0, 25, 170, 165 | 0x10003900 | 0x9 |  |
| `SLst` | 5302 | 5301 | 175, 25, 65, 165 | 0x10002900 | 0x9 |  |
| `PopT` | 5309 | 5301 | 130, 0, 110, 185 | 0x10000000 | 0x600000 |  |
| `Labl` | 5310 | 5301 | 27, 195, 40, 18 | 0x00000000 | 0x600000 | "String:" |
| `eTxt` | 5311 | 5301 | 70, 195, 157, 18 | 0x00800000 | 0x600000 |  |
| `Labl` | 5312 | 5301 | 10, 195, 55, 18 | 0x00000000 | 0x600000 | "Constant:" |
| `eTxt` | 5313 | 5301 | 78, 195, 154, 18 | 0x00800000 | 0x600000 |  |
| `Labl` | 5314 | 5301 | 31, 195, 44, 18 | 0x00000000 | 0x600000 | "Label:" |
| `eTxt` | 5315 | 5301 | 75, 195, 130, 18 | 0x00800000 | 0x600000 |  |
| `Labl` | 5316 | 5301 | 14, 219, 55, 18 | 0x00000000 | 0x600000 | "Register:" |
| `PopT` | 5317 | 5301 | 69, 219, 61, 200 | 0x00000000 | 0x600000 |  |
| `Chec` | 5318 | 5301 | 135, 220, 82, 18 | 0x00000000 | 0x600000 | "Indirect" |
| `Labl` | 5319 | 5301 | 3, 195, 60, 18 | 0x00000000 | 0x600000 | "Operation:" |
| `PopT` | 5320 | 5301 | 69, 195, 100, 138 | 0x00000000 | 0x600000 |  |
| `Labl` | 5321 | 5301 | 7, 195, 60, 18 | 0x00000000 | 0x600000 | "Condition:" |
| `PopT` | 5322 | 5301 | 70, 195, 97, 78 | 0x00000000 | 0x600000 |  |
| `Labl` | 5323 | 5301 | 27, 195, 45, 18 | 0x00000000 | 0x600000 | "Action:" |
| `PopT` | 5324 | 5301 | 67, 195, 90, 78 | 0x00000000 | 0x600000 |  |
| `Labl` | 5325 | 5301 | 40, 195, 45, 18 | 0x00000000 | 0x600000 | "Flag:" |
| `PopT` | 5326 | 5301 | 69, 195, 81, 78 | 0x00000000 | 0x600000 |  |
| `Labl` | 5327 | 5301 | 31, 195, 45, 18 | 0x00000000 | 0x600000 | "Label:" |
| `PopT` | 5328 | 5301 | 77, 195, 154, 78 | 0x00000000 | 0x600000 |  |
| `Labl` | 5329 | 5301 | 22, 220, 45, 18 | 0x00000000 | 0x600000 | "Button:" |
| `SelT` | 5330 | 5301 | 75, 220, 67, 18 | 0x00000000 | 0x600000 |  |
Form 5600:
| `Detl` | 5600 | 0 | 0, 0, 160, 178 | 0x00c00000 | 0x0 | "Program Details" |
| `Labl` | 5602 | 5600 | 1, 2, 20, 20 | 0x10000000 | 0x0 | "Name:" |
| `eTxt` | 5603 | 5600 | 23, 2, 50, 20 | 0x10800000 | 0x0 |  |
| `Chec` | 5604 | 5600 | 1, 25, 70, 10 | 0x10000000 | 0x0 | "Emulate 4 element stack" |
| `Btn ` | 1 | 5600 | 2, 75, 36, 18 | 0x10000000 | 0x0 | "OK" |
| `DBtn` | 2 | 5600 | 50, 75, 36, 18 | 0x10000000 | 0x0 | "Cancel" |
Form 5500:
| `Asgn` | 5500 | 0 | 0, 0, 160, 198 | 0x00c00000 | 0x0 | "Assign Button" |
| `LLab` | 5503 | 5500 | 15, 10, 130, 120 | 0x00000000 | 0x0 |  |
| `Btn ` | 5504 | 5500 | 6, 138, 36, 18 | 0x10000000 | 0x0 | "OK" |
| `DBtn` | 5505 | 5500 | 49, 138, 36, 18 | 0x10000000 | 0x0 | "Cancel" |
| `Btn ` | 5506 | 5500 | 92, 138, 50, 18 | 0x10000000 | 0x0 | "No Button" |
)rows";

// Writes one record as a line of kFormTables, with the cells in the same order and number format,
// so that the test can compare plain strings.
std::string FormRow(const FormRecord& r) {
  // A list column packs two values into its id, which are readable only in hex: 0x7500 would
  // otherwise appear as 29952. All other ids are decimal.
  std::string id = r.tag == FourCC("Lvcl") ? restext::Hex(r.id, "0x%x") : std::to_string(r.id);
  std::string rect = std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.width) +
                     ", " + std::to_string(r.height);
  // A null text and an empty one look the same in the row, both as an empty cell.
  std::string text = r.text && *r.text ? restext::Quoted(r.text) : "";
  // The backquotes make the space at the end of tags such as "Tab " visible. The style is padded
  // to eight digits, so zero reads 0x00000000, while the extra value is not padded and reads 0x0.
  return restext::Row({"`" + Tag(r.tag) + "`", id, std::to_string(r.parent), rect, restext::Hex(r.style, "0x%08x"),
                       restext::Hex(r.extra, "0x%x"), text});
}

// The records of one form up to, not including, the one with tag 0.
std::vector<const FormRecord*> Records(uint16_t formId) {
  // The list holds pointers into the resource table, in building order with the form itself at
  // index 0. It is empty when the form is not found.
  std::vector<const FormRecord*> out;
  const FormRecord* r = FormFind(formId);
  // The limit of 1000 keeps the walk from running on without end if the closing record were
  // missing.
  for (int n = 0; r && r->tag != 0 && n < 1000; ++r, ++n) out.push_back(r);
  return out;
}

// Collects the ids in the order of the resource table. The tests that loop over them thereby cover
// every form without keeping a list of their own.
std::vector<uint16_t> FormIds() {
  std::vector<uint16_t> ids;
  for (const ResourceEntry& e : ResourceTableEntries())
    if (e.type == kResForm) ids.push_back(static_cast<uint16_t>(e.id));
  return ids;
}

// Splits the table text into rows per form, checks that the same forms exist in the same order,
// then compares record by record.
TEST(FormData, EveryRecordMatchesItsRow) {
  // The map gives the rows of a form, but it sorts by id. The separate list keeps the order of the
  // headings, in which 5701 comes before 5201.
  std::map<uint16_t, std::vector<std::string>> expected;
  std::vector<uint16_t> order;
  for (const std::string& line : restext::Lines(kFormTables)) {
    // A heading such as "Form 101:" starts a new form. The number begins at character 5, and
    // std::stoi stops at the colon.
    if (line.rfind("Form ", 0) == 0) {
      order.push_back(static_cast<uint16_t>(std::stoi(line.substr(5))));
      continue;
    }
    // A row ahead of the first heading belongs to no form, and back() on an empty vector is
    // undefined.
    ASSERT_FALSE(order.empty());
    expected[order.back()].push_back(line);
  }
  EXPECT_EQ(FormIds(), order);

  size_t rows = 0;
  for (uint16_t id : order) {
    std::vector<const FormRecord*> records = Records(id);
    // Fatal for two reasons: expected[id][i] below is indexed by the number of records, and for a
    // form that is not found the list is empty, so the test ends here before the closing record is
    // read through a null pointer.
    ASSERT_EQ(records.size(), expected[id].size()) << "form " << id;
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(FormRow(*records[i]), expected[id][i]) << "form " << id;
    rows += records.size();
    // The record that ends the form is all zero, so no stray text or id leaks.
    const FormRecord& end = FormFind(id)[records.size()];
    EXPECT_TRUE(end.tag == 0 && end.text == nullptr && end.id == 0 && end.style == 0) << "form " << id;
  }
  // The forms have 39, 1, 6, 6, 8, 9, 27, 6 and 5 records, 107 together. A row removed from both
  // the table and the data would pass every comparison above and be noticed only here.
  EXPECT_EQ(rows, 107u);
}

// The class registry of the widget model (tags with a native window class),
// and the tags the widget factory builds as plain windowless widgets.
const std::set<std::string> kRegisteredClasses = {
    "StkF", "PREF", "Calc", "Abou", "EDIT", "Detl", "Asgn", "fgWg", "asWg", "DBUG",
    "NatV", "PLst", "Tab ", "ImgM", "sDSP", "sKEY", "Tabl", "SLst", "Lvcl", "Fram",
    "DBtn", "PBtn", "Btn ", "Chec", "LLab", "CLab", "RLab", "Icon", "Pict", "VScl",
    "Labl", "eTxt", "Fld ", "cBox", "PopT", "SelT", "BFld", "LVue", "TapF"};
// Kept apart from the registered classes so that the count of 39 stays that of the registry alone.
// A tag in either set is accepted for a control.
const std::set<std::string> kWindowlessWidgets = {"Fold"};
// Tags that may stand only in the first record of a form. They are also in the registry, so
// without this set a form nested inside another would pass as an ordinary control.
const std::set<std::string> kFormTags = {"PREF", "Abou", "StkF", "PLst", "TapF", "DBUG", "EDIT", "Detl", "Asgn"};

TEST(FormData, EveryTagNamesAWidgetClass) {
  // A set drops duplicates, so the size also proves that no tag was typed twice in place of
  // another.
  ASSERT_EQ(kRegisteredClasses.size(), 39u);
  for (uint16_t id : FormIds()) {
    std::vector<const FormRecord*> records = Records(id);
    ASSERT_FALSE(records.empty());
    // The first record is the form itself and must have a form tag. A known control tag is not
    // enough there.
    EXPECT_EQ(kFormTags.count(Tag(records[0]->tag)), 1u) << "form " << id << " has tag " << Tag(records[0]->tag);
    for (const FormRecord* r : records) {
      std::string tag = Tag(r->tag);
      // Tags are compared with all four characters, including a space at the end: "Btn" without it
      // would not be found.
      EXPECT_TRUE(kRegisteredClasses.count(tag) || kWindowlessWidgets.count(tag))
          << "form " << id << " control " << r->id << " has tag '" << tag << "' with no widget class";
      if (r != records[0]) {
        // The other half of the rule: a form tag anywhere after the first record is an error.
        EXPECT_EQ(kFormTags.count(tag), 0u) << "form " << id << " control " << r->id;
      }
    }
  }
}

// The builder puts a control into the nearest widget, from the one built just
// before it upwards, whose id is the control's parent; when none matches it
// falls back to the form. No built-in control may depend on that fallback.
TEST(FormData, EveryParentIsAContainerBuiltBeforeTheControl) {
  // Repeats the builder's search on record indexes, one form at a time, and reports each control
  // for which the climb finds no parent.
  for (uint16_t formId : FormIds()) {
    std::vector<const FormRecord*> records = Records(formId);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0]->parent, 0) << "form " << formId;
    // The form's own id must equal the id it is found by, since its direct children name that
    // number as their parent.
    EXPECT_EQ(records[0]->id, formId);
    // Entry i belongs to record i. The form has no parent, and its -1 is what ends the climb
    // below.
    std::vector<int> parentOf = {-1};  // index of each built widget's parent
    std::vector<int> resolved;
    for (size_t i = 1; i < records.size(); ++i) {
      // The search starts at the record just before and climbs from there. In form 5001 the second
      // tab, record 5, starts at record 4, whose id 5005 does not match, goes up to that one's
      // parent, record 3, and finds 5004. Siblings further back are never looked at, only
      // ancestors.
      int at = static_cast<int>(i) - 1;
      while (at >= 0 && records[at]->id != records[i]->parent) at = parentOf[at];
      // Falling below 0 means that the climb passed the form without a match, which is the case
      // where the builder would use its fallback.
      EXPECT_GE(at, 0) << "form " << formId << " control " << records[i]->id << " parent " << records[i]->parent;
      // One entry must be added even after a failure, or the later indexes would shift. The form
      // is used then, as the builder does.
      parentOf.push_back(at < 0 ? 0 : at);
    }
    if (formId == 5001) {
      // The tabs go into their frame, not into the form.
      ASSERT_EQ(records.size(), 6u);
      // Both tabs are checked because they get there differently: record 4 finds the frame at
      // once, record 5 only by climbing past the first tab. One line checks the tag, the other the
      // id.
      EXPECT_EQ(records[parentOf[4]]->tag, FourCC("Fram"));
      EXPECT_EQ(records[parentOf[5]]->id, 5004);
    }
    if (formId == 5101) {
      // Records 3 to 5 are the columns. Each later one starts at the column before it and climbs
      // to the list, so they end up side by side and not inside each other.
      for (size_t i = 3; i < 6; ++i) EXPECT_EQ(records[parentOf[i]]->tag, FourCC("LVue"));
    }
    if (formId == 5701) {
      // The column goes into the list, the buttons into the form.
      ASSERT_EQ(records.size(), 8u);
      EXPECT_EQ(records[parentOf[3]]->tag, FourCC("LVue"));
      // The first button starts at the column, climbs to the list and from there to the form at
      // index 0. A button left in the list would show index 2 here.
      for (size_t i = 4; i < 8; ++i) EXPECT_EQ(parentOf[i], 0) << records[i]->id;
    }
  }
}

// A form's last id digit gives its density: 0 a 160-unit screen (x 6), 1 a
// 240-unit one (x 4). Every built-in form is as wide as the screen, 960
// internal units.
TEST(FormData, EveryFormIsScreenWideInItsDensity) {
  // Indexed by the last digit of the form id. Digits 2 and 3 would stand for widths of 320 and 480
  // units, since 960 divided by 3 and by 2 gives those.
  const int factor[] = {6, 4, 3, 2};
  for (uint16_t formId : FormIds()) {
    int digit = formId % 10;
    // Fatal, because the digit is the index into the four factors on the next line.
    ASSERT_LT(digit, 4) << "form " << formId;
    // Form 5600 is 160 wide and gives 160 x 6 = 960, form 5001 is 240 wide and gives 240 x 4 =
    // 960. A form given the width of the other density would miss: 240 x 6 is 1440.
    EXPECT_EQ(FormFind(formId)->width * factor[digit], 960) << "form " << formId;
  }
}

// Unpacks the column ids: the low byte is the column number, the high byte its width. 0x2801 gives
// column 1 with width 0x28 = 40, and 0xe000 gives column 0 with width 224. With one byte each,
// neither can exceed 255.
TEST(FormData, ListColumnsCarryNumberAndWidthInTheirId) {
  // The expected pairs are number, then width, in the order in which the columns stand in the
  // form.
  const struct {
    uint16_t form;
    std::vector<std::pair<int, int>> columns;
  } cases[] = {{5101, {{0, 117}, {1, 40}, {2, 70}}}, {5701, {{0, 224}}}};
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> columns;
    // Only the column records are taken, since the ids of other controls are plain numbers. A form
    // that is not found gives no columns and fails the comparison below.
    for (const FormRecord* r : Records(c.form))
      if (r->tag == FourCC("Lvcl")) columns.push_back({r->id & 0xFF, r->id >> 8});
    EXPECT_EQ(columns, c.columns) << "form " << c.form;
  }
}

// The preferences form is shown at its own size whatever the window: a
// control reaching past its 240 units would be cut off or untappable.
TEST(FormData, EveryPreferencesControlLiesInsideTheForm) {
  const std::vector<const FormRecord*> records = Records(101);
  // Checked before the first record is used as the form that sets the limits.
  ASSERT_FALSE(records.empty());
  const FormRecord& form = *records[0];
  // Starts at 1 to leave out the form itself. Positions can be compared with the form's size
  // directly, because every control of form 101 has the form as its parent.
  for (size_t i = 1; i < records.size(); ++i) {
    const FormRecord& r = *records[i];
    EXPECT_GE(r.left, 0) << r.id;
    EXPECT_GE(r.top, 0) << r.id;
    // The right edge may touch the border but not cross it. The rightmost digit button, 1021, ends
    // at 210 + 20 = 230.
    EXPECT_LE(r.left + r.width, form.width) << r.id;
    // The drop-down list's height is its open list's, which may overlap.
    if (r.tag != FourCC("cBox")) {
      // Equality is needed here: the OK and Cancel buttons end at 213 + 27 = 240, exactly the
      // height of the form, so one more unit of top or height on either fails.
      EXPECT_LE(r.top + r.height, form.height) << r.id;
    }
  }
}

}  // namespace
