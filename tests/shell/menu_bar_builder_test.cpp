// The shell's command bars built from the menu bar and menu resources: every
// command a bar offers reaches the window, and nothing else does.
#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "host/menu_bar.h"
#include "host/message_loop.h"
#include "platform/status.h"
#include "tests/support/gui_test.h"
#include "ui/shell/menu_bar_builder.h"

namespace {

uintptr_t Quiet(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  return HostDefaultProc(w, type, word, lparam);
}

struct BarCommands {
  uint16_t bar;
  std::vector<uint16_t> commands;  // its buttons' and its drop-downs' items
};

const BarCommands kBars[] = {
    {125, {120, 121, 143, 130, 10003, 140, 141}},
    {126, {120, 146, 10003}},
    {129, {10003}},
    {131, {120, 130, 10003, 170, 171, 172, 136, 137, 138, 178, 173, 174, 175, 176, 177, 132, 133, 134, 156}},
    {135, {120, 130, 10003}},
    {152, {153, 154, 150, 141, 10003, 148, 149, 121}},
    {157, {}},
};

// Every command any menu holds, and one no menu holds.
constexpr uint16_t kAllCommands[] = {120, 121, 122, 123, 130, 132, 133, 134, 136, 137, 138, 140, 141, 143, 146, 148,
                                     149, 150, 153, 154, 156, 170, 171, 172, 173, 174, 175, 176, 177, 178, 10003, 999};

class MenuBarBuilderTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    static bool registered = false;
    if (!registered) {
      ASSERT_EQ(HostRegisterClass(u"TestShellPane", Quiet, 0, true), kHostErrorNone);
      registered = true;
    }
    window_ = Keep(HostCreateWindow(u"TestShellPane", u"Numbrel Pro", kStyleVisible, kHostDefault, kHostDefault,
                                    kHostDefault, kHostDefault, nullptr, 0, nullptr));
    ASSERT_NE(window_, nullptr);
  }
  // The command of the next queued command message for the window, or 0.
  uint32_t QueuedCommand() {
    HostMessage m;
    while (HostPeekMessage(&m, true) && m.type != kMsgPaint)
      if (m.window == window_ && m.type == kMsgCommand) {
        EXPECT_EQ(m.lparam, 0u);
        return m.word;
      }
    return 0;
  }
  HostWindow window_ = nullptr;
};

TEST_F(MenuBarBuilderTest, EveryBarOffersExactlyItsCommands) {
  for (const BarCommands& row : kBars) {
    SCOPED_TRACE(row.bar);
    ASSERT_EQ(MenuBarShow(window_, row.bar), ERR_NONE);
    EXPECT_EQ(MenuBarCurrent(window_), row.bar);
    DrainQueue();
    std::vector<uint16_t> offered;
    for (uint16_t command : kAllCommands) {
      if (!HostMenuBarActivateForTesting(window_, command)) continue;
      EXPECT_EQ(QueuedCommand(), command);  // notice 0
      offered.push_back(command);
    }
    std::vector<uint16_t> expected = row.commands;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
  }
}

TEST_F(MenuBarBuilderTest, TheDebuggerBarStartsWithOffCheckedAndChecksByCommand) {
  ASSERT_EQ(MenuBarShow(window_, 152), ERR_NONE);
  EXPECT_TRUE(HostMenuBarIsChecked(window_, 154));
  EXPECT_FALSE(HostMenuBarIsChecked(window_, 153));
  EXPECT_TRUE(MenuBarCheck(window_, 153, true));
  EXPECT_TRUE(HostMenuBarIsChecked(window_, 153));
  EXPECT_FALSE(HostMenuBarIsChecked(window_, 154));

  EXPECT_TRUE(MenuBarEnable(window_, 148, false));
  EXPECT_FALSE(HostMenuBarIsEnabled(window_, 148));
  EXPECT_FALSE(HostMenuBarActivateForTesting(window_, 148));
  EXPECT_FALSE(MenuBarEnable(window_, 133, false));  // not on this bar

  // Showing the bar again starts it afresh.
  ASSERT_EQ(MenuBarShow(window_, 152), ERR_NONE);
  EXPECT_TRUE(HostMenuBarIsEnabled(window_, 148));
  EXPECT_TRUE(HostMenuBarIsChecked(window_, 154));
}

TEST_F(MenuBarBuilderTest, AFailedShowLeavesTheBarTheWindowHas) {
  ASSERT_EQ(MenuBarShow(window_, 125), ERR_NONE);
  EXPECT_EQ(MenuBarShow(window_, 147), ERR_RES_NOT_FOUND);  // a menu, not a bar
  EXPECT_EQ(MenuBarShow(window_, 999), ERR_RES_NOT_FOUND);
  EXPECT_EQ(MenuBarCurrent(window_), 125);
  EXPECT_TRUE(HostMenuBarActivateForTesting(window_, 140));

  HostWindow child = HostCreateWindow(u"TestShellPane", u"", kStyleChild | kStyleVisible, 0, 0, 20, 20, window_, 1,
                                      nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(MenuBarShow(child, 125), ERR_BAD_HANDLE);
  EXPECT_EQ(MenuBarCurrent(child), 0);

  MenuBarHide(window_);
  EXPECT_EQ(MenuBarCurrent(window_), 0);
  EXPECT_FALSE(HostMenuBarActivateForTesting(window_, 140));
}

TEST_F(MenuBarBuilderTest, TipsNameTheKeysOfCommandsThatHaveOne) {
  const HostAccelerator keys[] = {
      {kModControl, kKeyComma, 141}, {0, kKeyF1 + 1, 132}, {kModControl | kModShift, 'D', 133}, {kModControl, 'Q', 2000}};
  MenuBarSetCommandKeys(keys, std::size(keys));
  struct Case {
    uint16_t bar, command;
    const char16_t* tip;
  } const cases[] = {
      {125, 141, u"Preferences (Ctrl+,)"},  // a menu item
      {125, 140, u"Stack"},                 // an item without a key
      {131, 132, u"Duplicate (F2)"},        // a picture button with a tip
      {131, 133, u"Insert (Ctrl+Shift+D)"},
      {131, 134, u"Delete"},                // a button with a tip and no key
      {152, 141, u"Preferences (Ctrl+,)"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(MenuBarShow(window_, c.bar), ERR_NONE);
    EXPECT_EQ(HostMenuBarTipForTesting(window_, c.command), c.tip) << c.bar << " " << c.command;
  }
  // Without keys the tips are the texts alone again.
  MenuBarSetCommandKeys(nullptr, 0);
  ASSERT_EQ(MenuBarShow(window_, 125), ERR_NONE);
  EXPECT_EQ(HostMenuBarTipForTesting(window_, 141), u"Preferences");
}

}  // namespace
