// The control operations over a small dialog with one control of each kind.
#include <iterator>

#include "host/controls.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

constexpr uint32_t kV = kStyleChild | kStyleVisible;

// The group style marks where a radio group starts: A opens one that B and C belong to, and D
// opens the next. The radio tests depend on this order of the items and on their ids.
constexpr DialogItem kItems[] = {
    {u"STATIC", u"Label", 10, 4, 4, 60, 9, kV | kStaticLeft, 0, 0},
    {u"EDIT", u"abc", 11, 4, 16, 80, 12, kV | kStyleBorder | kEditAutoHScroll | kStyleTabStop, 0, 0},
    {u"BUTTON", u"Check", 12, 4, 30, 60, 10, kV | kButtonAutoCheckBox | kStyleTabStop, 0, 0},
    {u"BUTTON", u"A", 20, 4, 42, 30, 10, kV | kButtonAutoRadio | kStyleGroup, 0, 0},
    {u"BUTTON", u"B", 21, 36, 42, 30, 10, kV | kButtonAutoRadio, 0, 0},
    {u"BUTTON", u"C", 22, 68, 42, 30, 10, kV | kButtonAutoRadio, 0, 0},
    {u"BUTTON", u"D", 23, 100, 42, 30, 10, kV | kButtonAutoRadio | kStyleGroup, 0, 0},
    {u"COMBOBOX", u"", 30, 4, 54, 80, 60, kV | kComboDropDownList, 0, 0},
    {u"SysListView32", u"", 50, 90, 54, 56, 40, kV | kListReport | kListSingleSelection | kListOwnerData, 0, 0},
    {u"BUTTON", u"OK", 1, 4, 100, 37, 14, kV | kButtonDefault | kStyleTabStop, 0, 0},
};
constexpr DialogTemplate kControls = {u"Controls", 0, 0, 150, 120, std::size(kItems), kItems};

std::u16string GetText(HostWindow dialog, uint16_t id, uint32_t capacity, uint32_t* copied) {
  // The buffer begins with an 'x', so an empty result shows that a terminator was written. A
  // capacity above 64 would overrun it.
  char16_t buffer[64] = {u'x'};
  *copied = CtlGetText(dialog, id, buffer, capacity);
  return buffer;
}

// Without a terminator the block is exactly as long as the text, "whole" taking 10 bytes, so a
// reader has to stop at the size of the block.
Handle TextHandle(std::u16string_view text, bool terminated) {
  const uint32_t units = static_cast<uint32_t>(text.size()) + (terminated ? 1 : 0);
  Handle h = HandleNew(units * 2);
  auto* p = static_cast<char16_t*>(HandleLock(h));
  std::copy(text.begin(), text.end(), p);
  if (terminated) p[text.size()] = 0;
  HandleUnlock(h);
  return h;
}

}  // namespace

TEST_F(DialogTest, TextOperationsCutToTheCapacityAndIgnoreMissingControls) {
  // The function runs once the dialog is open and has to end it with CtlCancel, or the run below
  // would not return. The 2 expected there is the result of a cancelled dialog.
  OnOpen([](HostWindow d) {
    uint32_t copied = 0;
    EXPECT_TRUE(CtlSetText(d, 11, u"hello world"));
    EXPECT_EQ(CtlTextLength(d, 11), 11u);
    // The capacity counts the terminator: 6 units leave room for five letters, and the count
    // returned is 5.
    EXPECT_EQ(GetText(d, 11, 6, &copied), u"hello");
    EXPECT_EQ(copied, 5u);
    EXPECT_EQ(GetText(d, 11, 64, &copied), u"hello world");
    EXPECT_EQ(copied, 11u);
    EXPECT_EQ(GetText(d, 10, 64, &copied), u"Label");

    EXPECT_FALSE(CtlSetText(d, 999, u"nobody"));
    EXPECT_EQ(GetText(d, 999, 64, &copied), u"");
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(CtlTextLength(d, 999), 0u);

    // From a handle: up to its terminator or its end; none gives an empty text.
    CtlSetTextFromHandle(d, 11, TextHandle(u"from handle", true));
    EXPECT_EQ(GetText(d, 11, 64, &copied), u"from handle");
    CtlSetTextFromHandle(d, 11, TextHandle(u"whole", false));
    EXPECT_EQ(GetText(d, 11, 64, &copied), u"whole");
    CtlSetTextFromHandle(d, 11, nullptr);
    EXPECT_EQ(CtlTextLength(d, 11), 0u);
    CtlCancel(d);
  });
  EXPECT_EQ(DialogRunTemplate(kControls, nullptr, nullptr), 2);
}

TEST_F(DialogTest, ShowHideBoundsMoveAndFocus) {
  // Declared outside the callback because the posted functions run from the dialog's loop, after
  // the callback has returned.
  LaterWindow laterWindow;
  LaterWindow* later = &laterWindow;
  OnOpen([later](HostWindow d) {
    CtlHide(d, 10);
    EXPECT_FALSE(HostIsVisible(CtlGet(d, 10)));
    CtlShow(d, 10);
    EXPECT_TRUE(HostIsVisible(CtlGet(d, 10)));

    HostRect r{};
    // Dialog units become pixels at 1.5 across and 1.625 down: left is 4 * 1.5 = 6, right 84 * 1.5
    // = 126, top 16 * 1.625 = 26, and the bottom edge at 45.5 comes out as 46.
    ASSERT_TRUE(CtlBounds(d, 11, &r));  // (4, 16) 80 x 12 units
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 26);
    EXPECT_EQ(r.right, 126);
    EXPECT_EQ(r.bottom, 46);
    // The rectangle gives the four edges and not a width and height, so the same numbers are read
    // back.
    ASSERT_TRUE(CtlMove(d, 11, HostRect{10, 50, 110, 70}));
    ASSERT_TRUE(CtlBounds(d, 11, &r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 70);
    EXPECT_FALSE(CtlBounds(d, 999, &r));

    // The desktop moves the focus when the loop next runs.
    CtlSetFocus(d, 11);
    // The steps form a chain: one checks the focus asked for by the step before it, then asks for
    // the next. Checking in the same step would be too early.
    later->Post([d] {
      EXPECT_EQ(CtlFocused(d), 11);
      CtlSetFocus(d, 1);
    });
    later->Post([d] {
      EXPECT_EQ(CtlFocused(d), 1);
      // An id of -1 takes the focus away from the controls, which CtlFocused reports as
      // kNoControl.
      CtlSetFocus(d, -1);
    });
    later->Post([d] {
      EXPECT_EQ(CtlFocused(d), kNoControl);
      CtlCancel(d);
    });
  });
  EXPECT_EQ(DialogRunTemplate(kControls, nullptr, nullptr), 2);
}

TEST_F(DialogTest, ChecksAndRadioGroupsEndWhereTheNextGroupStarts) {
  LaterWindow laterWindow;
  LaterWindow* later = &laterWindow;
  OnOpen([later](HostWindow d) {
    CtlSetCheck(d, 12, true);
    EXPECT_TRUE(CtlGetCheck(d, 12));
    CtlSetCheck(d, 12, false);
    EXPECT_FALSE(CtlGetCheck(d, 12));

    // D is checked first so that the calls on the first group can show they leave it alone.
    // RadioGet takes the first id of a group and gives the checked one, or 0 for none.
    RadioSet(d, 23, 23);  // D is a group of its own
    EXPECT_EQ(RadioGet(d, 20), 0);
    RadioSet(d, 20, 21);
    EXPECT_EQ(RadioGet(d, 20), 21);
    RadioSet(d, 20, 22);
    EXPECT_EQ(RadioGet(d, 20), 22);
    EXPECT_FALSE(CtlGetCheck(d, 21));
    EXPECT_TRUE(CtlGetCheck(d, 23));  // untouched by the first group
    RadioSet(d, 20, 99);              // no such button: all unchecked
    EXPECT_EQ(RadioGet(d, 20), 0);
    EXPECT_EQ(RadioGet(d, 23), 23);
    // Tapping a radio button checks it and unchecks its own group only.
    // (on the button's circle: the rest of its rectangle is not the button)
    TapAt(CtlGet(d, 21), 4, 8);
    // Posted between the taps because they are handled in turn by the loop. This check expects B
    // although the taps on C are already made below, so it depends on the queue keeping its order.
    later->Post([d] {
      EXPECT_EQ(RadioGet(d, 20), 21);
      EXPECT_EQ(RadioGet(d, 23), 23);
    });
    TapAt(CtlGet(d, 22), 4, 8);
    TapAt(CtlGet(d, 22), 4, 8);  // a second tap leaves it checked
    later->Post([d] {
      EXPECT_EQ(RadioGet(d, 20), 22);
      EXPECT_FALSE(CtlGetCheck(d, 21));
      EXPECT_EQ(RadioGet(d, 23), 23);
      CtlCancel(d);
    });
  });
  EXPECT_EQ(DialogRunTemplate(kControls, nullptr, nullptr), 2);
}

TEST_F(DialogTest, ComboAndEditOperations) {
  OnOpen([](HostWindow d) {
    // The data values pair with the texts by position, so entry 2, "three", carries 9. Entries
    // count from 0, and a fresh fill selects none, shown as -1.
    const char16_t* texts[] = {u"one", u"two", u"three"};
    const uint32_t data[] = {7, 8, 9};
    EXPECT_EQ(ComboFill(d, 30, texts, 3, data), 3);
    EXPECT_EQ(ComboCount(d, 30), 3);
    EXPECT_EQ(ComboGetSel(d, 30), -1);
    EXPECT_TRUE(ComboSetSel(d, 30, 1));
    EXPECT_EQ(ComboGetSel(d, 30), 1);
    EXPECT_EQ(ComboItemData(d, 30, 2), 9u);
    EXPECT_TRUE(ComboSetTop(d, 30, 2));
    EXPECT_FALSE(ComboSetTop(d, 30, 5));
    EXPECT_FALSE(ComboSetSel(d, 30, 3));
    // Filling again replaces the entries.
    EXPECT_EQ(ComboFill(d, 30, texts + 2, 1), 1);
    EXPECT_EQ(ComboCount(d, 30), 1);
    EXPECT_EQ(ComboItemData(d, 30, 0), 0u);
    EXPECT_EQ(ComboFill(d, 999, texts, 3), 0);

    HostEditSetLimit(CtlGet(d, 11), 20);
    EXPECT_EQ(EditGetLimit(d, 11), 20);
    CtlCancel(d);
  });
  EXPECT_EQ(DialogRunTemplate(kControls, nullptr, nullptr), 2);
}

TEST_F(DialogTest, ListViewOperations) {
  LaterWindow laterWindow;
  LaterWindow* later = &laterWindow;
  OnOpen([later](HostWindow d) {
    HostWindow list = CtlGet(d, 50);
    HostListInsertColumn(list, 0, 50, u"Name");
    // The list is of the owner-data kind: setting the count alone makes five rows, with no items
    // added. Valid rows are then 0 to 4, and a refused selection leaves the earlier one in place.
    ListViewSetCount(list, 5);
    EXPECT_EQ(HostListCount(list), 5);
    EXPECT_LT(ListViewSelection(list), 0);
    EXPECT_TRUE(ListViewSelect(list, 3));
    EXPECT_EQ(ListViewSelection(list), 3);
    EXPECT_FALSE(ListViewSelect(list, 9));
    EXPECT_EQ(ListViewSelection(list), 3);
    EXPECT_TRUE(ListViewEnsureVisible(list, 4));
    EXPECT_FALSE(ListViewEnsureVisible(list, 5));
    later->Post([d, list] {
      EXPECT_EQ(HostFocus(), list);  // selecting gave the list the focus
      CtlCancel(d);
    });
  });
  EXPECT_EQ(DialogRunTemplate(kControls, nullptr, nullptr), 2);
}

TEST_F(DialogTest, ScrollBarsTakeAWholeViewAsPageUntilTheListIsNineViewsLong) {
  // The last two fields are the expected results. Below nine views the page is the view, and the
  // range is stretched to total + page - 1, so 20 rows in views of 5 end at 24 and the last
  // position is still 20. From nine views on, 45 rows here, the page is 1 and the last position is
  // total - 1.
  struct Case {
    int32_t position, minimum, total, visible;
    int32_t page, lastPosition;
  };
  const Case cases[] = {
      {0, 0, 20, 5, 5, 20},     // page of the view; maximum 24
      {3, 0, 44, 5, 5, 44},     // just under nine views
      {3, 0, 45, 5, 1, 44},     // nine views: a page of one, maximum 44
      {7, 2, 100, 10, 1, 99},
      {0, 0, 0, 0, 1, -1},      // nothing to show
  };
  HostWindow parent = Keep(HostCreateWindow(u"TestLater", u"", kStyleVisible, 0, 0, 100, 100, nullptr, 0, nullptr));
  // The first attempt fails when no LaterWindow has registered the class yet. Making one registers
  // it, and the class is still there for the second attempt.
  if (!parent) {
    LaterWindow registers;  // registers the test class
    parent = Keep(HostCreateWindow(u"TestLater", u"", kStyleVisible, 0, 0, 100, 100, nullptr, 0, nullptr));
  }
  HostWindow bar = HostCreateWindow(u"SCROLLBAR", u"", kV | kScrollVertical, 80, 0, 12, 100, parent, 40, nullptr);
  ASSERT_NE(bar, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " of " << c.visible);
    ScrollSetInfo(bar, c.position, c.minimum, c.total, c.visible);
    ScrollBarState state{};
    ASSERT_TRUE(ScrollGetInfo(bar, &state));
    EXPECT_EQ(state.page, c.page);
    EXPECT_EQ(state.minimum, c.minimum);
    // An empty list would give a last position of -1, so it is held at the minimum, and the
    // position is held within the same range.
    EXPECT_EQ(state.lastPosition, std::max(c.minimum, c.lastPosition));
    EXPECT_EQ(state.position, std::min(c.position, std::max(c.minimum, c.lastPosition)));
  }
}

TEST_F(DialogTest, BroadcastReachesEveryChildAndCancelEndsTheDialog) {
  // Static because the window procedure below captures nothing and needs a place to record into;
  // it is cleared in case the test runs again in the same process.
  static std::vector<HostWindow> heard;
  heard.clear();
  HostRegisterClass(u"TestHears", [](HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) -> uintptr_t {
    // Checks the word as well as the type, so that messages sent while the windows are created are
    // not recorded.
    if (type == kMsgUser + 7 && word == 3) heard.push_back(w);
    return HostDefaultProc(w, type, word, lparam);
  }, 0, true);
  HostWindow parent = Keep(HostCreateWindow(u"TestHears", u"", 0, 0, 0, 100, 100, nullptr, 0, nullptr));
  HostWindow a = HostCreateWindow(u"TestHears", u"", kStyleChild, 0, 0, 10, 10, parent, 1, nullptr);
  HostWindow b = HostCreateWindow(u"TestHears", u"", kStyleChild, 10, 0, 10, 10, parent, 2, nullptr);
  // Sits under the first child to show that the broadcast does not go down a further level.
  HostWindow grandchild = HostCreateWindow(u"TestHears", u"", kStyleChild, 0, 0, 5, 5, a, 3, nullptr);
  ASSERT_NE(grandchild, nullptr);
  CtlBroadcast(parent, kMsgUser + 7, 3, 0);
  EXPECT_EQ(heard, (std::vector<HostWindow>{a, b}));  // children only, in order

  OnOpen([](HostWindow d) { CtlCancel(d); });
  EXPECT_EQ(DialogRunTemplate(kControls, nullptr, nullptr), 2);
}
