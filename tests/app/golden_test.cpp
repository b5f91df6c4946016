// Golden screenshots of the calculator window in both desktop layouts, one
// pixel per device pixel, compared pixel for pixel with tests/app/golden.
//
// To regenerate them after a deliberate change, run
//   NUMBREL_UPDATE_GOLDEN=1 QT_QPA_PLATFORM=offscreen build/tests/test_app --gtest_filter='Golden*'
// and look at every file before committing it.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "host/controls.h"
#include "programs/program.h"
#include "programs/runner.h"
#include "host/qt/host_internal.h"
#include "tests/app/app_fixture.h"
#include "ui/prefs/prefs_pane.h"
#include "ui/debugger/debugger_form.h"
#include "ui/dialogs/dialog.h"
#include "ui/program_list/assign_button.h"
#include "ui/editor/editor_form.h"
#include "ui/program_list/program_files.h"
#include "ui/program_list/program_list.h"
#include "ui/stack_view/stack_view.h"
#include "ui/tables/scroll_table.h"
#include "ui/widgets/widget_events.h"

namespace {

class GoldenTest : public AppTest {
 protected:
  void TearDown() override {
    HostSetZoom(2);
    AppTest::TearDown();
  }
  // The current form's window (the calculator fills the main window's client
  // area) against the golden file, or written to it.
  void Check(const std::string& name) { CheckWindow(CurrentFormWindow(), name); }
  void CheckWindow(HostWindow window, const std::string& name) {
    HostSetZoom(1);
    HostPumpMessages();
    const std::string path = std::string(NUMBREL_APP_GOLDEN_DIR) + "/" + name + ".png";
    const std::string shot = std::string(NUMBREL_APP_SHOT_DIR) + "/" + name + ".png";
    ASSERT_TRUE(HostSaveWindowPng(window, shot.c_str())) << shot;
    // The whole window with its command bar, for the eye only: the bar is
    // drawn by the desktop's style and fonts.
    HostSaveWindowPng(AppMainWindow(), (std::string(NUMBREL_APP_SHOT_DIR) + "/" + name + "-window.png").c_str());
    QImage got(QString::fromStdString(shot));
    ASSERT_FALSE(got.isNull());
    got = got.convertToFormat(QImage::Format_RGB32);
    if (std::getenv("NUMBREL_UPDATE_GOLDEN")) {
      ASSERT_TRUE(got.save(QString::fromStdString(path), "PNG")) << path;
      return;
    }
    QImage golden(QString::fromStdString(path));
    ASSERT_FALSE(golden.isNull()) << "missing " << path;
    golden = golden.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), got.size()) << name;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < golden.height(); ++y)
      for (int x = 0; x < golden.width(); ++x)
        if (golden.pixel(x, y) != got.pixel(x, y) && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    EXPECT_EQ(wrong, 0) << name << ": first difference at " << first << " (see " << shot << ")";
  }
};

TEST_F(GoldenTest, Layout1300WithANumberAndTheFShift) {
  setLayoutPreference(1300);
  Start();
  Type(u"1234.5\r2/");
  Press(91);
  Check("layout-1300");
}

TEST_F(GoldenTest, Layout1400WithSoftKeysAndPageBar) {
  setLayoutPreference(1400);
  Start();
  Type(u"6.02e23");
  Check("layout-1400");
}

TEST_F(GoldenTest, Layout1300TwoLinesAfterAnError) {
  setLayoutPreference(1300);
  Start();
  CalcSetPrefFlags(kPrefMoreStack, true);
  NotifyPost(kChannelEngine, 511);
  Type(u"3\r0/");
  Check("layout-1300-two-lines-error");
}

// A long negative number in both layouts, in SCI and in FIX: shown whole,
// rounded to the digits each line has room for.
struct LongNumber {
  uint16_t layout;
  uint32_t format;
  const char16_t* keys;  // 'c' changes the sign of the mantissa, or after 'e' of the exponent
  const char* name;
};
const LongNumber kLongNumbers[] = {
    {1300, kFormatScientific, u"1.23456789012ce123c\r", "layout-1300-long-negative-sci"},
    {1300, kFormatFixed, u"1234567.891234c\r", "layout-1300-long-negative-fix"},
    {1400, kFormatScientific, u"1.23456789012ce123c\r", "layout-1400-long-negative-sci"},
    {1400, kFormatFixed, u"1234567.891234c\r", "layout-1400-long-negative-fix"},
};

class LongNumberGoldenTest : public GoldenTest, public ::testing::WithParamInterface<LongNumber> {};

TEST_P(LongNumberGoldenTest, ShownWholeAndRounded) {
  const LongNumber& n = GetParam();
  setLayoutPreference(n.layout);
  Start();
  CalcSetDisplayFormat(n.format);
  Type(n.keys);
  Check(n.name);
}

INSTANTIATE_TEST_SUITE_P(Golden, LongNumberGoldenTest, ::testing::ValuesIn(kLongNumbers),
                         [](const ::testing::TestParamInfo<LongNumber>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// Layout 1400's small display where it is most crowded: the two stack lines
// with their labels between the annunciator box and the bottom rule, the g
// annunciator beside the set's name, and an exponent after nine digits.
struct ZividurCase {
  const char* name;
  bool moreStack;
  uint32_t format;
  unsigned digits;
  const char16_t* keys;
  uint16_t shift;  // a key pressed last (92: g), 0 for none
};
const ZividurCase kZividurCases[] = {
    {"layout-1400-two-lines", true, kFormatFixed, 4, u"12345.678c\r9.5", 0},
    {"layout-1400-two-lines-sci", true, kFormatScientific, 9, u"1.23456789ce45c\r6.02e23c", 0},
    {"layout-1400-g-shift", false, kFormatFixed, 4, u"42", 92},
    {"layout-1400-sto-pending", false, kFormatFixed, 4, u"42s", 0},
    {"layout-1400-sci-9", false, kFormatScientific, 9, u"1.23456789e45\r", 0},
    {"layout-1400-sci-9-negative", false, kFormatScientific, 9, u"1.23456789ce45c\r", 0},
};

class ZividurGoldenTest : public GoldenTest, public ::testing::WithParamInterface<ZividurCase> {};

TEST_P(ZividurGoldenTest, NothingOverlapsOrIsCut) {
  const ZividurCase& c = GetParam();
  setLayoutPreference(1400);
  Start();
  CalcSetPrefFlags(kPrefMoreStack, c.moreStack);
  CalcSetDisplayFormat(c.format);
  CalcSetDigits(c.digits);
  NotifyPost(kChannelEngine, 511);
  Type(c.keys);
  if (c.shift) Press(c.shift);
  Check(c.name);
  CalcSetPrefFlags(kPrefMoreStack, false);
}

INSTANTIATE_TEST_SUITE_P(Golden, ZividurGoldenTest, ::testing::ValuesIn(kZividurCases),
                         [](const ::testing::TestParamInfo<ZividurCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST_F(GoldenTest, Layout1400InEveryColourScheme) {
  setLayoutPreference(1400);
  Start();
  Type(u"1\r7/");
  for (uint16_t scheme : {1000, 1100, 1200, 1300, 1400, 1500}) {
    setSchemePreference(scheme);
    ASSERT_TRUE(loadColourScheme(scheme));
    Check("layout-1400-scheme-" + std::to_string(scheme));
  }
}

std::function<void(ScrollTable*)> g_whenListOpen;

TEST_F(GoldenTest, Layout1300WithTheXeqListOpen) {
  setLayoutPreference(1300);
  Start();
  g_whenListOpen = [this](ScrollTable* list) {
    Check("layout-1300-xeq-list");
    HostPostMessage(list->window, kMsgPenDown, 0, HostPackPoint(-20, -20));  // dismissed
  };
  ScrollTableSetModalHookForTesting([](ScrollTable* list) { g_whenListOpen(list); });
  Press(92);
  Press(92);  // XEQ in shift g
  ScrollTableSetModalHookForTesting(nullptr);
  g_whenListOpen = nullptr;
}

// The stack view on both pages, with every level and register distinct.
TEST_F(GoldenTest, StackViewBothPages) {
  setLayoutPreference(1300);
  Start();
  for (int n = 0; n < kStackLevels; ++n) CalcSetLevel(n, (n + 1) * 1.5);
  for (int i = 0; i < kRegisterCount; ++i) CalcSetRegister(i, -(i * 111.25));
  NotifyDispatch(8, kCmdStackView);
  HostPumpMessages();
  ASSERT_EQ(CurrentForm()->id, kFormStackView);
  Check("stack-view-stack");
  auto* frame = static_cast<NativeWidget*>(findChild(CurrentForm(), FourCC("Fram"), kStackViewFrame));
  ASSERT_NE(frame, nullptr);
  // The middle of the second tab, wherever the host draws it.
  HostRect r{};
  ASSERT_TRUE(hostqt::TabRect(frame->window, 1, &r));
  const uint32_t at = HostPackPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  HostPostMessage(frame->window, kMsgPenDown, 0, at);
  HostPostMessage(frame->window, kMsgPenUp, 0, at);
  HostPumpMessages();
  ASSERT_EQ(stackViewPage(), 1);
  Check("stack-view-registers");
}

// The preferences pane over the calculator, every kind of control showing a
// choice: SCI, 4 digits, GRD, HEX, BEGIN, 16 bits, Quiet Buttons.
TEST_F(GoldenTest, PreferencesPane) {
  setLayoutPreference(1300);
  Start();
  CalcSetDisplayFormat(kFormatScientific);
  CalcSetDigits(4);
  CalcSetAngleMode(kAngleGrads);
  CalcSetBase(kBaseHex);
  CalcSetPayment(kPaymentBegin);
  CalcSetWordSize(16);
  CalcSetPrefFlags(kPrefQuietButtons, true);
  static std::function<void(HostWindow)> whenOpen;
  whenOpen = [this](HostWindow pane) {
    CheckWindow(pane, "preferences");
    HostPostMessage(pane, kMsgKeyDown, kKeyEscape, 0);
  };
  AppSetModalStartHook([](HostWindow pane) { whenOpen(pane); });
  // Controls take their fonts' sizes for the zoom they are made at.
  HostSetZoom(1);
  NotifyDispatch(8, kCmdPreferencesForm);
  HostPumpMessages();
  AppSetModalStartHook(nullptr);
  whenOpen = nullptr;
  EXPECT_EQ(CurrentForm()->id, kCalcPaneId);
}

// The program list with a few programs, and the keypad with a set's labels.
TEST_F(GoldenTest, ProgramListAndUserKeys) {
  setLayoutPreference(1300);
  Start();
  const std::string path = std::string(NUMBREL_APP_SHOT_DIR) + "/golden-import.nbr";
  for (const char* text : {"program Prog 10\nstack 16\nlabel  A\nsq\nsq\nreturn\n",
                           "program Loan payments\nstack 16\nlabel  PMT  [key f 1]\nlabel  RATE  [key g 2]\n"
                           "label  LONGNAME  [key 9]\nreturn\n",
                           "program Prog 9\nstack 4\nlabel  B\nreturn\n"}) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
    int32_t row = -1;
    std::string message;
    ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  }
  // Controls take their fonts' sizes for the zoom they are made at.
  HostSetZoom(1);
  NotifyDispatch(8, kCmdProgramList);
  HostPumpMessages();
  ASSERT_EQ(CurrentForm()->id, kFormProgramList);
  Check("program-list");
  auto* view = static_cast<NativeWidget*>(findChild(CurrentForm(), FourCC("LVue"), kProgramListView));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(ProgramListCellText(0, 0), u"Loan payments");  // before the built-in set
  ASSERT_TRUE(HostListSelect(view->window, 0));
  NotifyDispatch(8, 1);
  HostPumpMessages();
  ASSERT_NE(CalcPane(), nullptr);
  Check("user-keys");
}


// The Assign Button dialog showing "g 7".
TEST_F(GoldenTest, AssignButtonDialog) {
  setLayoutPreference(1300);
  Start();
  HostSetZoom(1);
  static decltype(this) self;
  self = this;
  DialogSetOpenHookForTesting(
      [](HostWindow dialog, void*) {
        self->CheckWindow(DialogFrame(dialog), "assign-button");
        HostPostMessage(dialog, kMsgKeyDown, kKeyEscape, 0);
      },
      nullptr);
  uint8_t chosen = 0;
  EXPECT_FALSE(AssignButton(AppMainWindow(), 0x92, &chosen));
  DialogSetOpenHookForTesting(nullptr, nullptr);
}

// The editor on a program with a step of every kind: numbers, registers,
// texts, labels (one on a key), jumps, blocks, counters and flags; the
// selected step's controls under the lists.
TEST_F(GoldenTest, ProgramEditor) {
  Start();
  const std::string path = std::string(NUMBREL_APP_SHOT_DIR) + "/golden-editor.nbr";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(
      "program Every step\nstack 16\n"
      "label  MAIN  [key g 7]\n=2.5\nsto + 5\nrcl (A)\nshow Result\nprompt Rate?\n"
      "if x>0\n  sqrt\nelseif x=0\n  beep\nelse\n  chs\nendif\n"
      "loop\n  decr 3 exit\n  setf user1\nend loop\n"
      "gosub SUB\non error goto <not set>\nreturn\nlabel  SUB\nclrf user1\nreturn\n",
      f);
  std::fclose(f);
  int32_t row = -1;
  std::string message;
  ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  HostSetZoom(1);
  ASSERT_EQ(EditorOpen(u"nbrQEvery step", kFormCalculator), ERR_NONE);
  HostPumpMessages();
  ASSERT_NE(EditorForm(), nullptr);
  // The STO step: operation, register and Indirect.
  select(EditorStepTable(), 2);
  postToParent(EditorStepTable(), kEvRowChosen, kEditorSteps, 2);
  HostPumpMessages();
  Check("program-editor");
  // A label on a key: its name and the Button selector.
  select(EditorStepTable(), 0);
  postToParent(EditorStepTable(), kEvRowChosen, kEditorSteps, 0);
  HostPumpMessages();
  Check("program-editor-label");
}

// The debugger on a counting loop, stopped at a breakpoint inside it after
// two rounds, with a second breakpoint further on: each view in turn.
TEST_F(GoldenTest, DebuggerInEachView) {
  Start();
  const std::string path = std::string(NUMBREL_APP_SHOT_DIR) + "/golden-debugger.nbr";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(
      "program Count\nstack 16\nlabel  COUNT  [key g 7]\n=0\nsto 1\nloop\n  =1\n  sto + 1\n  rcl 1\n  =5\n"
      "  exit if x=y\nend loop\nreturn\nlabel  SUB(2)\nsto C\nreturn\n",
      f);
  std::fclose(f);
  int32_t row = -1;
  std::string message;
  ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  CalcSetFunctionSet(0, u"nbrQCount");
  HostPumpMessages();
  HostSetZoom(1);
  ASSERT_EQ(DebuggerOpen(kFormCalculator), ERR_NONE);
  HostPumpMessages();
  ASSERT_NE(DebuggerForm(), nullptr);
  ASSERT_EQ(ProgramToggleBreakpoint(RunnerProgram(), 5), ERR_NONE);
  ASSERT_EQ(ProgramToggleBreakpoint(RunnerProgram(), 10), ERR_NONE);
  ASSERT_EQ(ProgramSetVariable(RunnerProgram(), 2, 42.0), ERR_NONE);
  for (int i = 0; i < 3; ++i) NotifyDispatch(8, kCmdDebuggerGo);
  HostPumpMessages();
  ASSERT_EQ(RunnerState(), kRunSuspended);
  const char* const names[] = {"debugger-reg", "debugger-stk", "debugger-var"};
  for (int view : {kViewRegisters, kViewStack, kViewVariables}) {
    DebuggerShowView(view);
    HostPumpMessages();
    Check(names[view]);
  }
}

}  // namespace
