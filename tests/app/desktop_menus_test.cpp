// The desktop's menus: Edit > Copy and Paste and the display's context menu
// do exactly what Ctrl+C and Ctrl+V do; the Help menu and Quit are on every
// screen's bar, named with their keys.
#include "tests/app/app_fixture.h"

#include <string>
#include <vector>

#include "app/desktop_menus.h"
#include "host/clipboard.h"
#include "host/menu_bar.h"
#include "platform/sound.h"
#include "ui/stack_view/stack_view.h"

namespace {

class DesktopMenusTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    HostClipboardClear();
  }
  void TearDown() override {
    HostPopupMenuSetAnswerForTesting(nullptr);
    AppTest::TearDown();
  }
  static std::u16string Board() {
    std::u16string text;
    return HostClipboardText(&text) ? text : u"(nothing)";
  }
  static void Choose(uint32_t command) {
    ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), static_cast<uint16_t>(command))) << command;
    HostPumpMessages();
  }
  // The right button on the display, answered with the item of that command.
  static inline uint16_t answer_ = 0;
  static inline std::vector<std::u16string> offered_;
  void ContextMenu(uint32_t command) {
    answer_ = static_cast<uint16_t>(command);
    offered_.clear();
    HostPopupMenuSetAnswerForTesting([](const HostMenuItem* items, size_t count) -> uint16_t {
      for (size_t i = 0; i < count; ++i) offered_.push_back(items[i].text ? items[i].text : u"-");
      return answer_;
    });
    HostPostMessage(TheDisplay()->window, kMsgPenHold, 0, HostPackPoint(20, 10));
    HostPumpMessages();
  }
  // Where each way of copying leaves the clipboard and the sounds it makes.
  struct Outcome {
    std::u16string board;
    std::vector<int> sounds;
    bool operator==(const Outcome&) const = default;
  };
  enum class Way { kKeys, kMenu, kContext };
  Outcome CopyBy(Way way) {
    HostClipboardSetText(u"(before)", 8);
    Recorded().sounds.clear();
    if (way == Way::kKeys) Type(u"\x03");
    if (way == Way::kMenu) Choose(kCmdCopy);
    if (way == Way::kContext) ContextMenu(kCmdCopy);
    return {Board(), Recorded().sounds};
  }
};

TEST_F(DesktopMenusTest, CopyFromTheMenusCopiesWhatCtrlCCopies) {
  Start();
  // A result, a number being keyed, and "-e-" (refused alike).
  const struct {
    const char16_t* keys;
    bool error;
  } cases[] = {{u"2\r3+", false}, {u"12.5", false}, {u"0\r0/", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys)));
    Type(u"\x1b\x1b");
    Type(c.keys);
    ASSERT_EQ(CalcTestStatus(kStatusError), c.error);
    const Outcome keys = CopyBy(Way::kKeys);
    EXPECT_EQ(CopyBy(Way::kMenu), keys);
    EXPECT_EQ(CopyBy(Way::kContext), keys);
    EXPECT_EQ(keys.board == u"(before)", c.error) << "the copy is refused during -e- only";
  }
}

TEST_F(DesktopMenusTest, PasteFromTheMenusPastesWhatCtrlVPastes) {
  Start();
  const std::u16string texts[] = {u"42", u"-1.5e3", u"apples"};
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    const auto pasteBy = [&](Way way) {
      Type(u"\x1b");
      Type(u"7\r");
      HostClipboardSetText(text.data(), text.size());
      Recorded().sounds.clear();
      if (way == Way::kKeys) Type(u"\x16");
      if (way == Way::kMenu) Choose(kCmdPaste);
      if (way == Way::kContext) ContextMenu(kCmdPaste);
      return std::make_pair(XText(), Recorded().sounds);
    };
    const auto keys = pasteBy(Way::kKeys);
    EXPECT_EQ(pasteBy(Way::kMenu), keys);
    EXPECT_EQ(pasteBy(Way::kContext), keys);
  }
}

TEST_F(DesktopMenusTest, TheDisplaysContextMenuOpensTheStackAndTheRegisters) {
  Start();
  const struct {
    uint32_t command;
    int32_t page;
  } cases[] = {{kCmdRegisters, 1}, {kCmdStack, 0}};
  for (const auto& c : cases) {
    if (CurrentForm()->id != kFormCalculator) {
      SwitchForm(kFormCalculator);
      HostPumpMessages();
    }
    ContextMenu(c.command);
    EXPECT_EQ(offered_, (std::vector<std::u16string>{u"Copy", u"Paste", u"Stack View", u"Registers"}));
    HostPumpMessages();
    ASSERT_NE(CurrentForm(), nullptr);
    EXPECT_EQ(CurrentForm()->id, kFormStack);
    EXPECT_EQ(stackViewPage(), c.page);
  }
  // Dismissed, it does nothing.
  SwitchForm(kFormCalculator);
  HostPumpMessages();
  ContextMenu(0);
  EXPECT_EQ(CurrentForm()->id, kFormCalculator);
}

// Each screen's bar has Help and Quit; the calculator's has Edit too. The
// menus name each command's key.
TEST_F(DesktopMenusTest, EveryScreensBarHasHelpAndQuitNamedWithTheirKeys) {
  Start();
  const struct {
    uint16_t form;
    bool edit;
  } screens[] = {{kFormCalculator, true}, {kFormStack, false}, {kFormProgramList, false}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.form);
    SwitchForm(s.form);
    HostPumpMessages();
    const HostWindow w = AppMainWindow();
    EXPECT_EQ(HostMenuBarTipForTesting(w, kCmdHelp), u"User Guide (F1)");
    EXPECT_EQ(HostMenuBarTipForTesting(w, kCmdKeyboardMap), u"Keyboard Map");
    EXPECT_EQ(HostMenuBarTipForTesting(w, kCmdAbout), u"About");
    EXPECT_EQ(HostMenuBarTipForTesting(w, kCmdQuit), u"Quit (Ctrl+Q)");
    EXPECT_EQ(HostMenuBarTipForTesting(w, kCmdCopy), s.edit ? u"Copy (Ctrl+C)" : u"");
    EXPECT_EQ(HostMenuBarTipForTesting(w, kCmdPaste), s.edit ? u"Paste (Ctrl+V)" : u"");
  }
  // Quit from the menu ends the application as Ctrl+Q does.
  SwitchForm(kFormCalculator);
  HostPumpMessages();
  Choose(kCmdQuit);
  HostMessage m;
  bool quit = false;
  while (!quit && HostPeekMessage(&m, true)) {
    if (m.type == kMsgQuit) quit = true;
    else HostProcessMessage(m);
  }
  EXPECT_TRUE(quit);
  EXPECT_EQ(AppMainWindow(), nullptr);
  AppStop();
  started_ = false;
}

}  // namespace
