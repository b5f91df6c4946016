// The step lists of the editor and the debugger show as many steps as their
// room holds, at the rows' own height: they fill the window below the form's
// top, and a taller window gives them more rows, not taller ones, while what
// lies under them stays at the bottom.
#include <fstream>
#include <ostream>
#include <string>

#include "app/app_shell.h"
#include "host/controls.h"
#include "programs/runner.h"
#include "tests/app/app_fixture.h"
#include "ui/debugger/debugger_form.h"
#include "ui/editor/editor_form.h"
#include "ui/program_list/program_files.h"
#include "ui/tables/scroll_table.h"

namespace {

// Longer than any list shows, so every row has a step.
std::string LongProgram() {
  std::string text = "program Long\nstack 16\nlabel  A\n";
  for (int i = 0; i < 80; ++i) text += "=" + std::to_string(i) + "\n";
  return text + "return\n";
}

struct Screen {
  const char* name;
  void (*open)();
  ScrollTable* (*steps)();
  uint16_t bottomControl;  // a control under the lists, 0 for none
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

const Screen kScreens[] = {
    {"Editor",
     [] { ASSERT_EQ(EditorOpen(u"nbrQLong", kFormCalculator), ERR_NONE); },
     EditorStepTable, kEditorConstant},
    {"Debugger",
     [] {
       CalcSetFunctionSet(0, u"nbrQLong");
       HostPumpMessages();
       ASSERT_TRUE(RunnerIsLoaded());
       DebuggerOpen(kFormCalculator);
     },
     DebuggerStepTable, 0},
};

class StepRowsTest : public AppTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Start();
    const std::string path = home_.path() + "/long.nbr";
    std::ofstream(path) << LongProgram();
    int32_t row = -1;
    std::string message;
    ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
    GetParam().open();
    HostPumpMessages();
    ASSERT_NE(GetParam().steps(), nullptr);
  }
  static HostRect Client() {
    HostRect r{};
    HostClientRect(AppMainWindow(), &r);
    return r;
  }
  // The main window's client area made height device pixels tall.
  static void SetWindowHeight(int32_t height) {
    HostRect at{};
    HostWindowRect(AppMainWindow(), &at);
    HostMoveWindow(AppMainWindow(), at.left, at.top, Client().right, height, true);
    HostPumpMessages();
  }
  // Every row the list has room for inside its one-pixel margins is shown,
  // each at the rows' own height.
  static void ExpectWholeRows(ScrollTable* t) {
    const int32_t room = RectHeight(rowsArea(t)) - 2 * OnePixel();
    EXPECT_EQ(t->visibleRows, room / t->rowHeight) << "room " << room << ", rows of " << t->rowHeight;
    EXPECT_LT(drawnRowHeight(t) - t->rowHeight, t->rowHeight / 2 + 1);
  }
  // Where the form ends, in device pixels of the window.
  static int32_t FormBottom() {
    Rect form;
    CurrentForm()->ops->getBounds(CurrentForm(), &form);
    return LogicalToDevice(form.bottom);
  }
};

TEST_P(StepRowsTest, ATallerWindowShowsMoreStepsAtTheirOwnHeight) {
  ScrollTable* steps = GetParam().steps();
  EXPECT_EQ(FormBottom(), Client().bottom);
  ExpectWholeRows(steps);
  const uint16_t before = steps->visibleRows;
  const int32_t original = Client().bottom;
  HostRect control{};
  const HostWindow form = CurrentFormWindow();
  if (GetParam().bottomControl) {
    ASSERT_TRUE(HostWindowRect(HostChildById(form, GetParam().bottomControl), &control));
  }

  // Seven rows' worth more.
  const int32_t rowPixels = LogicalToDevice(steps->rowHeight);
  SetWindowHeight(original + 7 * rowPixels);
  EXPECT_EQ(FormBottom(), Client().bottom);
  ExpectWholeRows(steps);
  EXPECT_GE(steps->visibleRows, before + 6);
  EXPECT_LE(steps->visibleRows, before + 7);
  if (GetParam().bottomControl) {
    HostRect moved{};
    ASSERT_TRUE(HostWindowRect(HostChildById(form, GetParam().bottomControl), &moved));
    EXPECT_EQ(moved.top - control.top, 7 * rowPixels) << "the entry controls stay at the bottom";
  }

  // Back again; a window shorter than the form as built leaves the form as
  // built, for the desktop to cut.
  SetWindowHeight(original);
  EXPECT_EQ(steps->visibleRows, before);
  SetWindowHeight(original / 2);
  EXPECT_GT(FormBottom(), Client().bottom);
  ExpectWholeRows(steps);
  EXPECT_GT(steps->visibleRows, 5);
}

INSTANTIATE_TEST_SUITE_P(Screens, StepRowsTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return info.param.name; });

}  // namespace
