/*
 * Runs, lists and validates the program in a function-set file. Each command starts the engine and
 * the store, opens the file through OpenFunctionSetFile, and closes or unloads the program before
 * shutting the store down. For a run, hooks connect the runner to the terminal and share one
 * RunSession; the signal handlers only set flags, which the hooks and the input loop poll. A run
 * that may write the file, and a validation, hold a lock on it until their changes are written
 * back, while list and a read-only run take none.
 */
#include "cli/program_commands.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/key_tokens.h"
#include "cli/run_trace.h"
#include "engine/calc_state.h"
#include "engine/key_press.h"
#include "engine/operations.h"
#include "host/sys/atomic_file.h"
#include "host/sys/utf8.h"
#include "platform/alerts.h"
#include "platform/db_store.h"
#include "platform/console_alerts.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "platform/resources.h"
#include "programs/call_stack.h"
#include "programs/program_listing.h"
#include "programs/program_text.h"
#include "programs/runner.h"
#include "programs/step_codec.h"
#include "programs/validator.h"

namespace cli {

// Statuses 3 to 5 described here are chosen by the last returns of RunProgram, so the text and
// that order have to change together.
const char kRunHelp[] =
    "Usage: numbrel-cli run FILE [--label NAME] [--state FILE] [--input V,V,...]\n"
    "                        [--json] [--no-pause] [--no] [--read-only]\n"
    "                        [--separators DT] [--trace] [--break N]\n"
    "                        [--max-steps N] [TOKEN...]\n"
    "\n"
    "Keys the TOKENs first (as 'keys' does), loads the function set in FILE (a\n"
    ".pdb file), runs its program from the label NAME (from the first step without\n"
    "it), then prints the X line, or with --json the whole state plus the run\n"
    "state and the step position (the step's number as list shows it).\n"
    "\n"
    "The program's variables (registers A-Z and the indirect ones past R19) live\n"
    "in FILE: what the program stores there is written back to FILE at the end.\n"
    "With --read-only they are kept in memory for this run only and FILE is never\n"
    "changed. A FILE that cannot be written runs too, but when the program stored\n"
    "a variable the run ends with an error saying it was not saved.\n"
    "\n"
    "PROMPT takes the next value of --input, else reads a line from standard input\n"
    "(the prompt text is shown on standard error; an empty line keeps X; end of\n"
    "input or Ctrl-C cancels). An answer is a number, keyed as on the Input\n"
    "dialog: PROMPT's answer replaces X and last X stays. In hexadecimal, octal and\n"
    "binary a minus sign is left out (with a warning), as the dialog keys negative\n"
    "numbers in decimal only. SHOW prints its text on standard error; PAUSE prints\n"
    "the X line there and waits two seconds unless --no-pause. Ctrl-C, SIGTERM and\n"
    "SIGHUP stop the program (also with --no); the state and the variables are\n"
    "saved as for any stop.\n"
    "The program must have been validated ('numbrel-cli validate FILE').\n"
    "\n"
    "Runs of one FILE take turns (with validate, import --force and Numbrel Pro):\n"
    "each holds FILE from before it is read until the variables are written back,\n"
    "so each sees what the one before left. A run that waits for its turn says so\n"
    "on standard error; Ctrl-C stops the wait and changes nothing.\n"
    "\n"
    "Exit status: 0 the program ended (or stopped at a STOP step), 1 a file could\n"
    "not be read or written (standard output too), 2 a usage error, 3 the program\n"
    "ended or stopped in an error (the display shows -e-, or subroutines were\n"
    "nested more than 10 deep), 4 the run, or its wait for its turn, was stopped\n"
    "with Ctrl-C, SIGTERM or SIGHUP, 5 the run reached --max-steps. A stop at\n"
    "--break ends with 0.\n"
    "\n"
    "Tracing (each option may be given alone or with the others):\n"
    "  --trace        print each step as it runs on standard error: its number\n"
    "                 and text as list prints them, then X after it (x= and the\n"
    "                 shortest text that reads back as the same number), or the\n"
    "                 error the step raised (error: and its cause)\n"
    "  --break N      stop before step N (numbered as list numbers it) runs,\n"
    "                 however it is reached, and print the state as --json does\n"
    "  --max-steps N  stop once N steps have run; the run then ends with exit\n"
    "                 status 5, after the X line (or --json's state)\n";

const char kListHelp[] =
    "Usage: numbrel-cli list FILE\n"
    "\n"
    "Prints the program in FILE as the editor lists it: the step's number as the\n"
    "editor and the debugger show it (001, 002 ...), indentation by block level,\n"
    "and the step's text. A label on a key shows the key as export writes it\n"
    "([key f 7]).\n";

const char kValidateHelp[] =
    "Usage: numbrel-cli validate FILE\n"
    "\n"
    "Checks the program's block structure and writes its jump offsets, as leaving\n"
    "the editor does. Prints \"ok\" (exit status 0) or the problem and the step it\n"
    "names, numbered as list numbers it (exit status 1). FILE is written only\n"
    "when the check changed it; a FILE that cannot be written is checked all the\n"
    "same, and when the check would change it the command says it cannot (exit\n"
    "status 1).\n";

namespace {

// A flag of this type is what the C and C++ standards let a handler write; printing, saving and
// unwinding are left to the code that polls it.
volatile std::sig_atomic_t g_interrupted = 0;  // Ctrl-C, not yet acted on
// Unlike g_interrupted it is not cleared when acted on, so each later prompt, pause or
// interruption check in the same run still sees the request to end.
volatile std::sig_atomic_t g_terminated = 0;   // the SIGTERM or SIGHUP that came, 0 for none
void OnInterrupt(int) { g_interrupted = 1; }
void OnTerminate(int signal) { g_terminated = signal; }

// From just before a run until its state and variables are saved, Ctrl-C,
// SIGTERM and SIGHUP stop the program instead of ending the process, so what
// the run did is kept. Installed without SA_RESTART, so that they also end a
// wait for a PROMPT answer.
class StopSignals {
 public:
  StopSignals() {
    // Cleared before the handlers go in; the other way round, a signal arriving between the two
    // steps would be wiped out.
    g_interrupted = 0;
    g_terminated = 0;
    Install(SIGINT, OnInterrupt, &interrupt_);
    Install(SIGTERM, OnTerminate, &terminate_);
    Install(SIGHUP, OnTerminate, &hangUp_);
  }
  // Runs when RunProgram returns, after the variables and the state have been saved, and gives the
  // three signals back the handling they had before.
  ~StopSignals() {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGTERM, &terminate_, nullptr);
    ::sigaction(SIGHUP, &hangUp_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static void Install(int signal, void (*handler)(int), struct sigaction* previous) {
    // The empty braces zero sa_flags, which leaves SA_RESTART out, so a blocked read returns EINTR
    // and the loop in ReadAnswer gets to look at the flags.
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, previous);
  }
  struct sigaction interrupt_ {}, terminate_ {}, hangUp_ {};
};

const char* SignalName(int signal) { return signal == SIGHUP ? "SIGHUP" : "SIGTERM"; }

const char* RunStateName(int state) {
  switch (state) {
    case kRunStopped: return "stopped";
    case kRunSuspended: return "suspended";
    case kRunRunning: return "running";
    case kRunReady: return "ready";
    case kRunError: return "error";
    default: return "unknown";
  }
}

// Called after StartEngine and before a file is opened. Commands can follow one another in one
// process, and several failure returns below leave without StoreShutdown, so the store is shut
// down here as well before it is used.
void StartStore() {
  MemStop();
  MemStart();
  StoreShutdown();
}

std::string ProblemText(Status status) {
  // The alert's wording is preferred to the bare status text. It is cut at two spaces followed by
  // "You will", so a message of the form "A.  You will B" is told as "A."; a message without those
  // words is told whole.
  const AlertRecord* alert = ResourceGet<AlertRecord>(ValidationAlert(status));
  if (!alert) return StatusText(status);
  std::string text = Utf16ToUtf8(alert->message);
  size_t cut = text.find("  You will");
  return cut == std::string::npos ? text : text.substr(0, cut);
}

// What the hooks need while a program runs. Prompt, Interruption, Pause and Show get it as their
// context; userStopped and stoppedBy are read back by RunProgram to choose the messages and the
// exit status.
struct RunSession {
  Context* c;
  std::vector<std::string> inputs;
  // Index of the --input value the next PROMPT takes; once it reaches the end of inputs, prompts
  // read standard input.
  size_t nextInput = 0;
  bool pause = true;
  bool userStopped = false;  // Ctrl-C was acted on
  int stoppedBy = 0;         // the SIGTERM or SIGHUP that stopped the program
  bool stopAsked = false;    // the stop question that follows Ctrl-C is pending
  ConsoleAlertSettings* alerts = nullptr;
};
// SessionAlert is installed with a null context, so it finds the session here. It is set just
// around the run and points to a local of RunProgram, so it must be null again before that
// returns.
RunSession* g_session = nullptr;

// The tool's alerts, except that the question Ctrl-C raises is answered
// "stop" even under --no: the user has already answered it.
int SessionAlert(void*, const AlertMessage& message) {
  if (g_session && g_session->stopAsked) {
    // Cleared at the first alert, so that later ones in the same run follow --no again.
    g_session->stopAsked = false;
    g_session->userStopped = true;
    // A copy is changed, because the shared settings must keep the user's --no for the alerts that
    // follow.
    ConsoleAlertSettings yes = *g_session->alerts;
    yes.answerNo = false;
    return ConsoleAlertPresent(&yes, message);
  }
  return ConsoleAlertPresent(g_session ? g_session->alerts : nullptr, message);
}

// Longest answer line kept: far past any number, short of any harm.
constexpr size_t kAnswerMax = 4096;

// kEnd stands for end of input and also for a failed poll, or a failed read with nothing pending;
// Prompt treats them alike, as a cancelled prompt.
enum class Answer { kLine, kEnd, kInterrupted, kTerminated, kTooLong };

// One line of standard input, waiting in short slices so that Ctrl-C
// (which does not restart reads) cancels the wait.
Answer ReadAnswer(std::string* line) {
  // Holds bytes read past the line handed out. If "5\n7\n" arrives in one read, the first prompt
  // gets 5 and the next gets 7 without reading again, so this has to outlive the call.
  static std::string pending;
  line->clear();
  for (;;) {
    const size_t newline = pending.find('\n');
    if (newline != std::string::npos) {
      *line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      // The line has already been taken out of pending, so one that is too long does not come back
      // at the next prompt.
      return line->size() > kAnswerMax ? Answer::kTooLong : Answer::kLine;
    }
    // Tested before each read of at most 512 bytes, so input without a line end cannot make
    // pending grow beyond 4096 + 512 bytes.
    if (pending.size() > kAnswerMax) {
      pending.clear();
      return Answer::kTooLong;
    }
    // Termination is looked at before Ctrl-C, so it wins when both have come.
    if (g_terminated) return Answer::kTerminated;
    if (g_interrupted) return Answer::kInterrupted;
    pollfd in{0, POLLIN, 0};
    // A signal that lands between the checks above and this call does not interrupt it; the 100 ms
    // limit bounds how long such a signal goes unnoticed.
    const int ready = ::poll(&in, 1, 100);
    if (g_terminated) return Answer::kTerminated;
    if (g_interrupted) return Answer::kInterrupted;
    if (ready < 0 && errno != EINTR) return Answer::kEnd;
    // Either the slice ran out or a signal cut it short; both go round to the checks at the top.
    if (ready <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (pending.empty()) return Answer::kEnd;
      *line = std::move(pending);  // a last line without its line end
      // A moved-from string has an unspecified value. Emptying it makes the next call report the
      // end of input instead of repeating this line.
      pending.clear();
      return Answer::kLine;
    }
    pending.append(buffer, static_cast<size_t>(n));
  }
}

// Returns false to cancel the prompt, and true once an answer is keyed or when an empty one keeps
// X. Each failure is told on standard error here, since the runner gets only the yes or no.
bool Prompt(void* context, const std::u16string& text, bool) {
  auto* s = static_cast<RunSession*>(context);
  std::string value;
  if (g_terminated) {  // the program is being stopped: no more waiting
    s->stoppedBy = g_terminated;
    return false;
  }
  if (s->nextInput < s->inputs.size()) {
    // Values from --input are used without showing the prompt text, but pass the same checks below
    // as a typed line.
    value = s->inputs[s->nextInput++];
  } else {
    s->c->err << TerminalText(Utf16ToUtf8(text)) << " " << std::flush;
    switch (ReadAnswer(&value)) {
      case Answer::kLine: break;
      case Answer::kEnd:
        s->c->err << "\n";
        return false;  // end of input cancels
      case Answer::kInterrupted:
        // Taken back here so that Interruption does not raise a stop question for the same Ctrl-C;
        // userStopped still carries it to the exit status.
        g_interrupted = 0;
        s->userStopped = true;
        s->c->err << "\nnumbrel-cli: interrupted; the prompt is cancelled\n";
        return false;
      case Answer::kTerminated:
        s->stoppedBy = g_terminated;
        s->c->err << "\n";
        return false;
      case Answer::kTooLong:
        s->c->err << "numbrel-cli: the answer is too long (more than " << kAnswerMax
                  << " characters); the prompt is cancelled\n";
        return false;
    }
  }
  if (value.empty()) return true;  // Enter without keying
  // The answer is keyed as on the Input dialog's keys, which type a number
  // and nothing else: its CHS changes the sign of the number being keyed in
  // decimal only, so in another base a minus sign is left out rather than
  // pressed as CHS, which would finish the entry, lift it and overwrite last X.
  if (value[0] == '-' && CalcGetBase() != kBaseDecimal) {
    s->c->err << "numbrel-cli: the minus sign of '" << TextExcerpt(value)
              << "' is left out: a negative number is keyed in decimal only\n";
    // In hexadecimal -1F goes on as 1F. A lone minus sign becomes an empty token, which
    // ReadKeyToken refuses, so the prompt is cancelled.
    value.erase(0, 1);
  }
  KeyToken keys;
  std::string error;
  const bool read = ReadKeyToken(value, &keys, &error);
  // A single digit reads as its key's keyword; it is a number all the same,
  // and is checked against the base as one.
  if (read && keys.keys.size() == 1 && (keys.keys[0] < 16 || keys.keys[0] == op::kPoint)) keys.number = true;
  // Depends on the opening words of ReadKeyToken's message: unknown tokens, and words that read as
  // some other key such as STO, are told as not a number. Too long a number or a program step
  // keeps its own message, printed below. Rewording that message in key_tokens.cpp changes which
  // branch is taken.
  if ((!read && error.rfind("unknown key token", 0) == 0) || (read && !keys.number)) {
    s->c->err << "numbrel-cli: not a number: '" << TextExcerpt(value) << "'; the prompt is cancelled\n";
    return false;
  }
  // After a failed read error is already filled, so nothing is pressed; otherwise PressKeyToken
  // fills it when a digit does not suit the base.
  if (!error.empty() || !PressKeyToken(value, keys, &error)) {
    s->c->err << "numbrel-cli: " << error << "; the prompt is cancelled\n";
    return false;
  }
  return true;
}

RunnerInterruption Interruption(void* context) {
  // As the desktop's close: the run ends at once, unasked.
  if (g_terminated) {
    static_cast<RunSession*>(context)->stoppedBy = g_terminated;
    return RunnerInterruption::kStop;
  }
  if (!g_interrupted) return RunnerInterruption::kNone;
  // Cleared so that one Ctrl-C raises one question. stopAsked then tells SessionAlert that the
  // alert to come is that question, to be answered yes.
  g_interrupted = 0;
  static_cast<RunSession*>(context)->stopAsked = true;
  return RunnerInterruption::kAsk;
}

// Prints the X line even with --no-pause, which only drops the wait. The wait is 40 slices of 50
// ms, two seconds in all, with the flags looked at before each slice. They are left set, as acting
// on them is up to Interruption.
void Pause(void* context) {
  auto* s = static_cast<RunSession*>(context);
  s->c->err << LevelText(0) << "\n" << std::flush;
  if (!s->pause) return;
  // Ctrl-C ends the wait; the runner then asks to stop.
  for (int slice = 0; slice < 40 && !g_interrupted && !g_terminated; ++slice)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Goes to standard error, so that standard output carries only the X line or the JSON.
void Show(void* context, const std::u16string& text) {
  static_cast<RunSession*>(context)->c->err << TerminalText(Utf16ToUtf8(text)) << "\n";
}

// "a,,b" is three answers and "" one (an empty answer keeps X).
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out(1);
  for (char ch : text) {
    if (ch == ',')
      out.emplace_back();
    else
      out.back() += ch;
  }
  return out;
}

// Why a path is not a file to open, in words; empty when it is a readable
// regular .pdb file.
std::string PathProblem(const std::string& path) {
  struct stat link, target;
  if (::lstat(path.c_str(), &link) != 0)
    return errno == ENOENT ? "no such file" : "cannot be looked at: " + FileProblem(path, errno);
  // lstat looked at the path itself and stat follows links. When the first succeeds and this one
  // fails with ENOENT or ENOTDIR on a link, it is the link's target that is absent, and the
  // message can say so.
  if (::stat(path.c_str(), &target) != 0) {
    if (S_ISLNK(link.st_mode) && (errno == ENOENT || errno == ENOTDIR))
      return "a symbolic link to a file that does not exist";
    return "cannot be looked at: " + FileProblem(path, errno);
  }
  if (S_ISDIR(target.st_mode)) return "a folder, not a function-set file";
  if (!S_ISREG(target.st_mode)) return "not a regular file";
  // The extension is that of the path as given, not of a link's target, because the name looked up
  // in the store is also built from the given path.
  if (std::filesystem::path(path).extension() != ".pdb") return "not a function-set file (a .pdb file)";
  if (::access(path.c_str(), R_OK) != 0) return "cannot be read: " + FileProblem(path, errno);
  return "";
}

}  // namespace

// Returns kOk with an open program that the caller must close, discard or hand to the runner, or
// else the status of a failure already reported. *inMemory tells whether changes will stay out of
// the file, either because kMemory asked for that or because the file turned out to be read-only.
int OpenFunctionSetFile(Context& c, const std::string& path, FileAccess access, Program** program, bool* inMemory,
                        host::FileLock* turn) {
  namespace fs = std::filesystem;
  if (inMemory) *inMemory = access == FileAccess::kMemory;
  if (const std::string problem = PathProblem(path); !problem.empty()) return c.Fail(path + ": " + problem);
  // Comes after the path check, so a mistyped name fails without waiting, and before the store
  // looks at the file, so its content is what the previous holder left. The lock object is the
  // caller's and stays held after this returns.
  if (turn) {
    if (int status = TakeTurn(c, *turn, path)) return status;
  }
  std::error_code error;
  const fs::path file = fs::absolute(path, error);
  if (error) return c.Fail(path + ": " + FileProblem(path, error.value()));
  // The store finds a database by folder and name: /data/prog.pdb is looked up as prog in /data.
  // The path was made absolute so that a bare prog.pdb has a parent folder too.
  const std::u16string name = Utf8ToUtf16(file.stem().string());
  const uint16_t folder = StoreAddFolder(file.parent_path().string());
  const uint32_t id = DbFind(folder, name);
  uint32_t type = 0, creator = 0;
  if (!id) return c.Fail(path + ": " + StatusText(StoreLastError()));
  if (Status s = DbInfo(folder, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        &type, &creator))
    return c.Fail(path + ": cannot be read as a database file (" + StatusText(s) + ")");
  // The extension says nothing about the content, so the type and creator in the database header
  // decide.
  if (type != kFunctionSetType || creator != kFunctionSetCreator) return c.Fail(path + ": not a function set");
  uint16_t mode = access == FileAccess::kRead ? kDbModeReadOnly
                  : access == FileAccess::kMemory ? kDbModeReadWrite | kDbModeScratch
                                                  : kDbModeReadWrite;
  OpenDatabase* db = DbOpen(folder, id, mode);
  if (!db && access == FileAccess::kWriteIfPossible && StoreLastError() == ERR_DB_READ_ONLY) {
    // Only a refusal because of read-only leads to this second try. The scratch mode lets the
    // program store its variables without changing the file; other failures drop through to the
    // message below.
    mode = kDbModeReadWrite | kDbModeScratch;
    if (inMemory) *inMemory = true;
    db = DbOpen(folder, id, mode);
  }
  if (!db) return c.Fail(path + ": " + StatusText(StoreLastError()));
  Status status = ProgramOpen(db, db->mode, program);
  if (status) {
    // With no program to own it, the database has to be closed here; on success it stays open
    // under the program.
    DbClose(db);
    if (status == ERR_PROG_INCOMPATIBLE) return c.Fail(path + ": a program format this version cannot read");
    return c.Fail(path + ": the program record is damaged");
  }
  return kOk;
}

// Works in a fixed order: arguments and tokens are read, the state is locked and loaded, the file
// is locked and opened, the tokens are pressed, and the program runs. Then the result is printed,
// the variables are written back, and the state is saved last. A usage error found before the run
// returns ahead of SaveStateFile, so the state file keeps its old content.
int RunProgram(Context& c, const std::vector<std::string>& args) {
  std::string file, label, statePath;
  bool json = false, answerNo = false, readOnly = false;
  char16_t decimal, thousands;
  DefaultSeparators(&decimal, &thousands);
  RunSession session{&c, {}, 0, true};
  std::vector<std::string> tokens;
  TraceOptions traceOptions;
  // Turned off by "--"; after it words that begin with two dashes are taken as FILE or tokens.
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options) {
      std::string problem;
      // Gets i by address because an option with a value uses up the next argument as well.
      // Negative is a refused value, positive an option it took, and zero leaves the argument to
      // the tests below.
      const int read = ReadTraceOption(args, &i, &traceOptions, &problem);
      if (read < 0) return c.Usage(problem);
      if (read > 0) continue;
    }
    const bool takesValue = a == "--label" || a == "--state" || a == "--input" || a == "--separators";
    if (options && a == "--") {
      options = false;
    } else if (options && takesValue) {
      if (i + 1 >= args.size()) return c.Usage(TextExcerpt(a) + " needs a value");
      const std::string& v = args[++i];
      if (a == "--label") label = v;
      else if (a == "--state") statePath = v;
      else if (a == "--input") session.inputs = SplitCommas(v);
      else if (!ParseSeparators(v, &decimal, &thousands)) return c.Usage("--separators takes two different characters");
    } else if (options && a == "--json") {
      json = true;
    } else if (options && a == "--no-pause") {
      session.pause = false;
    } else if (options && a == "--no") {
      answerNo = true;
    } else if (options && a == "--read-only") {
      readOnly = true;
    } else if (options && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // Only a double dash marks an option, so after FILE a word such as -5 reaches the tokens and
      // is keyed as a number.
      return c.Usage("unknown option for run: " + TextExcerpt(a));
    } else if (file.empty()) {
      file = a;
    } else {
      tokens.push_back(a);
    }
  }
  if (file.empty()) return c.Usage("run needs a function-set FILE");
  // Each word is read before the engine starts and before a lock is taken, so a misspelt one fails
  // at once; keys[i] belongs to tokens[i].
  std::vector<KeyToken> keys(tokens.size());
  std::string error;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (!ReadKeyToken(tokens[i], &keys[i], &error)) return c.Usage(error);

  StartEngine(decimal, thousands, answerNo);
  // Static because it stays registered as the alert presenter's context after this function
  // returns. The assignment below resets what an earlier run in the same process left in it.
  static ConsoleAlertSettings alerts;
  alerts = ConsoleAlertSettings();
  alerts.answerNo = answerNo;
  session.alerts = &alerts;
  StartStore();
  RunnerInstall();
  StateFileLock stateLock;
  if (!statePath.empty()) {
    // Held until the function returns, so loading, running and saving the state are one turn. It
    // is taken before the lock on FILE; runs sharing both files therefore wait in the same order
    // and cannot each hold what the other needs.
    if (int status = stateLock.Take(c, statePath)) return status;
    if (int status = LoadStateFile(c, statePath)) return status;
  }
  Program* program = nullptr;
  bool inMemory = false;
  // Runs of one file take turns, from before it is read until what the run
  // stored is back in it, so that each sees what the one before left.
  host::FileLock turn;
  if (int status = OpenFunctionSetFile(c, file, readOnly ? FileAccess::kMemory : FileAccess::kWriteIfPossible,
                                       &program, &inMemory, readOnly ? nullptr : &turn))
    return status;
  // Without --label this stays kNoIndex and the run begins at the first step. With one, the loop
  // runs to the end, so the last of several equal labels is used.
  int symbol = kNoIndex;
  if (!label.empty()) {
    const std::u16string wanted = Utf8ToUtf16(label);
    for (int s = 0; s < ProgramSymbolCount(program); ++s)
      if (ProgramSymbolText(program, s) == wanted) symbol = s;
    if (symbol == kNoIndex) {
      // The program has not been given to the runner yet, so it is closed directly; once loaded it
      // goes through RunnerUnload.
      ProgramClose(program);
      return c.Usage("no label '" + TextExcerpt(label) + "' in " + file);
    }
  }
  if (Status status = RunnerLoadProgram(program)) {
    if (status == ERR_PROG_UNVALIDATED)
      return c.Fail(file + ": the program is not validated; run 'numbrel-cli validate " + file + "' first");
    return c.Fail(file + ": the program cannot be loaded (" + StatusText(status) + ")");
  }

  for (size_t i = 0; i < tokens.size(); ++i) {
    // Keys pressed so far have changed only the engine in memory, as the state is saved much
    // further down.
    if (!PressKeyToken(tokens[i], keys[i], &error)) {
      RunnerUnload();
      return c.Usage(error);
    }
  }
  RunnerHooks hooks;
  hooks.prompt = Prompt;
  hooks.interruption = Interruption;
  hooks.pause = Pause;
  hooks.show = Show;
  // The context points to a local, so the hooks are replaced by empty ones before this function
  // returns, both here on a trace problem and after the run.
  hooks.context = &session;
  RunnerSetHooks(hooks);
  const RunTrace trace(c, program, traceOptions);
  // The trace options are judged against the loaded program, so a problem with them shows only
  // now; it ends as a usage error before the first step runs.
  if (const std::string problem = trace.Problem(); !problem.empty()) {
    RunnerSetHooks(RunnerHooks{});
    RunnerUnload();
    return c.Usage(problem);
  }
  g_session = &session;
  AlertSetPresenter(SessionAlert, nullptr);
  // Lives until the function returns, so a signal during the saving below sets a flag instead of
  // ending the process with a file half done.
  const StopSignals stopSignals;
  const int state = RunnerStart(symbol);
  const bool stoppedOnError = RunnerStoppedOnError();
  // A signal that came as the program ended anyway stopped nothing.
  if (session.stoppedBy) c.err << "numbrel-cli: the program was stopped by " << SignalName(session.stoppedBy) << "\n";
  // SessionAlert gives way to the plain presenter before the session pointer is cleared; alerts
  // raised while saving follow --no as usual.
  AlertSetPresenter(ConsoleAlertPresent, &alerts);
  g_session = nullptr;

  if (trace.ReachedMaxSteps())
    c.err << "numbrel-cli: stopped after " << trace.Steps() << (trace.Steps() == 1 ? " step" : " steps")
          << " (--max-steps)\n";
  // A stop at --break prints the state even without --json. The position is an index plus one, so
  // the first step, index 0, is told as 1, in line with 001 in list.
  if (json || trace.StoppedAtBreak()) {
    // The step number as list shows it.
    // (A stop inside an ELSEIF, on its embedded IF, is that step's.)
    const int position = CallStackStepIndex(program, RunnerPosition()) + 1;
    WriteJson(c.out, [&](JsonWriter& j) {
      j.Key("run_state");
      j.String(RunStateName(state));
      j.Key("position");
      j.Integer(position);
    });
  } else {
    c.out << LevelText(0) << "\n";
  }
  RunnerSetHooks(RunnerHooks{});
  // Asked before RunnerUnload, which lets go of the program.
  const bool stored = ProgramIsModified(program);
  // Changes the program made (its variables) go back to the file now; a
  // failure is reported after the state is saved, which does not depend on it.
  const bool written = RunnerUnload() == ERR_NONE;
  // Copied at once, since releasing the lock, shutting the store down and saving the state can
  // each overwrite errno.
  const int writeError = errno;
  // Only after the unload has written the variables may the next run read the file; the state has
  // its own lock and does not need this one.
  turn.Release();
  StoreShutdown();
  if (!statePath.empty()) {
    if (int status = SaveStateFile(c, statePath)) return status;
  }
  if (!written) return c.Fail(WriteFailure(file, writeError));
  // With --read-only the user asked for this, and without a stored variable nothing was lost, so
  // neither is an error.
  if (inMemory && !readOnly && stored)
    return c.Fail(file + " cannot be written (" + FileProblem(file, host::CheckReplaceable(file)) +
                  "), so the variables the program stored were not saved (give --read-only to keep them in memory "
                  "for the run only)");
  // The first match decides: a stop by the user or a signal outranks a program error, which
  // outranks --max-steps. A file that could not be written has already returned above and outranks
  // them all.
  if (session.userStopped || session.stoppedBy) return kStopped;
  if (state == kRunError || stoppedOnError) return kProgramError;
  if (trace.ReachedMaxSteps()) return kStepBound;
  return kOk;
}

int ListProgram(Context& c, const std::vector<std::string>& args) {
  if (args.size() != 1) return c.Usage("list takes one FILE");
  char16_t decimal, thousands;
  DefaultSeparators(&decimal, &thousands);
  StartEngine(decimal, thousands);
  StartStore();
  Program* program = nullptr;
  // Opened read-only and without a lock, so listing does not wait for a run that holds the file.
  if (int status = OpenFunctionSetFile(c, args[0], FileAccess::kRead, &program)) return status;
  // Worked out once for the whole program, one level per step, because a step's indentation
  // depends on the blocks opened before it.
  const std::vector<int> levels = ProgramStepLevels(program);
  for (int i = 0, n = ProgramStepCount(program); i < n; ++i) {
    // Numbered as the editor and the debugger number the steps, a key named
    // as export names it.
    c.out << ListingLine(program, i, levels[static_cast<size_t>(i)]) << "\n";
  }
  ProgramClose(program);
  StoreShutdown();
  return kOk;
}

// Checks the program in memory first and decides afterwards whether the file needs writing. The
// lock is held from before the file is read until after the close, so a run cannot store variables
// in between and have them overwritten.
int ValidateProgram(Context& c, const std::vector<std::string>& args) {
  if (args.size() != 1) return c.Usage("validate takes one FILE");
  char16_t decimal, thousands;
  DefaultSeparators(&decimal, &thousands);
  StartEngine(decimal, thousands);
  StartStore();
  Program* program = nullptr;
  bool inMemory = false;
  host::FileLock turn;
  if (int status = OpenFunctionSetFile(c, args[0], FileAccess::kWriteIfPossible, &program, &inMemory, &turn))
    return status;
  // A file that cannot be written is checked all the same; only what the
  // check changed (offsets, the validated flag) needs writing, and nothing
  // is written when it changed nothing.
  const ValidationResult result = ProgramValidate(program, false);
  // Asked while the program is still open; the close or discard below ends its use.
  const bool changed = ProgramHasChanges(program);
  Status closed = ERR_NONE;
  int closeError = 0;
  // Closing is what writes the changes. With no changes, or with a file that cannot be written,
  // the program is discarded instead and the file is not touched.
  if (changed && !inMemory) {
    closed = ProgramClose(program);
    closeError = errno;
  } else {
    ProgramDiscard(program);
  }
  turn.Release();
  StoreShutdown();
  // Returns before the verdict is printed, so "ok" does not appear for a file whose offsets were
  // not stored.
  if (closed) return c.Fail(WriteFailure(args[0], closeError));
  // A negative errorStep means that the problem belongs to no single step, and it is told as "end:
  // ...".
  if (result.status == ERR_NONE)
    c.out << "ok\n";
  else
    c.out << (result.errorStep >= 0 ? "step " + Utf16ToUtf8(ProgramStepNumber(result.errorStep)) : std::string("end"))
          << ": " << ProblemText(result.status) << "\n";
  // The verdict has been printed by now; this adds that the file does not record it. Even a
  // program that checks out then ends in failure, because its new offsets were not stored.
  if (changed && inMemory)
    return c.Fail((result.status == ERR_NONE ? "cannot store the checked offsets in " + args[0]
                                             : "cannot mark " + args[0] + " as not validated") +
                  ": " + FileProblem(args[0], host::CheckReplaceable(args[0])) + "; it is left unchanged");
  return result.status == ERR_NONE ? kOk : kFileError;
}

}  // namespace cli
