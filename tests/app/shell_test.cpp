// The application shell: start-up and its failures, quitting and restoring
// the state, switching forms, command routing, settings changes.
#include <sys/stat.h>

#include <filesystem>

#include "host/help_viewer.h"
#include "host/menu_bar.h"
#include "host/sys/locale_separators.h"
#include "host/sys/utf8.h"
#include "platform/alerts.h"
#include "platform/prefs.h"
#include "tests/app/app_fixture.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/message_box_answer.h"
#include "ui/dialogs/dialog.h"
#include "ui/shell/menu_bar_builder.h"
#include "ui/tape/tape_form.h"

namespace {

// Runs the real application inside the test: start it, send a command, key or message, pump the
// queue, then read back the open form, the menu bar, the engine's levels and the recorded alerts.
// Modal forms and dialogs hold up the command that opened them, so those tests look at the screen
// from a hook that also posts the closing input. The hooks capture nothing and hand their findings
// back through static variables. A hook is taken out again before the results are checked, because
// a failed ASSERT leaves the test at once and would leave it installed for the next one.
class ShellTest : public AppTest {
 protected:
  // Gives 0 when no form is open, so a comparison with a form id fails cleanly and does not read
  // through a null pointer.
  uint16_t FormId() {
    Widget* form = CurrentForm();
    return form ? form->id : 0;
  }
  void Command(uint32_t command) {
    NotifyDispatch(8, command);
    // Whatever the command posted is handled here, so callers can check the outcome straight away.
    HostPumpMessages();
  }
  // Asks the host for the window and not the application for its pointer, so a window left behind
  // after quitting or a failed start is noticed.
  static bool MainWindowExists() { return HostFindWindow(u"NativePane", u"Numbrel Pro") != nullptr; }
};

TEST_F(ShellTest, StartsOnTheCalculatorWithTheDefaultSkin) {
  Start();
  EXPECT_EQ(FormId(), kCalcPaneId);
  EXPECT_EQ(currentColourSchemeId(), 1400);  // "Blue gold"
  EXPECT_EQ(MenuBarCurrent(AppMainWindow()), 125);
  EXPECT_TRUE(MainWindowExists());
  EXPECT_EQ(HostFocus(), CurrentFormWindow());
  EXPECT_TRUE(Recorded().alerts.empty());
  // The window fits the layout: the keypad ends at the bottom of the client area.
  HostRect client{};
  HostClientRect(AppMainWindow(), &client);
  EXPECT_EQ(client.right, kScreenWidth);
  EXPECT_EQ(client.bottom, 271);
}

TEST_F(ShellTest, QuittingSavesTheStateAndTheNextStartRestoresIt) {
  Start();
  // Enter puts 42 on the stack and the 7 starts a new entry: level 0 is then 7 and level 1 is 42.
  Type(u"42\r7");
  Quit();
  EXPECT_FALSE(MainWindowExists());
  // The engine outlives Quit within the test process. Without this reset the values could simply
  // be left over, and the restore would not be proved.
  CalcReset();
  ASSERT_EQ(CalcGetLevel(0), 0);
  Start();
  EXPECT_EQ(CalcGetLevel(0), 7);
  EXPECT_EQ(CalcGetLevel(1), 42);
  EXPECT_EQ(XText(), u"7");
}

// Settings are read only from regular files: the calculator's state record
// as a FIFO, with nothing writing to it, used to hold the start for ever.
// The calculator starts fresh instead, and the FIFO is still one after the
// state is saved at the end.
TEST_F(ShellTest, AStateRecordThatIsAFifoNeitherHoldsTheStartNorIsReplaced) {
  const std::string record = host::SettingsKeyFile(PrefKeyPath(FourCC("nbrQ"), 0));
  std::filesystem::create_directories(std::filesystem::path(record).parent_path());
  ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
  FifoWatch watch(record);
  Start();
  EXPECT_EQ(FormId(), kCalcPaneId);
  EXPECT_EQ(XText(), u"0");
  Type(u"42\r");
  // The state is not written there, and the quit says so; the user quits.
  static std::u16string told;
  told.clear();
  void* context = nullptr;
  const AlertPresenter before = AlertGetPresenter(&context);
  AlertSetPresenter(
      [](void*, const AlertMessage& m) {
        told = m.text;
        return 2;  // Quit
      },
      nullptr);
  Quit();
  AlertSetPresenter(before, context);
  EXPECT_NE(told.find(u"not a regular file"), std::u16string::npos) << Utf16ToUtf8(told);
  EXPECT_FALSE(watch.Stop()) << "the state record was opened";
  struct stat st;
  ASSERT_EQ(::lstat(record.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ShellTest, TheStoredLayoutIsUsedAndTheHandheldOnlyOneIsReplaced) {
  const struct {
    uint16_t stored, used;
  } cases[] = {{1300, 1300}, {1400, 1400}, {1000, 1300}};
  // The preference must be set before Start, which picks the layout from it, and each round quits
  // so that the next one starts afresh. A stored 1000 comes up as 1300; the other two are used as
  // stored.
  for (const auto& c : cases) {
    setLayoutPreference(c.stored);
    Start();
    ASSERT_NE(CalcPane(), nullptr) << c.stored;
    EXPECT_EQ(CalcPaneLayout(), c.used);
    EXPECT_NE(TheKeypad(), nullptr) << c.stored;
    Quit();
  }
}

TEST_F(ShellTest, MenuCommandsOpenTheirFormsAndComeBack) {
  Start();
  const struct {
    uint32_t command;
    uint16_t form;
    uint16_t bar;
    bool hasOk;  // a real screen with the title-bar OK; a stand-in goes back on a tap
  } cases[] = {{130, 5101, 126, true}, {140, 5001, 129, true}, {120, 5301, 131, true}};
  // Each round starts from the calculator and must end there: command 130, for example, opens form
  // 5101 under bar 126, and the OK brings back the calculator with bar 125.
  for (const auto& c : cases) {
    Command(c.command);
    EXPECT_EQ(FormId(), c.form) << c.command;
    EXPECT_EQ(MenuBarCurrent(AppMainWindow()), c.bar) << c.command;
    EXPECT_EQ(AppMainPane()->childCount, 1u);  // the calculator was closed first
    if (c.hasOk)
      EXPECT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kHostCommandDone)) << c.command;
    else
      HostPostMessage(CurrentFormWindow(), kMsgPenDown, 0, HostPackPoint(100, 100));
    HostPumpMessages();
    EXPECT_EQ(FormId(), kCalcPaneId) << c.command;
    EXPECT_EQ(MenuBarCurrent(AppMainWindow()), 125);
  }
}

TEST_F(ShellTest, ATapOnTheStackLinesOpensTheStackView) {
  Start();
  Display* d = TheDisplay();
  ASSERT_NE(d, nullptr);
  // Posts the event a tap produces, without pen coordinates. It leads to form 5001, the same one
  // command 140 opens above.
  HostPostMessage(d->window, kEvDisplayTapped, 0, 0);
  HostPumpMessages();
  EXPECT_EQ(FormId(), 5001);
}

TEST_F(ShellTest, RclRclOpensTheRegisterView) {
  Start();
  Press(34);
  Press(34);
  EXPECT_EQ(FormId(), kFormStack);
}

TEST_F(ShellTest, AFormThatIsNotKnownReportsOutOfMemory) {
  Start();
  OpenForm(4242);
  HostPumpMessages();
  // Fatal, because the next line indexes the first alert.
  ASSERT_EQ(Recorded().alerts.size(), 1u);
  EXPECT_NE(Recorded().alerts[0].find(u"Out of memory."), std::u16string::npos);
  // The old form is closed before the new one is made, so a failed switch leaves no form at all.
  // The application must still be able to open the calculator from that state.
  EXPECT_EQ(AppMainPane()->childCount, 0u);  // only the main window remains
  OpenForm(kFormCalculator);
  HostPumpMessages();
  EXPECT_EQ(FormId(), kCalcPaneId);
}

TEST_F(ShellTest, PreferencesRunModallyOverTheCalculatorUntilDismissed) {
  Start();
  static uint16_t shownOver = 0;
  static uint16_t barDuring = 0;
  // Runs while the form is up and Command has not yet returned. Escape is posted, not handled on
  // the spot, so it reaches the modal loop after the hook is done; without it that loop would go
  // on waiting.
  AppSetModalStartHook([](HostWindow window) {
    shownOver = CurrentForm() ? CurrentForm()->id : 0;
    barDuring = MenuBarCurrent(AppMainWindow());
    HostPostMessage(window, kMsgKeyDown, kKeyEscape, 0);  // the user cancels
  });
  Command(kCmdPreferencesForm);
  AppSetModalStartHook(nullptr);
  EXPECT_EQ(shownOver, kCalcPaneId);  // the calculator stayed open under it
  EXPECT_EQ(barDuring, 129);
  EXPECT_EQ(FormId(), kCalcPaneId);
  EXPECT_EQ(AppMainPane()->childCount, 1u);  // and the pane is gone
  EXPECT_EQ(MenuBarCurrent(AppMainWindow()), 125);
}

TEST_F(ShellTest, ThePreferencesKeyWhileThePreferencesShowDoesNotOpenThemAgain) {
  Start();
  static int opened = 0;
  // A static is initialised once per process, so a repeated run would otherwise go on counting
  // from the last one.
  opened = 0;
  AppSetModalStartHook([](HostWindow window) {
    ++opened;
    // Sent from inside the first form's start. A second form would run this hook again and push
    // the count past 1.
    NotifyDispatch(8, kCmdPreferencesForm);  // Ctrl+, once more
    HostPostMessage(window, kMsgKeyDown, kKeyEscape, 0);
  });
  Command(kCmdPreferencesForm);
  AppSetModalStartHook(nullptr);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(AppMainPane()->childCount, 1u);
  EXPECT_EQ(FormId(), kCalcPaneId);
}

TEST_F(ShellTest, TheCommandBarsTipsNameTheKeysOfTheirCommands) {
  Start();
  struct Case {
    uint32_t command;
    const char16_t* tip;
  } const cases[] = {{kCmdPreferencesForm, u"Preferences (Ctrl+,)"}, {kCmdStackView, u"Stack"},
                     {kCmdHistoryTape, u"History Tape (Ctrl+T)"},
                     {kCmdAbout, u"About"}};
  for (const Case& c : cases)
    EXPECT_EQ(HostMenuBarTipForTesting(AppMainWindow(), static_cast<uint16_t>(c.command)), c.tip) << c.command;
}

TEST_F(ShellTest, HelpWithoutABrowserSaysWhereTheGuideIs) {
  Start();
  HostHelpSetFolderForTesting(NUMBREL_HELP_DIR);
  // Returning false plays the part of a browser that could not be launched, which leads to the
  // message box.
  HostHelpSetLauncherForTesting([](const std::string&) { return false; });
  // Must exist before the command, since the box comes up while the command runs.
  MessageBoxAnswerer answer(u"OK");
  Command(kCmdHelp);
  const MessageBoxSeen& seen = answer.seen();
  HostHelpSetLauncherForTesting(nullptr);
  HostHelpSetFolderForTesting("");
  ASSERT_TRUE(seen.shown);
  const std::u16string page = u"/Numbrel Pro help.htm";
  // Guards the subtraction below: with a shorter text the unsigned result would wrap round and
  // substr would throw. Only the end is compared, as the folder in front depends on the build.
  ASSERT_GE(seen.detail.size(), page.size());
  EXPECT_EQ(seen.detail.substr(seen.detail.size() - page.size()), page);
  EXPECT_EQ(FormId(), kCalcPaneId);  // and the calculator goes on
}

TEST_F(ShellTest, AboutRunsItsDialogAndOkClosesIt) {
  Start();
  struct Seen {
    std::u16string caption, name;
    uint16_t bar = 0;
  };
  static Seen seen;
  seen = Seen{};
  DialogSetOpenHookForTesting(
      [](HostWindow dialog, void*) {
        char16_t text[64] = {};
        // The caption belongs to the frame around the dialog, while the controls are children of
        // the dialog itself.
        HostGetText(DialogFrame(dialog), text, 64);
        seen.caption = text;
        HostGetText(HostChildById(dialog, 401), text, 64);
        seen.name = text;
        seen.bar = MenuBarCurrent(AppMainWindow());
        // The user presses OK.
        HostPostMessage(dialog, kMsgCommand, 1, reinterpret_cast<uintptr_t>(HostChildById(dialog, 1)));
      },
      nullptr);
  Command(kCmdAbout);
  DialogSetOpenHookForTesting(nullptr, nullptr);
  EXPECT_EQ(seen.caption, u"About");
  EXPECT_EQ(seen.name, u"Numbrel Pro");
  EXPECT_EQ(seen.bar, 129);
  EXPECT_EQ(MenuBarCurrent(AppMainWindow()), 125);  // back to the calculator's bar
  EXPECT_EQ(FormId(), kCalcPaneId);
}

TEST_F(ShellTest, ASettingsChangeRereadsTheSeparatorsButNotAnInputPanelChange) {
  Start();
  char16_t decimal = 0, thousands = 0;
  HostLocaleSeparators(&decimal, &thousands);
  // Picks a separator the locale does not use: a comma if it has a point, otherwise a point. Were
  // they equal, the test could not tell a reread from no change.
  const char16_t other = decimal == u'.' ? u',' : u'.';
  CalcSetSeparators(other, u'\'');
  // The input panel's change must leave the separators set above alone; the same message with 0
  // then brings back both of the locale's.
  HostPostMessage(AppMainWindow(), kMsgSettingChange, kSettingInputPanel, 0);
  HostPumpMessages();
  EXPECT_EQ(CalcGetDecimalSeparator(), other);
  HostPostMessage(AppMainWindow(), kMsgSettingChange, 0, 0);
  HostPumpMessages();
  EXPECT_EQ(CalcGetDecimalSeparator(), decimal);
  EXPECT_EQ(CalcGetThousandsSeparator(), thousands);
}

TEST_F(ShellTest, HelpOpensTheBundledPageAtItsContents) {
  Start();
  HostHelpSetFolderForTesting(NUMBREL_HELP_DIR);
  std::string opened;
  static std::string* sink = nullptr;
  // The launcher captures nothing, so it reaches the local string through this static pointer. It
  // has to be set before the command and the launcher removed before the string goes out of scope.
  sink = &opened;
  HostHelpSetLauncherForTesting([](const std::string& url) {
    *sink = url;
    return true;
  });
  Command(kCmdHelp);
  HostHelpSetLauncherForTesting(nullptr);
  HostHelpSetFolderForTesting("");
  EXPECT_NE(opened.find("help.htm#Main_Contents"), std::string::npos) << opened;
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(opened.rfind("file://", 0), 0u) << opened;
}

// A well-formed record naming a colour scheme or a layout this version does
// not have (another version wrote it, or a hand) is read as a damaged record
// is: the defaults, and the calculator starts. Such a scheme used to stop
// every start with "Skin resource not found", such a layout to leave an
// empty window with "Out of memory.".
TEST_F(ShellTest, AnUnknownSchemeOrLayoutInTheSettingsFallsBackToTheDefaults) {
  const struct {
    uint16_t record;
    uint16_t id;
  } cases[] = {{kSchemePrefId, 4321},   {kSchemePrefId, 0},    {kSchemePrefId, 0xFFFF},
               {kSchemePrefId, 1600},   {kLayoutPrefId, 4242}, {kLayoutPrefId, 0},
               {kLayoutPrefId, 1100},   // a display's id, not a layout's
               {kLayoutPrefId, 1500}};  // a colour scheme's
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "record " << c.record << " holding " << c.id);
    const uint8_t data[2] = {static_cast<uint8_t>(c.id & 0xFF), static_cast<uint8_t>(c.id >> 8)};
    PrefSet(kSkinPrefCreator, c.record, kSkinPrefVersion, data, sizeof data);
    Recorded().alerts.clear();
    Start();
    EXPECT_TRUE(Recorded().alerts.empty()) << (Recorded().alerts.empty() ? "" : Utf16ToUtf8(Recorded().alerts[0]));
    EXPECT_EQ(FormId(), kCalcPaneId);
    EXPECT_EQ(currentColourSchemeId(), kDefaultColourScheme);
    EXPECT_EQ(CalcPaneLayout(), kDefaultLayout);
    EXPECT_NE(TheKeypad(), nullptr);
    Quit();
    std::filesystem::remove(host::SettingsKeyFile(PrefKeyPath(kSkinPrefCreator, c.record)));
  }
}

TEST_F(ShellTest, ASchemeChangeRepaintsEveryKeypad) {
  Start();
  Keypad* k = TheKeypad();
  // Lets the first paint happen, so there is an image for the scheme change to drop.
  HostPumpMessages();
  ASSERT_NE(k->image, nullptr);  // painted once into its image
  ASSERT_TRUE(loadColourScheme(1000));
  EXPECT_EQ(k->image, nullptr);
  HostRect waiting{};
  // Checked before pumping: the windows are only marked for repainting at this point, and the new
  // image appears once the queue has run.
  EXPECT_TRUE(HostUpdateRect(k->window, &waiting));
  EXPECT_TRUE(HostUpdateRect(TheDisplay()->window, &waiting));
  HostPumpMessages();
  EXPECT_NE(k->image, nullptr);
}

}  // namespace
