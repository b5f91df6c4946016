/*
 * Runs one numbrel-cli command and turns its outcome into an exit status. CliMain calls
 * RunCommand, which looks the first argument up in a table and passes the others to that command's
 * handler. The keys, format and parse handlers read all their arguments before StartEngine resets
 * the process-wide calculator, so a malformed argument is reported before any result is printed.
 * Results go to out and complaints to err. CliMain checks at the end that the output really got
 * out, and a failure there can replace the handler's status.
 */
#include "cli/cli_main.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <locale.h>
#include <sys/stat.h>

#include "cli/cli_common.h"
#include "cli/json_writer.h"
#include "cli/output_buffer.h"
#include "cli/program_commands.h"
#include "cli/text_commands.h"
#include "cli/key_tokens.h"
#include "cli/terminal_text.h"
#include "engine/calc_state.h"
#include "engine/history.h"
#include "engine/key_press.h"
#include "engine/notifier.h"
#include "engine/number_format.h"
#include "engine/number_parse.h"
#include "engine/operations.h"
#include "host/sys/atomic_file.h"
#include "host/sys/locale_separators.h"
#include "host/sys/utf8.h"
#include "platform/console_alerts.h"

using namespace cli;

namespace {

// Goes to standard output with status 0 when help is asked for, but to standard error with status
// 2 when no command is given.
const char kToolHelp[] =
    "Usage: numbrel-cli COMMAND [OPTIONS] ARGS...\n"
    "\n"
    "The Numbrel Pro calculator engine from a terminal.\n"
    "\n"
    "Commands:\n"
    "  keys    press keys in order and show the result\n"
    "  format  show values as the display would\n"
    "  parse   read decimal texts as the calculator does\n"
    "  run     run a program of a function-set file\n"
    "  list    list a function-set file's program\n"
    "  validate  check a program's structure and write its jumps\n"
    "  export  print a function-set file's program as text\n"
    "  import  make a function-set file from a program text\n"
    "\n"
    "Run 'numbrel-cli COMMAND --help' for a command's options.\n"
    "\n"
    "Exit status: 0 success, 1 a file could not be read or written (standard\n"
    "output too: a full disk, a closed pipe), 2 a usage error; 'run' also 3, 4 and 5.\n";

// The \x escapes are UTF-8 bytes. A hex escape swallows every hex digit that follows it, so the
// space after \x92 matters: written directly before the 4 it would be read as \x924, which does
// not fit a char.
const char kKeysHelp[] =
    "Usage: numbrel-cli keys [--json] [--tape] [--state FILE] [--separators DT] [--no]\n"
    "                        TOKEN...\n"
    "\n"
    "Presses keys in order, exactly as on the calculator, then prints what the\n"
    "one-line display shows for X.\n"
    "\n"
    "A TOKEN is an operation keyword (enter, +, sin, R->P, x<>y, interest, ...),\n"
    "one of the key names STO, RCL, B/E, '#N' for the key with code N (0-255),\n"
    "or a number such as 12.5, -3, 1.5e-7 or FF (keyed digit by digit, as a user\n"
    "would; at most 64 characters). A number with a digit the current base does\n"
    "not have ('1E5' in decimal: write 1e5) is refused, and so are the words of\n"
    "program steps (sto, rcl, label, loop, show, ...): press STO or RCL and the\n"
    "register's keys instead.\n"
    "\n"
    "Options:\n"
    "  --json            print the whole calculator state as one JSON object\n"
    "  --tape            print the history tape of the run instead of X, one\n"
    "                    entry a line as the calculator's tape shows it\n"
    "                    ('12 ENTER', '3 \xC3\xB7 \xE2\x86\x92 4', 'STO 1'); after the\n"
    "                    object with --json\n"
    "  --state FILE      start from the 984-byte saved state in FILE (if it\n"
    "                    exists) and write the state back to FILE at the end\n"
    "                    (a number still being keyed is entered first; nothing\n"
    "                    is written when the state did not change); FILE.lock\n"
    "                    beside it makes runs sharing FILE take turns.\n"
    "                    FILE's folder must exist; a read-only FILE, or one that\n"
    "                    is or leads to a device or a FIFO, is refused before\n"
    "                    any key is pressed (exit status 1)\n"
    "  --separators DT   decimal and thousands separator characters (default:\n"
    "                    the locale's, or '.' and ',')\n"
    "  --no              answer Cancel to any question an alert asks (alerts are\n"
    "                    printed as 'Title: message' on standard error; without\n"
    "                    --no they are answered OK)\n";

const char kFormatHelp[] =
    "Usage: numbrel-cli format [--format fixed|sci|eng] [--digits 0-9|all]\n"
    "                          [--base hex|dec|oct|bin]\n"
    "                          [--width W --length L | --line 0-3]\n"
    "                          [--separators DT] VALUE...\n"
    "\n"
    "Prints each VALUE as the display shows it, one per line. VALUE is a decimal\n"
    "number read with full double precision, inf, -inf, nan, or 0x followed by 16\n"
    "hex digits giving the exact bit pattern; a number past the range of doubles\n"
    "(1e400, 1e-400) is refused. Defaults: fixed, all digits, decimal, display\n"
    "line 2.\n";

const char kParseHelp[] =
    "Usage: numbrel-cli parse [--strict] [--separators DT] TEXT...\n"
    "\n"
    "Prints the value of each TEXT (17 significant digits), or 'invalid'.\n"
    "Without --strict a space ends the number and thousands separators are\n"
    "skipped; with it, both make the text invalid.\n";

// Builds only the text; the callers pass it to Context::Usage, which adds the program's name and
// supplies the status.
std::string SeparatorsRefused(const std::string& value) {
  return "--separators takes two different characters, neither a digit nor + - e E: '" + TextExcerpt(value) + "'";
}

// Knows nothing of options that take values, so --help standing where a value belongs, as in "keys
// --state --help", still asks for help. After "--" it is an ordinary argument.
bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// Works in a fixed order: read the options, check every token, start the engine, lock and load the
// state, press the keys, print, save. A return before the last step leaves the state file as it
// was.
int Keys(Context& c, const std::vector<std::string>& args) {
  bool answerNo = false;
  bool json = false;
  bool tape = false;
  std::string statePath;
  char16_t decimal, thousands;
  DefaultSeparators(&decimal, &thousands);
  std::vector<std::string> tokens;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--json") {
      json = true;
    } else if (options && a == "--no") {
      answerNo = true;
    } else if (options && a == "--tape") {
      tape = true;
    } else if (options && (a == "--state" || a == "--separators")) {
      if (i + 1 >= args.size()) return c.Usage(TextExcerpt(a) + " needs a value");
      // The next argument is taken whatever it looks like: "--state --json" names a file called
      // --json and does not turn JSON on.
      const std::string& value = args[++i];
      if (a == "--state") {
        statePath = value;
      } else if (!ParseSeparators(value, &decimal, &thousands)) {
        return c.Usage(SeparatorsRefused(value));
      }
    } else if (options && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return c.Usage("unknown option for keys: " + TextExcerpt(a));
    } else {
      // Only two dashes with something after them make an option, so -3 and a lone - arrive here
      // as tokens without needing "--" first.
      tokens.push_back(a);
    }
  }

  // Parallel to tokens: keys[i] is what ReadKeyToken made of tokens[i], and PressKeyToken later
  // needs both. Checking them all first means a misspelt last token is refused before the lock is
  // taken or a key pressed.
  std::vector<KeyToken> keys(tokens.size());
  std::string error;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (!ReadKeyToken(tokens[i], &keys[i], &error)) return c.Usage(error);

  // Must come before LoadStateFile: it resets the calculator and would wipe a state already
  // loaded.
  StartEngine(decimal, thousands, answerNo);
  // Declared at function level, not inside the if, so that it outlives the save. The return
  // expression that calls SaveStateFile is evaluated before this object is destroyed, so the lock
  // covers load, keys and save.
  StateFileLock stateLock;
  if (!statePath.empty()) {
    if (int status = stateLock.Take(c, statePath)) return status;
    if (int status = LoadStateFile(c, statePath)) return status;
  }

  // A refused number stops the run before anything is printed or saved.
  for (size_t i = 0; i < tokens.size(); ++i)
    if (!PressKeyToken(tokens[i], keys[i], &error)) return c.Usage(error);

  // Comes before the CalcFinishEntry below, so the object describes a number still being keyed as
  // unfinished, even when the tape is printed too.
  if (json) WriteJson(c.out);
  if (tape) {
    // The number still being keyed ends the run as the state file keeps it.
    HistoryBegin();
    CalcFinishEntry();
    HistoryEnd(kOperationNone);
    for (const TapeEntry& e : HistoryTape()) c.out << TerminalText(Utf16ToUtf8(TapeEntryLine(e))) << "\n";
  }
  // X is the default report, printed only when neither of the other two was asked for.
  if (!json && !tape) c.out << LevelText(0) << "\n";

  // The result is already printed by now, so a failed save shows up only as a message and status
  // 1.
  if (!statePath.empty()) return SaveStateFile(c, statePath);
  return kOk;
}

// A value for `format`: decimal text with full precision, inf/nan, or 0x and
// 16 hex digits for an exact bit pattern. A number past the doubles' range
// is refused, with why in *problem, rather than shown as Inf or 0.
bool ReadValue(const std::string& text, double* value, std::string* problem) {
  // 18 characters are "0x" and 16 digits, one for each 4 bits of a double. 0x3FF0000000000000
  // gives exactly 1.
  if (text.size() == 18 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t bits = 0;
    for (size_t i = 2; i < text.size(); ++i) {
      char ch = text[i];
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      // *problem stays empty here, which tells Format to use its general "not a value" message.
      if (d < 0) return false;
      // The first digit ends up in the top 4 bits; 16 digits fill the 64 bits exactly, so none is
      // shifted out.
      bits = bits << 4 | static_cast<uint64_t>(d);
    }
    // Copies the bit pattern. An assignment would convert the integer's numeric value instead.
    std::memcpy(value, &bits, sizeof bits);
    return true;
  }
  // strtod would skip a leading space and read hexadecimal such as 0x1F. The prefix is searched
  // for anywhere because a sign may precede it, as in -0x1F.
  if (text.empty() || text[0] == ' ' || text.find("0x") != std::string::npos || text.find("0X") != std::string::npos)
    return false;
  // Makes '.' the decimal point whatever locale the process runs in. Created on first use and kept
  // for the life of the process.
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old ERANGE would condemn a good
  // number.
  errno = 0;
  // A typed inf gives infinity without ERANGE, which is how it is told apart from 1e400 below.
  double v = strtod_l(text.c_str(), &end, cLocale);
  // The whole text must be used: "12abc" stops at the a and is refused. Text with no number at all
  // leaves end at the start and fails here too.
  if (end != text.c_str() + text.size()) return false;
  // Underflow to a subnormal number still gives the nearest value: kept.
  if (errno == ERANGE && (std::isinf(v) || v == 0)) {
    *problem = "'" + TextExcerpt(text) + "' is out of range: " +
               (v == 0 ? "the smallest size of a number other than 0 is 4.9e-324 (give 0 for zero)"
                       : "the largest size of a number is 1.7976931348623157e308 (give inf or -inf for infinity)");
    return false;
  }
  *value = v;
  return true;
}

// Accepts plain digits only, with no sign or space; *value is left alone on failure. The limit of
// 4 characters keeps stoi from overflowing and throwing, at the price of refusing 00007.
bool ParseInt(const std::string& text, int lo, int hi, int* value) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  int v = std::stoi(text);
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

// Options and values may be mixed, and the last setting of an option holds for all values: in
// "format 5 --digits 2" the 5 is shown with 2 digits, because printing waits until every argument
// is read.
int Format(Context& c, const std::vector<std::string>& args) {
  uint32_t format = kFormatFixed, base = kBaseDecimal;
  uint8_t digits = kDigitsAll;
  // -1 means not given; the ranges accepted below contain no negative number.
  int width = -1, length = -1, line = -1;
  char16_t decimal, thousands;
  DefaultSeparators(&decimal, &thousands);
  std::vector<double> values;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
      continue;
    }
    if (options && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // Each option of this command takes a value, so this is checked once, before the name is
      // looked at.
      if (i + 1 >= args.size()) return c.Usage(TextExcerpt(a) + " needs a value");
      const std::string& v = args[++i];
      if (a == "--format") {
        if (v == "fixed") format = kFormatFixed;
        else if (v == "sci") format = kFormatScientific;
        else if (v == "eng") format = kFormatEngineering;
        else return c.Usage("--format takes fixed, sci or eng: '" + TextExcerpt(v) + "'");
      } else if (a == "--digits") {
        int n;
        if (v == "all") digits = kDigitsAll;
        else if (ParseInt(v, 0, 9, &n)) digits = static_cast<uint8_t>(n);
        else return c.Usage("--digits takes 0 to 9 or all: '" + TextExcerpt(v) + "'");
      } else if (a == "--base") {
        if (v == "hex") base = kBaseHex;
        else if (v == "dec") base = kBaseDecimal;
        else if (v == "oct") base = kBaseOctal;
        else if (v == "bin") base = kBaseBinary;
        else return c.Usage("--base takes hex, dec, oct or bin: '" + TextExcerpt(v) + "'");
      } else if (a == "--width") {
        if (!ParseInt(v, 1, 200, &width)) return c.Usage("--width takes 1 to 200: '" + TextExcerpt(v) + "'");
      } else if (a == "--length") {
        if (!ParseInt(v, 1, 200, &length)) return c.Usage("--length takes 1 to 200: '" + TextExcerpt(v) + "'");
      } else if (a == "--line") {
        if (!ParseInt(v, 0, 3, &line)) return c.Usage("--line takes 0 to 3: '" + TextExcerpt(v) + "'");
      } else if (a == "--separators") {
        if (!ParseSeparators(v, &decimal, &thousands))
          return c.Usage(SeparatorsRefused(v));
      } else {
        return c.Usage("unknown option for format: " + TextExcerpt(a));
      }
      continue;
    }
    // Reached by anything that is not an option, including -3 and -inf with their single dash.
    double value;
    std::string problem;
    if (!ReadValue(a, &value, &problem))
      return c.Usage(problem.empty() ? "not a value: '" + TextExcerpt(a) + "'" : problem);
    values.push_back(value);
  }
  // True when exactly one of the two was given.
  if ((width < 0) != (length < 0)) return c.Usage("--width and --length go together");
  if (width >= 0 && line >= 0) return c.Usage("give either --width and --length, or --line");
  // Done after the loop because the size depends on the base, and --base may come after --line.
  if (width < 0) {
    LineSize size = LineClassSize(line >= 0 ? line : 2, base);
    width = size.width;
    length = size.length;
  }
  // FormatNumber is not passed the separators; this call is what hands the chosen ones to the
  // engine.
  StartEngine(decimal, thousands);
  for (double v : values) c.out << Utf16ToUtf8(FormatNumber(v, digits, format, base, width, length)) << "\n";
  return kOk;
}

// A text that cannot be read is a result, not an error: it prints "invalid" on its own line, and
// the status is still 0.
int Parse(Context& c, const std::vector<std::string>& args) {
  bool strict = false;
  char16_t decimal, thousands;
  DefaultSeparators(&decimal, &thousands);
  std::vector<std::string> texts;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--strict") {
      strict = true;
    } else if (options && a == "--separators") {
      if (i + 1 >= args.size()) return c.Usage(TextExcerpt(a) + " needs a value");
      // The ++i moves to the value, so args[i] in the message below is the refused text, not the
      // option's name.
      if (!ParseSeparators(args[++i], &decimal, &thousands))
        return c.Usage(SeparatorsRefused(args[i]));
    } else if (options && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return c.Usage("unknown option for parse: " + TextExcerpt(a));
    } else {
      texts.push_back(a);
    }
  }
  StartEngine(decimal, thousands);
  for (const std::string& text : texts) {
    double v;
    if (ParseDecimal(Utf8ToUtf16(text), strict, &v)) {
      // Room to spare: the longest %.17g result, such as -1.2345678901234567e-308, has 24
      // characters and a terminating zero.
      char buffer[40];
      // 17 significant digits tell any two doubles apart, so 0.1 prints as 0.10000000000000001.
      std::snprintf(buffer, sizeof buffer, "%.17g", v);
      c.out << buffer << "\n";
    } else {
      // Goes to standard output in the text's place, so that line n of the output answers text n.
      c.out << "invalid\n";
    }
  }
  return kOk;
}

}  // namespace

namespace {

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Context c{out, err};
  if (args.empty()) {
    err << kToolHelp;
    return kUsage;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    out << kToolHelp;
    return kOk;
  }
  if (command == "--version") {
    out << "numbrel-cli " << NUMBREL_VERSION << "\n";
    return kOk;
  }
  // One row per command: its name, the text for --help and the handler, which gets the arguments
  // after the name.
  struct Command {
    const char* name;
    const char* help;
    int (*run)(Context&, const std::vector<std::string>&);
  };
  static const Command kCommands[] = {{"keys", kKeysHelp, Keys},         {"format", kFormatHelp, Format},
                                      {"parse", kParseHelp, Parse},      {"run", kRunHelp, RunProgram},
                                      {"list", kListHelp, ListProgram},  {"validate", kValidateHelp, ValidateProgram},
                                      {"export", kExportHelp, ExportProgram},
                                      {"import", kImportHelp, ImportProgram}};
  for (const Command& cmd : kCommands) {
    if (command != cmd.name) continue;
    // Tested before the handler runs, so help is given even when other arguments are wrong, and no
    // handler needs to know --help.
    if (WantsHelp(rest)) {
      out << cmd.help;
      return kOk;
    }
    return cmd.run(c, rest);
  }
  return c.Usage("unknown command '" + TextExcerpt(command) + "' (try --help)");
}

}  // namespace

// The streams are parameters, and the check below works for both kinds: an OutputBuffer can say
// why writing failed, while another stream only shows that it did.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const int status = RunCommand(args, out, err);
  out.flush();
  std::string failure;
  if (auto* buffer = dynamic_cast<OutputBuffer*>(out.rdbuf())) {
    // Finished before OutputFailure is asked, so that the answer covers the last of the output.
    buffer->Finish();
    failure = OutputFailure(*buffer);
  } else if (!out) {
    failure = "cannot write standard output";
  }
  if (failure.empty()) return status;
  // Whatever else happened, what the command printed is not all there.
  err << "numbrel-cli: " << failure << "\n";
  // A usage error keeps its status 2. Any other becomes 1, including success and the 3, 4 and 5 of
  // run: a program that stopped on an error while the disk was full ends with 1, not 3.
  return status == kUsage ? kUsage : kFileError;
}
