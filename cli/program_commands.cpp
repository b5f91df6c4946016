#include "cli/program_commands.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "cli/key_tokens.h"
#include "engine/calc_state.h"
#include "engine/key_press.h"
#include "host/sys/utf8.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "programs/program_listing.h"
#include "programs/runner.h"
#include "programs/step_codec.h"
#include "programs/validator.h"

namespace cli {

const char kRunHelp[] =
    "Usage: numbrel-cli run FILE [--label NAME] [--state FILE] [--input V,V,...]\n"
    "                        [--json] [--no-pause] [--no] [--separators DT] [TOKEN...]\n"
    "\n"
    "Keys the TOKENs first (as 'keys' does), loads the function set in FILE (a\n"
    ".pdb file), runs its program from the label NAME (from the first step without\n"
    "it), then prints the X line, or with --json the whole state plus the run\n"
    "state and the step position.\n"
    "\n"
    "PROMPT takes the next value of --input, else reads a line from standard input\n"
    "(the prompt text is shown on standard error; an empty line keeps X; end of\n"
    "input cancels). SHOW prints its text on standard error; PAUSE prints the X line\n"
    "there and waits two seconds unless --no-pause. Ctrl-C asks to stop the program.\n"
    "The program must have been validated ('numbrel-cli validate FILE').\n";

const char kListHelp[] =
    "Usage: numbrel-cli list FILE\n"
    "\n"
    "Prints the program in FILE as the editor lists it: step number, indentation\n"
    "by block level, and the step's text. A label on a key shows its key position.\n";

const char kValidateHelp[] =
    "Usage: numbrel-cli validate FILE\n"
    "\n"
    "Checks the program's block structure and writes its jump offsets, as leaving\n"
    "the editor does. Prints \"ok\" (exit status 0) or the problem and the step it\n"
    "names (exit status 1).\n";

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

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

void StartStore() {
  MemStop();
  MemStart();
  StoreShutdown();
}

std::string ProblemText(Status status) {
  const AlertRecord* alert = ResourceGet<AlertRecord>(ValidationAlert(status));
  if (!alert) return "status " + std::to_string(status);
  std::string text = Utf16ToUtf8(alert->message);
  size_t cut = text.find("  You will");
  return cut == std::string::npos ? text : text.substr(0, cut);
}

struct RunSession {
  Context* c;
  std::vector<std::string> inputs;
  size_t nextInput = 0;
  bool pause = true;
};

bool KeyValue(const std::string& text) {
  std::vector<uint8_t> keys;
  if (!TokenToKeys(text, &keys)) return false;
  for (uint8_t k : keys) CalcPressKey(k);
  return true;
}

bool Prompt(void* context, const std::u16string& text, bool) {
  auto* s = static_cast<RunSession*>(context);
  std::string value;
  if (s->nextInput < s->inputs.size()) {
    value = s->inputs[s->nextInput++];
  } else {
    s->c->err << Utf16ToUtf8(text) << " " << std::flush;
    if (!std::getline(std::cin, value)) {
      s->c->err << "\n";
      return false;  // end of input cancels
    }
  }
  if (value.empty()) return true;  // Enter without keying
  if (!KeyValue(value)) {
    s->c->err << "numbrel-cli: not a number: '" << value << "'; the prompt is cancelled\n";
    return false;
  }
  return true;
}

bool Interruption(void*, std::u16string* what) {
  if (!g_interrupted) return false;
  g_interrupted = 0;
  *what = u"(Ctrl-C)";
  return true;
}

void Pause(void* context) {
  auto* s = static_cast<RunSession*>(context);
  s->c->err << LevelText(0) << "\n" << std::flush;
  if (s->pause) std::this_thread::sleep_for(std::chrono::seconds(2));
}

void Show(void* context, const std::u16string& text) {
  static_cast<RunSession*>(context)->c->err << Utf16ToUtf8(text) << "\n";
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

}  // namespace

int OpenFunctionSetFile(Context& c, const std::string& path, bool writable, Program** program) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path file = fs::absolute(path, error);
  if (error || !fs::is_regular_file(file, error) || file.extension() != ".pdb")
    return c.Fail(path + ": not a function-set file (a .pdb file that exists)");
  const std::u16string name = Utf8ToUtf16(file.stem().string());
  const uint16_t folder = StoreAddFolder(file.parent_path().string());
  const uint32_t id = DbFind(folder, name);
  uint32_t type = 0, creator = 0;
  if (!id || DbInfo(folder, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type,
                    &creator) != ERR_NONE)
    return c.Fail(path + ": cannot be read as a database file");
  if (type != kFunctionSetType || creator != kFunctionSetCreator) return c.Fail(path + ": not a function set");
  OpenDatabase* db = DbOpen(folder, id, writable ? kDbModeReadWrite : kDbModeReadOnly);
  if (!db && writable && StoreLastError() == ERR_DB_READ_ONLY) db = DbOpen(folder, id, kDbModeReadOnly);
  if (!db) return c.Fail(path + ": cannot be opened (status 0x" + [] (Status s) {
                           char b[16];
                           std::snprintf(b, sizeof b, "%08X", s);
                           return std::string(b);
                         }(StoreLastError()) + ")");
  const uint16_t mode = db->mode;
  Status status = ProgramOpen(db, mode, program);
  if (status) {
    DbClose(db);
    if (status == ERR_PROG_INCOMPATIBLE) return c.Fail(path + ": a program format this version cannot read");
    return c.Fail(path + ": the program record is damaged");
  }
  return kOk;
}

int RunProgram(Context& c, const std::vector<std::string>& args) {
  std::string file, label, statePath;
  bool json = false, answerNo = false;
  char16_t decimal, thousands;
  DefaultSeparators(&decimal, &thousands);
  RunSession session{&c, {}, 0, true};
  std::vector<std::string> tokens;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue = a == "--label" || a == "--state" || a == "--input" || a == "--separators";
    if (options && a == "--") {
      options = false;
    } else if (options && takesValue) {
      if (i + 1 >= args.size()) return c.Usage(a + " needs a value");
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
    } else if (options && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return c.Usage("unknown option for run: " + a);
    } else if (file.empty()) {
      file = a;
    } else {
      tokens.push_back(a);
    }
  }
  if (file.empty()) return c.Usage("run needs a function-set FILE");
  std::vector<uint8_t> keys;
  for (const std::string& token : tokens)
    if (!TokenToKeys(token, &keys)) return c.Usage("unknown key token: '" + token + "'");

  StartEngine(decimal, thousands, answerNo);
  StartStore();
  RunnerInstall();
  if (!statePath.empty()) {
    if (int status = LoadStateFile(c, statePath)) return status;
  }
  Program* program = nullptr;
  if (int status = OpenFunctionSetFile(c, file, true, &program)) return status;
  int symbol = kNoIndex;
  if (!label.empty()) {
    const std::u16string wanted = Utf8ToUtf16(label);
    for (int s = 0; s < ProgramSymbolCount(program); ++s)
      if (ProgramSymbolText(program, s) == wanted) symbol = s;
    if (symbol == kNoIndex) {
      ProgramClose(program);
      return c.Usage("no label '" + label + "' in " + file);
    }
  }
  if (Status status = RunnerLoadProgram(program)) {
    if (status == ERR_PROG_UNVALIDATED)
      return c.Fail(file + ": the program is not validated; run 'numbrel-cli validate " + file + "' first");
    return c.Fail(file + ": the program cannot be loaded");
  }

  for (uint8_t key : keys) CalcPressKey(key);
  RunnerHooks hooks;
  hooks.prompt = Prompt;
  hooks.interruption = Interruption;
  hooks.pause = Pause;
  hooks.show = Show;
  hooks.context = &session;
  RunnerSetHooks(hooks);
  g_interrupted = 0;
  auto previous = std::signal(SIGINT, OnInterrupt);
  const int state = RunnerStart(symbol);
  std::signal(SIGINT, previous);

  if (json) {
    const int position = ProgramStepIndex(program, RunnerPosition());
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
  RunnerUnload();
  StoreShutdown();
  if (!statePath.empty()) return SaveStateFile(c, statePath);
  return kOk;
}

int ListProgram(Context& c, const std::vector<std::string>& args) {
  if (args.size() != 1) return c.Usage("list takes one FILE");
  char16_t decimal, thousands;
  DefaultSeparators(&decimal, &thousands);
  StartEngine(decimal, thousands);
  StartStore();
  Program* program = nullptr;
  if (int status = OpenFunctionSetFile(c, args[0], false, &program)) return status;
  const std::vector<int> levels = ProgramStepLevels(program);
  for (int i = 0, n = ProgramStepCount(program); i < n; ++i) {
    const uint32_t at = ProgramStepAt(program, i);
    std::string line = std::to_string(i);
    line.insert(0, line.size() < 4 ? 4 - line.size() : 0, ' ');
    line += "  " + std::string(2 * static_cast<size_t>(levels[static_cast<size_t>(i)]), ' ');
    line += Utf16ToUtf8(ProgramStepText(program, at));
    const uint8_t* s = ProgramRecordBytes(program) + at;
    if (s[0] == step::kLabel && s[2] != 0) line += "  [key " + std::to_string(s[2]) + "]";
    c.out << line << "\n";
  }
  ProgramClose(program);
  StoreShutdown();
  return kOk;
}

int ValidateProgram(Context& c, const std::vector<std::string>& args) {
  if (args.size() != 1) return c.Usage("validate takes one FILE");
  char16_t decimal, thousands;
  DefaultSeparators(&decimal, &thousands);
  StartEngine(decimal, thousands);
  StartStore();
  Program* program = nullptr;
  if (int status = OpenFunctionSetFile(c, args[0], true, &program)) return status;
  if (ProgramIsReadOnly(program)) {
    ProgramClose(program);
    return c.Fail(args[0] + ": cannot be written, so its offsets cannot be stored");
  }
  const ValidationResult result = ProgramValidate(program, false);
  Status closed = ProgramClose(program);
  StoreShutdown();
  if (closed) return c.Fail(args[0] + ": the checked program could not be written back");
  if (result.status == ERR_NONE) {
    c.out << "ok\n";
    return kOk;
  }
  c.out << (result.errorStep >= 0 ? "step " + std::to_string(result.errorStep) : std::string("end")) << ": "
        << ProblemText(result.status) << "\n";
  return kFileError;
}

}  // namespace cli
