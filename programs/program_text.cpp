/*
 * Writes a program as lines of text and reads such text back into a program. Writing goes through
 * StepLine, one line per step, and reading through ParseLines, which collects the errors of the
 * whole text before a program is touched. The parsed steps are then carried out with the editor's
 * own operations by ProgramTextBuild for a whole program or ProgramTextInsertSteps for a block.
 * Both make the steps first and set the jumps in a second pass, since a jump can name a label
 * further down. What the writer puts out, down to "#N" values and bracketed notes, has to stay
 * readable by the matching Read function.
 */
#include "programs/program_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "engine/number_parse.h"
#include "engine/operations.h"
#include "host/sys/utf8.h"
#include "platform/alerts.h"
#include "platform/resources.h"
#include "programs/constant_text.h"
#include "programs/program_edit.h"
#include "programs/program_listing.h"
#include "programs/step_codec.h"
#include "programs/validator.h"

namespace {

// The same lists as the listing uses. Names are written from them and looked up in them again, so
// writer and reader stay in step through these ids.
constexpr uint16_t kListStoreOps = 1010, kListConditions = 1020, kListActions = 1030, kListFlags = 1040;
const std::u16string kNotSet = u"<not set>";

// ---------------------------------------------------------------------------
// What a code's step looks like in a text

enum class Kind { kPlain, kConstant, kStore, kRecall, kText, kLabel, kLabelRef, kCondition, kCounter, kFlag };

// Writer, parser, room count and builder all branch on this, so a code that gets operands must be
// given a kind here first. Codes past the operation table come out as kPlain, which is why callers
// test for them separately where it matters.
Kind KindOf(uint8_t code) {
  switch (code) {
    case step::kConstant: return Kind::kConstant;
    case step::kSto: return Kind::kStore;
    case step::kRcl: return Kind::kRecall;
    case step::kShow: case step::kPromptOld: case step::kPrompt: return Kind::kText;
    case step::kLabel: return Kind::kLabel;
    case step::kGosub: case step::kGoto: case step::kOnError: return Kind::kLabelRef;
    case step::kIf: case step::kElseIf: case step::kExitIf: case step::kContinueIf: case step::kSkipIf:
      return Kind::kCondition;
    case step::kDecr: case step::kIncr: return Kind::kCounter;
    case step::kSetFlag: case step::kClearFlag: return Kind::kFlag;
    default: return Kind::kPlain;
  }
}

const char* OperandWords(Kind kind) {
  switch (kind) {
    case Kind::kConstant: return "NUMBER";
    case Kind::kStore: return "[OPERATION] REGISTER";
    case Kind::kRecall: return "REGISTER";
    case Kind::kText: return "[TEXT]";
    case Kind::kLabel: return "NAME";
    case Kind::kLabelRef: return "LABEL";
    case Kind::kCondition: return "CONDITION";
    case Kind::kCounter: return "REGISTER ACTION";
    case Kind::kFlag: return "FLAG";
    default: return "";
  }
}

std::u16string Widen(const std::string& bytes) {
  std::u16string out;
  for (unsigned char c : bytes) out += static_cast<char16_t>(c);
  return out;
}

// Drops the high byte without a word. ToBytes checks the range first, and ReadValue widens the
// result again to see whether anything was lost.
std::string Narrow(const std::u16string& text) {  // for texts known to be 8-bit
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c & 0xFF);
  return out;
}

// Declared ahead because Table() splits keywords with it, well before its definition.
std::vector<std::u16string> Words(const std::u16string& s);

// The words that start a code's line: the keyword for a step without
// operands, the text before the first operand otherwise ("on error goto",
// "="); empty for codes that only exist as keys.
struct Lead {
  std::u16string text;
  std::vector<std::u16string> words;  // text's words, split once rather than on every line
  uint8_t code;
};
struct Syntax {
  // Indexed by step code. An empty entry means that the code has no written form but "#N".
  std::u16string words[kOperationCount];
  std::map<std::u16string, uint8_t> plain;  // keyword -> code
  size_t plainWordsMax = 1;                 // the most words a keyword has ("end loop": 2)
  std::vector<Lead> leads;                  // operand steps, longest first
};

// Built on the first call and shared from then on. The writer takes the words of a code from it
// and the parser finds the code for the words, so both sides agree by construction.
const Syntax& Table() {
  static const Syntax table = [] {
    Syntax t;
    for (int code = 0; code < kOperationCount; ++code) {
      const OperationName& name = OperationNameOf(code);
      const uint8_t c = static_cast<uint8_t>(code);
      if (KindOf(c) != Kind::kPlain) {
        std::string format = name.format;
        // Only the part before the first operand place is kept; a format without one stays whole,
        // since find then gives npos and substr takes everything.
        format = format.substr(0, format.find("%s"));
        while (!format.empty() && format.back() == ' ') format.pop_back();
        t.words[code] = Widen(format);
        // "=" is left out of the leads because ParseStep recognises it by the first character: it
        // needs no blank after it, which StartsWithWords would demand.
        if (c != step::kConstant) t.leads.push_back({t.words[code], Words(t.words[code]), c});
      } else if (*name.keyword) {
        t.words[code] = Widen(name.keyword);
        // If two codes had the same keyword, the lower one would stay, as emplace leaves an
        // existing entry alone.
        t.plain.emplace(t.words[code], c);
        t.plainWordsMax = std::max(t.plainWordsMax, Words(t.words[code]).size());
      }
    }
    // A lead that begins with all the words of another is longer than it, so this order tries it
    // first and the shorter one cannot take its line.
    std::sort(t.leads.begin(), t.leads.end(), [](const Lead& a, const Lead& b) { return a.text.size() > b.text.size(); });
    return t;
  }();
  return table;
}

std::u16string ListName(uint16_t list, uint32_t index) {
  char16_t buffer[64];
  StringListGet(list, index, buffer, sizeof buffer / sizeof buffer[0]);
  return buffer;
}

std::u16string Number16(unsigned value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// A value with no name of its own: "#" and the number.
std::u16string Raw(unsigned value) { return u"#" + Number16(value); }

// The keypad cells a label can be put on, by row and column, with the names
// a text uses for them (ASCII spellings of the key labels); null where no key
// can be chosen.
const char* const kKeyCells[6][6] = {
    {"f", "g", "STO", "RCL", "x<>y", "<-"},  {"CHS", "7", "8", "9", "/", nullptr},
    {"EEX", "4", "5", "6", "*", nullptr},    {"ENTER", "1", "2", "3", "-", nullptr},
    {nullptr, "0", ".", "S+", "+", nullptr}, {"A", "B", "C", "D", "E", "F"}};
// The two top bits of a key position, above three bits of column and three of row. The fourth
// combination, 0xC0, is no level, and ProgramKeyText writes it as a number.
constexpr uint8_t kLevelF = 0x00, kLevelUnshifted = 0x40, kLevelG = 0x80;


// While alive, alerts are shown to nobody (and answer 0).
class AlertsHeld {
 public:
  AlertsHeld() : presenter_(AlertGetPresenter(&context_)) { AlertSetPresenter(nullptr, nullptr); }
  // Runs on each way out of the scope, early error returns included, so the presenter comes back
  // whatever happened to the build.
  ~AlertsHeld() { AlertSetPresenter(presenter_, context_); }
  AlertsHeld(const AlertsHeld&) = delete;
  AlertsHeld& operator=(const AlertsHeld&) = delete;

 private:
  // Must stay declared before presenter_. Members are initialised in this order, and the call that
  // sets presenter_ fills context_ through its pointer; the other way round, the nullptr here
  // would wipe out the saved context.
  void* context_ = nullptr;
  AlertPresenter presenter_;
};

// ---------------------------------------------------------------------------
// Texts

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Characters written as themselves inside quotes; the rest as \xHH.
bool Printable(char16_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0xA0) && c != 0xAD; }

// Quotes are needed where the plain form would read back differently: outer blanks are trimmed,
// "#" can start a comment, "[" can start a note, and an empty text looks like none at all. With
// name set, a label really called <not set> is quoted too, to tell it from a missing one.
bool NeedsQuotes(const std::u16string& text, bool name) {
  if (text.empty() || IsBlank(text.front()) || IsBlank(text.back()) || text.front() == u'"') return true;
  if (name && text == kNotSet) return true;
  for (char16_t c : text)
    if (c == u'#' || c == u'[' || !Printable(c)) return true;
  return false;
}

// The reverse of the quoted branch of ReadText. A quote or backslash gets a backslash before it,
// and a tab becomes \x09, so no control character reaches the text and a line break inside a text
// cannot split its line.
std::u16string Quoted(const std::u16string& text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (!Printable(c) && c <= 0xFF) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
      out += Widen(hex);
    } else {
      out += c;
    }
  }
  return out + u"\"";
}

std::u16string TextForm(const std::u16string& text, bool name = false) {
  return NeedsQuotes(text, name) ? Quoted(text) : text;
}

// ---------------------------------------------------------------------------
// Constants

// The value the editor gives a constant typed as this (stored) text.
bool ReadConstant(const std::u16string& stored, double* value) {
  // The text goes through its shown form because ParseDecimal is given what a user would type. The
  // writer and the parser both call this, so they agree on when the text alone is enough.
  return ParseDecimal(ConstantShownText(stored), true, value);
}

// Comparing bytes tells 0.0 from -0.0, which == does not, and finds a NaN equal to itself when its
// bits match.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::u16string ValueText(double value) {
  char buffer[40];
  if (std::isfinite(value)) {
    // Without a format or precision, to_chars gives the shortest digits that from_chars reads back
    // to the very same double.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Widen(std::string(buffer, result.ptr));
  }
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Infinities and NaNs go out as their bit pattern, infinity as 0x7FF0000000000000. That is 18
  // characters, the length by which ReadValue recognises this form.
  std::snprintf(buffer, sizeof buffer, "0x%016llX", static_cast<unsigned long long>(bits));
  return Widen(buffer);
}

// ---------------------------------------------------------------------------
// Writing

std::u16string StringOf(const Program* p, uint8_t index, bool* present) {
  *present = index < ProgramStringCount(p);
  return ProgramStringText(p, index);
}

std::u16string LabelNameOf(const Program* p, uint8_t symbol) {
  // Written without quotes, which is how ReadName knows that no label is meant.
  if (symbol >= ProgramSymbolCount(p)) return kNotSet;
  return TextForm(ProgramSymbolText(p, symbol), true);
}

std::u16string RegisterText(uint8_t operand) {
  // RegisterOperandText ignores 0x40, so 0x45 would be written "5" and come back as 0x05. As "#69"
  // the whole byte survives.
  return (operand & 0x40) ? Raw(operand) : RegisterOperandText(operand);
}

std::u16string NamedOrRaw(uint16_t list, uint8_t value) {
  std::u16string name = ListName(list, value);
  // A value without a name in the list is still kept, as a number that ReadListName takes back.
  return name.empty() ? Raw(value) : name;
}

// Gives one step's line without indentation or line end. Unlike the listing's text, it must carry
// everything needed to rebuild the step, so odd values are spelled out here instead of being
// hidden.
std::u16string StepLine(Program* p, uint32_t at) {
  const uint8_t* s = ProgramRecordBytes(p) + at;
  const uint8_t code = s[0];
  // Codes past the table come from files made elsewhere: one byte each, kept as "#N".
  if (code >= kOperationCount) return Raw(code);
  const std::u16string& words = Table().words[code];
  // A code inside the table that has no keyword is written like an unknown one, as its number.
  switch (KindOf(code)) {
    case Kind::kPlain: return words.empty() ? Raw(code) : words;
    case Kind::kConstant: {
      bool present;
      const std::u16string text = StringOf(p, s[1], &present);
      const double value = ReadStepDouble(s + 2);
      double read;
      std::u16string line = u"=" + TextForm(text);
      // A constant holds a text and a double that can disagree. The note is added only when the
      // text would not give the same bits: "1.5" holding 1.5 is "=1.5", but "1.5" holding 2.5 is
      // "=1.5  [value 2.5]". When ReadConstant fails, the unset read is not looked at.
      if (!ReadConstant(text, &read) || !SameBits(read, value)) line += u"  [value " + ValueText(value) + u"]";
      return line;
    }
    case Kind::kStore:
      // Store operation 0 leaves its place empty, so two blanks come before the register. The
      // reader splits at runs of blanks and sees a single operand.
      return words + u" " + (s[1] == 0 ? u"" : NamedOrRaw(kListStoreOps, s[1])) + u" " + RegisterText(s[2]);
    case Kind::kRecall: return words + u" " + RegisterText(s[1]);
    case Kind::kText: {
      bool present;
      const std::u16string text = StringOf(p, s[1], &present);
      // A step that names no text is the bare keyword, while a text that is there but empty is
      // written as "". The two read back differently.
      return present ? words + u" " + TextForm(text) : words;
    }
    case Kind::kLabel: {
      std::u16string line = words + u"  " + LabelNameOf(p, s[1]);
      // A key byte of 0 means that the label is on no key, so no note is written.
      if (s[2]) line += u"  [key " + ProgramKeyText(s[2]) + u"]";
      return line;
    }
    case Kind::kLabelRef: return words + u" " + LabelNameOf(p, s[1]);
    case Kind::kCondition: return words + u" " + NamedOrRaw(kListConditions, s[ConditionAt(code)]);
    case Kind::kCounter: return words + u" " + RegisterText(s[1]) + u" " + NamedOrRaw(kListActions, s[2]);
    case Kind::kFlag: return words + u" " + NamedOrRaw(kListFlags, s[1]);
  }
  return words;
}

// ---------------------------------------------------------------------------
// Reading one line

struct LineError {
  // Goes by the return value of the reader it was passed to: ReadKey and ReadValue fill it in
  // before they know whether they fail. Only the header lines in ParseLines test it for being
  // empty, so ParseName must leave it alone on success.
  std::string message;
};

std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

// The user's own text in a message: a short excerpt, control characters escaped.
std::string Said(const std::u16string& text) { return TextExcerpt(Utf16ToUtf8(text)); }

std::u16string TrimRight(std::u16string s) {
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
  return s;
}

size_t SkipBlanks(const std::u16string& s, size_t at) {
  while (at < s.size() && IsBlank(s[at])) ++at;
  return at;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A comment starts at a "#" at the start or after a blank, unless a digit
// follows (then it is a number: "#36", "#200").
std::u16string CutComment(const std::u16string& s) {
  // "sto 5 # note" ends after the 5, "a#b" is kept whole, and "# 36" is a comment while "#36" is a
  // value. This knows nothing of quotes, so a quoted text has to be read before its line is cut.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'#' && (i == 0 || IsBlank(s[i - 1])) && !(i + 1 < s.size() && IsDigit(s[i + 1])))
      return TrimRight(s.substr(0, i));
  }
  return TrimRight(s);
}

std::vector<std::u16string> Words(const std::u16string& s) {
  std::vector<std::u16string> out;
  size_t i = SkipBlanks(s, 0);
  while (i < s.size()) {
    size_t j = i;
    while (j < s.size() && !IsBlank(s[j])) ++j;
    out.push_back(s.substr(i, j - i));
    i = SkipBlanks(s, j);
  }
  return out;
}

// Puts single blanks between the words, whatever the line had, so names of several words compare
// equal to the list's spelling.
std::u16string Join(const std::vector<std::u16string>& words, size_t from) {
  std::u16string out;
  for (size_t i = from; i < words.size(); ++i) out += (i > from ? u" " : u"") + words[i];
  return out;
}

// Whether s starts with the words of lead (any run of blanks between them)
// followed by a blank or the end; *rest is where the rest starts.
bool StartsWithWords(const std::u16string& s, const std::vector<std::u16string>& words, size_t* rest) {
  size_t at = 0;
  for (size_t w = 0; w < words.size(); ++w) {
    if (w > 0) {
      if (at >= s.size() || !IsBlank(s[at])) return false;
      at = SkipBlanks(s, at);
    }
    // The position can equal the length here but not pass it, which compare allows; it would throw
    // beyond the end. The blank test after the loop keeps a longer word from matching a shorter
    // lead.
    if (s.compare(at, words[w].size(), words[w]) != 0) return false;
    at += words[w].size();
  }
  if (at < s.size() && !IsBlank(s[at])) return false;
  *rest = at;
  return true;
}

// "#N" with N from 0 to 255.
bool ReadRaw(const std::u16string& word, unsigned* value) {
  // At most three digits are let in, so the sum stays below 1000 and cannot overflow. "#007" reads
  // as 7, but "#0200" is refused for its length.
  if (word.size() < 2 || word.size() > 4 || word[0] != u'#') return false;
  unsigned v = 0;
  for (size_t i = 1; i < word.size(); ++i) {
    if (!IsDigit(word[i])) return false;
    v = v * 10 + (word[i] - u'0');
  }
  if (v > 255) return false;
  *value = v;
  return true;
}

bool ReadRegister(const std::u16string& word, uint8_t* operand) {
  unsigned raw;
  if (ReadRaw(word, &raw)) return *operand = static_cast<uint8_t>(raw), true;
  // Tries every operand against the text the listing would give it, so the register names are
  // spelled in one place only. "(A)" is found at location 20 with 0x80, which makes 0x94. Operands
  // with 0x40 set can be given only as "#N".
  for (unsigned location = 0; location < 64; ++location) {
    for (unsigned indirect : {0u, 0x80u}) {
      if (RegisterOperandText(static_cast<uint8_t>(location | indirect)) == word) {
        *operand = static_cast<uint8_t>(location | indirect);
        return true;
      }
    }
  }
  return false;
}

bool ReadListName(uint16_t list, const std::u16string& text, uint8_t* value) {
  unsigned raw;
  if (ReadRaw(text, &raw)) return *value = static_cast<uint8_t>(raw), true;
  // The match is exact, case included, and the first of equal names wins.
  for (uint32_t i = 0, n = StringListCount(list); i < n; ++i) {
    if (ListName(list, i) == text) {
      *value = static_cast<uint8_t>(i);
      return true;
    }
  }
  return false;
}

std::string ListChoices(uint16_t list) {
  std::string out;
  for (uint32_t i = 0, n = StringListCount(list); i < n; ++i) out += (i ? ", " : "") + Utf8(ListName(list, i));
  return out;
}

const char kRegisterChoices[] = "0-19, A-Z, x, y, z, t or stk4-stk15, or one of them in parentheses";

struct TextOperand {
  bool present = false;
  // Lets ReadName tell the name "<not set>" in quotes from the bare words, which mean no label.
  bool quoted = false;
  std::u16string text;
  std::u16string note;  // a trailing "[...]"
};

bool ReadHex(const std::u16string& s, size_t at, size_t digits, uint64_t* value) {
  // Both letter cases are accepted. At most 16 digits fit the result; further ones would shift the
  // first out of it.
  if (at + digits > s.size()) return false;
  uint64_t v = 0;
  for (size_t i = at; i < at + digits; ++i) {
    const char16_t c = s[i];
    const int d = IsDigit(c) ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

// A text operand from rest (which starts at a blank or the end): quoted, or
// the rest of the line without its comment and trailing blanks. allowNote
// lets a "[...]" follow it.
bool ReadText(const std::u16string& rest, bool allowNote, TextOperand* out, LineError* error) {
  // The quoted form comes first, because inside quotes "#" and "[" are plain characters. The
  // comment is cut only from what follows the closing quote.
  size_t i = SkipBlanks(rest, 0);
  if (i < rest.size() && rest[i] == u'"') {
    std::u16string text;
    size_t j = i + 1;
    for (;; ++j) {
      if (j >= rest.size()) return error->message = "missing the closing '\"' of the quoted text", false;
      const char16_t c = rest[j];
      if (c == u'"') break;
      if (c != u'\\') {
        text += c;
        continue;
      }
      // A backslash at the very end of the line counts as one before a blank, and so ends in the
      // unknown escape error without reading past the text.
      const char16_t e = j + 1 < rest.size() ? rest[j + 1] : u' ';
      uint64_t code;
      if (e == u'\\' || e == u'"') {
        text += e;
        ++j;
      } else if (e == u'x' && ReadHex(rest, j + 2, 2, &code)) {
        text += static_cast<char16_t>(code);
        // Together with the loop's own step this passes the four characters of an escape such as
        // \x41.
        j += 3;
      } else {
        return error->message = "unknown escape in quoted text; expected \\\\, \\\" or \\x and two hex digits", false;
      }
    }
    // Here "#" directly after the closing quote starts a comment as well, since the cut piece
    // begins with it.
    const std::u16string tail = CutComment(rest.substr(j + 1));
    const size_t t = SkipBlanks(tail, 0);
    if (t < tail.size()) {
      if (!allowNote || tail[t] != u'[')
        return error->message = "expected the end of the line after the closing quote, found '" + Said(tail.substr(t)) + "'",
               false;
      // Only the opening bracket has been checked. NoteWords looks at the closing one and the
      // keyword when the note is used.
      out->note = tail.substr(t);
    }
    out->present = true;
    out->quoted = true;
    out->text = text;
    return true;
  }
  std::u16string body = CutComment(rest.substr(i));
  if (allowNote && !body.empty() && body.back() == u']') {
    const size_t open = body.rfind(u'[');
    // The bracket must stand at the start or after a blank. "FUN1 [key 7]" splits into the name
    // and its note, while in "a[b]" the bracket belongs to the text.
    if (open != std::u16string::npos && (open == 0 || IsBlank(body[open - 1]))) {
      out->note = body.substr(open);
      body = TrimRight(body.substr(0, open));
    }
  }
  // Nothing left means no operand, which SHOW and PROMPT allow; an empty text has to be written as
  // "".
  out->present = !body.empty();
  out->text = body;
  return true;
}

// The 8-bit characters of a text operand, within the record's limits.
bool ToBytes(const std::u16string& text, std::string* bytes, LineError* error) {
  // U+0000 is refused because texts are stored with a terminator, and a zero inside one would end
  // it early.
  for (char16_t c : text) {
    if (c == 0 || c > 0xFF) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      error->message = std::string("the character ") + code +
                       (c == 0xFFFD ? " (or text that is not UTF-8)" : "") +
                       " cannot be kept: program texts hold the characters U+0001 to U+00FF";
      return false;
    }
  }
  // Every character has passed the 8-bit check by now, so the count of characters is the count of
  // bytes to be stored.
  if (text.size() > static_cast<size_t>(kProgramTextMax)) {
    error->message = "the text has " + std::to_string(text.size()) + " characters; a program keeps at most " +
                     std::to_string(kProgramTextMax);
    return false;
  }
  *bytes = Narrow(text);
  return true;
}

// "[key KEY]" or "[value NUMBER]": the words inside the brackets.
bool NoteWords(const std::u16string& note, const char16_t* keyword, std::vector<std::u16string>* words) {
  // Two characters at least, so that a lone "[" is not taken for both brackets and the length
  // below cannot wrap around.
  if (note.size() < 2 || note.front() != u'[' || note.back() != u']') return false;
  *words = Words(note.substr(1, note.size() - 2));
  if (words->empty() || (*words)[0] != keyword) return false;
  words->erase(words->begin());
  return true;
}

// Reads what ProgramKeyText writes. The message for a malformed note is set up front, as several
// tests share it; an unknown key label replaces it at the end.
bool ReadKey(const std::u16string& note, uint8_t* position, LineError* error) {
  std::vector<std::u16string> words;
  error->message = "expected [key KEY] after the name: KEY is a key label (7, ENTER, x<>y ...), f or g and a key "
                   "label, or # and the position byte";
  if (!NoteWords(note, u"key", &words) || words.empty() || words.size() > 2) return false;
  unsigned raw;
  if (words.size() == 1 && ReadRaw(words[0], &raw)) return *position = static_cast<uint8_t>(raw), true;
  uint8_t level = kLevelUnshifted;
  // Only as the first of two words are f and g shifts. A single "f" is the key f itself, found in
  // the grid like any other.
  if (words.size() == 2) {
    if (words[0] != u"f" && words[0] != u"g") return false;
    level = words[0] == u"f" ? kLevelF : kLevelG;
  }
  for (int row = 1; row <= 6; ++row)
    for (int column = 1; column <= 6; ++column) {
      const char* cell = kKeyCells[row - 1][column - 1];
      // The position is level, column and row packed in one byte, with rows and columns counted
      // from 1. "7" is in row 2, column 2: 0x40 + 2 * 8 + 2 = 0x52, and "g 7" is 0x92.
      if (cell && Widen(cell) == words.back()) {
        *position = static_cast<uint8_t>(level | column << 3 | row);
        return true;
      }
    }
  error->message = "no key is labelled '" + Said(words.back()) + "'; the keys are f g STO RCL x<>y <- CHS 7 8 9 / "
                   "EEX 4 5 6 * ENTER 1 2 3 - 0 . S+ + A B C D E F";
  return false;
}

bool ReadValue(const std::u16string& note, double* value, LineError* error) {
  std::vector<std::u16string> words;
  error->message = "expected [value NUMBER] after the constant's text: a decimal number with '.' as the point, or 0x "
                   "and 16 hex digits of the bit pattern";
  if (!NoteWords(note, u"value", &words) || words.size() != 1) return false;
  const std::u16string& w = words[0];
  uint64_t bits;
  // All 16 digits are required, so the pattern fills the double exactly and no digit is assumed.
  if (w.size() == 18 && w[0] == u'0' && (w[1] == u'x' || w[1] == u'X') && ReadHex(w, 2, 16, &bits)) {
    std::memcpy(value, &bits, sizeof bits);
    return true;
  }
  const std::string ascii = Narrow(w);
  // Without this, a character above U+00FF would pass as its low byte: U+0131 would be read as the
  // digit "1".
  if (Widen(ascii) != w) return false;
  auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), *value);
  // The whole word must be used up, so "1.5x" fails. from_chars also takes words such as "inf";
  // those are refused here, and such values must come as a bit pattern.
  return result.ec == std::errc() && result.ptr == ascii.data() + ascii.size() && std::isfinite(*value);
}

// A label's name or a reference to one; "<not set>" unquoted is none.
bool ReadName(const std::u16string& rest, bool allowNote, ProgramTextStep* st, TextOperand* operand, LineError* error) {
  if (!ReadText(rest, allowNote, operand, error)) return false;
  // The text itself stays in operand, so that ParseOperands can still tell <not set> from a
  // reference left out altogether.
  if (!operand->quoted && operand->text == kNotSet) operand->present = false;
  st->hasText = operand->present;
  if (!operand->present) return true;
  if (operand->text.empty()) return error->message = "a label name cannot be empty", false;
  return ToBytes(operand->text, &st->text, error);
}

// Fills in the operands of one step from what follows its lead. Texts and names are read from the
// raw rest, where quotes count; the kinds after the first switch are cut at a comment and split
// into words at once.
bool ParseOperands(uint8_t code, const std::u16string& rest, ProgramTextStep* st, LineError* error) {
  st->code = code;
  const Kind kind = KindOf(code);
  const std::u16string lead = code == step::kConstant ? u"=" : Table().words[code];
  switch (kind) {
    case Kind::kConstant: {
      TextOperand operand;
      if (!ReadText(rest, true, &operand, error)) return false;
      // A note without a text is enough: "= [value 2]" gives a constant with an empty text and the
      // value 2.
      if (!operand.present && operand.note.empty())
        return error->message = "expected a number after '=' (with '.' as the decimal point)", false;
      std::u16string text = operand.present ? operand.text : u"";
      if (!ToBytes(text, &st->text, error)) return false;
      // Set even for an empty text, because a constant takes a string in any case.
      st->hasText = true;
      // With a note, the text need not be a number. This is how a constant whose text and value
      // differ gets both back.
      if (!operand.note.empty()) return ReadValue(operand.note, &st->value, error);
      if (!ReadConstant(text, &st->value))
        return error->message = "'" + Said(text) +
                                "' is not a number: write it with '.' as the decimal point and no grouping, or keep "
                                "the text and give the number as [value NUMBER]",
               false;
      return true;
    }
    case Kind::kText: {
      TextOperand operand;
      if (!ReadText(rest, false, &operand, error)) return false;
      st->hasText = operand.present;
      return !operand.present || ToBytes(operand.text, &st->text, error);
    }
    case Kind::kLabel: {
      TextOperand operand;
      if (!ReadName(rest, true, st, &operand, error)) return false;
      return operand.note.empty() || ReadKey(operand.note, &st->key, error);
    }
    case Kind::kLabelRef: {
      TextOperand operand;
      if (!ReadName(rest, false, st, &operand, error)) return false;
      // A reference must be given on purpose: the bare keyword is an error, while an unquoted <not
      // set> makes a jump without a label.
      if (!operand.present && !(operand.text == kNotSet && !operand.quoted))
        return error->message = "expected '" + Utf8(lead) + " LABEL': the name of a label, or <not set>", false;
      return true;
    }
    default: break;
  }
  // The other operands are single words from fixed lists.
  const std::vector<std::u16string> words = Words(CutComment(rest));
  const std::string usage = "'" + Utf8(lead) + " " + OperandWords(kind) + "'";
  // Reports both failures itself, a word that is no register and a word that is not there, so
  // callers just return its result.
  auto registerAt = [&](size_t i, uint8_t* operand) {
    if (i < words.size() && ReadRegister(words[i], operand)) return true;
    error->message = (i < words.size() ? "unknown register '" + Said(words[i]) + "'" : "missing the register of " + usage) +
                     "; registers are " + kRegisterChoices;
    return false;
  };
  switch (kind) {
    case Kind::kStore:
      // One word is the register alone, and storeOp keeps the value a fresh step has. With two
      // words, the first has to be an operation.
      if (words.size() == 1) return registerAt(0, &st->reg);
      if (words.size() != 2) return error->message = "expected " + usage, false;
      if (!ReadListName(kListStoreOps, words[0], &st->storeOp))
        return error->message = "unknown store operation '" + Said(words[0]) + "'; expected one of " +
                                ListChoices(kListStoreOps) + " (or none for replace)",
               false;
      return registerAt(1, &st->reg);
    case Kind::kRecall:
      if (words.size() > 1) return error->message = "expected " + usage, false;
      return registerAt(0, &st->reg);
    case Kind::kCounter: {
      if (!registerAt(0, &st->reg)) return false;
      // Everything after the register counts as the action, so an action name may have several
      // words. Conditions and flags are joined in the same way.
      const std::u16string action = Join(words, 1);
      if (action.empty()) return error->message = "missing the action of " + usage + "; expected " + ListChoices(kListActions), false;
      if (!ReadListName(kListActions, action, &st->action))
        return error->message = "unknown action '" + Said(action) + "'; expected " + ListChoices(kListActions), false;
      return true;
    }
    case Kind::kCondition: {
      const std::u16string condition = Join(words, 0);
      if (ReadListName(kListConditions, condition, &st->condition)) return true;
      return error->message = (condition.empty() ? "missing the condition of " + usage
                                                 : "unknown condition '" + Said(condition) + "'") +
                              "; expected " + ListChoices(kListConditions),
             false;
    }
    case Kind::kFlag: {
      const std::u16string flag = Join(words, 0);
      if (ReadListName(kListFlags, flag, &st->flag)) return true;
      return error->message = (flag.empty() ? "missing the flag of " + usage : "unknown flag '" + Said(flag) + "'") +
                              "; expected " + ListChoices(kListFlags),
             false;
    }
    default: return false;
  }
}

// The line must be as ParseLines passes it: without leading blanks and with something besides a
// comment, since the first character and the first word are used unchecked.
bool ParseStep(const std::u16string& line, ProgramTextStep* st, LineError* error) {
  const Syntax& table = Table();
  // The operands get the line uncut here and for the leads below, because a "#" in it may be part
  // of a quoted text.
  if (line[0] == u'=') return ParseOperands(step::kConstant, line.substr(1), st, error);
  size_t rest;
  for (const Lead& lead : table.leads)
    if (StartsWithWords(line, lead.words, &rest)) return ParseOperands(lead.code, line.substr(rest), st, error);

  const std::vector<std::u16string> words = Words(CutComment(line));
  const std::u16string joined = Join(words, 0);
  unsigned raw;
  if (ReadRaw(words[0], &raw)) {
    if (words.size() > 1) return error->message = "expected nothing after '" + Said(words[0]) + "'", false;
    if (raw == kStepEndMarker)
      return error->message = "#255 marks the end of the steps and cannot be a step", false;
    // A code with a written form must use it. As a bare number, a step with operands would come
    // without them.
    if (raw < static_cast<unsigned>(kOperationCount) && !table.words[raw].empty())
      return error->message = "the operation with the code " + std::to_string(raw) + " is written '" +
                              Utf8(table.words[raw]) + "'",
             false;
    // Codes from the table's end on are let through too; they are made later with
    // ProgramInsertUnknownStep.
    st->code = static_cast<uint8_t>(raw);
    return true;
  }
  if (auto it = table.plain.find(joined); it != table.plain.end()) {
    st->code = it->second;
    return true;
  }
  // A keyword followed by more: the longest keyword the line starts with.
  for (size_t n = std::min(words.size() - 1, table.plainWordsMax) + 1; n-- > 1;) {
    // n runs from the longer fronts down to one word and leaves out the whole line, which has just
    // failed. For "end loop now" this tries "end loop" first and complains about that, not about
    // "end".
    const std::u16string front = Join(std::vector<std::u16string>(words.begin(), words.begin() + static_cast<long>(n)), 0);
    if (table.plain.count(front)) return error->message = "'" + Said(front) + "' takes no operand", false;
  }
  for (const Lead& lead : table.leads) {
    // The first word fits but not all of them, as in "on error" without its "goto". The full form
    // is then more help than calling the step unknown.
    if (lead.words[0] == words[0])
      return error->message = "expected '" + Utf8(lead.text) + " " + OperandWords(KindOf(lead.code)) + "'", false;
  }
  error->message = "unknown step '" + Said(joined) +
                   "'; expected an operation keyword, '=' and a number, or '#' and the code of a key";
  return false;
}

// The header's name: a database name without its "nbrQ".
bool ParseName(const std::u16string& rest, std::u16string* name, LineError* error) {
  TextOperand operand;
  if (!ReadText(rest, false, &operand, error)) return false;
  if (!operand.present || operand.text.empty()) return error->message = "expected 'program NAME'", false;
  const std::u16string& n = operand.text;
  if (n.size() > static_cast<size_t>(kProgramTextNameMax))
    return error->message = "the name has " + std::to_string(n.size()) + " characters; a program name has at most " +
                            std::to_string(kProgramTextNameMax),
           false;
  // As file names these two would stand for directories.
  if (n == u"." || n == u"..") return error->message = "a program cannot be named '" + Said(n) + "'", false;
  // Control characters of both sets (C0, DEL, C1), as Program Details
  // refuses them: the name becomes a file name.
  for (char16_t c : n) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u'/' || c == u'\\')
      return error->message = "a program name cannot hold '/', '\\' or control characters", false;
  }
  // The database header keeps 8-bit characters only.
  std::string bytes;
  // Called for its check alone: the bytes are dropped, and the name is handed on as UTF-16.
  if (!ToBytes(n, &bytes, error)) return false;
  *name = n;
  return true;
}

// The lines of a text one at a time, without a byte-order mark and line ends
// ("\n" or "\r\n"): a text of many lines is never held twice.
class LineReader {
 public:
  explicit LineReader(const std::string& text)
      : text_(text), at_(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0) {}
  // The next line; false after the last (a text ending in a line end has an
  // empty last line, so there is always at least one).
  bool Next(std::u16string* line) {
    // Being past the size, not at it, marks the end. For "a\n" the position is at the size after
    // "a", so an empty second line still follows, and only then does it move one further.
    if (at_ > text_.size()) return false;
    size_t end = text_.find('\n', at_);
    if (end == std::string::npos) end = text_.size();
    size_t length = end - at_;
    if (length > 0 && text_[at_ + length - 1] == '\r') --length;
    *line = Utf8ToUtf16(text_.substr(at_, length));
    at_ = end == text_.size() ? text_.size() + 1 : end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  // Only a reference, so the text has to outlive the reader.
  const std::string& text_;
  size_t at_;
  // Zero until the first Next, then the number of the line last returned, counted from 1.
  int number_ = 0;
};

// The errors of a text in line order: the first kProgramTextErrorsKept with
// their messages, the others only counted, so that a large wrong text costs
// neither memory nor a screenful of lines per line.
class ErrorList {
 public:
  // Keeps the first ones it is given, which are the earliest in the text only if errors are added
  // in line order.
  void Add(int line, std::string message) {
    if (kept_.size() < kProgramTextErrorsKept)
      kept_.push_back({line, std::move(message)});
    else
      ++omitted_;
  }
  // Whether an error is still kept, so that callers can skip building its
  // message.
  bool Full() const { return kept_.size() >= kProgramTextErrorsKept; }
  void Count() { ++omitted_; }
  std::vector<ProgramTextError>& kept() { return kept_; }
  size_t omitted() const { return omitted_; }

 private:
  std::vector<ProgramTextError> kept_;
  size_t omitted_ = 0;
};

// What the steps so far take of a program's room. Once past it, the text
// cannot become a program whatever its other lines say, so reading stops.
struct Room {
  uint32_t code = 0;  // bytes of step code (the end marker is not counted)
  int symbols = 0, strings = 0;

  // Takes a step's share; false with a message when the program cannot hold it.
  bool Take(const ProgramTextStep& st, std::string* message) {
    // The share is added before the limits are tested, so the size in the message includes the
    // step that went over. Unknown codes take one byte.
    code += st.code < kOperationCount ? static_cast<uint32_t>(ProgramStepLength(st.code)) : 1;
    const Kind kind = KindOf(st.code);
    if (kind == Kind::kLabel && st.hasText) ++symbols;
    // A constant counts even with an empty text; SHOW and PROMPT count only when they name one. A
    // label counts as a symbol only when it has a name.
    if (kind == Kind::kConstant || (kind == Kind::kText && st.hasText)) ++strings;
    const char kRest[] = "; the rest of the text is not read";
    if (code > kProgramMaxCode)
      *message = "the program is too big: its steps take at most " + std::to_string(kProgramMaxCode) +
                 " bytes, and those up to here take " + std::to_string(code) + kRest;
    else if (symbols > kProgramMaxTexts)
      *message = "too many labels: a program keeps at most " + std::to_string(kProgramMaxTexts) + " label names" + kRest;
    else if (strings > kProgramMaxTexts)
      *message = "too many texts: a program keeps at most " + std::to_string(kProgramMaxTexts) +
                 " texts of constants, SHOW and PROMPT steps" + kRest;
    else
      return true;
    return false;
  }
};

std::string ValidationMessage(Status status) {
  const AlertRecord* alert = ResourceGet<AlertRecord>(ValidationAlert(status));
  if (!alert) return "the program's structure is not valid";
  std::string text = Utf8(alert->message);
  const size_t cut = text.find("  You will");
  // Leaves off the rest of the alert from "  You will" on, so that just the statement of the fault
  // is shown beside the line.
  return cut == std::string::npos ? text : text.substr(0, cut);
}

// The line of the innermost IF or LOOP left open at the end.
int UnclosedLine(const ProgramSource& source) {
  std::vector<int> open;
  for (const ProgramTextStep& st : source.steps) {
    // Lines are pushed at each opener and popped at each closer, so the last one left is the
    // innermost open block. A closer with nothing open is passed over. With no block open, the
    // last step's line is given, or the header's when there are no steps.
    if (st.code == step::kIf || st.code == step::kLoop) open.push_back(st.line);
    if ((st.code == step::kEndIf || st.code == step::kEndLoop) && !open.empty()) open.pop_back();
  }
  if (!open.empty()) return open.back();
  return source.steps.empty() ? source.nameLine : source.steps.back().line;
}

// Sets the operands of the freshly made step i and stops at the first status that is not zero.
// Jumps fall to the default on purpose: their label may have no symbol yet, and the callers set
// them in their second pass.
Status SetOperands(Program* p, int i, const ProgramTextStep& st) {
  switch (KindOf(st.code)) {
    // The source holds the stored form, with "." as the point, while ProgramSetConstant expects
    // the text as the user sees it.
    case Kind::kConstant: return ProgramSetConstant(p, i, st.value, ConstantShownText(Widen(st.text)));
    case Kind::kStore:
      if (Status s = ProgramSetStoreOp(p, i, st.storeOp)) return s;
      return ProgramSetRegister(p, i, st.reg);
    case Kind::kRecall: return ProgramSetRegister(p, i, st.reg);
    case Kind::kCounter:
      if (Status s = ProgramSetRegister(p, i, st.reg)) return s;
      return ProgramSetAction(p, i, st.action);
    case Kind::kText: return st.hasText ? ProgramSetString(p, i, Widen(st.text)) : ERR_NONE;
    case Kind::kLabel:
      if (st.hasText) {
        if (Status s = ProgramSetLabelName(p, i, Widen(st.text))) return s;
      }
      return st.key ? ProgramSetLabelButton(p, i, st.key) : ERR_NONE;
    case Kind::kCondition: return ProgramSetCondition(p, i, st.condition);
    case Kind::kFlag: return ProgramSetFlagOperand(p, i, st.flag);
    default: return ERR_NONE;
  }
}

// ERR_DB_MEMORY stands for several limits, so the counts are looked at to name the one that was
// hit, and only if none applies is it told as lack of memory.
std::string BuildMessage(Program* p, const ProgramTextStep& st, Status status) {
  if (status == ERR_DB_MEMORY) {
    if (KindOf(st.code) == Kind::kLabel && ProgramSymbolCount(p) >= kProgramMaxTexts)
      return "too many labels: a program keeps at most " + std::to_string(kProgramMaxTexts) + " label names";
    if ((KindOf(st.code) == Kind::kText || KindOf(st.code) == Kind::kConstant) &&
        ProgramStringCount(p) >= kProgramMaxTexts)
      return "too many texts: a program keeps at most " + std::to_string(kProgramMaxTexts) +
             " texts of constants, SHOW and PROMPT steps";
    // Within the limits (the step and a text more still fit), memory ran out.
    const uint32_t length = st.code < kOperationCount ? static_cast<uint32_t>(ProgramStepLength(st.code)) : 1;
    const bool full = ProgramCodeLength(p) + length > kProgramMaxCode ||
                      ProgramRecordSize(p) + length + kProgramTextMax + 1 > kProgramMaxRecord;
    if (full)
      return "the program is too big: its steps take at most " + std::to_string(kProgramMaxCode) +
             " bytes, and the whole program " + std::to_string(kProgramMaxRecord);
    return "there is not enough memory to make the step";
  }
  if (status == ERR_DB_READ_ONLY) return "the program cannot be written";
  char text[64];
  std::snprintf(text, sizeof text, "the step cannot be made (status 0x%08X)", static_cast<unsigned>(status));
  return text;
}

}  // namespace

std::u16string ProgramKeyText(uint8_t position) {
  // Takes apart what ReadKey puts together: 0x52 is row 2, column 2, unshifted, hence "7". A
  // position outside the grid, on an empty cell or with both level bits set is written as "#N",
  // which ReadKey accepts as well.
  const int row = position & 7, column = (position >> 3) & 7, level = position & 0xC0;
  if (row < 1 || row > 6 || column < 1 || column > 6 || !kKeyCells[row - 1][column - 1] || level == 0xC0)
    return Raw(position);
  const std::u16string cell = Widen(kKeyCells[row - 1][column - 1]);
  return level == kLevelF ? u"f " + cell : level == kLevelG ? u"g " + cell : cell;
}

std::string ProgramToText(Program* p, const std::u16string& name) {
  // TextForm is called without its name flag, because ParseName gives <not set> no special
  // meaning.
  std::u16string out = u"program " + TextForm(name) + u"\n";
  out += (ProgramFlags(p) & kProgFullStack) ? u"stack 16\n" : u"stack 4\n";
  out += u"\n";
  return Utf16ToUtf8(out) + ProgramStepsToText(p, 0, ProgramStepCount(p));
}

std::string ProgramStepsToText(Program* p, int first, int count) {
  const int n = ProgramStepCount(p);
  first = std::clamp(first, 0, n);
  // A negative count gives an empty range, and one reaching too far stops at the last step.
  const int end = std::clamp(first + std::max(count, 0), first, n);
  // Taken for the whole program even when few steps are written, since a step's level follows from
  // all the steps before it.
  const std::vector<int> levels = ProgramStepLevels(p);
  // Steps cut out of a block keep their indentation inside the lines, not
  // the block's around them.
  int least = 0;
  for (int i = first; i < end; ++i)
    least = i == first ? levels[static_cast<size_t>(i)] : std::min(least, levels[static_cast<size_t>(i)]);
  std::u16string out;
  for (int i = first; i < end; ++i) {
    // Two blanks for each level above the shallowest step: levels 2, 3, 2 become indents of 0, 2
    // and 0. The reader ignores them.
    out += std::u16string(2 * static_cast<size_t>(levels[static_cast<size_t>(i)] - least), u' ');
    out += StepLine(p, ProgramStepAt(p, i)) + u"\n";
  }
  return Utf16ToUtf8(out);
}

namespace {

// A whole text (its header required) or lines of steps to put into a program
// (a header at the top ignored; the program's labels may be named).
bool ParseLines(const std::string& text, const std::set<std::string>* programLabels, ProgramSource* source,
                std::vector<ProgramTextError>* errors, size_t* omitted) {
  // Being given labels is what selects the mode: no header is then required, and jumps may go to
  // labels outside the text.
  const bool steps = programLabels != nullptr;
  *source = ProgramSource{};
  errors->clear();
  if (omitted) *omitted = 0;
  ErrorList found;
  LineReader lines(text);
  Room room;
  std::map<std::string, int> labels;  // each name's line
  int stackLine = 0;
  bool stepSeen = false, nameSeen = false, readAll = true;
  for (std::u16string raw; lines.Next(&raw);) {
    const int number = lines.number();
    // Leading blanks go, but trailing ones and comments stay, as only the operand readers know
    // whether they are inside quotes.
    const std::u16string line = raw.substr(SkipBlanks(raw, 0));
    if (line.empty() || CutComment(line).empty()) continue;
    LineError error;
    size_t rest;
    static const std::vector<std::u16string> kProgram = {u"program"}, kStack = {u"stack"};
    if (StartsWithWords(line, kProgram, &rest) || StartsWithWords(line, kStack, &rest)) {
      // Just the two header words get here, so the first letter tells them apart.
      const bool isName = line[0] == u'p';
      const std::string word = isName ? "program" : "stack";
      if (stepSeen) {
        error.message = "'" + word + "' belongs to the header, before the first step";
      } else if (isName ? source->nameLine != 0 : stackLine != 0) {
        error.message = "the header gives '" + word + "' twice (first on line " +
                        std::to_string(isName ? source->nameLine : stackLine) + ")";
      } else if (isName) {
        // Set even when the name turns out wrong, so that a bad header is not also reported as a
        // missing one. nameLine is set only for a good name, and a corrected second header is thus
        // not called a repeat.
        nameSeen = true;
        if (ParseName(line.substr(rest), &source->name, &error)) source->nameLine = number;
      } else {
        const std::u16string depth = Join(Words(CutComment(line.substr(rest))), 0);
        if (depth == u"4" || depth == u"16") {
          source->fullStack = depth == u"16";
          stackLine = number;
        } else {
          error.message = "expected 'stack 16' or 'stack 4' (a program that emulates the 4-level stack)";
        }
      }
      if (!error.message.empty()) found.Add(number, error.message);
      continue;
    }
    // Reported at the first step only, as stepSeen is set right after.
    if (!stepSeen && !nameSeen && !steps) found.Add(number, "expected the header 'program NAME' before the first step");
    stepSeen = true;
    ProgramTextStep st;
    st.line = number;
    if (!ParseStep(line, &st, &error)) {
      found.Add(number, error.message);
      continue;
    }
    std::string full;
    // Once the room is used up, the labels further down stay unknown. readAll records this so that
    // the jumps are not checked against an incomplete list.
    if (!room.Take(st, &full)) {
      found.Add(number, full);
      readAll = false;
      break;
    }
    // Labels: each name once.
    if (st.code == step::kLabel && st.hasText) {
      // emplace keeps the first line on a repeat, and this is the line the message names. In a
      // block, a name that the program itself already has is no error; inserting gives the label a
      // new one.
      const auto [it, added] = labels.emplace(st.text, st.line);
      if (!added) {
        if (found.Full())
          found.Count();
        else
          found.Add(st.line, "the label '" + Said(Widen(st.text)) + "' is already given on line " +
                                 std::to_string(it->second));
      }
    }
    source->steps.push_back(st);
  }
  if (!stepSeen && !nameSeen && !steps) found.Add(lines.number(), "expected the header 'program NAME'");

  // Every name a jump gives must be a label's; those can come later, so these
  // are known only now, and only when every line was read. Only the first few
  // can be among the errors kept.
  ErrorList unknown;
  for (const ProgramTextStep& st : readAll ? source->steps : std::vector<ProgramTextStep>{}) {
    if (KindOf(st.code) != Kind::kLabelRef || !st.hasText || labels.count(st.text)) continue;
    if (steps && programLabels->count(st.text)) continue;
    if (unknown.Full())
      unknown.Count();
    else
      unknown.Add(st.line, "no label is named '" + Said(Widen(st.text)) + "'");
  }
  std::vector<ProgramTextError>& all = found.kept();
  all.insert(all.end(), unknown.kept().begin(), unknown.kept().end());
  // Each list holds the earliest errors of its sort, so the first kProgramTextErrorsKept of the
  // two merged are the earliest of all. What is cut off after the merge is added to the count, and
  // stable order puts a line's own error before its unknown label.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
  size_t more = found.omitted() + unknown.omitted();
  if (all.size() > kProgramTextErrorsKept) {
    more += all.size() - kProgramTextErrorsKept;
    all.resize(kProgramTextErrorsKept);
  }
  *errors = std::move(all);
  if (omitted) *omitted = more;
  // On false the source holds only the steps that could be read and must not be built from.
  return errors->empty();
}

// A label name the program does not have yet: the name itself, else the name
// with 2, 3 ... after it (cut to leave room for the number).
std::u16string FreeLabelName(const std::u16string& name, const std::set<std::u16string>& taken) {
  if (!taken.count(name)) return name;
  for (int n = 2;; ++n) {
    const std::u16string number = Widen(std::to_string(n));
    // If "FUN1" is taken, "FUN12" is tried, then "FUN13". A name already at kProgramTextMax loses
    // its last character to make room for a one-digit number. The search ends because the taken
    // names are finite.
    const std::u16string candidate =
        name.substr(0, std::min(name.size(), static_cast<size_t>(kProgramTextMax) - number.size())) + number;
    if (!taken.count(candidate)) return candidate;
  }
}

}  // namespace

bool ProgramTextParse(const std::string& text, ProgramSource* source, std::vector<ProgramTextError>* errors,
                      size_t* omitted) {
  return ParseLines(text, nullptr, source, errors, omitted);
}

bool ProgramTextParseSteps(Program* p, const std::string& text, std::vector<ProgramTextStep>* steps,
                           std::vector<ProgramTextError>* errors, size_t* omitted) {
  std::set<std::string> labels;
  // Narrowed to bytes, since the parser compares them with step texts that are kept that way.
  for (int s = 0; s < ProgramSymbolCount(p); ++s) labels.insert(ProgramNarrow(ProgramSymbolText(p, s)));
  ProgramSource source;
  const bool read = ParseLines(text, &labels, &source, errors, omitted);
  *steps = read ? std::move(source.steps) : std::vector<ProgramTextStep>{};
  return read;
}

// Either all steps go in or the record is put back. Labels whose names the program already has get
// new ones, and jumps within the block follow them.
bool ProgramTextInsertSteps(Program* p, int index, const std::vector<ProgramTextStep>& steps,
                            ProgramTextError* error, std::vector<std::u16string>* renamed) {
  if (renamed) renamed->clear();
  if (ProgramIsReadOnly(p)) {
    if (error) *error = {steps.empty() ? 0 : steps.front().line, "the program cannot be written"};
    return false;
  }
  index = std::clamp(index, 0, ProgramStepCount(p));
  // A full copy of the record, as a single step can also change the text tables, and undoing edits
  // one by one would have to reverse those too.
  const std::vector<uint8_t> before(ProgramRecordBytes(p), ProgramRecordBytes(p) + ProgramRecordSize(p));
  auto fail = [&](int line, const std::string& message) {
    ProgramReplaceRecord(p, before.data(), static_cast<uint32_t>(before.size()));
    if (error) *error = {line, message};
    return false;
  };
  // Stays alive until after fail has restored the record, since its call in the return statement
  // runs before locals are destroyed.
  const AlertsHeld held;
  std::set<std::u16string> taken;
  for (int s = 0; s < ProgramSymbolCount(p); ++s) taken.insert(ProgramSymbolText(p, s));
  std::map<std::u16string, std::u16string> names;  // a label of the text: the name it gets
  for (size_t k = 0; k < steps.size(); ++k) {
    ProgramTextStep st = steps[k];
    if (st.code == step::kLabel && st.hasText) {
      const std::u16string given = Widen(st.text), name = FreeLabelName(given, taken);
      // New names are added as well, so a later label of the block cannot be given a name made up
      // for an earlier one.
      taken.insert(name);
      names[given] = name;
      if (name != given) {
        st.text = ProgramNarrow(name);
        if (renamed) renamed->push_back(given + u" \u2192 " + name);
      }
    }
    // Holds only because every text step leaves exactly one step in the program. The jump pass
    // below relies on the same sum.
    const int i = index + static_cast<int>(k);
    const int count = ProgramStepCount(p);
    // An IF or LOOP may add two steps at once. The count taken before tells whether a closer did
    // come, so that the deletion after it cannot hit one of the program's own steps.
    Status s = st.code < kOperationCount ? ProgramInsertStep(p, i, st.code) : ProgramInsertUnknownStep(p, i, st.code);
    // IF and LOOP bring their closers along; the text gives its own.
    if (!s && (st.code == step::kIf || st.code == step::kLoop) && ProgramStepCount(p) == count + 2)
      s = ProgramDeleteStep(p, i + 1);
    if (!s) s = SetOperands(p, i, st);
    // The text went in through its shown form and may come out changed, depending on the
    // separators. The byte after the code is the index of the string, so this compares what was
    // really stored.
    if (!s && st.code == step::kConstant &&
        ProgramStringText(p, ProgramRecordBytes(p)[ProgramStepAt(p, i) + 1]) != Widen(st.text))
      return fail(st.line, "the constant's text cannot be kept with the decimal separator in use");
    if (s) return fail(st.line, BuildMessage(p, st, s));
  }
  // Jumps: to a label the text gives (under the name it got), else to the
  // program's label of that name, once every label has its symbol.
  std::map<std::u16string, int> symbols;
  for (int s = 0; s < ProgramSymbolCount(p); ++s) symbols.emplace(ProgramSymbolText(p, s), s);
  for (size_t k = 0; k < steps.size(); ++k) {
    const ProgramTextStep& st = steps[k];
    if (KindOf(st.code) != Kind::kLabelRef || !st.hasText) continue;
    const std::u16string given = Widen(st.text);
    const auto own = names.find(given);
    // The block's own labels come first. If the program has "FUN1" and the block's became "FUN12",
    // a jump to "FUN1" in the block goes to "FUN12"; a name the block does not define goes to the
    // program's label.
    const auto named = symbols.find(own != names.end() ? own->second : given);
    if (named == symbols.end()) return fail(st.line, "no label is named '" + Said(given) + "'");
    if (Status s = ProgramSetLabelRef(p, index + static_cast<int>(k), static_cast<uint8_t>(named->second)))
      return fail(st.line, BuildMessage(p, st, s));
  }
  return true;
}

// Replaces all steps of the program. No copy is kept as in ProgramTextInsertSteps, so after a
// failure the program stays as far as the building got, and the caller must not go on using it as
// the old one.
bool ProgramTextBuild(Program* p, const ProgramSource& source, ProgramTextError* error) {
  auto fail = [&](int line, const std::string& message) {
    if (error) *error = {line, message};
    return false;
  };
  // A step the editor refuses is told as the text's line, with what the
  // editor's alert says: the alert itself would come first and twice over.
  const AlertsHeld held;
  if (ProgramIsReadOnly(p)) return fail(source.nameLine, "the program cannot be written");
  // From the last step to the first, so that the indexes still to come do not shift.
  // ERR_PROG_IN_USE is the one status that does not stop the removal.
  for (int i = ProgramStepCount(p); i-- > 0;) {
    const Status s = ProgramDeleteStep(p, i);
    if (s && s != ERR_PROG_IN_USE) return fail(source.nameLine, "the program's old steps cannot be removed");
  }
  // Changes this single bit and leaves the program's other flags as they are.
  ProgramSetFlags(p, source.fullStack ? ProgramFlags(p) | kProgFullStack : ProgramFlags(p) & ~kProgFullStack);

  for (const ProgramTextStep& st : source.steps) {
    // Each step is appended at the current end. As one text step leaves one program step,
    // positions in source.steps serve as step indexes for the jumps and for the validation result.
    const int i = ProgramStepCount(p);
    Status s = st.code < kOperationCount ? ProgramInsertStep(p, i, st.code) : ProgramInsertUnknownStep(p, i, st.code);
    // IF and LOOP bring their closers along; the text gives its own.
    if (!s && (st.code == step::kIf || st.code == step::kLoop) && ProgramStepCount(p) == i + 2) s = ProgramDeleteStep(p, i + 1);
    if (!s) s = SetOperands(p, i, st);
    if (!s && st.code == step::kConstant &&
        ProgramStringText(p, ProgramRecordBytes(p)[ProgramStepAt(p, i) + 1]) != Widen(st.text))
      return fail(st.line, "the constant's text cannot be kept with the decimal separator in use");
    if (s) return fail(st.line, BuildMessage(p, st, s));
  }
  // Jumps name labels that may come later: set them once every label has its symbol.
  std::map<std::u16string, int> symbols;  // the first symbol of each name
  // Read only after all labels are in place; on equal names emplace keeps the first symbol.
  for (int s = 0; s < ProgramSymbolCount(p); ++s) symbols.emplace(ProgramSymbolText(p, s), s);
  for (size_t i = 0; i < source.steps.size(); ++i) {
    const ProgramTextStep& st = source.steps[i];
    if (KindOf(st.code) != Kind::kLabelRef || !st.hasText) continue;
    const auto named = symbols.find(Widen(st.text));
    if (named == symbols.end()) return fail(st.line, "no label is named '" + Said(Widen(st.text)) + "'");
    const int symbol = named->second;
    if (Status s = ProgramSetLabelRef(p, static_cast<int>(i), static_cast<uint8_t>(symbol)))
      return fail(st.line, BuildMessage(p, st, s));
  }
  // Checks what no single line shows, such as blocks that do not match. The step it reports is
  // turned back into its line of the text; without such a step, the innermost open block is the
  // best place to point to.
  const ValidationResult result = ProgramValidate(p, false);
  if (result.status) {
    const bool named = result.errorStep >= 0 && static_cast<size_t>(result.errorStep) < source.steps.size();
    return fail(named ? source.steps[static_cast<size_t>(result.errorStep)].line : UnclosedLine(source),
                ValidationMessage(result.status));
  }
  return true;
}

bool ProgramFromText(Program* p, const std::string& text, std::u16string* name, std::vector<ProgramTextError>* errors) {
  ProgramSource source;
  if (!ProgramTextParse(text, &source, errors)) return false;
  // Handed out before the building, so the caller has the name even if that fails.
  if (name) *name = source.name;
  ProgramTextError error;
  if (ProgramTextBuild(p, source, &error)) return true;
  // The parse left the list empty, so this is its only entry. errors must not be null here, unlike
  // name.
  errors->push_back(error);
  return false;
}
