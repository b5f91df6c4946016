// The program debugger through the whole application: programs imported as
// texts and made the open set, the form opened as the calculator and the
// program list open it, driven by pen taps on its step list, breakpoint
// column and tabs, its commands and keys; what the runner, the program's
// breakpoints and the stored view state look like afterwards.
#include <QImage>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/number_format.h"
#include "engine/operations.h"
#include "host/controls.h"
#include "host/menu_bar.h"
#include "host/qt/host_internal.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/function_set_catalog.h"
#include "programs/program.h"
#include "programs/runner.h"
#include "programs/step_codec.h"
#include "tests/app/app_fixture.h"
#include "ui/dialogs/dialog.h"
#include "ui/debugger/breakpoint_condition_dialog.h"
#include "ui/debugger/debugger_form.h"
#include "ui/dialogs/control_ops.h"
#include "ui/editor/editor_form.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_files.h"
#include "ui/program_list/program_list.h"
#include "ui/tables/scroll_table.h"

namespace {

constexpr char16_t kProblem[] = u"Problem: Problem with debugger or function set.";

constexpr char kTwoSteps[] = "program Two\nstack 16\nlabel  FUN1\nreturn\n";
constexpr char kConstants[] = "program Consts\nstack 16\nlabel  A\n=5\n=7\n=9\nreturn\n";
constexpr char kOnKey[] = "program Keyed\nstack 16\nlabel  SQ  [key g 7]\n=3\nsq\nreturn\n";
constexpr char kBranches[] =
    "program Branches\nstack 16\nlabel  A\nif x>0\n  =1\nelseif x=0\n  =2\nendif\nreturn\n";

class DebuggerTest : public AppTest {
 protected:
  // One image pixel per device pixel, so the marks have their drawn sizes.
  void SetUp() override {
    AppTest::SetUp();
    HostSetZoom(1);
  }
  void TearDown() override {
    HostSetZoom(2);
    AppTest::TearDown();
  }
  void Import(const std::string& text) {
    const std::string path = home_.path() + "/in.nbr";
    std::ofstream(path) << text;
    int32_t row = -1;
    std::string message;
    ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  }
  // Starts the application with the program of text the open set, then opens
  // the debugger from the calculator.
  void Debug(const std::string& text, const std::u16string& name) {
    Start();
    Import(text);
    CalcSetFunctionSet(0, name);
    HostPumpMessages();
    ASSERT_TRUE(RunnerIsLoaded());
    Open();
  }
  void Open(uint16_t from = kFormCalculator) {
    DebuggerOpen(from);
    HostPumpMessages();
    ASSERT_NE(DebuggerForm(), nullptr);
  }
  void Command(uint32_t command) {
    NotifyDispatch(8, command);
    HostPumpMessages();
  }
  uint16_t FormId() { return CurrentForm() ? CurrentForm()->id : 0; }
  ScrollTable* Steps() { return DebuggerStepTable(); }
  int32_t StepSelection() { return selection(Steps(), nullptr); }
  static void PenAt(HostWindow window, int32_t x, int32_t y) {
    HostPostMessage(window, kMsgPenDown, 0, HostPackPoint(x, y));
    HostPostMessage(window, kMsgPenUp, 0, HostPackPoint(x, y));
    HostPumpMessages();
  }
  // The breakpoint column of a step, device pixels in the table's window.
  HostRect Column(int32_t row) {
    ensureVisible(Steps(), row);
    int32_t left = 0, right = 0;
    DebuggerBreakpointColumn(row, &left, &right);
    const Rect r = rowRect(Steps(), row);
    return {LogicalToDevice(left), LogicalToDevice(r.top), LogicalToDevice(right), LogicalToDevice(r.bottom)};
  }
  void TapColumn(int32_t row) {
    const HostRect c = Column(row);
    PenAt(Steps()->window, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
  }
  // A tap on the step's text, which chooses the row.
  void TapStep(int32_t row) {
    ensureVisible(Steps(), row);
    const Rect r = rowRect(Steps(), row);
    PenAt(Steps()->window, LogicalToDevice(r.right) - 10, LogicalToDevice((r.top + r.bottom) / 2));
  }
  void Key(uint32_t key) {
    HostPostMessage(Steps()->window, kMsgKeyDown, key, 0);
    HostPostMessage(Steps()->window, kMsgKeyUp, key, 0);
    HostPumpMessages();
  }
  void Char(char16_t c) {
    HostPostMessage(Steps()->window, kMsgChar, c, 0);
    HostPumpMessages();
  }
  // Pixels of one colour inside a rectangle of the step list as drawn.
  int CountColour(const HostRect& r, QRgb colour) {
    HostUpdateWindow(Steps()->window);
    const std::string path = home_.path() + "/steps.png";
    EXPECT_TRUE(HostSaveWindowPng(Steps()->window, path.c_str()));
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (x < image.width() && y < image.height() && image.pixel(x, y) == colour) ++n;
    return n;
  }
  int RedIn(int32_t row) { return CountColour(Column(row), qRgb(255, 0, 0)); }
  NativeWidget* Frame() {
    return static_cast<NativeWidget*>(findChild(DebuggerForm(), FourCC("Fram"), kDebuggerTabs));
  }
  void TapTab(int32_t index) {
    HostRect r{};
    ASSERT_TRUE(hostqt::TabRect(Frame()->window, index, &r));
    PenAt(Frame()->window, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::vector<uint8_t> AppInfoOf(const std::u16string& name) {
    Program* p = nullptr;
    EXPECT_EQ(ProgramOpenByName(name, kDbModeReadOnly, &p), ERR_NONE);
    if (!p) return {};
    std::vector<uint8_t> bytes;
    if (Handle block = DbGetAppInfo(ProgramDatabase(p))) {
      const auto* data = static_cast<const uint8_t*>(HandleLock(block));
      bytes.assign(data, data + HandleSize(block));
      HandleUnlock(block);
    }
    ProgramClose(p);
    return bytes;
  }
};

// With only the built-in set there is nothing to debug: the problem is
// reported and the form that opened the debugger comes back.
TEST_F(DebuggerTest, WithNoUserSetItReportsAProblemAndGoesBack) {
  Start();
  for (uint16_t from : {kFormCalculator, kFormProgramList}) {
    Recorded().alerts.clear();
    DebuggerOpen(from);
    HostPumpMessages();
    EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{kProblem}) << from;
    EXPECT_EQ(FormId(), from == kFormCalculator ? kCalcPaneId : kFormProgramList);
    EXPECT_TRUE(IsBuiltInSetName(CalcGetFunctionSetName()));
    EXPECT_FALSE(RunnerIsLoaded());
  }
}

// Rows 001 and 002 with the position on the first; a tap in the second's
// breakpoint column sets a breakpoint there without moving the position,
// and the closed program keeps it in its application-info block.
TEST_F(DebuggerTest, ATwoStepProgramShowsItsRowsAndKeepsABreakpointTapped) {
  Debug(kTwoSteps, u"nbrQTwo");
  EXPECT_EQ(FormId(), kFormProgramDebugger);
  ASSERT_EQ(Steps()->rowCount, 2);
  EXPECT_EQ(DebuggerStepNumber(0), u"001");
  EXPECT_EQ(DebuggerStepNumber(1), u"002");
  EXPECT_EQ(DebuggerStepNumber(999), u"1000");
  EXPECT_EQ(DebuggerStepText(0), u"label  FUN1");
  EXPECT_EQ(DebuggerStepText(1), u"return");
  EXPECT_EQ(StepSelection(), 0) << "the R row";
  EXPECT_EQ(DebuggerPositionRow(), 0);
  EXPECT_EQ(RedIn(0), 0);
  EXPECT_EQ(RedIn(1), 0);

  TapColumn(1);
  EXPECT_EQ(ProgramBreakpoints(RunnerProgram()), std::vector<uint16_t>{1});
  EXPECT_EQ(StepSelection(), 0) << "the tap is not a choice of the row";
  EXPECT_EQ(DebuggerPositionRow(), 0);
  EXPECT_EQ(RedIn(1), 25) << "a red square of 5 by 5";
  EXPECT_EQ(RedIn(0), 0);

  Command(kCmdDebuggerOk);
  EXPECT_NE(CalcPane(), nullptr);
  ASSERT_EQ(RunnerUnload(), ERR_NONE);
  EXPECT_EQ(AppInfoOf(u"nbrQTwo"), (std::vector<uint8_t>{0, 1, 0, 1}));

  // A second tap takes it away again.
  CalcSetFunctionSet(0, kBuiltInFunctionSet);
  CalcSetFunctionSet(0, u"nbrQTwo");
  HostPumpMessages();
  Open();
  EXPECT_EQ(ProgramBreakpoints(RunnerProgram()), std::vector<uint16_t>{1}) << "loaded with the program";
  TapColumn(1);
  EXPECT_TRUE(ProgramBreakpoints(RunnerProgram()).empty());
  EXPECT_EQ(RedIn(1), 0);
}

// Step runs exactly the selected step; a second Step returns from the top
// level and the program is ready, with no row selected.
TEST_F(DebuggerTest, StepTwiceReturnsFromTheTopLevel) {
  Debug(kTwoSteps, u"nbrQTwo");
  EXPECT_TRUE(HostMenuBarIsChecked(AppMainWindow(), kCmdDebuggerOff));
  Command(kCmdDebuggerStep);
  EXPECT_EQ(RunnerState(), kRunSuspended);
  EXPECT_EQ(DebuggerPositionRow(), 1);
  EXPECT_EQ(StepSelection(), 1) << "R moved to 002";
  EXPECT_TRUE(HostMenuBarIsChecked(AppMainWindow(), kCmdDebuggerOn)) << "Step leaves the mode on";
  Command(kCmdDebuggerStep);
  EXPECT_EQ(RunnerState(), kRunReady);
  EXPECT_EQ(RunnerReturnDepth(), 0);
  // Nothing selected: Step and Go do nothing.
  select(Steps(), -1);
  const uint32_t position = RunnerPosition();
  Command(kCmdDebuggerGo);
  Command(kCmdDebuggerStep);
  EXPECT_EQ(RunnerState(), kRunReady);
  EXPECT_EQ(RunnerPosition(), position);
}

// Go runs the step it starts from even when that step has a breakpoint, and
// stops at the next one; choosing a row moves the position there.
TEST_F(DebuggerTest, GoFromABreakpointRowExecutesThatRow) {
  Debug(kConstants, u"nbrQConsts");
  TapColumn(1);
  TapColumn(2);
  TapStep(1);
  EXPECT_EQ(StepSelection(), 1);
  EXPECT_EQ(DebuggerPositionRow(), 1);
  Command(kCmdDebuggerGo);
  EXPECT_EQ(RunnerState(), kRunSuspended);
  EXPECT_EQ(DebuggerPositionRow(), 2);
  EXPECT_EQ(CalcGetX(), 5.0);
  EXPECT_EQ(DebuggerViewValue(kViewStack, 15), FormatLevel(0, 2));
  Command(kCmdDebuggerGo);
  EXPECT_EQ(CalcGetX(), 9.0);
  // Under breakpoints a finished run stands stopped, on its RETURN.
  EXPECT_EQ(RunnerState(), kRunStopped);
  EXPECT_EQ(StepSelection(), 4);
}

// The keys of a desktop: F9 toggles the selected step's breakpoint, S steps
// and F10 steps over (the same on steps that are no GOSUB), G and F5 go, Up
// and Down move the position, Escape leaves.
TEST_F(DebuggerTest, KeysStepGoAndToggleBreakpoints) {
  Debug(kConstants, u"nbrQConsts");
  Key(kKeyDown);
  EXPECT_EQ(DebuggerPositionRow(), 1) << "a selection moved by the keys moves the position";
  Key(kKeyF1 + 8);
  EXPECT_EQ(ProgramBreakpoints(RunnerProgram()), std::vector<uint16_t>{1});
  Key(kKeyUp);
  Char(u's');
  EXPECT_EQ(DebuggerPositionRow(), 1);
  Key(kKeyF1 + 9);
  EXPECT_EQ(DebuggerPositionRow(), 2);
  EXPECT_EQ(CalcGetX(), 5.0);
  Key(kKeyUp);
  Key(kKeyF1 + 8);
  EXPECT_TRUE(ProgramBreakpoints(RunnerProgram()).empty());
  Key(kKeyF1 + 4);
  EXPECT_EQ(RunnerState(), kRunStopped);
  EXPECT_EQ(CalcGetX(), 9.0);
  Key(kKeyEscape);
  EXPECT_NE(CalcPane(), nullptr);
}

// With On, a run from the keypad stops at a breakpoint and the debugger
// opens by itself on the step it stopped at; its OK goes back to the
// calculator.
TEST_F(DebuggerTest, OnMakesARunFromAKeyStopAtABreakpointAndOpenTheDebugger) {
  Debug(kOnKey, u"nbrQKeyed");
  TapColumn(2);
  Command(kCmdDebuggerOn);
  EXPECT_EQ(RunnerMode(), kModeBreak);
  EXPECT_TRUE(HostMenuBarIsChecked(AppMainWindow(), kCmdDebuggerOn));
  EXPECT_FALSE(HostMenuBarIsChecked(AppMainWindow(), kCmdDebuggerOff));
  Command(kCmdDebuggerOk);
  ASSERT_NE(CalcPane(), nullptr);
  EXPECT_EQ(RunnerMode(), kModeBreak) << "the mode outlives the form";
  Press(kUserKeyBase + 0);
  HostPumpMessages();
  ASSERT_EQ(FormId(), kFormProgramDebugger);
  EXPECT_EQ(RunnerState(), kRunSuspended);
  EXPECT_EQ(DebuggerPositionRow(), 2);
  EXPECT_EQ(StepSelection(), 2);
  EXPECT_EQ(CalcGetX(), 3.0);
  EXPECT_TRUE(HostMenuBarIsChecked(AppMainWindow(), kCmdDebuggerOn));
  Command(kCmdDebuggerGo);
  EXPECT_EQ(CalcGetX(), 9.0);
  Command(kCmdDebuggerOff);
  EXPECT_EQ(RunnerMode(), kModeNormal);
  Command(kCmdDebuggerOk);
  EXPECT_NE(CalcPane(), nullptr);
  // Off: the key runs through.
  Press(kUserKeyBase + 0);
  HostPumpMessages();
  EXPECT_NE(CalcPane(), nullptr);
  EXPECT_EQ(CalcGetX(), 9.0);
}

// The tabs are Reg, Stk and Var in that order; each view names its rows
// and shows the values.
TEST_F(DebuggerTest, TheViewsListRegistersStackLevelsAndVariables) {
  Debug(kTwoSteps, u"nbrQTwo");
  ASSERT_EQ(HostTabCount(Frame()->window), 4);
  EXPECT_EQ(HostTabData(Frame()->window, kViewRegisters), 5205u);
  EXPECT_EQ(HostTabData(Frame()->window, kViewStack), 5206u);
  EXPECT_EQ(HostTabData(Frame()->window, kViewVariables), 5207u);
  ScrollTable* view = DebuggerViewTable();
  EXPECT_EQ(DebuggerCurrentView(), kViewRegisters);
  EXPECT_EQ(view->rowCount, 20);

  const struct {
    int view;
    int rows;
    int row;
    const char16_t* name;
  } cases[] = {{kViewRegisters, 20, 0, u"00"}, {kViewRegisters, 20, 19, u"19"}, {kViewStack, 16, 0, u"15"},
               {kViewStack, 16, 11, u"04"},    {kViewStack, 16, 12, u"t"},       {kViewStack, 16, 15, u"x"},
               {kViewVariables, 1024, 0, u"A"}, {kViewVariables, 1024, 25, u"Z"}, {kViewVariables, 1024, 26, u"26"},
               {kViewVariables, 1024, 1023, u"1023"}};
  for (const auto& c : cases) {
    TapTab(c.view);
    EXPECT_EQ(DebuggerCurrentView(), c.view);
    EXPECT_EQ(view->rowCount, c.rows);
    EXPECT_EQ(DebuggerViewName(c.view, c.row), c.name) << c.view << " " << c.row;
  }
  CalcPush(2.5);
  ProgramSetVariable(RunnerProgram(), 26, 4.25);
  EXPECT_EQ(DebuggerViewValue(kViewStack, 15), FormatLevel(0, 2));
  EXPECT_EQ(DebuggerViewValue(kViewRegisters, 3), FormatRegister(3, 2));
  EXPECT_EQ(DebuggerViewValue(kViewVariables, 26), FormatValue(4.25, 0));
  EXPECT_EQ(DebuggerViewValue(kViewVariables, 27), FormatValue(0.0, 0)) << "unset";
}

// A label's text ends before its "(" in the debugger, not in the editor;
// Edit Program opens the editor on the loaded program and comes back.
TEST_F(DebuggerTest, ALabelWithParenthesesAndEditProgram) {
  Debug("program Sub\nstack 16\nlabel  SUB(2)\nreturn\n", u"nbrQSub");
  EXPECT_EQ(DebuggerStepText(0), u"label  SUB");
  TapColumn(1);
  Command(kCmdDebuggerEdit);
  ASSERT_EQ(FormId(), kFormEditor);
  EXPECT_EQ(EditorStepRowText(0), u"label  SUB(2)");
  Command(kCmdEditorOk);
  ASSERT_EQ(FormId(), kFormProgramDebugger) << "the editor goes back to the debugger";
  EXPECT_EQ(ProgramBreakpoints(RunnerProgram()), std::vector<uint16_t>{1}) << "kept through the editor";
  Command(kCmdDebuggerOk);
  EXPECT_NE(CalcPane(), nullptr) << "still the form that opened it first";
}

// An ELSEIF's row stands for its embedded IF: a breakpoint there stops a run
// whose IF was false, and choosing the row puts the position on the IF.
TEST_F(DebuggerTest, AnElseIfRowStandsForItsEmbeddedIf) {
  Debug(kBranches, u"nbrQBranches");
  Program* p = RunnerProgram();
  TapColumn(3);
  CalcPush(0);
  Command(kCmdDebuggerGo);
  EXPECT_EQ(RunnerState(), kRunSuspended);
  EXPECT_EQ(RunnerPosition(), ProgramStepAt(p, 3) + 4);
  EXPECT_EQ(DebuggerPositionRow(), 3);
  EXPECT_EQ(StepSelection(), 3);
  Command(kCmdDebuggerStep);
  EXPECT_EQ(DebuggerPositionRow(), 4) << "x=0 held";

  TapStep(3);
  EXPECT_EQ(RunnerPosition(), ProgramStepAt(p, 3) + 4);
  EXPECT_EQ(StepSelection(), 3);
}

// The view and the rows on top are kept as preference 5200 across a restart;
// a record of another version is ignored.
TEST_F(DebuggerTest, TheViewStateSurvivesARestart) {
  Debug(kTwoSteps, u"nbrQTwo");
  TapTab(kViewVariables);
  scrollTo(DebuggerViewTable(), 30);
  Command(kCmdDebuggerOk);
  Quit();

  Start();
  const DebuggerViewState stored = DebuggerReadViewState();
  EXPECT_EQ(stored.view, kViewVariables);
  EXPECT_EQ(stored.variableTop, 30);
  Open();
  EXPECT_EQ(DebuggerCurrentView(), kViewVariables);
  EXPECT_EQ(HostTabSelection(Frame()->window), kViewVariables);
  EXPECT_EQ(DebuggerViewTable()->rowCount, 1024);
  EXPECT_EQ(DebuggerViewTable()->topRow, 30);
  Command(kCmdDebuggerOk);

  const uint8_t other[8] = {0, 0, 5, 0, 0, 0, 2, 0};
  for (uint16_t version : {0x0FFF, 0x1001}) {
    PrefSet(FourCC("nbrQ"), kDebuggerPrefId, version, other, sizeof other);
    const DebuggerViewState state = DebuggerReadViewState();
    EXPECT_EQ(state.view, kViewRegisters) << version;
    EXPECT_EQ(state.variableTop, 0) << version;
  }
  // A view number no tab has is the first view.
  const uint8_t wild[8] = {0, 0, 0, 0, 0, 0, 7, 0};
  PrefSet(FourCC("nbrQ"), kDebuggerPrefId, kDebuggerPrefVersion, wild, sizeof wild);
  EXPECT_EQ(DebuggerReadViewState().view, kViewRegisters);
}

// The calculator's and the program list's Debug Program open the real form,
// and OK goes back to where it came from.
TEST_F(DebuggerTest, DebugProgramOpensItFromTheCalculatorAndTheList) {
  Start();
  Import(kTwoSteps);
  CalcSetFunctionSet(0, u"nbrQTwo");
  HostPumpMessages();
  Command(kCmdListDebug);
  ASSERT_EQ(FormId(), kFormProgramDebugger);
  Command(kCmdDebuggerOk);
  ASSERT_NE(CalcPane(), nullptr);

  Command(kCmdProgramList);
  ASSERT_EQ(FormId(), kFormProgramList);
  auto* list = static_cast<NativeWidget*>(findChild(CurrentForm(), FourCC("LVue"), kProgramListView));
  ASSERT_NE(list, nullptr);
  int32_t row = -1;
  for (int32_t i = 0; i < HostListCount(list->window); ++i)
    if (ProgramListCellText(i, 0) == u"Two") row = i;
  ASSERT_GE(row, 0);
  ASSERT_TRUE(HostListSelect(list->window, row));
  Command(kCmdListDebug);
  ASSERT_EQ(FormId(), kFormProgramDebugger);
  EXPECT_EQ(Steps()->rowCount, 2);
  Command(kCmdDebuggerOk);
  EXPECT_EQ(FormId(), kFormProgramList);
}

// A taller window gives the lists the extra height and moves the tabs down.
TEST_F(DebuggerTest, TheListsTakeUpAChangeOfHeight) {
  Debug(kTwoSteps, u"nbrQTwo");
  Rect steps, view, tabs, form;
  Steps()->ops->getBounds(Steps(), &steps);
  DebuggerViewTable()->ops->getBounds(DebuggerViewTable(), &view);
  Frame()->ops->getBounds(Frame(), &tabs);
  DebuggerForm()->ops->getBounds(DebuggerForm(), &form);
  const int32_t change = 40 * OnePixel();
  DebuggerForm()->ops->setFrame(DebuggerForm(), form.left, form.top, RectWidth(form), RectHeight(form) + change);
  Rect after;
  Steps()->ops->getBounds(Steps(), &after);
  EXPECT_EQ(RectHeight(after), RectHeight(steps) + change);
  DebuggerViewTable()->ops->getBounds(DebuggerViewTable(), &after);
  EXPECT_EQ(RectHeight(after), RectHeight(view) + change);
  Frame()->ops->getBounds(Frame(), &after);
  EXPECT_EQ(after.top, tabs.top + change);
  EXPECT_EQ(RectHeight(after), RectHeight(tabs));
}

// Edit Program on a set whose record no longer reads (its code length runs
// past the record): the alert says so and the debugger stays, with nothing
// left to show or run.
TEST_F(DebuggerTest, EditProgramOnACorruptedSetReportsItAndStays) {
  Debug(kTwoSteps, u"nbrQTwo");
  Program* p = RunnerProgram();
  uint8_t* bytes = ProgramMutableBytes(p);
  bytes[4] = 0x7F;  // the code length
  bytes[5] = 0xFF;
  // Into the file: unloading the run for the editor writes back only
  // variables, never the program.
  ProgramMarkModified(p);
  ASSERT_EQ(ProgramSave(p), ERR_NONE);
  Recorded().alerts.clear();
  Command(kCmdDebuggerEdit);
  EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{u"Problem: Function set corrupted and cannot be edited."});
  ASSERT_EQ(FormId(), kFormProgramDebugger);
  EXPECT_FALSE(RunnerIsLoaded());
  EXPECT_EQ(Steps()->rowCount, 0);
  Command(kCmdDebuggerStep);
  Command(kCmdDebuggerGo);
  HostUpdateWindow(Steps()->window);
  Command(kCmdDebuggerOk);
  EXPECT_EQ(FormId(), kCalcPaneId);
}

// "-e-" after a cancelled PROMPT: Step and Go clear it, as a key of the
// calculator would, and run (the prompt asks again).
TEST_F(DebuggerTest, StepAndGoClearAnErrorAndRun) {
  Debug("program Ask\nstack 16\nlabel  A\nprompt Value?\n=2\nreturn\n", u"nbrQAsk");
  static std::vector<int32_t> answers;  // the Input dialog's, in turn
  static int asked;
  answers.clear();
  asked = 0;
  DialogSetOpenHookForTesting(
      [](HostWindow dialog, void*) {
        const int32_t answer = asked < static_cast<int>(answers.size()) ? answers[asked] : 2;
        ++asked;
        DialogEnd(dialog, answer);
      },
      nullptr);
  answers = {2};  // Cancel
  Command(kCmdDebuggerGo);
  ASSERT_EQ(asked, 1);
  EXPECT_TRUE(CalcTestStatus(kStatusError)) << "-e-";
  EXPECT_EQ(DebuggerPositionRow(), 1) << "on the prompt";

  answers = {2, 1};  // then Enter
  Command(kCmdDebuggerStep);
  EXPECT_EQ(asked, 2) << "Step asked again";
  EXPECT_FALSE(CalcTestStatus(kStatusError));
  EXPECT_EQ(DebuggerPositionRow(), 2) << "and went on";

  TapStep(1);
  answers = {2, 1, 2, 1};
  Command(kCmdDebuggerStep);
  ASSERT_TRUE(CalcTestStatus(kStatusError));
  Command(kCmdDebuggerGo);
  EXPECT_EQ(asked, 4);
  EXPECT_FALSE(CalcTestStatus(kStatusError));
  EXPECT_EQ(CalcGetX(), 2.0) << "Go ran to the end";
  EXPECT_EQ(RunnerState(), kRunStopped);
  DialogSetOpenHookForTesting(nullptr, nullptr);
}

// A breakpoint belongs to its step: a step inserted above it in the editor
// leaves it on the same step, which a run then stops at.
TEST_F(DebuggerTest, ABreakpointStaysOnItsStepWhenTheEditorInsertsAboveIt) {
  Debug(kConstants, u"nbrQConsts");
  TapColumn(2);  // =7
  ASSERT_EQ(DebuggerStepText(2), u"=7");
  Command(kCmdDebuggerEdit);
  ASSERT_EQ(FormId(), kFormEditor);
  select(EditorStepTable(), 0);
  for (int i = 0; i < CategoryCount(EditorCategory()); ++i)
    if (CategoryMember(EditorCategory(), i) == step::kBeep) select(EditorCatalogueTable(), i);
  Command(kCmdEditorInsert);
  ASSERT_EQ(EditorStepRowText(1), u"beep");
  Command(kCmdEditorOk);
  ASSERT_EQ(FormId(), kFormProgramDebugger);
  ASSERT_EQ(ProgramBreakpoints(RunnerProgram()).size(), 1u);
  EXPECT_EQ(DebuggerStepText(ProgramBreakpoints(RunnerProgram())[0]), u"=7");
  EXPECT_EQ(RedIn(3), 25);
  EXPECT_EQ(RedIn(2), 0);
  TapStep(0);
  Command(kCmdDebuggerGo);
  EXPECT_EQ(RunnerState(), kRunSuspended);
  EXPECT_EQ(DebuggerPositionRow(), 3);
  EXPECT_EQ(CalcGetX(), 5.0) << "stopped before =7";
}

// Opened from the program list, left for the editor and the editor left for
// the list: On holds through the edit, and the debugger that a breakpoint
// opens later goes back to the calculator, where the run began.
TEST_F(DebuggerTest, ADebuggerABreakpointOpensGoesBackToTheCalculator) {
  Start();
  Import(kOnKey);
  CalcSetFunctionSet(0, u"nbrQKeyed");
  HostPumpMessages();
  Command(kCmdProgramList);
  ASSERT_EQ(FormId(), kFormProgramList);
  Command(kCmdListDebug);
  ASSERT_EQ(FormId(), kFormProgramDebugger);
  TapColumn(2);
  Command(kCmdDebuggerOn);
  Command(kCmdDebuggerEdit);
  ASSERT_EQ(FormId(), kFormEditor);
  Command(kCmdEditorProgramList);
  ASSERT_EQ(FormId(), kFormProgramList);
  Command(kCmdListOk);
  ASSERT_NE(CalcPane(), nullptr);
  EXPECT_EQ(RunnerMode(), kModeBreak) << "On holds through the edit";
  Press(kUserKeyBase + 0);
  HostPumpMessages();
  ASSERT_EQ(FormId(), kFormProgramDebugger) << "the run stopped at the breakpoint";
  EXPECT_EQ(DebuggerPositionRow(), 2);
  EXPECT_TRUE(HostMenuBarIsChecked(AppMainWindow(), kCmdDebuggerOn));
  Command(kCmdDebuggerOk);
  EXPECT_NE(CalcPane(), nullptr);
}

// Edit Program that cannot open the program (its file is read-only) keeps
// the run mode the bar shows, and the position.
TEST_F(DebuggerTest, AFailedEditProgramKeepsTheRunModeAndThePosition) {
  Debug(kConstants, u"nbrQConsts");
  Command(kCmdDebuggerOn);
  TapStep(2);
  const uint32_t position = RunnerPosition();
  const std::string file = home_.path() + "/Documents/Numbrel Pro/nbrQConsts.pdb";
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  Recorded().alerts.clear();
  Command(kCmdDebuggerEdit);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(Recorded().alerts.size(), 1u);
  ASSERT_EQ(FormId(), kFormProgramDebugger);
  ASSERT_TRUE(RunnerIsLoaded());
  EXPECT_EQ(RunnerMode(), kModeBreak);
  EXPECT_TRUE(HostMenuBarIsChecked(AppMainWindow(), kCmdDebuggerOn));
  EXPECT_FALSE(HostMenuBarIsChecked(AppMainWindow(), kCmdDebuggerOff));
  EXPECT_EQ(RunnerPosition(), position);
  EXPECT_EQ(StepSelection(), 2);
}


// ---- Step over and out, Run to Here, the status line, conditions ----

constexpr char kNested[] =
    "program Nested\nstack 16\nlabel  MAIN\n=1\ngosub SUB\n=2\nreturn\n"  // rows 0-4
    "label  SUB\n=3\nreturn\n";                                            // rows 5-7

std::u16string StatusLabel() {
  auto* line = static_cast<NativeWidget*>(findChild(DebuggerForm(), FourCC("LLab"), kDebuggerStatus));
  if (!line) return u"(no status line)";
  char16_t text[200] = {};
  const size_t n = HostGetText(line->window, text, std::size(text));
  return std::u16string(text, n);
}

std::u16string EndedWith(double x) {
  std::u16string text;
  FormatExact(x, kBaseDecimal, &text);
  return u"Program ended: X = " + text;
}

// The desktop keys: F10 steps over a GOSUB, F11 into it, Shift+F11 out of
// it, Ctrl+F10 runs to the row chosen from where the last run stopped.
TEST_F(DebuggerTest, KeysStepOverIntoAndOutOfASubroutineAndRunToHere) {
  Debug(kNested, u"nbrQNested");
  Key(kKeyF1 + 10);  // the label
  Key(kKeyF1 + 10);  // =1
  ASSERT_EQ(DebuggerPositionRow(), 2);
  Key(kKeyF1 + 9);
  EXPECT_EQ(DebuggerPositionRow(), 3) << "over the GOSUB";
  EXPECT_EQ(RunnerReturnDepth(), 0);
  EXPECT_EQ(CalcGetX(), 3.0) << "the subroutine ran";
  TapStep(2);
  Key(kKeyF1 + 10);
  EXPECT_EQ(DebuggerPositionRow(), 5) << "into the GOSUB";
  EXPECT_EQ(RunnerReturnDepth(), 1);
  HostPostMessage(Steps()->window, kMsgKeyDown, kKeyF1 + 10, kModShift);
  HostPumpMessages();
  EXPECT_EQ(DebuggerPositionRow(), 3) << "out of it";
  EXPECT_EQ(RunnerReturnDepth(), 0);
  EXPECT_EQ(StepSelection(), 3);

  // Run to Here: choosing row 6 moves the position there; the run goes on
  // from where the last one stopped (row 1), through the GOSUB, up to row 6.
  TapStep(0);
  Key(kKeyF1 + 10);
  TapStep(6);
  EXPECT_EQ(StatusLabel(), u"Moved to 007; Run to Here from 002");
  HostPostMessage(Steps()->window, kMsgKeyDown, kKeyF1 + 9, kModControl);
  HostPumpMessages();
  EXPECT_EQ(DebuggerPositionRow(), 6);
  EXPECT_EQ(RunnerReturnDepth(), 1);
  EXPECT_EQ(CalcGetX(), 1.0) << "row 1's =1 ran, SUB's =3 not yet";
  EXPECT_EQ(StatusLabel(), u"Paused at step 007");
}

TEST_F(DebuggerTest, TheDebugMenuGivesEveryRun) {
  Debug(kNested, u"nbrQNested");
  Command(kCmdDebuggerStepOver);
  Command(kCmdDebuggerStepOver);
  Command(kCmdDebuggerStepOver);
  EXPECT_EQ(DebuggerPositionRow(), 3);
  TapStep(5);
  Command(kCmdDebuggerStep);
  Command(kCmdDebuggerStepOut);
  EXPECT_EQ(RunnerState(), kRunStopped) << "from the top level, Step Out runs to the end";
  EXPECT_EQ(StatusLabel(), EndedWith(3)) << "RETURN at the top level of SUB ended it";
}

struct StatusCase {
  const char* what;
  const char* program;
  const char16_t* name;
  std::vector<uint32_t> commands;
  int breakpoint;  // row, or -1
  std::u16string status;
  int row;  // the row selected after
};

// What the line under the lists says after each kind of run.
TEST_F(DebuggerTest, TheStatusLineSaysWhereTheProgramStands) {
  const StatusCase cases[] = {
      {"loaded", kNested, u"nbrQNested", {}, -1, u"Ready at step 001", 0},
      {"one step", kNested, u"nbrQNested", {kCmdDebuggerStep}, -1, u"Paused at step 002", 1},
      {"a breakpoint", kNested, u"nbrQNested", {kCmdDebuggerGo}, 6, u"Breakpoint at step 007", 6},
      {"the end", kNested, u"nbrQNested", {kCmdDebuggerGo}, -1, EndedWith(2), 4},
      {"after the end, from the top again",
       kNested, u"nbrQNested", {kCmdDebuggerGo, kCmdDebuggerStep}, -1,
       u"Started again from the top. Paused at step 002", 1},
      {"after the end Go runs it all again", kNested, u"nbrQNested", {kCmdDebuggerGo, kCmdDebuggerGo}, -1,
       u"Started again from the top. " + EndedWith(2), 4},
      {"an error", "program Div\nstack 16\nlabel  D\n=1\n=0\n/\nreturn\n", u"nbrQDiv", {kCmdDebuggerGo}, -1,
       u"Stopped by error: Division by zero at step 004", 3},
      {"an error in a step", "program Sq\nstack 16\nlabel  Q\n=-4\nsqrt\nreturn\n", u"nbrQSq",
       {kCmdDebuggerStep, kCmdDebuggerStep, kCmdDebuggerStep}, -1,
       u"Stopped by error: Invalid for a negative number at step 003", 2},
      {"a STOP", "program Halt\nstack 16\nlabel  H\nstop\n=1\nreturn\n", u"nbrQHalt", {kCmdDebuggerGo}, -1,
       u"Stopped at step 003 (R/S goes on)", 2},
  };
  int n = 0;
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A program of its own for each case: nothing of the one before is kept.
    std::string text = c.program;
    const std::string suffix = std::to_string(++n);
    text.insert(text.find('\n'), suffix);
    Debug(text, std::u16string(c.name) + std::u16string(suffix.begin(), suffix.end()));
    if (c.breakpoint >= 0) TapColumn(c.breakpoint);
    for (uint32_t command : c.commands) Command(command);
    EXPECT_EQ(StatusLabel(), c.status);
    EXPECT_EQ(DebuggerStatusLine(), c.status);
    EXPECT_EQ(StepSelection(), c.row);
    RunnerSetMode(kModeNormal);
    Quit();
  }
}

// While PROMPT's dialog is up the line says the program waits for input.
TEST_F(DebuggerTest, ThePromptIsShownWaitingForInput) {
  Debug("program Ask\nstack 16\nlabel  A\nprompt Value?\n=2\nreturn\n", u"nbrQAsk");
  static std::u16string during;
  during.clear();
  DialogSetOpenHookForTesting(
      [](HostWindow dialog, void*) {
        during = StatusLabel();
        DialogEnd(dialog, 1);  // Enter
      },
      nullptr);
  Command(kCmdDebuggerGo);
  DialogSetOpenHookForTesting(nullptr, nullptr);
  EXPECT_EQ(during, u"Waiting for input at step 002");
  EXPECT_EQ(StatusLabel(), EndedWith(2));
}

// Shift+F9 opens Breakpoint Condition on the selected step: a condition
// makes a breakpoint that stops only when it holds, drawn as an outline.
TEST_F(DebuggerTest, AConditionalBreakpointIsSetInItsDialogAndStopsWhenItHolds) {
  Debug("program Loop\nstack 16\nlabel  L\n=4\nsto  0\nloop\n  decr 0 exit\n  rcl 0\nend loop\nreturn\n",
        u"nbrQLoop");
  static std::u16string typed;
  static std::u16string shown;
  DialogSetOpenHookForTesting(
      [](HostWindow dialog, void*) {
        char16_t text[64] = {};
        shown = std::u16string(text, CtlGetText(dialog, kConditionText, text, 64));
        CtlSetText(dialog, kConditionText, typed.c_str());
        HostPostMessage(dialog, kMsgCommand, 1, 0);
        // A text that is no condition keeps the dialog: Cancel then.
        HostPostMessage(dialog, kMsgCommand, 2, 0);
      },
      nullptr);
  TapStep(5);  // rcl 0
  typed = u"x<nothing";
  HostPostMessage(Steps()->window, kMsgKeyDown, kKeyF1 + 8, kModShift);
  HostPumpMessages();
  EXPECT_TRUE(ProgramBreakpoints(RunnerProgram()).empty()) << "refused";
  typed = u"R00 <= 1";
  Command(kCmdDebuggerCondition);
  EXPECT_EQ(ProgramBreakpoints(RunnerProgram()), std::vector<uint16_t>{5});
  EXPECT_EQ(BreakpointConditionText(ProgramBreakpointCondition(RunnerProgram(), 5)), u"R00<=1");
  Command(kCmdDebuggerCondition);
  EXPECT_EQ(shown, u"R00<=1") << "the dialog shows the condition it has";
  DialogSetOpenHookForTesting(nullptr, nullptr);

  TapStep(0);
  Command(kCmdDebuggerGo);
  EXPECT_EQ(DebuggerPositionRow(), 5);
  EXPECT_EQ(CalcGetRegister(0), 1.0) << "the passes with R0 at 3 and 2 ran through";
  EXPECT_EQ(StatusLabel(), u"Breakpoint at step 006");
  // An outline, not a filled square: fewer red pixels than a plain one.
  TapStep(1);
  const int outline = RedIn(5);
  TapColumn(5);
  TapColumn(5);
  EXPECT_GT(outline, 0);
  EXPECT_GT(RedIn(5), outline) << "toggled twice: plain again";
  Command(kCmdDebuggerOk);
}

}  // namespace

namespace {

// 001 label MAIN  002 =3  003 sto 0  004 loop  005 gosub SQ  006 decr 0 exit
// 007 end loop  008 rcl 5  009 return  010 label SQ  011 =2  012 sqrt
// 013 sto 5  014 =5000050000  015 sto 6  016 gosub INNER  017 return
// 018 label INNER  019 =2  020 sto 1  021 loop  022 decr 1 exit
// 023 end loop  024 return
constexpr char kDeepNested[] =
    "program Nested\nstack 16\n"
    "label  MAIN\n=3\nsto  0\nloop\n  gosub SQ\n  decr 0 exit\nend loop\nrcl 5\nreturn\n"
    "label  SQ\n=2\nsqrt\nsto  5\n=5000050000\nsto  6\ngosub INNER\nreturn\n"
    "label  INNER\n=2\nsto  1\nloop\n  decr 1 exit\nend loop\nreturn\n";

}  // namespace

// The Call view: where the program stands and each return position, with
// its label, and the loops around each with their counters.
TEST_F(DebuggerTest, TheCallViewShowsReturnPositionsLabelsAndLoopCounters) {
  Debug(kDeepNested, u"nbrQNested");
  ASSERT_EQ(HostTabCount(Frame()->window), 4);
  TapTab(kViewCalls);
  EXPECT_EQ(DebuggerCurrentView(), kViewCalls);
  EXPECT_EQ(DebuggerViewTable()->rowCount, 1);
  EXPECT_EQ(DebuggerViewValue(kViewCalls, 0), u"001 MAIN");

  ASSERT_EQ(ProgramToggleBreakpoint(RunnerProgram(), 21), ERR_NONE);  // 022 decr 1 exit
  Command(kCmdDebuggerGo);
  ASSERT_EQ(RunnerState(), kRunSuspended);
  const struct {
    const char16_t* name;
    const char16_t* value;
    const char16_t* tip;
  } kRows[] = {
      {u"0", u"022 INNER", u"At step 022, under label INNER"},
      {u"lp", u"021 1=2.", u"Loop at step 021, counted by step 022 (decr 1 exit): 1 = 2"},
      {u"1", u"017 SQ", u"Returns to step 017, under label SQ"},
      {u"2", u"006 MAIN", u"Returns to step 006, under label MAIN"},
      {u"lp", u"004 0=3.", u"Loop at step 004, counted by step 006 (decr 0 exit): 0 = 3"},
  };
  ASSERT_EQ(DebuggerViewTable()->rowCount, std::size(kRows));
  for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row) {
    EXPECT_EQ(DebuggerViewName(kViewCalls, row), kRows[row].name) << row;
    EXPECT_EQ(DebuggerViewValue(kViewCalls, row), kRows[row].value) << row;
    EXPECT_EQ(DebuggerViewTip(kViewCalls, row), kRows[row].tip) << row;
  }
  // The view follows the run: after the program ends, one row again.
  ProgramClearBreakpoints(RunnerProgram());
  Command(kCmdDebuggerGo);
  EXPECT_EQ(DebuggerViewTable()->rowCount, 1);
}

// Every value can be read whole: its tip is the shortest text that reads
// back as the same number, as the calculator's copy writes it.
TEST_F(DebuggerTest, ViewTipsGiveEveryValueWhole) {
  Debug(kDeepNested, u"nbrQNested");
  CalcSetRegister(5, std::sqrt(2.0));
  CalcSetRegister(6, 5000050000.0);
  CalcSetRegister(7, -1.25e-300);
  ProgramSetVariable(RunnerProgram(), 2, 1.0 / 3);
  CalcPush(123456789.125);
  const struct {
    int view;
    int row;
    const char16_t* tip;
  } kCases[] = {
      {kViewRegisters, 5, u"05: 1.4142135623730951"}, {kViewRegisters, 6, u"06: 5000050000"},
      {kViewRegisters, 7, u"07: -1.25e-300"},          {kViewRegisters, 8, u"08: 0"},
      {kViewVariables, 2, u"C: 0.3333333333333333"},   {kViewStack, 15, u"x: 123456789.125"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DebuggerViewTip(c.view, c.row), c.tip);
    // The window gives the same tip where the row is drawn.
    TapTab(c.view);
    ScrollTable* view = DebuggerViewTable();
    ensureVisible(view, c.row);
    const Rect r = rowRect(view, c.row);
    EXPECT_EQ(HostToolTipForTesting(view->window, LogicalToDevice(r.left + 20), LogicalToDevice((r.top + r.bottom) / 2)),
              c.tip);
  }
}

// The Stk view opens with X and Y in sight, wherever it was left.
TEST_F(DebuggerTest, TheStackViewOpensWithXAndYInSight) {
  Start();
  Import(kTwoSteps);
  CalcSetFunctionSet(0, u"nbrQTwo");
  HostPumpMessages();
  for (uint8_t top : {0, 5, 15}) {
    const uint8_t stored[8] = {0, 0, 0, 0, 0, top, kViewStack, 0};
    PrefSet(FourCC("nbrQ"), kDebuggerPrefId, kDebuggerPrefVersion, stored, sizeof stored);
    Open();
    ScrollTable* view = DebuggerViewTable();
    ASSERT_EQ(DebuggerCurrentView(), kViewStack);
    EXPECT_LE(view->topRow, 14) << int(top);
    EXPECT_GE(view->topRow + view->visibleRows, 16) << int(top);
    // Away to another view, back to the top of the stack, then the tab again.
    scrollTo(view, 0);
    TapTab(kViewRegisters);
    TapTab(kViewStack);
    EXPECT_LE(view->topRow, 14) << int(top);
    EXPECT_GE(view->topRow + view->visibleRows, 16) << int(top);
    Command(kCmdDebuggerOk);
  }
}
