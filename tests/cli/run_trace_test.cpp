// run --trace, --break N and --max-steps N.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_main.h"
#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "host/sys/folders.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/step_codec.h"
#include "programs/validator.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using Result = CliResult;

// 001 label MAIN, 002 =2, 003 gosub SQ, 004 =3, 005 sto 0, 006 loop,
// 007 decr 0 exit, 008 end loop, 009 return, 010 label SQ, 011 sqrt,
// 012 return, 013 label BAD, 014 =1, 015 =0, 016 /, 017 return,
// 018 label SPIN, 019 loop, 020 end loop, 021 label PICK, 022 =1,
// 023 if x=0, 024 =10, 025 elseif x>0, 026 =20, 027 endif, 028 return.
const char kProgram[] =
    "program Trace\nstack 16\n"
    "label  MAIN\n=2\ngosub SQ\n=3\nsto  0\nloop\n  decr 0 exit\nend loop\nreturn\n"
    "label  SQ\nsqrt\nreturn\n"
    "label  BAD\n=1\n=0\n/\nreturn\n"
    "label  SPIN\nloop\nend loop\n"
    "label  PICK\n=1\nif x=0\n  =10\nelseif x>0\n  =20\nendif\nreturn\n";

// Runs the command line's run command on one small program and compares exit status, standard
// error and standard output with exact expectations. SetUp writes the program's source text and
// imports it into a .pdb file. Two tests then drive that file through tables of arguments, while
// the last builds a program through the editing functions instead. The step numbers in the
// expectations come from the source text, so inserting or removing a step there shifts the numbers
// after it.
class RunTraceTest : public CliHomeTest {
 protected:
  void SetUp() override {
    CliHomeTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the import would go on with a home folder that may not be ready.
    if (HasFatalFailure()) return;
    const std::string source = home_.path() + "/trace.nbr";
    file_ = home_.path() + "/trace.pdb";
    // The stream is a temporary, closed at the end of this statement, so the whole source is on
    // disk before import reads it.
    std::ofstream(source) << kProgram;
    const Result r = Cli({"import", source, "-o", file_});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Path of the imported program, which the table-driven tests pass to run.
  std::string file_;
};

// Status tells the endings apart: 0 for a normal finish or a break, 3 for a program error, 5 for
// the step limit. In MAIN, register 0 starts at 3 and decr takes it to 2, 1, then 0, so the third
// pass exits from step 007 straight to 009 and x stays 3. SQ has exactly three steps, so a limit
// of 3 lets it finish with status 0.
TEST_F(RunTraceTest, TracesStopsAndBounds) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;        // standard error, whole
    std::string outHas;     // found in standard output
  } kCases[] = {
      {"plain steps and GOSUB/RETURN",
       {"--label", "SQ", "--trace", "16"},
       0,
       "010  label  SQ  x=16\n"
       "011  sqrt  x=4\n"
       "012  return  x=4\n",
       "4.\n"},
      {"a call, then a loop counted down, each pass traced",
       {"--label", "MAIN", "--trace"},
       0,
       "001  label  MAIN  x=0\n"
       "002  =2  x=2\n"
       "003  gosub SQ  x=2\n"
       "010  label  SQ  x=2\n"
       "011  sqrt  x=1.4142135623730951\n"
       "012  return  x=1.4142135623730951\n"
       "004  =3  x=3\n"
       "005  sto  0  x=3\n"
       "006  loop  x=3\n"
       "007    decr 0 exit  x=3\n"
       "008  end loop  x=3\n"
       "006  loop  x=3\n"
       "007    decr 0 exit  x=3\n"
       "008  end loop  x=3\n"
       "006  loop  x=3\n"
       "007    decr 0 exit  x=3\n"
       "009  return  x=3\n",
       "3.\n"},
      {"an error stops the run on its step",
       {"--label", "BAD", "--trace"},
       3,
       "013  label  BAD  x=0\n"
       "014  =1  x=1\n"
       "015  =0  x=0\n"
       "016  /  error: Division by zero\n",
       "-e-\n"},
      {"--break stops before the step, however reached, with the state as JSON",
       {"--label", "MAIN", "--break", "11"},
       0,
       "",
       "\"x_text\":\"2.\""},
      {"--break with --trace: the steps up to it",
       {"--label", "SQ", "--trace", "--break", "12", "9"},
       0,
       "010  label  SQ  x=9\n"
       "011  sqrt  x=3\n",
       "\"run_state\":\"suspended\",\"position\":12}"},
      {"--break on the starting step runs nothing",
       {"--label", "SQ", "--break", "10", "--trace"},
       0,
       "",
       "\"position\":10}"},
      {"--max-steps bounds an endless loop",
       {"--label", "SPIN", "--max-steps", "5", "--trace"},
       5,
       "018  label  SPIN  x=0\n"
       "019  loop  x=0\n"
       "020  end loop  x=0\n"
       "019  loop  x=0\n"
       "020  end loop  x=0\n"
       "numbrel-cli: stopped after 5 steps (--max-steps)\n",
       "0.\n"},
      {"a false IF stops on the ELSEIF it goes on with, numbered as that step",
       {"--label", "PICK", "--max-steps", "3", "--json"},
       5,
       "numbrel-cli: stopped after 3 steps (--max-steps)\n",
       "\"position\":25}"},
      {"--max-steps alone, past the program's end, changes nothing",
       {"--label", "SQ", "--max-steps", "3", "25"},
       0,
       "",
       "5.\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The case's arguments follow the file, so a bare number such as 16 arrives as the run's input
    // and is x at the first step.
    std::vector<std::string> args = {"run", file_, "--read-only"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Cli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The whole of standard error is compared, so an empty expectation also proves that no trace
    // line was printed.
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
  }
}

// Each bad value ends with status 2 and one message, before any output. The limit for --break
// depends on the program: 29 is a valid number but is one past the 28 steps, so it gets its own
// message.
TEST_F(RunTraceTest, OptionsAreChecked) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } kCases[] = {
      {{"--break"}, "numbrel-cli: --break needs a value\n"},
      {{"--break", "0"}, "numbrel-cli: --break takes a whole number from 1: 0\n"},
      {{"--max-steps", "-3"}, "numbrel-cli: --max-steps takes a whole number from 1: -3\n"},
      {{"--max-steps", "2x"}, "numbrel-cli: --max-steps takes a whole number from 1: 2x\n"},
      {{"--break", "29"}, "numbrel-cli: --break 29: the program has 28 steps\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"run", file_, "--read-only"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Cli(args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  const std::string help = Cli({"run", "--help"}).out;
  for (const char* option : {"--trace", "--break N", "--max-steps N"}) EXPECT_NE(help.find(option), std::string::npos);
}

// A program's own texts reach the terminal escaped, as list prints them.
TEST_F(RunTraceTest, ControlCharactersInStepTextsAreEscaped) {
  ASSERT_EQ(StoreInit(), ERR_NONE);  // the import before shut it down
  Program* p = nullptr;
  ASSERT_EQ(ProgramCreate(&p), ERR_NONE);
  // Positions here count from 0 while listings count from 001, so the label is step 001 and the
  // show inserted at 1 appears as 002.
  ProgramSetLabelName(p, 0, u"T");
  ASSERT_EQ(ProgramInsertStep(p, 1, step::kShow), ERR_NONE);
  ASSERT_EQ(ProgramSetString(p, 1, u"\x1b]0;x\a"), ERR_NONE);
  ASSERT_EQ(ProgramValidate(p, false).status, ERR_NONE);
  const std::u16string name = ProgramInfo(p).name;
  // The name is narrowed one UTF-16 unit at a time, which gives the right path only while it is
  // plain ASCII.
  const std::string file = StoreFolderPath(0) + "/" + std::string(name.begin(), name.end()) + ".pdb";
  // Closed before the commands below open the same program by its file path.
  ASSERT_EQ(ProgramClose(p), ERR_NONE);
  const Result r = Cli({"run", file, "--read-only", "--trace"});
  EXPECT_EQ(r.status, 0) << r.err;
  // This looks for a raw ESC only; the exact text expected next covers BEL, which must appear as
  // \x07.
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("002  show \\x1B]0;x\\x07  x=0\n"), std::string::npos) << r.err;
  // The listing must show the same escaped text as the trace, without the x value that a trace
  // line adds.
  const Result listed = Cli({"list", file});
  EXPECT_NE(listed.out.find("002  show \\x1B]0;x\\x07\n"), std::string::npos) << listed.out;
}

}  // namespace
