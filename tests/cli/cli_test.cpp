/*
 * Runs numbrel-cli commands and checks their exit status, printed text and effect on files. Most
 * tests call CliMain in-process with string streams in place of standard output and error; the
 * concurrency test and the installed-binary test start the built program instead. What one run
 * hands to the next goes through the file named by --state, so tests that chain runs do it over a
 * path in a temporary folder. The statuses checked are 0 for success, 1 for a problem with the
 * state file and 2 for arguments that are refused. The JSON writer is tested directly, without a
 * command.
 */
#include "cli/cli_main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/json_writer.h"
#include "engine/calc_state.h"
#include "tests/support/temp_folder.h"

namespace {

// status is what CliMain returned, not a wait status, so it compares directly with 0, 1 and 2.
struct Result {
  int status;
  std::string out, err;
};

// The arguments start at the command word, without a program name. The streams are new on each
// call, so a test never sees text from an earlier run.
Result RunCli(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = CliMain(args, out, err);
  return {status, out.str(), err.str()};
}

// Reads through stream buffer iterators, which keep spaces and line ends. A file that cannot be
// opened gives an empty vector, so it shows up as a mismatch in the caller's comparison.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(CliKeysTest, TokensAreKeyedAsAUserWould) {
  struct Case {
    std::vector<std::string> tokens;
    // The expected line without its line end, which the loop adds.
    const char* shown;
  };
  // A number still being keyed shows no added point ("-5"), a finished one does ("5."). Worked
  // values: FF + 1 is 255 + 1 = 256, which is 100 in hex; octal 17 is 8 + 7 = 15; R->P on 4 and 3
  // gives the radius, the root of 16 + 9. The cases also need each run to start afresh: 255 must
  // be read as decimal although the case before it ended in hex.
  const Case cases[] = {
      {{"2", "enter", "3", "+"}, "5."},
      {{"2", "enter", "3", "#93"}, "5."},
      {{"-5"}, "-5"},
      {{"1.5e-3"}, "1.5e-03"},
      {{"1e5", "enter"}, "100,000."},
      {{"12.5", "enter", "-2", "*"}, "-25."},
      {{"12.5", "-2"}, "-12.52"},  // no ENTER: the digits join the number being typed
      {{"hex", "FF", "enter", "1", "+"}, "100 hex"},
      {{"255", "hex"}, "FF hex"},
      {{"oct", "17", "dec"}, "15."},
      {{"7", "STO", "5", "RCL", "5", "+"}, "14."},
      {{"4", "enter", "0", "/"}, "-e-"},
      {{"4", "enter", "0", "/", "1"}, "0."},  // the next key only clears the error
      {{"2", "enter", "3", "x<>y"}, "2."},
      {{"1", "B/E"}, "1."},  // finishes the entry
      {{"360", "N", "0.5", "interest", "100000", "PV", "0", "FV", "PMT"}, "-599.550525153"},
      {{"4", "enter", "3", "R->P"}, "5."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"keys"};
    args.insert(args.end(), c.tokens.begin(), c.tokens.end());
    Result r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.shown) + "\n") << c.tokens.front();
  }
}

// Tokens that are refused before anything is pressed or saved, with what
// the message must say. A number is read without backtracking, so one of
// any length is a clear error, not a crash.
TEST(CliKeysTest, RefusedTokensSayWhy) {
  struct Case {
    std::vector<std::string> tokens;
    // A part of the error text, looked up with find, so a case may give just the words that
    // matter.
    std::string message;
  };
  // Long tokens are quoted up to 60 characters and then cut with "...". The sign counts towards
  // the limit of 64: a minus and 64 nines make 65 characters and are refused.
  const Case cases[] = {
      {{std::string(100000, '1')}, "the number '" + std::string(60, '1') + "...' is too long: a number has at most 64"},
      {{"-" + std::string(64, '9')}, "is too long"},
      {{"1" + std::string(30000, '0') + "e5"}, "is too long"},
      {{"1E5"}, "'1E5' is not a number in decimal: E is not one of its digits (write 'e' for an exponent: 1e5)"},
      {{"dec", "9A"}, "'9A' is not a number in decimal: A is not one of its digits"},
      {{"oct", "19"}, "'19' is not a number in octal: 9 is not one of its digits"},
      {{"bin", "102"}, "'102' is not a number in binary"},
      {{"sto"}, "'sto' is a program step, not a key; press STO and the register's keys"},
      {{"rcl"}, "press RCL and the register's keys"},
      {{"label"}, "'label' is a program step, not a key"},
      {{"loop"}, "'loop' is a program step"},
      {{"show"}, "'show' is a program step"},
      {{"return"}, "'return' is a program step"},
      {{"\x01\x1b[2Jabc"}, "unknown key token: '\\x01\\x1B[2Jabc'"},
      {{"\x01\x02\n"}, "unknown key token: '\\x01\\x02\\n'"},
      {{std::string(200, 'z')}, "unknown key token: '" + std::string(60, 'z') + "...'"},
  };
  TempFolder folder;
  // All cases share this path. It must still be absent after each run, so one case that saved a
  // state would fail its own check.
  const std::string state = folder.path() + "/state";
  for (const Case& c : cases) {
    std::vector<std::string> args = {"keys", "--state", state};
    args.insert(args.end(), c.tokens.begin(), c.tokens.end());
    Result r = RunCli(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_TRUE(r.out.empty()) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Bounds the whole message, so that a token of 100,000 digits is not echoed in full.
    EXPECT_LT(r.err.size(), 200u) << r.err;
    EXPECT_FALSE(std::filesystem::exists(state)) << c.message;
  }
  // Keys that look like program words stay keys.
  EXPECT_EQ(RunCli({"keys", "1", "STO", "2", "RCL", "2", "+"}).out, "2.\n");
}

// A number still being keyed is what X shows, so it is what the state keeps.
TEST(CliKeysTest, StateFileKeepsTheNumberBeingKeyed) {
  TempFolder folder;
  const std::string state = folder.path() + "/c";
  // No point after the 6: the entry is still open when it is saved. The next run's enter closes
  // it, and 6 * 7 gives 42.
  EXPECT_EQ(RunCli({"keys", "--state", state, "6"}).out, "6\n");
  EXPECT_EQ(RunCli({"keys", "--state", state, "enter", "7", "*"}).out, "42.\n");
  // Keying a number on top of the loaded result must push the 42 up, not replace it. The last run
  // then adds 42 + 0.0015.
  EXPECT_EQ(RunCli({"keys", "--state", state, "1.5e-3"}).out, "1.5e-03\n");
  EXPECT_EQ(RunCli({"keys", "--state", state, "+"}).out, "42.0015\n");
}

TEST(CliKeysTest, JsonReportsTheWholeState) {
  Result r = RunCli({"keys", "--json", "4", "enter", "0", "/"});
  // A calculator error is a result like any other, so the command itself still succeeds.
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"status\":{\"error\":true"), std::string::npos) << r.out;
  // The stack is listed from X upwards. The failed division leaves both operands in place: 0 in X,
  // 4 above it.
  EXPECT_NE(r.out.find("\"stack\":[0,4,0,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"x_text\":\"-e-\""), std::string::npos);
  EXPECT_NE(r.out.find("\"modes\":{\"format\":\"fixed\",\"digits\":\"all\",\"angle\":\"deg\",\"base\":\"dec\","
                       "\"wordsize\":32,\"payment\":\"end\",\"stack_depth\":16}"),
            std::string::npos)
      << r.out;

  // JSON has no infinity, so the overflowed 1e999 is written as the string "inf". Ending on STO
  // leaves the key waiting for its register, which keystate reports as prefix 1.
  r = RunCli({"keys", "--json", "1e999", "enter", "0.1", "STO"});
  EXPECT_NE(r.out.find("\"stack\":[0.1,\"inf\",0,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"keystate\":{\"shift\":0,\"prefix\":1,\"operator\":0}"), std::string::npos) << r.out;
}

TEST(CliKeysTest, UnknownTokenExecutesNothing) {
  TempFolder folder;
  const std::string state = folder.path() + "/state";
  // The valid tokens before the bad one must not run either: the whole list is checked before the
  // first key is pressed.
  Result r = RunCli({"keys", "--state", state, "1", "enter", "frobnicate", "+"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("'frobnicate'"), std::string::npos);
  EXPECT_TRUE(r.out.empty());
  EXPECT_FALSE(std::filesystem::exists(state));
  // Key names are case-sensitive: enter is a key, ENTER is not. A code after # has to be present
  // and 256 is already too large; an exponent needs its digits.
  for (const char* bad : {"#256", "#", "1e", "--nope", "1.2.3e", "ENTER"}) {
    EXPECT_EQ(RunCli({"keys", bad}).status, 2) << bad;
  }
}

TEST(CliKeysTest, StateFileCarriesTheCalculatorAcrossRuns) {
  TempFolder folder;
  const std::string state = folder.path() + "/calc.state";
  // STO leaves 42 in X as well as in register 3. The next run recalls the register and adds the
  // two, so 84 shows that both the stack and the registers were carried over.
  EXPECT_EQ(RunCli({"keys", "--state", state, "6", "enter", "7", "*", "STO", "3"}).out, "42.\n");
  ASSERT_EQ(ReadBytes(state).size(), kCalcStateSize);
  EXPECT_EQ(RunCli({"keys", "--state", state, "RCL", "3", "+"}).out, "84.\n");

  // A file of another size is refused and left as it was.
  const std::string other = folder.path() + "/notes.txt";
  // The temporary stream closes at the end of the statement, so the bytes are on file before the
  // command reads them.
  std::ofstream(other) << "my notes";
  Result r = RunCli({"keys", "--state", other, "1"});
  EXPECT_EQ(r.status, 1);  // a file problem
  EXPECT_NE(r.err.find("not a saved calculator state"), std::string::npos);
  EXPECT_EQ(ReadBytes(other), (std::vector<uint8_t>{'m', 'y', ' ', 'n', 'o', 't', 'e', 's'}));

  // So is a record of the right size whose modes make no sense.
  std::vector<uint8_t> damaged = ReadBytes(state);
  // The offset is tied to the layout of the state record and has to follow if that field moves.
  // The size stays right, so the refusal must come from checking the contents.
  damaged[896] = 0;  // word size 0
  std::ofstream(state, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), damaged.size());
  EXPECT_EQ(RunCli({"keys", "--state", state, "1"}).status, 1);
  EXPECT_EQ(ReadBytes(state), damaged);
}

// A state file reached through a link is read and written where the link
// leads; the link stays a link and the file keeps its permissions.
TEST(CliStateFileTest, ALinkedStateFileStaysALink) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() + "/keep");
  const std::string real = folder.path() + "/keep/calc.state";
  const std::string link = folder.path() + "/calc.state";
  ASSERT_EQ(RunCli({"keys", "--state", real, "6", "enter"}).status, 0);
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  // A relative target is resolved from the link's own folder, not from the directory the test runs
  // in.
  std::filesystem::create_symlink("keep/calc.state", link);

  // ENTER left 6 ready to be overwritten in X with a copy above it, so keying 1 and adding gives
  // 7.
  Result r = RunCli({"keys", "--state", link, "1", "+"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "7.\n");
  // Saving by renaming a new file over the given path would turn the link into a plain file; the
  // name has to be resolved first.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "keep/calc.state");
  EXPECT_EQ(RunCli({"keys", "--state", real}).out, "7.\n");
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits. A replacement file gets 0640 only
  // if the old mode is carried over to it.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A state file that cannot be replaced is refused before any key is pressed,
// with the reason, and nothing changes.
TEST(CliStateFileTest, AStateFileThatCannotBeReplacedIsRefusedFirst) {
  TempFolder folder;
  const std::string real = folder.path() + "/calc.state";
  ASSERT_EQ(RunCli({"keys", "--state", real, "6"}).status, 0);
  const std::vector<uint8_t> before = ReadBytes(real);

  const std::string twin = folder.path() + "/twin.state";
  std::filesystem::create_hard_link(real, twin);
  // The link count belongs to the file, so either name must be refused.
  for (const std::string& name : {real, twin}) {
    Result r = RunCli({"keys", "--state", name, "1", "+"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "numbrel-cli: cannot write " + name + ": it has other hard links; it is left unchanged\n");
  }
  // Replacing one name would have split the pair into two files, even with equal contents.
  EXPECT_TRUE(std::filesystem::equivalent(real, twin));
  EXPECT_EQ(ReadBytes(real), before);

  const std::string dangling = folder.path() + "/moved.state";
  std::filesystem::create_symlink("volume/calc.state", dangling);
  Result r = RunCli({"keys", "--state", dangling, "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "numbrel-cli: cannot write " + dangling + ": it is a dangling link (" + folder.path() +
                       "/volume/calc.state does not exist); it is left unchanged\n");
  // The missing folder the link points into must not be created on the way.
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/volume"));
}

// Runs that share a state file take turns: each adds one to what the one
// before left.
TEST(CliStateFileTest, ConcurrentRunsLoseNoUpdate) {
  TempFolder folder;
  const std::string state = folder.path() + "/shared.state";
  // The first run to get its turn finds no file and starts from 0, so 20 runs that each add 1 must
  // end at 20. Two runs reading the same old state would leave a smaller number.
  constexpr int kRuns = 20;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Silences the children's results; their standard error stays visible for diagnosis.
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  std::vector<pid_t> runs;
  for (int i = 0; i < kRuns; ++i) {
    const char* argv[] = {NUMBREL_CLI_PATH, "keys", "--state", state.c_str(), "1", "+", nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, NUMBREL_CLI_PATH, &quiet, nullptr, const_cast<char* const*>(argv), environ), 0);
    runs.push_back(pid);
  }
  posix_spawn_file_actions_destroy(&quiet);
  // Every child must have ended before the total is read below.
  for (pid_t pid : runs) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(RunCli({"keys", "--state", state}).out, std::to_string(kRuns) + ".\n");
}

TEST(CliKeysTest, Separators) {
  // The first separator is the decimal mark, the second groups the thousands. Input does not
  // change: the token "." is still the decimal point key.
  EXPECT_EQ(RunCli({"keys", "--separators", ",.", "1234", ".", "5"}).out, "1.234,5\n");
  // The pair is counted in characters, not bytes: these two take five bytes in UTF-8. The expected
  // literal is split because a hex escape would otherwise swallow the digits after it.
  EXPECT_EQ(RunCli({"keys", "--separators", "\xC2\xB7\xE2\x80\x89", "1234.5", "enter"}).out,
            "1\xE2\x80\x89" "234\xC2\xB7" "5\n");  // middle dot and thin space
  // Refused are a single character, two equal marks, a digit, a sign and three characters.
  for (const char* bad : {"x", ",,", "1,", ".-", "abc"}) EXPECT_EQ(RunCli({"keys", "--separators", bad, "1"}).status, 2) << bad;
}

TEST(CliFormatTest, ValuesAsTheDisplayShowsThem) {
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  // 1.025 is stored as a double slightly below that value, yet must round to 1.03 as its decimal
  // digits suggest. In base hex, negative numbers and fractions fall back to decimal. Sixteen hex
  // digits after 0x give the bits of a double, here pi; the short 0x12 is refused below.
  const Case cases[] = {
      {{"--digits", "2", "1.025"}, "1.03\n"},
      {{"--format", "sci", "--digits", "3", "--width", "15", "--length", "16", "6.022e23"}, "6.022e+23\n"},
      {{"--format", "eng", "--line", "1", "0.000123"}, "123.e-06\n"},
      {{"--base", "hex", "255", "-1", "2.5"}, "FF hex\n-1.\n2.5\n"},
      {{"--base", "bin", "--line", "0", "5"}, "101 bin\n"},
      {{"0x400921FB54442D18"}, "3.14159265359\n"},
      {{"inf", "-inf", "nan"}, "Inf\n-Inf\n-e-\n"},
      {{"--separators", ",.", "--digits", "2", "1234.5"}, "1.234,50\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"format"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.args.back();
  }
  const std::vector<std::vector<std::string>> bad = {
      {"--width", "15", "1"},  {"--line", "4", "1"}, {"--digits", "10", "1"}, {"--format", "gen", "1"},
      {"1.2.3"},               {"0x12"},             {"--line", "1", "--width", "3", "--length", "4", "1"},
      {"--base", "dozen", "1"}};
  for (auto args : bad) {
    args.insert(args.begin(), "format");
    EXPECT_EQ(RunCli(args).status, 2) << args[1];
  }
  // Past the range of doubles: refused, not shown as Inf or 0. A subnormal
  // number is still the nearest value to its text.
  const std::pair<const char*, const char*> outOfRange[] = {
      {"1e1000", "'1e1000' is out of range: the largest size of a number is 1.7976931348623157e308"},
      {"-1.8e308", "'-1.8e308' is out of range: the largest size"},
      {"1e-400", "'1e-400' is out of range: the smallest size of a number other than 0 is 4.9e-324"},
  };
  for (const auto& [value, message] : outOfRange) {
    // The valid 1 comes first on purpose: nothing may be printed for it when a later value is
    // refused.
    Result r = RunCli({"format", "1", value});
    EXPECT_EQ(r.status, 2) << value;
    EXPECT_EQ(r.out, "") << value;
    EXPECT_EQ(r.err.rfind("numbrel-cli: " + std::string(message), 0), 0u) << r.err;
  }
  // The largest double must be accepted although its rounded text, 1.8e+308, is itself beyond the
  // range.
  EXPECT_EQ(RunCli({"format", "--format", "sci", "--digits", "1", "1e-310", "1.7976931348623157e308"}).out,
            "1.0e-310\n1.8e+308\n");
}

TEST(CliParseTest, PrintsValuesOrInvalid) {
  // Commas are dropped wherever they stand, so "1,2.3" reads as 12.3. Text that is not a number,
  // or is out of range, prints invalid on its own line and leaves the status at 0, unlike format,
  // which refuses it.
  Result r = RunCli({"parse", "123,456.78", "-1.23e-07", "1,2.3", "12abc", "1e400"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "123456.78\n-1.23e-07\n12.300000000000001\ninvalid\ninvalid\n");
  EXPECT_EQ(RunCli({"parse", "--strict", "123,456.78", "7 days"}).out, "invalid\ninvalid\n");
}

TEST(CliTest, HelpAndUsageErrors) {
  for (const char* command : {"keys", "format", "parse"}) {
    Result r = RunCli({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: numbrel-cli " + std::string(command), 0), 0u) << command;
  }
  EXPECT_EQ(RunCli({"--help"}).status, 0);
  EXPECT_EQ(RunCli({}).status, 2);
  EXPECT_EQ(RunCli({"explode"}).status, 2);
}

TEST(CliTest, TheInstalledBinaryAnswersWithStatusAndText) {
  // Standard error joins the pipe, so an unexpected message would spoil the comparison.
  FILE* pipe = popen(NUMBREL_CLI_PATH " keys 2 enter 3 + 2>&1", "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[64] = {};
  size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(std::string(buffer, n), "5.\n");

  pipe = popen(NUMBREL_CLI_PATH " keys nonsense 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status));
  // pclose returns a wait status, so the exit code has to be extracted before it is compared with
  // 2.
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(JsonWriterTest, NestingAndEscapes) {
  JsonWriter j;
  j.BeginObject();
  j.Key("a");
  j.String("q\"\\\n\x01");
  // Inside an object an array is opened with its key. The writer places the commas itself, also
  // after the empty object, and negative zero keeps its sign.
  j.BeginArray("b");
  j.Number(0.1);
  j.Number(-0.0);
  j.Number(1e300);
  j.Integer(-3);
  j.BeginObject();
  j.EndObject();
  j.Bool(false);
  j.EndArray();
  j.Key("c");
  j.Number(1.0 / 0.0);
  j.EndObject();
  EXPECT_EQ(j.Text(), "{\"a\":\"q\\\"\\\\\\n\\u0001\",\"b\":[0.1,-0,1e+300,-3,{},false],\"c\":\"inf\"}");
}

// Valid JSON either way, but a report read on a terminal must not carry DEL
// or a C1 control (CSI is U+009B) as they are; other characters stay.
TEST(JsonWriterTest, ControlsATerminalObeysAreEscaped) {
  JsonWriter j;
  // U+00A0 is the first character past the C1 range and must stay as it is, like the accented
  // letter after it.
  j.String("\x7F\xC2\x9B" "2J\xC2\xA0\xC3\xA9");
  EXPECT_EQ(j.Text(), "\"\\u007f\\u009b2J\xC2\xA0\xC3\xA9\"");
}

}  // namespace

namespace {

TEST(CliKeysTest, TapePrintsEachOperationOfTheRun) {
  // 12 / 3 is 4, the sign change makes it -4, and adding 2 gives -2. ENTER and STO print no
  // result, and the unfinished 7 gets a line of its own. The tape takes the place of the usual
  // line showing X.
  const Result r = RunCli({"keys", "--tape", "12", "enter", "3", "/", "STO", "1", "chs", "2", "+", "7"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "12 ENTER\n3 \xC3\xB7 \xE2\x86\x92 4\nSTO 1\nCHS \xE2\x86\x92 \xE2\x88\x92" "4\n"
                   "2 + \xE2\x86\x92 \xE2\x88\x92" "2\n7\n");
  // A run that changes nothing has an empty tape.
  EXPECT_EQ(RunCli({"keys", "--tape", "nop"}).out, "");
}

}  // namespace
