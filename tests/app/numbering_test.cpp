// One numbering of steps: the editor's rows, the debugger's rows, the lines
// of numbrel-cli list and the step validate names count from 1 the same way
// ("001"), and list names a label's key as export writes it.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/sys/utf8.h"
#include "platform/db_store.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/runner.h"
#include "programs/step_codec.h"
#include "tests/app/app_fixture.h"
#include "tests/cli/cli_spawn.h"
#include "ui/debugger/debugger_form.h"
#include "ui/editor/editor_form.h"
#include "ui/program_list/program_files.h"
#include "ui/tables/scroll_table.h"

namespace {

// Eleven steps, so the numbers pass 009, with nesting and a label on a key.
constexpr char kProgram[] =
    "program Counted\nstack 16\n"
    "label  COUNT  [key g 7]\n"
    "=0\n"
    "sto  1\n"
    "loop\n"
    "  =1\n"
    "  sto + 1\n"
    "  rcl 1\n"
    "  =5\n"
    "  exit if x=y\n"
    "end loop\n"
    "return\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class NumberingTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Start();
    const std::string text = home_.path() + "/counted.nbr";
    std::ofstream(text) << kProgram;
    int32_t row = -1;
    std::string message;
    ASSERT_TRUE(ImportProgramText(text, nullptr, &row, &message)) << message;
  }
  static std::string File() { return StoreFolderPath(0) + "/nbrQCounted.pdb"; }
  static void Command(uint32_t command) {
    NotifyDispatch(8, command);
    HostPumpMessages();
  }
  // What the editor shows on each row: its number, then the indented text.
  static std::vector<std::string> EditorRows() {
    std::vector<std::string> rows;
    for (int i = 0; EditorProgram() && i < ProgramStepCount(EditorProgram()); ++i)
      rows.push_back(Utf16ToUtf8(EditorStepNumber(i)) + "  " + Utf16ToUtf8(EditorStepRowText(i)));
    return rows;
  }
};

TEST_F(NumberingTest, TheEditorTheDebuggerAndListNumberEveryStepAlike) {
  ASSERT_EQ(EditorOpen(u"nbrQCounted", kFormCalculator), ERR_NONE);
  HostPumpMessages();
  const std::vector<std::string> editor = EditorRows();
  ASSERT_EQ(editor.size(), 11u);
  EXPECT_EQ(editor.front(), "001  label  COUNT");
  EXPECT_EQ(editor[9], "010  end loop");
  Command(kCmdEditorOk);
  ASSERT_EQ(EditorProgram(), nullptr);

  CalcSetFunctionSet(0, u"nbrQCounted");
  HostPumpMessages();
  DebuggerOpen(kFormCalculator);
  HostPumpMessages();
  ASSERT_NE(DebuggerForm(), nullptr);
  for (size_t i = 0; i < editor.size(); ++i)
    EXPECT_EQ(Utf16ToUtf8(DebuggerStepNumber(static_cast<int>(i))), editor[i].substr(0, editor[i].find(' ')));
  Command(kCmdDebuggerOk);

  const SpawnResult list = SpawnCli({"list", File()});
  ASSERT_EQ(list.status, 0) << list.err;
  const std::vector<std::string> lines = Lines(list.out);
  ASSERT_EQ(lines.size(), editor.size());
  // The label's key: list adds it as export writes it; the rest match the
  // editor's rows character for character.
  const std::vector<std::string> exported = Lines(SpawnCli({"export", File()}).out);
  ASSERT_GT(exported.size(), 3u);
  EXPECT_EQ(exported[3], "label  COUNT  [key g 7]");
  EXPECT_EQ(lines[0], editor[0] + "  [key g 7]");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], editor[i]);
}

TEST_F(NumberingTest, ValidateNamesTheStepTheEditorSelectsForTheSameProblem) {
  // A GOTO with no label, as step 007.
  Program* p = nullptr;
  ASSERT_EQ(ProgramOpenByName(u"nbrQCounted", kDbModeReadWrite, &p), ERR_NONE);
  ASSERT_EQ(ProgramInsertStep(p, 6, step::kGoto), ERR_NONE);
  ProgramSetFlags(p, ProgramFlags(p) | kProgUnvalidated);
  ASSERT_EQ(ProgramClose(p), ERR_NONE);

  const SpawnResult validate = SpawnCli({"validate", File()});
  EXPECT_EQ(validate.status, 1);
  EXPECT_EQ(validate.out, "step 007: GOTO not set.\n");

  ASSERT_EQ(EditorOpen(u"nbrQCounted", kFormCalculator), ERR_NONE);
  HostPumpMessages();
  Recorded().answer = kAlertCancel;
  Command(kCmdEditorOk);
  const int32_t selected = selection(EditorStepTable(), nullptr);
  ASSERT_GE(selected, 0);
  EXPECT_EQ(Utf16ToUtf8(EditorStepNumber(selected)), "007");
  EXPECT_EQ(EditorRows()[static_cast<size_t>(selected)], "007    goto <not set>");
  Recorded().answer = kAlertOk;
  Command(kCmdEditorOk);
}

}  // namespace
