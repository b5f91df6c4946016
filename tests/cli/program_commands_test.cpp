#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/cli_main.h"
#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "host/sys/atomic_file.h"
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

namespace fs = std::filesystem;

using Result = CliResult;

// Writes function-set files with the editing operations, as the editor would.
class ProgramFilesTest : public CliHomeTest {
 protected:
  // "SUM": n in X gives 1 + 2 + ... + n; "ASK": prompts and doubles the
  // answer; "LOUD": shows a text and pauses.
  std::string MakeSumProgram(bool validate) {
    Program* p = nullptr;
    EXPECT_EQ(ProgramCreate(&p), ERR_NONE);
    // Appends a step at the end and returns its index for the setters that follow.
    auto add = [&](uint8_t code) {
      const int i = ProgramStepCount(p);
      ProgramInsertStep(p, i, code);
      // Inserting an if or a loop brings a closing step along. It is removed here so that the body
      // can be appended next and closed by its own step.
      if (code == step::kIf || code == step::kLoop) ProgramDeleteStep(p, i + 1);
      return i;
    };
    // A new program already has a label at step 0, which gets the name. The step behind it is
    // deleted so that the appended steps follow the label directly.
    ProgramSetLabelName(p, 0, u"SUM");
    ProgramDeleteStep(p, 1);
    int i = add(step::kSto);
    ProgramSetRegister(p, i, 0);
    i = add(step::kConstant);
    ProgramSetConstant(p, i, 0, u"0");
    // The loop adds the register to the sum, then counts it down and leaves at zero. For n = 3 it
    // adds 3, 2 and 1 to the starting 0 and ends with 6.
    add(step::kLoop);
    i = add(step::kRcl);
    ProgramSetRegister(p, i, 0);
    add(93);
    i = add(step::kDecr);
    ProgramSetRegister(p, i, 0);
    ProgramSetAction(p, i, 1);
    add(step::kEndLoop);
    add(step::kReturn);
    i = add(step::kLabel);
    ProgramSetLabelName(p, i, u"ASK");
    ProgramSetLabelButton(p, i, 7);
    i = add(step::kPrompt);
    ProgramSetString(p, i, u"How many?");
    add(21);
    add(93);
    add(step::kReturn);
    i = add(step::kLabel);
    ProgramSetLabelName(p, i, u"LOUD");
    i = add(step::kShow);
    ProgramSetString(p, i, u"Hello");
    add(step::kPause);
    add(step::kReturn);
    if (validate) {
      EXPECT_EQ(ProgramValidate(p, false).status, ERR_NONE);
    } else {
      ProgramSetFlags(p, ProgramFlags(p) | kProgUnvalidated);  // as a failed validation leaves it
    }
    // The name is read before ProgramClose because p cannot be used afterwards. Copying it
    // character by character into a narrow string works for plain ASCII names.
    const std::string path = StoreFolderPath(0) + "/" + [&] {
      std::u16string n = ProgramInfo(p).name;
      return std::string(n.begin(), n.end());
    }() + ".pdb";
    EXPECT_EQ(ProgramClose(p), ERR_NONE);
    return path;
  }

};

TEST_F(ProgramFilesTest, RunListAndValidate) {
  const std::string file = MakeSumProgram(false);
  Result r = Cli({"run", file, "--label", "SUM", "10"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not validated"), std::string::npos) << r.err;

  r = Cli({"validate", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok\n");

  r = Cli({"run", file, "--label", "SUM", "10"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "55.\n");

  r = Cli({"run", file, "--json", "--label", "SUM", "4"});
  EXPECT_NE(r.out.find("\"run_state\":\"ready\",\"position\":9"), std::string::npos) << r.out;

  r = Cli({"list", file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find("010")),
            "001  label  SUM\n"
            "002  sto  0\n"
            "003  =0\n"
            "004  loop\n"
            "005    rcl 0\n"
            "006    +\n"
            "007    decr 0 exit\n"
            "008  end loop\n"
            "009  return\n");
  EXPECT_NE(r.out.find("010  label  ASK  [key #7]\n"), std::string::npos) << r.out;
}

TEST_F(ProgramFilesTest, PromptsShowAndPause) {
  const std::string file = MakeSumProgram(true);
  Result r = Cli({"run", file, "--label", "ASK", "--input", "21"});
  EXPECT_EQ(r.out, "42.\n");
  r = Cli({"run", file, "--label", "ASK", "--input", "", "7"});
  EXPECT_EQ(r.out, "14.\n");  // an empty answer keeps X
  r = Cli({"run", file, "--json", "--label", "ASK", "--input", "x1"});
  EXPECT_NE(r.out.find("\"run_state\":\"error\""), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("not a number"), std::string::npos);

  // An answer of any length is read without recursion and refused clearly.
  r = Cli({"run", file, "--label", "ASK", "--input", std::string(100000, '7')});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("is too long: a number has at most 64 characters; the prompt is cancelled"), std::string::npos)
      << r.err.substr(0, 300);

  r = Cli({"run", file, "--label", "LOUD", "--no-pause", "3"});
  EXPECT_EQ(r.err, "Hello\n3.\n");

  // SHOW prints the whole text; the annunciator keeps what the display holds.
  const std::string text = home_.path() + "/long.nbr", longer = home_.path() + "/long.pdb";
  std::ofstream(text) << "program Long\nlabel  A\nshow 123456789012345678901234567890\n";
  ASSERT_EQ(Cli({"import", text, "-o", longer}).status, 0);
  r = Cli({"run", longer, "--json", "--label", "A"});
  EXPECT_EQ(r.err, "123456789012345678901234567890\n");
  EXPECT_NE(r.out.find("\"annunciator\":\"123456789012345678901234\""), std::string::npos) << r.out;
}

TEST_F(ProgramFilesTest, ValidateReportsTheProblemAndStep) {
  Program* p = nullptr;
  ASSERT_EQ(ProgramCreate(&p), ERR_NONE);
  ProgramInsertStep(p, 1, step::kGoto);
  const std::u16string name = ProgramInfo(p).name;
  ProgramClose(p);
  const std::string file = StoreFolderPath(0) + "/" + std::string(name.begin(), name.end()) + ".pdb";
  Result r = Cli({"validate", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "step 002: GOTO not set.\n");

  EXPECT_EQ(Cli({"run", home_.path() + "/missing.pdb"}).status, 1);
  std::ofstream(home_.path() + "/junk.pdb") << "not a database";
  EXPECT_EQ(Cli({"list", home_.path() + "/junk.pdb"}).status, 1);
  EXPECT_EQ(Cli({"run"}).status, 2);
  const std::string good = MakeSumProgram(true);
  EXPECT_EQ(Cli({"run", good, "--label", "NOPE"}).status, 2);
  EXPECT_EQ(Cli({"run", good, "frob"}).status, 2);
}

// Gives the raw bytes for before-and-after comparisons. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A function-set file made from a program text with the tool itself.
std::string Import(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string source = folder + "/" + name + ".nbr", out = folder + "/" + name + ".pdb";
  std::ofstream(source) << text;
  // An imported program can be run straight away; the tests below do so without calling validate
  // first.
  const Result r = Cli({"import", source, "-o", out});
  EXPECT_EQ(r.status, 0) << r.err;
  return out;
}

// Label A stores X in a variable and returns twice its value. Label B just recalls the variable,
// so running B reveals what the file has kept.
const char kStoresA[] = "program Keep\nlabel  A\nsto A\nrcl A\n2\n*\nreturn\nlabel  B\nrcl A\nreturn\n";

TEST_F(ProgramFilesTest, RunWritesVariablesBackOrKeepsThemInMemoryOnly) {
  const std::string file = Import(home_.path(), "keep", kStoresA);
  const std::string made = ReadFile(file);

  // --read-only: the variable lives for the run, the file is never touched.
  Result r = Cli({"run", file, "--read-only", "--label", "A", "21"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "42.\n");
  EXPECT_EQ(ReadFile(file), made);
  // This run may write, but it stores nothing. Its 0 shows that the 21 from the read-only run is
  // gone.
  EXPECT_EQ(Cli({"run", file, "--label", "B"}).out, "0.\n");

  // Without it the variable is written back and found by the next run.
  EXPECT_EQ(Cli({"run", file, "--label", "A", "21"}).out, "42.\n");
  EXPECT_NE(ReadFile(file), made);
  EXPECT_EQ(Cli({"run", file, "--label", "B"}).out, "21.\n");

  // A file that cannot be written: the run happens, but storing is an error
  // that says what was lost; a run that stores nothing is fine.
  ::chmod(file.c_str(), 0444);
  const std::string before = ReadFile(file);
  r = Cli({"run", file, "--label", "A", "5"});
  EXPECT_EQ(r.status, 1);
  // The result is still printed, because the failure to save is found after the program has
  // finished.
  EXPECT_EQ(r.out, "10.\n");
  EXPECT_NE(r.err.find("cannot be written (permission denied), so the variables the program stored were not saved"),
            std::string::npos)
      << r.err;
  // Nothing is stored here, so there is nothing to lose and the read-only file is no error.
  EXPECT_EQ(Cli({"run", file, "--label", "B"}).status, 0);
  EXPECT_EQ(Cli({"run", file, "--read-only", "--label", "A", "5"}).status, 0);
  EXPECT_EQ(ReadFile(file), before);
  ::chmod(file.c_str(), 0644);

  // A failed write-back is reported, and the file keeps what it had.
  host::AtomicFileSetWriteHook([](int, const void*, size_t) -> ssize_t {
    // Acts like a write on a full disk. The permissions were restored just above, otherwise the
    // run would stop at those and not reach this failure.
    errno = ENOSPC;
    return -1;
  });
  r = Cli({"run", file, "--label", "A", "8"});
  // The hook is removed before the checks, so that a failing check cannot leave it behind for
  // later writes.
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write " + file + ": the disk is full; it is left unchanged"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(ProgramFilesTest, ExitStatusTellsHowTheRunEnded) {
  const std::string file = Import(home_.path(), "ends", "program Ends\nlabel  OK\n1\nreturn\nlabel  BAD\nerror\n"
                                                        "return\nlabel  HALT\nstop\n2\nlabel  DEEP\n7\ngosub DEEP\n");
  EXPECT_EQ(Cli({"run", file, "--label", "OK"}).status, 0);
  Result r = Cli({"run", file, "--label", "BAD"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "-e-\n");
  EXPECT_EQ(Cli({"run", file, "--label", "HALT"}).status, 0);
  // Subroutines nested too deep stop the program where R/S could go on, but
  // on an error all the same.
  r = Cli({"run", file, "--json", "--label", "DEEP"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("\"run_state\":\"stopped\""), std::string::npos) << r.out;
  EXPECT_NE(Cli({"run", "--help"}).out.find("3 the program\nended or stopped in an error"), std::string::npos);
}

// Each way a path can fail to be a function-set file is told apart.
TEST_F(ProgramFilesTest, FileProblemsAreSaidInWords) {
  const std::string good = Import(home_.path(), "good", kStoresA);
  // Both names end in .pdb so that they are not turned away for their extension, as text.txt is,
  // but for what they are.
  const std::string folder = home_.path() + "/folder.pdb", dangling = home_.path() + "/gone.pdb";
  fs::create_directory(folder);
  fs::create_symlink(home_.path() + "/nowhere.pdb", dangling);
  std::ofstream(home_.path() + "/text.txt") << "hello";
  std::ofstream(home_.path() + "/junk.pdb") << "not a database";
  struct Case {
    std::string path, message;
  };
  const Case cases[] = {
      {home_.path() + "/missing.pdb", "missing.pdb: no such file"},
      {folder, "folder.pdb: a folder, not a function-set file"},
      {dangling, "gone.pdb: a symbolic link to a file that does not exist"},
      {home_.path() + "/text.txt", "text.txt: not a function-set file (a .pdb file)"},
      {home_.path() + "/junk.pdb", "junk.pdb: "},
  };
  for (const Case& c : cases) {
    // The four commands must open files with the same checks, so each one is held to the same
    // words.
    for (const char* command : {"run", "list", "validate", "export"}) {
      Result r = Cli({command, c.path});
      EXPECT_EQ(r.status, 1) << command << " " << c.path;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << command << ": " << r.err;
      // A raw status code in hexadecimal would mean that a problem had no wording of its own.
      EXPECT_EQ(r.err.find("status 0x"), std::string::npos) << r.err;
    }
  }
  // A symbolic link to a good file is that file.
  const std::string link = home_.path() + "/link.pdb";
  fs::create_symlink(good, link);
  EXPECT_EQ(Cli({"run", link, "--read-only", "--label", "A", "3"}).out, "6.\n");
}

// Ctrl-C, as a terminal sends it, to the installed tool.
class InterruptTest : public ProgramFilesTest {
 protected:
  // Holds the test's ends of two pipes: input is written to reach the child's standard input,
  // errors is read to get its standard error. Finish closes both.
  struct Child {
    pid_t pid = -1;
    int input = -1, errors = -1;
  };
  static Child Spawn(const std::vector<std::string>& args) {
    int in[2], err[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // If the child kept this write end of its own standard input, it would never see the end of
    // input after the test closes its copy.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> all = {NUMBREL_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so they are collected once that vector is
    // complete and no longer moves its elements.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child child;
    EXPECT_EQ(posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(err[1]);
    // The child's ends have just been closed on this side. With err[1] still open here, reading
    // the errors would not end when the child exits.
    child.input = in[1];
    child.errors = err[0];
    return child;
  }
  // Standard error up to the text (at most ten seconds of waiting).
  static std::string WaitFor(const Child& child, const std::string& text) {
    std::string seen;
    // At most 100 rounds of up to 100 milliseconds each. The text is searched in everything read
    // so far, so it is found even when it arrives in two pieces.
    for (int waited = 0; seen.find(text) == std::string::npos && waited < 100; ++waited) {
      pollfd p{child.errors, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(child.errors, buffer, sizeof buffer);
      // The child has closed its standard error, so no more text can come. The caller has to check
      // whether the wanted text is in what is returned.
      if (n <= 0) break;
      seen.append(buffer, static_cast<size_t>(n));
    }
    return seen;
  }
  // Closing the input first releases a child that waits for an answer. Its errors are then read to
  // the end before waiting for it, because a child blocked on a full pipe would not exit.
  static int Finish(Child& child, std::string* rest) {
    ::close(child.input);
    char buffer[256];
    for (ssize_t n; (n = ::read(child.errors, buffer, sizeof buffer)) > 0;) rest->append(buffer, static_cast<size_t>(n));
    ::close(child.errors);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    // A child killed by the signal gives 128 plus its number, 130 for SIGINT, so it cannot be
    // mistaken for the tool's own status 4.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

TEST_F(InterruptTest, CtrlCStopsALoopEvenWhenQuestionsAreAnsweredNo) {
  const std::string file =
      Import(home_.path(), "spin", "program Spin\nlabel  A\nshow Spinning\nloop\n  1\n  +\nend loop\n");
  const std::string state = home_.path() + "/spin.state";
  Child child = Spawn({"run", file, "--no", "--state", state, "--label", "A", "0"});
  ASSERT_NE(WaitFor(child, "Spinning").find("Spinning"), std::string::npos);
  ::kill(child.pid, SIGINT);
  std::string rest;
  EXPECT_EQ(Finish(child, &rest), 4) << rest;
  EXPECT_NE(rest.find("The program 'Spin' is still running. Stop it now?"), std::string::npos) << rest;
  // The state is saved as for any stop: the loop's count is in X.
  ASSERT_EQ(fs::file_size(state), kCalcStateSize);
  Result r = Cli({"keys", "--state", state, "--json"});
  EXPECT_EQ(r.out.find("\"stack\":[0,"), std::string::npos) << r.out;
}

// SIGTERM (a shutdown, kill) and SIGHUP (the terminal closed) stop a run as
// Ctrl-C does: the state and the variables the program stored are saved.
TEST_F(InterruptTest, TerminationSignalsStopTheRunAndSaveWhatItDid) {
  const std::string file = Import(home_.path(), "count", "program Count\nlabel  A\nshow Counting\nloop\n  1\n  +\n"
                                                         "  sto A\nend loop\nlabel  B\nrcl A\nreturn\n");
  for (const int signal : {SIGTERM, SIGHUP}) {
    const std::string state = home_.path() + "/count.state";
    fs::remove(state);
    Child child = Spawn({"run", file, "--state", state, "--label", "A", "0"});
    ASSERT_NE(WaitFor(child, "Counting").find("Counting"), std::string::npos);
    ::kill(child.pid, signal);
    std::string rest;
    EXPECT_EQ(Finish(child, &rest), 4) << rest;
    EXPECT_NE(rest.find(std::string("numbrel-cli: the program was stopped by ") +
                        (signal == SIGTERM ? "SIGTERM" : "SIGHUP")),
              std::string::npos)
        << rest;
    ASSERT_EQ(fs::file_size(state), kCalcStateSize);
    const std::string json = Cli({"keys", "--state", state, "--json"}).out;
    const double x = std::stod(json.substr(json.find("\"stack\":[") + 9));
    EXPECT_GT(x, 0) << "the state holds the count";
    // The variable went back to the file: it holds the count, or the one
    // before when the stop came between + and STO.
    const Result r = Cli({"run", file, "--label", "B"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string shown = r.out;
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    const double a = std::stod(shown);
    EXPECT_GT(a, 0);
    EXPECT_LE(x - a, 1);
  }
}

// A PROMPT waiting for its answer: the signal cancels it and the run stops,
// even where an ON ERROR handler would ask again.
TEST_F(InterruptTest, ATerminationSignalEndsAWaitingPromptAndTheRun) {
  const std::string file =
      Import(home_.path(), "nag", "program Nag\nlabel  A\non error goto A\nprompt How many?\nreturn\n");
  Child child = Spawn({"run", file, "--label", "A"});
  ASSERT_NE(WaitFor(child, "How many?").find("How many?"), std::string::npos);
  ::kill(child.pid, SIGTERM);
  std::string rest;
  EXPECT_EQ(Finish(child, &rest), 4) << rest;
  EXPECT_NE(rest.find("the program was stopped by SIGTERM"), std::string::npos) << rest;
}

TEST_F(InterruptTest, CtrlCCancelsAWaitingPrompt) {
  const std::string file = Import(home_.path(), "ask", "program Ask\nlabel  A\nprompt How many?\n2\n*\nreturn\n");
  Child child = Spawn({"run", file, "--label", "A"});
  ASSERT_NE(WaitFor(child, "How many?").find("How many?"), std::string::npos);
  ::kill(child.pid, SIGINT);
  std::string rest;
  EXPECT_EQ(Finish(child, &rest), 4) << rest;
  EXPECT_NE(rest.find("interrupted; the prompt is cancelled"), std::string::npos) << rest;

  // An answer on standard input still works, and so does the end of input.
  child = Spawn({"run", file, "--label", "A"});
  // The answer waits in the pipe until the child reads it, so there is no need to wait for the
  // prompt first.
  ASSERT_EQ(::write(child.input, "21\n", 3), 3);
  rest.clear();
  EXPECT_EQ(Finish(child, &rest), 0) << rest;
  child = Spawn({"run", file, "--label", "A"});
  rest.clear();
  // Nothing was written, and Finish closes the input, which the prompt takes as a cancel. Status 3
  // sets this apart from the 4 of an interrupt.
  EXPECT_EQ(Finish(child, &rest), 3) << rest;  // cancelled: the program ends in an error
}

// Validation writes its offsets where a link leads: the link stays a link, and
// the file there, with its permissions, is what a later run finds validated.
TEST_F(ProgramFilesTest, ValidateThroughALinkWritesTheFileItLeadsTo) {
  const std::string made = MakeSumProgram(false);
  const std::string real = home_.path() + "/kept/Sum.pdb";
  const std::string link = home_.path() + "/Sum.pdb";
  std::filesystem::create_directory(home_.path() + "/kept");
  // The file is moved out of the store's folder, so that the link can take its place under the
  // same name.
  std::filesystem::rename(made, real);
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  std::filesystem::create_symlink("kept/Sum.pdb", link);

  Result r = Cli({"validate", link});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "kept/Sum.pdb");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  // The real path is used here, not the link, to show that the offsets reached the file itself.
  r = Cli({"run", real, "--label", "SUM", "10"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "55.\n");
}

// A function set with a second name is not split in two: validation refuses
// to store its offsets and says why.
TEST_F(ProgramFilesTest, ValidateLeavesAHardLinkedFileAlone) {
  const std::string file = MakeSumProgram(false);
  const std::string twin = home_.path() + "/twin.pdb";
  std::filesystem::create_hard_link(file, twin);
  std::ifstream in(file, std::ios::binary);
  const std::string before(std::istreambuf_iterator<char>(in), {});

  // The newer name is passed, and the message must repeat that name rather than the one the file
  // was made with.
  Result r = Cli({"validate", twin});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "numbrel-cli: cannot store the checked offsets in " + twin +
                       ": it has other hard links; it is left unchanged\n");
  // One file under two names, as before; a replacement would have left the old content under the
  // other name.
  EXPECT_TRUE(std::filesystem::equivalent(file, twin));
  std::ifstream after(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before);
}

// Runs of one program take turns from reading the file until what they
// stored is back in it: twenty at once each add one to what the one before
// left (without turns, 8 to 11 of the 20 were lost).
TEST_F(ProgramFilesTest, ConcurrentRunsOfAProgramLoseNoUpdate) {
  const std::string file =
      Import(home_.path(), "count", "program Count\nlabel  A\nrcl A\n1\n+\nsto A\nreturn\nlabel  B\nrcl A\nreturn\n");
  constexpr int kRuns = 20;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  std::vector<pid_t> runs;
  for (int i = 0; i < kRuns; ++i) {
    const char* argv[] = {NUMBREL_CLI_PATH, "run", file.c_str(), "--label", "A", nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, NUMBREL_CLI_PATH, &quiet, nullptr, const_cast<char* const*>(argv), environ), 0);
    runs.push_back(pid);
  }
  posix_spawn_file_actions_destroy(&quiet);
  for (pid_t pid : runs) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Cli({"run", file, "--label", "B"}).out, std::to_string(kRuns) + ".\n");
}

// A run waiting for an answer holds its file: an import over it waits (and
// says so), and once the run has written back what it stored the import puts
// the new program in place. Before, the import went in at once and the run's
// end wrote its whole copy back over it, old program and all.
TEST_F(InterruptTest, AnImportOverARunningProgramWaitsAndIsNotUndone) {
  const std::string file = Import(home_.path(), "old", "program Old\nlabel  A\nprompt N?\nsto A\nreturn\n");
  const std::string text = home_.path() + "/new.nbr";
  std::ofstream(text) << "program New\nlabel  A\nrcl A\n=10\n*\nreturn\n";
  Child run = Spawn({"run", file, "--label", "A"});
  ASSERT_NE(WaitFor(run, "N?").find("N?"), std::string::npos);
  Child import = Spawn({"import", text, "-o", file, "--force"});
  const std::string told = WaitFor(import, "waiting for it");
  EXPECT_NE(told.find("numbrel-cli: " + file + " is in use by another program; waiting for it (Ctrl-C stops the wait)"),
            std::string::npos)
      << told;
  ASSERT_EQ(::write(run.input, "4\n", 2), 2);
  std::string rest;
  EXPECT_EQ(Finish(run, &rest), 0) << rest;
  rest.clear();
  EXPECT_EQ(Finish(import, &rest), 0) << rest;
  EXPECT_EQ(Cli({"export", file}).out.rfind("program New\n", 0), 0u) << Cli({"export", file}).out;
  EXPECT_EQ(Cli({"run", file, "--label", "A"}).out, "0.\n") << "the old program's variable went with it";
}

// Every command that waits for a file another program holds says so on
// standard error, and Ctrl-C ends the wait: exit status 4, nothing changed.
TEST_F(InterruptTest, AWaitForABusyFileSaysSoAndCtrlCStopsIt) {
  const std::string file = Import(home_.path(), "busy", "program Busy\nlabel  A\n1\nsto A\nreturn\n");
  const std::string text = home_.path() + "/other.nbr";
  std::ofstream(text) << "program Other\nlabel  A\nreturn\n";
  const std::string state = home_.path() + "/busy.state";
  ASSERT_EQ(Cli({"keys", "--state", state, "7"}).status, 0);
  const struct {
    std::vector<std::string> args;
    std::string held;  // the file whose lock another program has
    std::string shown;
  } cases[] = {
      {{"run", file, "--label", "A"}, file, file},
      {{"validate", file}, file, file},
      {{"import", text, "-o", file, "--force"}, file, file},
      {{"keys", "--state", state, "1", "+"}, state + ".lock", state},
      {{"run", file, "--state", state, "--label", "A"}, state + ".lock", state},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " waiting for " + c.held);
    const std::string before = ReadFile(file), stateBefore = ReadFile(state);
    const int other = ::open(c.held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    Child child = Spawn(c.args);
    const std::string told = WaitFor(child, "(Ctrl-C stops the wait)");
    EXPECT_NE(told.find("numbrel-cli: " + c.shown + " is in use by another program"), std::string::npos) << told;
    ::kill(child.pid, SIGINT);
    std::string rest;
    EXPECT_EQ(Finish(child, &rest), 4) << rest;
    EXPECT_NE(rest.find("numbrel-cli: stopped waiting for " + c.shown + "; nothing was changed"), std::string::npos)
        << rest;
    ::close(other);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(ReadFile(state), stateBefore);
  }
}

// A file that cannot be written is validated all the same: the check is
// reported, and only a check that changed something (offsets, the validated
// flag) needs the file written, which is then refused in words.
TEST_F(ProgramFilesTest, ValidateChecksAReadOnlyFileAndWritesOnlyWhatChanged) {
  const std::string valid = MakeSumProgram(true);
  const std::string unvalidated = MakeSumProgram(false);
  Program* p = nullptr;
  ASSERT_EQ(ProgramCreate(&p), ERR_NONE);
  ProgramInsertStep(p, 1, step::kGoto);
  const std::u16string name = ProgramInfo(p).name;
  ProgramClose(p);
  const std::string broken = StoreFolderPath(0) + "/" + std::string(name.begin(), name.end()) + ".pdb";
  const struct {
    std::string file;
    int status;
    std::string out, err;
  } cases[] = {
      {valid, 0, "ok\n", ""},
      {unvalidated, 1, "ok\n",
       "numbrel-cli: cannot store the checked offsets in " + unvalidated + ": permission denied; it is left unchanged\n"},
      {broken, 1, "step 002: GOTO not set.\n",
       "numbrel-cli: cannot mark " + broken + " as not validated: permission denied; it is left unchanged\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(::chmod(c.file.c_str(), 0444), 0);
    const std::string before = ReadFile(c.file);
    Result r = Cli({"validate", c.file});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ReadFile(c.file), before);
  }
  // Writable again, the unvalidated one is written once and then left alone.
  ASSERT_EQ(::chmod(unvalidated.c_str(), 0644), 0);
  EXPECT_EQ(Cli({"validate", unvalidated}).status, 0);
  EXPECT_EQ(Cli({"run", unvalidated, "--label", "SUM", "4"}).out, "10.\n");
}

// On a full disk a command that changed nothing succeeds, since it writes
// nothing; one that changed something says the disk is full.
TEST_F(ProgramFilesTest, CommandsThatChangeNothingWriteNothing) {
  const std::string program = MakeSumProgram(true);
  const std::string state = home_.path() + "/calc.state";
  ASSERT_EQ(Cli({"keys", "--state", state, "5", "enter"}).status, 0);
  const std::string before = ReadFile(program), stateBefore = ReadFile(state);
  host::AtomicFileSetWriteHook([](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  });
  const Result validated = Cli({"validate", program});
  const Result shown = Cli({"keys", "--state", state, "--json"});
  const Result keyed = Cli({"keys", "--state", state, "1", "+"});
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_EQ(validated.status, 0) << validated.err;
  EXPECT_EQ(validated.out, "ok\n");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(keyed.status, 1);
  EXPECT_NE(keyed.err.find("cannot write " + state + ": the disk is full; it is left unchanged"), std::string::npos)
      << keyed.err;
  EXPECT_EQ(ReadFile(program), before);
  EXPECT_EQ(ReadFile(state), stateBefore);
}

}  // namespace
