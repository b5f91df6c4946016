#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "cli/cli_main.h"
#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "host/sys/atomic_file.h"
#include "host/sys/folders.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "tests/support/fifo_watch.h"
#include "tests/cli/cli_spawn.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using Result = CliResult;

// Binary mode keeps the bytes as stored, which the before-and-after comparisons rely on. A file
// that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The steps of a text: no comments, no blank lines, no blanks at line ends.
std::vector<std::string> StepLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A '#' begins a comment only at the start of the line or after a space, and not when a digit
    // follows, because '#' and a key code is a step. So "=2  # two" is cut after the blanks, while
    // "#42" stays. Cutting at i makes the size equal to i, which also ends this loop.
    for (size_t i = 0; i < line.size(); ++i) {
      const bool starts = line[i] == '#' && (i == 0 || line[i - 1] == ' ') &&
                          !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])));
      if (starts) line.resize(i);
    }
    // On a line that is empty or all blanks the search gives npos, and npos + 1 wraps to 0, so the
    // whole line is erased. Leading blanks are kept and take part in comparisons.
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The stack levels (or another array, such as "registers") of a --json report.
std::vector<double> Stack(const std::string& json, const std::string& key = "stack") {
  std::vector<double> values;
  const std::string opening = "\"" + key + "\":[";
  const size_t at = json.find(opening);
  if (at == std::string::npos) return values;
  const size_t from = at + opening.size();
  // The list is cut at the first ']' and split at commas, which suits flat arrays of plain numbers
  // only. From "stack":[876,0] it reads 876 and 0.
  std::istringstream in(json.substr(from, json.find(']', at) - from));
  for (std::string number; std::getline(in, number, ',');) values.push_back(std::stod(number));
  return values;
}

// The 13 is the length of the searched text, "run_state":" with its three quotes and the colon, so
// the value starts right after it and runs to the next quote. A report without the key gives an
// empty string, which matches neither "ready" nor "error".
std::string RunState(const std::string& json) {
  const size_t at = json.find("\"run_state\":\"");
  return at == std::string::npos ? "" : json.substr(at + 13, json.find('"', at + 13) - at - 13);
}

// Numbers printed one per line (PAUSE shows the X line), without grouping.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // With its commas left in, "1,234.5" would be read by stod as 1, since it stops at the first
    // character that does not fit. A line that holds no number makes stod throw, so unexpected
    // text fails the test instead of being skipped.
    line.erase(std::remove(line.begin(), line.end(), ','), line.end());
    values.push_back(std::stod(line));
  }
  return values;
}

class TextCommandsTest : public CliHomeTest {
 protected:
  void SetUp() override {
    CliHomeTest::SetUp();
    if (HasFatalFailure()) return;
    appFolder_ = StoreFolderPath(0);
    fs::create_directory(out_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = home_.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string appFolder_;
  std::string out_ = home_.path() + "/out";
};

// Mixes what import must accept but export does not give back: comments, blank lines, indented
// steps and runs of blanks. It has no stack line, so the export shows the value that applies
// without one.
const char kSample[] =
    "# Doubles what it is asked for.\n"
    "program Sample\n"
    "\n"
    "label   TWICE   [key f 2]   # on the f-shifted 8 key\n"
    "    prompt* How much?\n"
    "    =2\n"
    "    *\n"
    "    return\n";
// The exported form of kSample: comments and indentation are gone, "stack 16" is written out, and
// two spaces separate a label from its name and its key.
const char kSampleText[] =
    "program Sample\n"
    "stack 16\n"
    "\n"
    "label  TWICE  [key f 2]\n"
    "prompt* How much?\n"
    "=2\n"
    "*\n"
    "return\n";

TEST_F(TextCommandsTest, ImportWritesTheFunctionSetAndExportGivesTheTextBack) {
  const std::string text = Write("sample.nbr", kSample);
  Result r = Cli({"import", text});
  // Without -o the file goes to the store's folder, named "nbrQ" plus the program's name, and its
  // path is the only thing printed.
  const std::string made = appFolder_ + "/nbrQSample.pdb";
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, made + "\n");
  EXPECT_EQ(Cli({"export", made}).out, kSampleText);
  // --input answers the prompt, so 21 times 2 gives 42. After the forced import below, the same
  // call gives 21 times -2, which shows that the new steps were stored.
  r = Cli({"run", made, "--label", "TWICE", "--input", "21"});
  EXPECT_EQ(r.out, "42.\n") << r.err;

  // An existing file stays as it is unless --force.
  const std::string before = ReadFile(made);
  std::string changed = kSample;
  changed.replace(changed.find("=2"), 2, "=-2");
  Write("sample.nbr", changed);
  r = Cli({"import", text});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "numbrel-cli: " + made + " exists; give --force to replace it\n");
  EXPECT_EQ(ReadFile(made), before);
  ASSERT_EQ(Cli({"import", "--force", text}).status, 0);
  EXPECT_EQ(Cli({"run", made, "--label", "TWICE", "--input", "21"}).out, "-42.\n");
  // One name in the folder shows that replacing left no temporary or backup file beside the
  // program.
  EXPECT_EQ(Files(appFolder_), std::vector<std::string>{"nbrQSample.pdb"});

  // Under another file name the program keeps its own name.
  r = Cli({"import", text, "-o", out_ + "/double.pdb"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Cli({"export", out_ + "/double.pdb"}).out.substr(0, 15), "program Sample\n");
  // The refusal to overwrite holds for a named output too, here given by the long form of -o.
  EXPECT_EQ(Cli({"import", text, "--output", out_ + "/double.pdb"}).status, 1);
}

// A disk that fills up at any moment of `import --force`: the file replaced
// stays as it was until the new one is whole in its place, and nothing is
// left behind.
TEST_F(TextCommandsTest, ImportForceKeepsTheOldFileWholeUntilTheNewOneIsInPlace) {
  const std::string text = Write("sample.nbr", kSample);
  ASSERT_EQ(Cli({"import", text}).status, 0);
  const std::string made = appFolder_ + "/nbrQSample.pdb";
  const std::string old = ReadFile(made);
  std::string changed = kSample;
  changed.replace(changed.find("=2"), 2, "=-2");
  Write("sample.nbr", changed);
  static int allowed;  // write calls that succeed before the disk is full
  host::AtomicFileSetWriteHook([](int fd, const void* data, size_t n) -> ssize_t {
    if (allowed-- <= 0) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, n);
  });
  int failures = 0;
  for (int writes = 0;; ++writes) {
    ASSERT_LT(writes, 500) << "the import never got through";
    allowed = writes;
    const Result r = Cli({"import", "--force", text});
    if (r.status == 0) break;
    ++failures;
    SCOPED_TRACE(writes);
    EXPECT_EQ(ReadFile(made), old) << r.err;
    EXPECT_EQ(Files(appFolder_), std::vector<std::string>{"nbrQSample.pdb"});
  }
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_GT(failures, 3);
  EXPECT_EQ(Files(appFolder_), std::vector<std::string>{"nbrQSample.pdb"});
  EXPECT_EQ(Cli({"run", made, "--label", "TWICE", "--input", "21"}).out, "-42.\n");
}

// A PROMPT answer from --input is keyed as the Input dialog keys it: it
// replaces X and leaves last X alone, in every base; a minus sign the dialog
// cannot key (its CHS works in decimal only) is left out with a warning,
// never pressed as the CHS operation.
TEST_F(TextCommandsTest, PromptAnswersAreNumbersKeyedAsOnTheInputDialog) {
  const std::string text = Write("ask.nbr",
                                 "program Ask\n"
                                 "label  DEC\n=3\n=7\nprompt Value?\nreturn\n"
                                 "label  HEX\n=3\nhex\nprompt Value?\nreturn\n");
  const std::string made = out_ + "/ask.pdb";
  ASSERT_EQ(Cli({"import", text, "-o", made}).status, 0);
  struct Case {
    const char* label;
    const char* answer;
    double x, y, lastX;
    const char* warning;  // what standard error holds, or part of it
  };
  const Case cases[] = {
      {"DEC", "-5", -5, 3, 0, ""},
      {"DEC", "2.5e-3", 0.0025, 3, 0, ""},
      {"DEC", "4", 4, 3, 0, ""},
      {"HEX", "-5", 5, 0, 3, "the minus sign of '-5' is left out"},
      {"HEX", "1F", 31, 0, 3, ""},
      {"HEX", "9", 9, 0, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.answer);
    Result r = Cli({"run", made, "--json", "--label", c.label, "--input", c.answer});
    ASSERT_EQ(RunState(r.out), "ready") << r.err;
    const std::vector<double> stack = Stack(r.out);
    EXPECT_EQ(stack[0], c.x);
    EXPECT_EQ(stack[1], c.y);
    const size_t at = r.out.find("\"lastx\":");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::stod(r.out.substr(at + 8)), c.lastX);
    if (*c.warning)
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    else
      EXPECT_EQ(r.err, "");
  }
  // What is no number in the base is refused and the prompt cancelled:
  // a key word, an exponent in hexadecimal (1e5 would key 15), a digit of
  // another base.
  for (auto [label, answer, message] :
       {std::tuple{"DEC", "sin", "not a number: 'sin'"}, {"HEX", "1e5", "'1e5' is not a number in hexadecimal"},
        {"DEC", "F", "'F' is not a number in decimal"}, {"DEC", "pi", "not a number: 'pi'"}}) {
    SCOPED_TRACE(answer);
    Result r = Cli({"run", made, "--json", "--label", label, "--input", answer});
    EXPECT_EQ(RunState(r.out), "error");
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

TEST_F(TextCommandsTest, WrongTextsWriteNothing) {
  const std::string text = Write("bad.nbr", "program Bad\n\nlabel  A\nrcl 25\nstep up\n");
  Result r = Cli({"import", text, "-o", out_ + "/bad.pdb"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, text + ":4: unknown register '25'; registers are 0-19, A-Z, x, y, z, t or stk4-stk15, or one of "
                          "them in parentheses\n" +
                       text + ":5: unknown step 'step up'; expected an operation keyword, '=' and a number, or '#' "
                              "and the code of a key\n");

  // A problem found once the program is made: nothing is left behind either.
  Write("bad.nbr", "program Bad\nlabel  A\nloop\n  =1\n");
  r = Cli({"import", text, "-o", out_ + "/bad.pdb"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, text + ":3: Missing ENDIF or ENDLOOP.\n");
  r = Cli({"import", text});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Files(out_).empty());
  EXPECT_TRUE(Files(appFolder_).empty());

  // Status 2 stands for a wrong command line and 1 for a command that failed. The text is still a
  // bad one here, so a 2 for "bad.txt" or "--frob" also shows that the arguments are checked
  // before the text counts.
  EXPECT_EQ(Cli({"import"}).status, 2);
  EXPECT_EQ(Cli({"import", text, "-o", out_ + "/bad.txt"}).status, 2);
  EXPECT_EQ(Cli({"import", text, "--frob"}).status, 2);
  EXPECT_EQ(Cli({"import", home_.path() + "/missing.nbr"}).status, 1);
  EXPECT_EQ(Cli({"export"}).status, 2);
  EXPECT_EQ(Cli({"export", home_.path() + "/missing.pdb"}).status, 1);
  EXPECT_NE(Cli({"import", "--help"}).out.find("TEXTFILE:LINE: message"), std::string::npos);
}

// A large wrong text is told briefly: the first errors, then how many more;
// one whose steps cannot fit is refused at the line where that is certain,
// with no alert of the editor's before the message.
TEST_F(TextCommandsTest, LargeWrongTextsAreToldBriefly) {
  std::string wrong = "program Wrong\nlabel  A\n", plus = "program Plus\n", labels = "program Labels\n";
  for (int i = 0; i < 100; ++i) wrong += "frob\n";
  for (int i = 0; i < 40000; ++i) plus += "+\n";
  for (int i = 0; i < 300; ++i) labels += "label  L" + std::to_string(i) + "\n";
  struct Case {
    std::string text, first, last;
    size_t lines;
  };
  const Case cases[] = {
      {wrong, ":3: unknown step 'frob'", ": ... and 80 more errors", 21},
      {plus, ":32769: the program is too big: its steps take at most 32767 bytes, and those up to here take 32768",
       "; the rest of the text is not read", 1},
      {labels, ":256: too many labels: a program keeps at most 254 label names", "the rest of the text is not read", 1},
  };
  for (const Case& c : cases) {
    const std::string text = Write("large.nbr", c.text);
    const SpawnResult r = SpawnCli({"import", text, "-o", out_ + "/large.pdb"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(text + c.first, 0), 0u) << r.err.substr(0, 300);
    EXPECT_EQ(r.err.substr(r.err.size() - c.last.size() - 1), c.last + "\n") << r.err.substr(0, 300);
    EXPECT_EQ(static_cast<size_t>(std::count(r.err.begin(), r.err.end(), '\n')), c.lines) << r.err.substr(0, 300);
  }
  EXPECT_TRUE(Files(out_).empty());
}

// The name is the file's when the header agrees with it, else the
// header's, which keeps the dots.
TEST_F(TextCommandsTest, ExportNamesTheProgramAfterItsFileOrHeader) {
  Program* p = nullptr;
  ASSERT_EQ(ProgramCreate(&p), ERR_NONE);
  uint32_t id = ProgramInfo(p).id;
  ASSERT_EQ(ProgramClose(p), ERR_NONE);
  ASSERT_EQ(DbRename(&id, u"nbrQ Solver v1.2"), ERR_NONE);
  const std::string file = appFolder_ + "/nbrQ Solver v1.2.pdb";
  EXPECT_EQ(Cli({"export", file}).out, "program \" Solver v1.2\"\nstack 16\n\nlabel  FUN1\nreturn\n");
  fs::copy_file(file, out_ + "/copy.pdb");
  EXPECT_EQ(Cli({"export", out_ + "/copy.pdb"}).out.substr(0, 23), "program \" Solver v1.2\"\n");
}

// A text larger than any program text, or a device that never ends, is
// refused once the bound is passed, and nothing is written.
TEST_F(TextCommandsTest, ImportRefusesWhatCannotBeAProgramText) {
  // The 4 << 20 bytes of '#' equal the bound of 4194304 exactly, and the two lines before them
  // take the text past it.
  const std::string huge = Write("huge.nbr", "program Huge\nlabel  A\n" + std::string(4u << 20, '#'));
  for (const std::string& text : {huge, std::string("/dev/zero")}) {
    // Tries the default target and a named one, as both must stay untouched when the text is
    // refused.
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"-o", out_ + "/huge.pdb"}}) {
      std::vector<std::string> args = {"import", text};
      args.insert(args.end(), more.begin(), more.end());
      Result r = Cli(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "numbrel-cli: " + text + ": too big for a program text (more than 4194304 bytes)\n");
    }
  }
  EXPECT_TRUE(Files(out_).empty());
  EXPECT_TRUE(Files(appFolder_).empty());

  Result r = Cli({"import", out_});
  EXPECT_EQ(r.err, "numbrel-cli: cannot read " + out_ + ": it is a folder\n");
  r = Cli({"import", home_.path() + "/missing.nbr"});
  EXPECT_EQ(r.err, "numbrel-cli: cannot read " + home_.path() + "/missing.nbr: it does not exist\n");
}

// --force replaces the file a link leads to, not the link, and never a file
// with another name.
TEST_F(TextCommandsTest, ImportForceThroughALinkReplacesTheFileItLeadsTo) {
  const std::string text = Write("sample.nbr", kSample);
  // The link and the file it leads to lie in different folders, so listing out_ shows whether
  // anything was left beside the real file.
  const std::string real = out_ + "/real.pdb";
  ASSERT_EQ(Cli({"import", text, "-o", real}).status, 0);
  const std::string link = home_.path() + "/link.pdb";
  fs::create_symlink(real, link);
  std::string changed = kSample;
  changed.replace(changed.find("=2"), 2, "=3");
  Write("sample.nbr", changed);

  Result r = Cli({"import", "--force", text, "-o", link});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  // The run goes to the real file, not the link: 7 times 3 is 21 only if the forced import reached
  // it.
  EXPECT_EQ(Cli({"run", real, "--label", "TWICE", "--input", "7"}).out, "21.\n");
  EXPECT_EQ(Files(out_), std::vector<std::string>{"real.pdb"});

  const std::string twin = home_.path() + "/twin.pdb";
  // With a second hard link, putting a new file in place of real.pdb would leave twin.pdb with the
  // old contents. The import must refuse, and equivalent() confirms that both names still lead to
  // one file.
  fs::create_hard_link(real, twin);
  const std::string before = ReadFile(real);
  Write("sample.nbr", kSample);
  r = Cli({"import", "--force", text, "-o", link});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "numbrel-cli: cannot write " + link + ": it has other hard links; it is left unchanged\n");
  EXPECT_TRUE(fs::equivalent(real, twin));
  EXPECT_EQ(ReadFile(real), before);
  EXPECT_EQ(Files(out_), std::vector<std::string>{"real.pdb"});
}

// --force replaces a program file, and nothing else that stands at OUT: a
// device or a FIFO (which the rename would have replaced with a file), or a
// read-only file, as the calculator's own import leaves it.
TEST_F(TextCommandsTest, ImportForceReplacesOnlyAWritableRegularFile) {
  const std::string text = Write("sample.nbr", kSample);
  struct Case {
    std::string out;   // given as -o
    std::string node;  // what it is or leads to
    mode_t type;
    std::string message;
  };
  std::vector<Case> cases;
  const std::string fifo = home_.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink(fifo, out_ + "/fifo.pdb");
  cases.push_back({out_ + "/fifo.pdb", fifo, S_IFIFO, "it leads to " + fifo + ", a named pipe (FIFO), not to a regular file"});
  ASSERT_EQ(::mkfifo((out_ + "/pipe.pdb").c_str(), 0644), 0);
  cases.push_back({out_ + "/pipe.pdb", out_ + "/pipe.pdb", S_IFIFO, "it is a named pipe (FIFO), not a regular file"});
  // The null device's numbers, made here: the system's own is never put at
  // risk by a test.
  const std::string null = home_.path() + "/null";
  const bool devices = ::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (devices) {
    fs::create_symlink(null, out_ + "/null.pdb");
    cases.push_back({out_ + "/null.pdb", null, S_IFCHR, "it leads to " + null + ", a device, not to a regular file"});
  }
  const std::string kept = out_ + "/kept.pdb";
  ASSERT_EQ(Cli({"import", text, "-o", kept}).status, 0);
  ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
  const std::string program = ReadFile(kept);
  fs::create_symlink("kept.pdb", out_ + "/kept-link.pdb");
  cases.push_back({kept, kept, S_IFREG, "it is read-only"});
  cases.push_back({out_ + "/kept-link.pdb", kept, S_IFREG, "it is read-only"});
  const std::vector<std::string> before = Files(out_);

  std::string changed = kSample;
  changed.replace(changed.find("=2"), 2, "=3");
  Write("sample.nbr", changed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const Result r = Cli({"import", "--force", text, "-o", c.out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "numbrel-cli: cannot write " + c.out + ": " + c.message + "; it is left unchanged\n");
    struct stat st;
    ASSERT_EQ(::lstat(c.node.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type);
  }
  EXPECT_EQ(ReadFile(kept), program);
  struct stat st;
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(Files(out_), before);  // no half-made program left beside them
  if (!devices) GTEST_SKIP() << "FIFOs and read-only files checked; making a device node needs root (CAP_MKNOD)";
}

// Without -o the documents folder comes from user-dirs.dirs, which is read
// only when it is a regular file: a FIFO there used to hold the import for
// ever, waiting for a writer.
TEST_F(TextCommandsTest, ImportDoesNotWaitOnAUserDirsFifo) {
  const std::string text = Write("sample.nbr", kSample);
  fs::create_directories(home_.path() + "/.config");
  const std::string dirs = home_.path() + "/.config/user-dirs.dirs";
  ASSERT_EQ(::mkfifo(dirs.c_str(), 0600), 0);
  FifoWatch watch(dirs);
  const Result r = Cli({"import", text});
  const bool opened = watch.Stop();
  EXPECT_FALSE(opened) << "user-dirs.dirs was opened";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, home_.path() + "/Documents/Numbrel Pro/nbrQSample.pdb\n");
}

// What a run changes in its function set (a program variable) goes back to
// the file a link leads to; a write-back that fails is an error, not success.
TEST_F(TextCommandsTest, RunWritesItsChangesBackOrSaysWhyNot) {
  // K stores the number in variable A, and R recalls it in a separate run, so R can show 7 only if
  // the first run saved the variable to the file.
  const std::string text = Write("keep.nbr", "program Keep\nlabel  K\nsto  A\nreturn\nlabel  R\nrcl  A\nreturn\n");
  const std::string made = out_ + "/Keep.pdb";
  ASSERT_EQ(Cli({"import", text, "-o", made}).status, 0);
  const std::string link = home_.path() + "/Keep.pdb";
  fs::create_symlink(made, link);

  Result r = Cli({"run", link, "--label", "K", "7"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Cli({"run", made, "--label", "R"}).out, "7.\n");

  const std::string before = ReadFile(made);
  // Makes the atomic writer's writes fail as on a full disk. The hook outlives the call that sets
  // it, so it is removed right after the run, before later writes meet it.
  host::AtomicFileSetWriteHook([](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  });
  r = Cli({"run", made, "--label", "K", "9"});
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_EQ(r.status, 1);
  // The program itself ran to its end, so its result is still printed; only the status and the
  // error output tell that saving failed.
  EXPECT_EQ(r.out, "9.\n");
  EXPECT_EQ(r.err, "numbrel-cli: cannot write " + made + ": the disk is full; it is left unchanged\n");
  EXPECT_EQ(ReadFile(made), before);
  EXPECT_EQ(Files(out_), std::vector<std::string>{"Keep.pdb"});

  // A file with a second name is not split: the variable stored is not kept,
  // and the run says so and why.
  fs::create_hard_link(made, home_.path() + "/twin.pdb");
  r = Cli({"run", made, "--label", "K", "5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "numbrel-cli: " + made +
                       " cannot be written (it has other hard links), so the variables the program stored were not "
                       "saved (give --read-only to keep them in memory for the run only)\n");
  EXPECT_EQ(ReadFile(made), before);
  EXPECT_TRUE(fs::equivalent(made, home_.path() + "/twin.pdb"));
}

// ---------------------------------------------------------------------------
// The example programs: each one imports, reads back as written, and gives
// the results worked out here from the formulas it implements.

class ExamplesTest : public TextCommandsTest {
 protected:
  // Imports examples/NAME.nbr and checks that exporting it gives its steps back.
  std::string Import(const std::string& name) {
    const std::string source = std::string(NUMBREL_SOURCE_DIR) + "/examples/" + name + ".nbr";
    const std::string made = out_ + "/" + name + ".pdb";
    Result r = Cli({"import", source, "-o", made});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StepLines(Cli({"export", made}).out), StepLines(ReadFile(source))) << name;
    return made;
  }
  // What the program shows while it runs arrives in err and the JSON report in out, which is why
  // the tests read the two apart. The extra arguments are keys to press or an --input list.
  Result Run(const std::string& file, const std::string& label, std::vector<std::string> more) {
    std::vector<std::string> args = {"run", file, "--json", "--no-pause", "--label", label};
    args.insert(args.end(), more.begin(), more.end());
    return Cli(args);
  }
};

void ExpectClose(double actual, double expected, double tolerance = 1e-12) {
  // The tolerance is relative for large values and absolute below 1: for 212 it allows 2.12e-10,
  // for 0.5 it allows 1e-12.
  EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected)));
}

TEST_F(ExamplesTest, EveryExampleIsTested) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(std::string(NUMBREL_SOURCE_DIR) + "/examples"))
    if (entry.path().extension() == ".nbr") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  // A new example fails this test until its name is added here in sorted order, a reminder to add
  // a test for its results too.
  EXPECT_EQ(names, (std::vector<std::string>{"base-convert", "gcd-lcm", "loan", "newton", "prime-factors",
                                             "quadratic", "stats", "units"}));
}

// The benchmark's program: the eight-queens search ends having tried 876
// positions, with the first solution on the board (registers 1 to 8).
TEST_F(ExamplesTest, TheQueensBenchmarkFindsTheFirstSolution) {
  const std::string source = std::string(NUMBREL_SOURCE_DIR) + "/bench/queens.nbr";
  const std::string made = out_ + "/queens.pdb";
  Result r = Cli({"import", source, "-o", made});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run(made, "QUEENS", {});
  ASSERT_EQ(RunState(r.out), "ready") << r.err;
  EXPECT_EQ(Stack(r.out)[0], 876);
  const std::vector<double> board = Stack(r.out, "registers");
  // Guards the iterators below, which reach to the ninth register. Register 0 is skipped, as it is
  // no part of the board.
  ASSERT_GE(board.size(), 9u);
  EXPECT_EQ(std::vector<double>(board.begin() + 1, board.begin() + 9), (std::vector<double>{8, 4, 1, 3, 6, 2, 7, 5}));
}

TEST_F(ExamplesTest, Quadratic) {
  const std::string file = Import("quadratic");
  struct Case {
    double a, b, c;
    const char* shown;
  };
  // The cases cover two roots, a double root, complex roots, a negative leading coefficient, and a
  // = 0, where 2x - 4 = 0 has the single root 2.
  for (const Case& k : {Case{1, -3, 2, ""}, Case{2, -7, 3, ""}, Case{1, 2, 1, "double root\n"},
                        Case{1, 2, 5, "complex\n"}, Case{-4, 0, -9, "complex\n"}, Case{0, 2, -4, ""}}) {
    std::ostringstream input;
    input << k.a << "," << k.b << "," << k.c;
    Result r = Run(file, "QUAD", {"--input", input.str()});
    SCOPED_TRACE(input.str());
    ASSERT_EQ(RunState(r.out), "ready") << r.err;
    EXPECT_EQ(r.err, k.shown);
    const std::vector<double> s = Stack(r.out);
    const double d = k.b * k.b - 4 * k.a * k.c;
    if (k.a == 0) {
      ExpectClose(s[0], -k.c / k.b);
    } else if (d < 0) {  // -b/2a ± i·√-d/2|a|
      ExpectClose(s[1], -k.b / (2 * k.a));
      // The imaginary part is expected first and positive, even for a negative a: with -4, 0, -9
      // the discriminant is -144, and 12 / 8 gives 1.5.
      ExpectClose(s[0], std::sqrt(-d) / (2 * std::fabs(k.a)));
    } else {
      const double r1 = (-k.b + std::sqrt(d)) / (2 * k.a), r2 = (-k.b - std::sqrt(d)) / (2 * k.a);
      // The larger root comes first. The formula alone does not ensure that, since a negative a
      // swaps the two.
      ExpectClose(s[0], std::max(r1, r2));
      ExpectClose(s[1], std::min(r1, r2));
    }
  }
  EXPECT_EQ(RunState(Run(file, "QUAD", {"--input", "0,0,4"}).out), "error");  // no root at all
}

TEST_F(ExamplesTest, GcdAndLcm) {
  const std::string file = Import("gcd-lcm");
  for (auto [a, b] : {std::pair<long, long>{48, 18}, {1071, 462}, {-12, 8}, {17, 5}, {0, 5}, {360, 360}}) {
    std::vector<std::string> args = {std::to_string(std::labs(a))};
    // A negative number is keyed as its size and then chs, so -12 and 8 become 12 chs enter 8. The
    // expected results stay positive, here 4 and 24, as std::gcd and std::lcm give them.
    if (a < 0) args.push_back("chs");
    args.insert(args.end(), {"enter", std::to_string(b)});
    EXPECT_EQ(Stack(Run(file, "GCD", args).out)[0], std::gcd(a, b)) << a << " " << b;
    EXPECT_EQ(Stack(Run(file, "LCM", args).out)[0], std::lcm(a, b)) << a << " " << b;
  }
}

TEST_F(ExamplesTest, PrimeFactors) {
  const std::string file = Import("prime-factors");
  static_assert(71LL * 839 * 1471 * 6857 == 600851475143LL);
  for (long long n : {360LL, 97LL, 1LL, 2LL * 2 * 3 * 7 * 7 * 11 * 13, 600851475143LL}) {
    std::vector<double> factors;
    long long left = n;
    // Divides out p as often as it goes, so factors repeat and come in rising order. 360 gives 2 2
    // 2 3 3, leaving 5; then 4 * 4 exceeds 5 and the rest is added below as the last prime.
    for (long long p = 2; p * p <= left; ++p)
      for (; left % p == 0; left /= p) factors.push_back(static_cast<double>(p));
    if (left > 1) factors.push_back(static_cast<double>(left));
    Result r = Run(file, "FACTOR", {std::to_string(n)});
    EXPECT_EQ(Numbers(r.err), factors) << n;
    const std::vector<double> s = Stack(r.out);
    // The program ends with the number of factors first and the largest one next. For 1 there are
    // no factors, and both are 0.
    EXPECT_EQ(s[0], static_cast<double>(factors.size())) << n;
    EXPECT_EQ(s[1], factors.empty() ? 0 : factors.back()) << n;
  }
}

TEST_F(ExamplesTest, UnitConversions) {
  const std::string file = Import("units");
  struct Case {
    const char* label;
    double in, out;
  };
  const double mile = 1.609344, pound = 0.45359237, inch = 2.54, gallon = 3.785411784;
  for (const Case& k : {Case{"C>F", 100, 212}, Case{"C>F", -40, -40}, Case{"F>C", 98.6, (98.6 - 32) / 1.8},
                        Case{"KM>MI", 42.195, 42.195 / mile}, Case{"MI>KM", 26.2, 26.2 * mile},
                        Case{"KG>LB", 70, 70 / pound}, Case{"LB>KG", 150, 150 * pound}, Case{"CM>IN", 30.48, 12},
                        Case{"IN>CM", 12, 12 * inch}, Case{"L>GAL", 10, 10 / gallon}, Case{"GAL>L", 2, 2 * gallon}}) {
    // The stream prints six significant digits, enough for the inputs above. A longer input would
    // be keyed in rounded, while the expected value used it in full.
    std::ostringstream in;
    in << k.in;
    ExpectClose(Stack(Run(file, k.label, {in.str()}).out)[0], k.out);
  }
}

TEST_F(ExamplesTest, NewtonSolver) {
  const std::string file = Import("newton");
  // The cubic x^3 - 2x - 5 has one real root, so guesses on either side of it must end at the same
  // number.
  for (const char* guess : {"2", "10", "-3"}) {
    Result r = Run(file, "SOLVE", {guess});
    const double x = Stack(r.out)[0];
    EXPECT_NEAR(x, 2.0945514815423265, 1e-12) << guess;
    // The slope at the root is about 11.2, so this bound on the residual is about as strict as
    // 1e-12 on x.
    EXPECT_NEAR(x * x * x - 2 * x - 5, 0, 1e-11) << guess;
    EXPECT_NE(r.out.find("\"user_flags\":[false,"), std::string::npos) << r.out;
  }
}

TEST_F(ExamplesTest, BaseConversion) {
  const std::string file = Import("base-convert");
  auto digits = [](long long n, int base) {  // written as a decimal number
    long long out = 0;
    // Places base digits side by side as decimal ones: 100 in base 7 adds 2 * 1, 0 * 10 and 2 *
    // 100, giving 202. This works up to base 10, where a digit still fills one decimal place.
    for (long long place = 1; n > 0; n /= base, place *= 10) out += n % base * place;
    return static_cast<double>(out);
  };
  for (auto [n, base] : {std::pair<long long, int>{100, 7}, {255, 2}, {19, 3}, {0, 5}, {123456, 9}, {99, 10}}) {
    const double d = digits(n, base);
    EXPECT_EQ(Stack(Run(file, "TOBASE", {std::to_string(n), "enter", std::to_string(base)}).out)[0], d);
    std::ostringstream text;
    // By default 255 in base 2, which is 11111111, would print as 1.11111e+07 and lose digits.
    text.precision(17);
    text << d;
    EXPECT_EQ(Stack(Run(file, "FROMBASE", {text.str(), "enter", std::to_string(base)}).out)[0], n);
  }
  EXPECT_EQ(RunState(Run(file, "FROMBASE", {"28", "enter", "7"}).out), "error");  // 8 is no digit in base 7
}

TEST_F(ExamplesTest, SeriesStatistics) {
  const std::string file = Import("stats");
  for (const std::vector<double>& data : {std::vector<double>{2, 4, 4, 4, 5, 5, 7, 9}, {1.5, 2.5}, {-3, 0.25, 1e3}}) {
    std::ostringstream input;
    // The program asks for the count first and then for the values, so the list begins with the
    // size.
    input << data.size();
    for (double v : data) input << "," << v;
    const double mean = std::accumulate(data.begin(), data.end(), 0.0) / static_cast<double>(data.size());
    double squares = 0;
    for (double v : data) squares += (v - mean) * (v - mean);
    const std::vector<double> s = Stack(Run(file, "STATS", {"--input", input.str()}).out);
    ExpectClose(s[0], mean);
    // The deviation divides by n - 1: the first series has mean 5 and squares adding to 32, giving
    // the root of 32 / 7. A series here therefore needs at least two values.
    ExpectClose(s[1], std::sqrt(squares / static_cast<double>(data.size() - 1)), 1e-9);
  }
  Result r = Run(file, "STATS", {"--input", "0"});
  EXPECT_EQ(RunState(r.out), "error");
  EXPECT_EQ(r.err, "need at least one\n");
}

TEST_F(ExamplesTest, LoanTable) {
  const std::string file = Import("loan");
  struct Case {
    double amount, rate;
    int payments;
  };
  for (const Case& k : {Case{10000, 12, 12}, Case{250000, 4.5, 360}, Case{1200, 0, 12}}) {
    std::ostringstream input;
    input << k.amount << "," << k.rate << "," << k.payments;
    Result r = Run(file, "LOAN", {"--input", input.str()});
    // Turns a yearly rate in percent into a monthly fraction: 12 becomes 0.01.
    const double i = k.rate / 1200;
    // At rate 0 the general formula would be 0 / 0, so the amount is simply split: 1200 over 12
    // payments is 100.
    const double payment = i == 0 ? k.amount / k.payments : k.amount * i / (1 - std::pow(1 + i, -k.payments));
    const std::vector<double> shown = Numbers(r.err);
    // One balance is shown per payment; the check also keeps the index in the loop below in range.
    ASSERT_EQ(shown.size(), static_cast<size_t>(k.payments)) << input.str();
    for (int month = 1; month <= k.payments; ++month) {  // the balance after `month` payments
      const double growth = std::pow(1 + i, month);
      const double balance = i == 0 ? k.amount - month * payment : k.amount * growth - payment * (growth - 1) / i;
      // The tolerance follows the loan amount and not the balance, which falls to 0 with the last
      // payment.
      EXPECT_NEAR(shown[static_cast<size_t>(month - 1)], balance, 1e-9 * k.amount) << input.str() << " " << month;
    }
    const std::vector<double> s = Stack(r.out);
    ExpectClose(s[0], payment);
    // The second level holds the total interest, what is paid in all less the amount borrowed; at
    // rate 0 it is 0.
    ExpectClose(s[1], payment * k.payments - k.amount, 1e-9);
  }
}

}  // namespace
