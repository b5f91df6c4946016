// Nothing a user or a file gives reaches the terminal as a control sequence:
// arguments, paths and a program's texts are printed with their control
// characters escaped, and quoted arguments are cut short.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/cli_main.h"
#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "host/sys/folders.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program_edit.h"
#include "tests/cli/cli_spawn.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using Result = CliResult;

// ESC, BEL, DEL, and CSI as a C1 character (UTF-8) or a raw byte.
bool HasControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F || c == 0x9B) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) < 0xA0)
      return true;
  }
  return false;
}

class TerminalTextTest : public CliHomeTest {};

const std::string kTitle = "\x1B]0;owned\x07";  // sets the window title
const std::string kClear = "\x1B[2J";           // clears the screen

TEST_F(TerminalTextTest, MessagesEscapeWhatTheyQuote) {
  const std::string odd = home_.path() + "/" + kClear + ".pdb";
  const std::string long_ = std::string(5000, 'w');
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{kTitle}, "unknown command '\\x1B]0;owned\\x07' (try --help)"},
      {{long_}, "unknown command '" + std::string(60, 'w') + "...' (try --help)"},
      {{"keys", "--x" + kClear}, "unknown option for keys: --x\\x1B[2J"},
      {{"keys", "--separators", kClear}, "--separators takes two different characters, neither a digit nor + - e E: "
                                         "'\\x1B[2J'"},
      {{"format", "--format", kTitle}, "--format takes fixed, sci or eng: '\\x1B]0;owned\\x07'"},
      {{"format", "--digits", "\xC2\x9B" "31m"}, "--digits takes 0 to 9 or all: '\\x9B31m'"},
      {{"format", "--base", "\x9B" "31m"}, "--base takes hex, dec, oct or bin: '\\x9B31m'"},
      {{"format", "--width", long_}, "--width takes 1 to 200: '" + std::string(60, 'w') + "...'"},
      {{"format", "--y" + kClear}, "--y\\x1B[2J needs a value"},
      {{"format", kClear}, "not a value: '\\x1B[2J'"},
      {{"parse", "--y" + kClear}, "unknown option for parse: --y\\x1B[2J"},
      {{"export", "-" + kClear}, "unknown option for export: -\\x1B[2J"},
      {{"import", "-" + kClear}, "unknown option for import: -\\x1B[2J"},
      {{"import", "a.nbr", "-o", kClear + ".txt"}, "the output must be a .pdb file: \\x1B[2J.txt"},
      {{"import", odd + ".nbr"}, "cannot read " + home_.path() + "/\\x1B[2J.pdb.nbr: it does not exist"},
      {{"run", odd}, home_.path() + "/\\x1B[2J.pdb: no such file"},
      {{"list", odd}, home_.path() + "/\\x1B[2J.pdb: no such file"},
      {{"keys", "--state", home_.path() + "/" + kClear + "\x7F/state", "1"}, "\\x1B[2J\\x7F/state"},
  };
  std::ofstream(home_.path() + "/" + kClear + "\x7F");  // a file where the state's folder would be
  for (const Case& c : cases) {
    const Result r = Cli(c.args);
    EXPECT_NE(r.status, 0) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(HasControl(r.err)) << r.err;
    EXPECT_LT(r.err.size(), 400u) << r.err;
  }
}

// A function set whose texts carry control sequences, as a file from
// elsewhere may: every place that prints them escapes them.
TEST_F(TerminalTextTest, AProgramsTextsAreEscapedWhereverTheyArePrinted) {
  const std::string text = home_.path() + "/odd.nbr", file = home_.path() + "/odd.pdb";
  std::ofstream(text) << "program Odd\n"
                         "label  \"\\x1B[2J\"\n"
                         "prompt \"\\x1B[2JHow many?\"\n"
                         "show \"\\x1B]0;owned\\x07\\x9B31m\"\n"
                         "return\n";
  ASSERT_EQ(Cli({"import", text, "-o", file}).status, 0);

  Result r = Cli({"list", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "001  label  \\x1B[2J\n"
            "002  prompt \\x1B[2JHow many?\n"
            "003  show \\x1B]0;owned\\x07\\x9B31m\n"
            "004  return\n");

  // SHOW and PROMPT on standard error, the annunciator in the JSON report.
  const SpawnResult run = SpawnCli({"run", file, "--json", "--label", "\x1B[2J"}, nullptr, "5\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "\\x1B[2JHow many? \\x1B]0;owned\\x07\\x9B31m\n");
  EXPECT_NE(run.out.find("\"annunciator\":\"\\u001b]0;owned\\u0007\\u009b31m\""), std::string::npos) << run.out;
  EXPECT_FALSE(HasControl(run.out)) << run.out;

  // export writes texts that read back: quoted, with \xHH escapes.
  r = Cli({"export", file});
  EXPECT_NE(r.out.find("show \"\\x1B]0;owned\\x07\\x9B31m\"\n"), std::string::npos) << r.out;
  EXPECT_FALSE(HasControl(r.out)) << r.out;
}

}  // namespace
