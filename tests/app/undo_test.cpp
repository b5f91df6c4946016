// Undo and Redo on the desktop: Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y and the Edit
// menu take back whole operations (a paste, a program run) and give back the
// exact state, the menu greys what there is not, and the levels and the tape
// come back after a restart.
#include "tests/app/app_fixture.h"

#include <fstream>
#include <string>
#include <vector>

#include "engine/history.h"
#include "host/clipboard.h"
#include "host/menu_bar.h"
#include "programs/runner.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_files.h"

namespace {

class UndoTest : public AppTest {
 protected:
  static std::vector<uint8_t> State() {
    std::vector<uint8_t> bytes(kCalcStateSize);
    CalcStateRecord(bytes.data());
    return bytes;
  }
  static void Choose(uint32_t command) {
    ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), static_cast<uint16_t>(command))) << command;
    HostPumpMessages();
  }
  void Chord(char16_t c, uint32_t modifiers) {
    HostPostMessage(CalcPane()->window, kMsgChar, c, modifiers);
    HostPumpMessages();
  }
  static bool Enabled(uint32_t command) {
    return HostMenuBarIsEnabled(AppMainWindow(), static_cast<uint16_t>(command));
  }
};

TEST_F(UndoTest, KeysAndTheMenuUndoAndRedoWholeOperations) {
  Start();
  EXPECT_FALSE(Enabled(kCmdUndo));
  EXPECT_FALSE(Enabled(kCmdRedo));
  Type(u"12\r");
  const auto afterEnter = State();
  Type(u"3/");
  const auto afterDivide = State();
  EXPECT_TRUE(Enabled(kCmdUndo));
  EXPECT_FALSE(Enabled(kCmdRedo));
  // Each way of undoing and redoing, in turn.
  Chord(kCharUndo, kModControl);
  EXPECT_EQ(State(), afterEnter);
  EXPECT_TRUE(Enabled(kCmdRedo));
  Chord(kCharUndo, kModControl | kModShift);
  EXPECT_EQ(State(), afterDivide);
  Choose(kCmdUndo);
  EXPECT_EQ(State(), afterEnter);
  Chord(kCharRedo, kModControl);
  EXPECT_EQ(State(), afterDivide);
  EXPECT_EQ(XText(), u"4");
  // Undo while keying takes back the number, not the division.
  Type(u"55");
  Choose(kCmdUndo);
  EXPECT_FALSE(CalcTestStatus(kStatusEntry));
  EXPECT_EQ(State(), afterDivide);
  EXPECT_EQ(XText(), u"4");
  Choose(kCmdUndo);
  Choose(kCmdUndo);
  EXPECT_FALSE(Enabled(kCmdUndo));
  Quit();
}

TEST_F(UndoTest, APasteIsOneLevelAndTheTapeNamesIt) {
  Start();
  Type(u"7\r");
  const auto before = State();
  HostClipboardSetText(u"2.5", 3);
  Type(u"\x16");
  ASSERT_EQ(CalcGetX(), 2.5);
  ASSERT_FALSE(HistoryTape().empty());
  EXPECT_EQ(TapeEntryLine(HistoryTape().back()), u"Paste \u2192 2.5");
  Chord(kCharUndo, kModControl);
  EXPECT_EQ(State(), before);
  Quit();
}

TEST_F(UndoTest, LevelsAndTheTapeComeBackAfterARestart) {
  Start();
  Type(u"6\r7*");
  const auto afterMultiply = State();
  Quit();
  Start();
  EXPECT_EQ(State(), afterMultiply);
  ASSERT_EQ(HistoryTape().size(), 2u);
  EXPECT_EQ(TapeEntryLine(HistoryTape()[1]), u"7 \u00D7 \u2192 42");
  EXPECT_TRUE(Enabled(kCmdUndo));
  Chord(kCharUndo, kModControl);
  EXPECT_EQ(XText(), u"6");
  Quit();
}

// A run from its key is one level, whatever its steps did: the stack, a
// register and the angle mode all come back with one undo.
TEST_F(UndoTest, AWholeProgramRunIsOneLevel) {
  Start();
  const std::string path = home_.path() + "/loan.nbr";
  std::ofstream(path) << "program Loan\nstack 16\nlabel  LOAN  [key g 7]\n5\nsto 3\n1\nangle\n3\n*\n2\n+\n";
  int32_t row = -1;
  std::string message;
  ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  CalcSetFunctionSet(0, u"nbrQLoan");
  HostPumpMessages();
  ASSERT_TRUE(RunnerIsLoaded());
  Type(u"4\r");
  const auto before = State();
  const size_t levels = HistoryUndoCount();
  Press(kUserKeyBase + 0);
  ASSERT_EQ(CalcGetRegister(3), 5);
  const auto after = State();
  EXPECT_EQ(HistoryUndoCount(), levels + 1);
  EXPECT_EQ(TapeEntryLine(HistoryTape().back()).substr(0, 8), u"run LOAN");
  Chord(kCharUndo, kModControl);
  EXPECT_EQ(State(), before);
  Chord(kCharRedo, kModControl);
  EXPECT_EQ(State(), after);
  Quit();
}

}  // namespace
