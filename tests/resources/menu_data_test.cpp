// The menus and menu bars against their tables, one row per pop-up and per
// bar, and the references between them checked to resolve.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resources.h"
#include "resources/resource_table.h"
#include "tests/resources/resource_text.h"

namespace {

using restext::Lines;
using restext::Quoted;
using restext::Row;

// Menu, pop-up title, then its items as command and text.
constexpr const char* kMenuTable = R"rows(
| 125 | "Tools" | 120 "New Program", 121 "Edit Program", 143 "Debug Program", 130 "Program List", 10003 "About" |
| 125 | "Display" | 140 "Stack", 10022 "History Tape", 141 "Preferences" |
| 126 | "Tools" | 120 "New Program", 146 "Refresh list", 160 "Import Program\u{2026}", 161 "Export Program\u{2026}", 10003 "About" |
| 129 | "Tools" | 10003 "About" |
| 131 | "Tools" | 120 "New Program", 130 "Program List", 181 "Edit as Text\u{2026}", 10003 "About" |
| 131 | "Edit" | 170 "Undo\u{0009}Ctrl+Z", 171 "Redo\u{0009}Ctrl+Y", 172 "Revert", 136 "Cut\u{0009}Ctrl+X", 137 "Copy\u{0009}Ctrl+C", 138 "Paste\u{0009}Ctrl+V", 178 "Select All\u{0009}Ctrl+A", 173 "Replace\u{0009}Ctrl+H", 174 "Insert Before\u{0009}Shift+Ins", 175 "Insert at Top\u{0009}Ctrl+Shift+Ins", 176 "Move Up\u{0009}Alt+Up", 177 "Move Down\u{0009}Alt+Down" |
| 135 | "Edit" | 136 "Cut", 137 "Copy", 138 "Paste" |
| 147 | "ListElementContext" | 121 "Edit", 122 "Duplicate", 123 "Delete", 143 "Debug" |
| 152 | "Tools" | 150 "Clear All Breakpoints", 141 "Preferences", 10003 "About" |
)rows";

// Bar, then its buttons in order.
constexpr const char* kBarTable = R"rows(
| 125 | drop-down "Tools" (menu 125, pop-up 0); drop-down "Display" (menu 125, pop-up 1) |
| 126 | drop-down "Tools" (menu 126, pop-up 0) |
| 129 | drop-down "Tools" (menu 129, pop-up 0) |
| 131 | drop-down "Tools" (menu 131, pop-up 0); drop-down "Edit" (menu 131, pop-up 1); picture 1, command 132, tip "Duplicate"; text "Ins", command 133, tip "Insert"; picture 5, command 134, tip "Delete"; text "Details", command 156; text "Rec", command 180, tip "Record (Ctrl+R)" |
| 135 | drop-down "Edit" (menu 131, pop-up 0) |
| 152 | check-group "On", command 153; check-group "Off", command 154, checked; separator; drop-down "Tools" (menu 152, pop-up 0); text "Step", command 148, tip "Step (F10 or S)"; text "Go", command 149, tip "Go to a breakpoint (F5 or G; F9 sets one on the selected step)"; text "Edit", command 121, tip "Edit Program" |
| 157 | no buttons |
)rows";

std::string KindName(MenuButtonKind kind) {
  switch (kind) {
    case MenuButtonKind::kDropDown: return "drop-down";
    case MenuButtonKind::kText: return "text";
    case MenuButtonKind::kPicture: return "picture";
    case MenuButtonKind::kCheckGroup: return "check-group";
    case MenuButtonKind::kSeparator: return "separator";
    case MenuButtonKind::kTextless: return "textless";
  }
  // A kind that matches no case still yields text, "?" and its number, so a bad value in a record
  // fails the row comparison and shows up in the printed difference instead of vanishing.
  return "?" + std::to_string(static_cast<int>(kind));
}

// Every field a button holds is written out, so a stray value shows up too.
std::string Describe(const MenuBarButton& b) {
  std::string out = KindName(b.kind);
  // A picture button prints its picture even when that is 0. For the other kinds a picture is
  // stray data, so it is printed further down and only when non-zero.
  if (b.kind == MenuButtonKind::kPicture) out += " " + std::to_string(b.picture);
  if (b.text) out += " " + Quoted(b.text);
  // A drop-down prints its reference unconditionally because pop-up 0 is a real one, the first of
  // its menu. Other kinds print it only when either number is set, which makes a leftover
  // reference break the row.
  if (b.kind == MenuButtonKind::kDropDown || b.menu || b.popup)
    out += " (menu " + std::to_string(b.menu) + ", pop-up " + std::to_string(b.popup) + ")";
  if (b.kind != MenuButtonKind::kPicture && b.picture) out += ", picture " + std::to_string(b.picture);
  // Zero, null and false fields are left out from here on, so bar 131's first picture button
  // reads: picture 1, command 132, tip "Duplicate".
  if (b.command) out += ", command " + std::to_string(b.command);
  if (b.tip) out += ", tip " + Quoted(b.tip);
  if (b.checked) out += ", checked";
  return out;
}

// Rows are collected in table order, one per pop-up, and compared as a whole. Reordering menus,
// pop-ups or items therefore fails just as a changed text does.
TEST(MenuData, EveryPopupMatchesItsRow) {
  std::vector<std::string> actual;
  for (const ResourceEntry& e : ResourceTableEntries()) {
    if (e.type != kResMenu) continue;
    // The data pointer is untyped; the type check just above is what makes this cast valid.
    const auto& menu = *static_cast<const MenuRecord*>(e.data);
    // A menu without pop-ups would add no row, and the comparison at the end could not tell it was
    // there.
    ASSERT_GT(menu.popupCount, 0u) << e.id;
    for (uint32_t p = 0; p < menu.popupCount; ++p) {
      const MenuPopup& popup = menu.popups[p];
      std::string items;
      for (uint32_t i = 0; i < popup.itemCount; ++i)
        items += (i ? ", " : "") + std::to_string(popup.items[i].command) + " " + Quoted(popup.items[i].text);
      // The menu's id is repeated for each pop-up, so menu 125 gives two rows, "Tools" and then
      // "Display".
      actual.push_back(Row({std::to_string(e.id), Quoted(popup.title), items}));
    }
  }
  EXPECT_EQ(actual, Lines(kMenuTable));
}

TEST(MenuData, EveryBarMatchesItsRow) {
  std::vector<std::string> actual;
  for (const ResourceEntry& e : ResourceTableEntries()) {
    if (e.type != kResMenuBar) continue;
    const auto& bar = *static_cast<const MenuBarRecord*>(e.data);
    // An empty bar still gets a row, as 157 does, so losing the bar and losing its buttons look
    // different.
    std::string buttons = bar.buttonCount ? "" : "no buttons";
    for (uint32_t i = 0; i < bar.buttonCount; ++i) buttons += (i ? "; " : "") + Describe(bar.buttons[i]);
    actual.push_back(Row({std::to_string(e.id), buttons}));
  }
  EXPECT_EQ(actual, Lines(kBarTable));
}

// A bar is built from its drop-downs' menus, and its buttons and items are
// enabled and checked by command: each drop-down must name a pop-up that
// exists, and no command may be reachable twice from one bar.
TEST(MenuData, BarsResolveAndReachEachCommandOnce) {
  // Commands of all bars together, while the counts below start afresh for each bar: the same
  // command may appear on several bars, as 10003 does.
  std::set<uint16_t> everywhere;
  for (const ResourceEntry& e : ResourceTableEntries()) {
    if (e.type != kResMenuBar) continue;
    const auto& bar = *static_cast<const MenuBarRecord*>(e.data);
    std::map<uint16_t, int> uses;
    for (uint32_t i = 0; i < bar.buttonCount; ++i) {
      const MenuBarButton& b = bar.buttons[i];
      if (b.kind == MenuButtonKind::kDropDown) {
        const auto* menu = ResourceGet<MenuRecord>(b.menu);
        ASSERT_NE(menu, nullptr) << "bar " << e.id << " menu " << b.menu;
        // This has to hold before the pop-up is indexed on the next line, so it is an assertion
        // that ends the test.
        ASSERT_LT(b.popup, menu->popupCount) << "bar " << e.id;
        const MenuPopup& popup = menu->popups[b.popup];
        // A command seen for the first time starts at 0 in the map, so one use counts as 1.
        for (uint32_t k = 0; k < popup.itemCount; ++k) ++uses[popup.items[k].command];
        // The pop-up points into the menu record, so the release comes after its last use.
        ResourceRelease(menu);
      } else if (b.kind != MenuButtonKind::kSeparator) {
        // Separators are left out since they carry no command. A button of another kind that lacks
        // one is counted under 0 and caught by the check for command 0 below.
        ++uses[b.command];
      }
    }
    for (const auto& [command, count] : uses) {
      EXPECT_NE(command, 0) << "bar " << e.id;
      // Bar 152 shows the sum: 150, 141 and 10003 from its drop-down, and 153, 154, 148, 149 and
      // 121 from its buttons, each counted once.
      EXPECT_EQ(count, 1) << "bar " << e.id << " command " << command;
      everywhere.insert(command);
    }
  }
  // Cut, Copy and Paste are the editor's steps on the clipboard.
  for (uint16_t command : {136, 137, 138}) EXPECT_EQ(everywhere.count(command), 1u) << command;
  EXPECT_EQ(ResourceGet<MenuBarRecord>(157)->buttonCount, 0u);
  // 147 exists as a menu but not as a bar, so a lookup that ignored the type would find something
  // here.
  EXPECT_EQ(ResourceGet<MenuBarRecord>(147), nullptr);
}

}  // namespace
