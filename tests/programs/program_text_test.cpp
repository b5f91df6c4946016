/*
 * Tests the text form of calculator programs in both directions: writing a program as text, and
 * reading text back into a program. Programs come from ProgramBuilder calls, a seeded generator, a
 * raw record or literal text; the fixture imports text into a second program, which is then
 * compared with the first by its text, its steps and its flags. Parsing on its own is tested too,
 * where no program is needed. Error tests check line numbers and messages for syntax, block
 * structure and size limits. Expected texts are exact, so a change to the writer's wording or
 * spacing shows up here.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <sstream>

#include "engine/number_parse.h"
#include "host/sys/utf8.h"
#include "programs/program_text.h"
#include "tests/programs/program_fixture.h"

namespace {

// Splits at newlines without keeping them. A final newline adds no empty last line, so a text of
// three header lines and N steps gives exactly N + 3 entries.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Strips spaces but not tabs, which is enough for the writer's indentation. A string of spaces
// alone becomes empty: the first erase removes everything, and then npos + 1 wraps to 0, so the
// second erase has nothing left to remove.
std::string Trim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Copies the bytes instead of converting the number, so the double has exactly this bit pattern.
// That is how the tests get NaNs with a chosen payload, which no arithmetic would give reliably.
double Bits(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Adds a second program, the import target, to the base fixture's program_. Both are open at the
// same time, so the original and its copy can be compared directly.
class ProgramTextTest : public ProgramTest {
 protected:
  // The second program exists only if a test imported something, hence the null check. It is
  // closed before the base class takes down its own state.
  void TearDown() override {
    if (other_) ProgramClose(other_);
    ProgramTest::TearDown();
  }
  // A second program, made from the text.
  Program* Import(const std::string& text, std::vector<ProgramTextError>* errors, std::u16string* name = nullptr) {
    // Created on the first import and reused by later ones in the same test. A second import
    // therefore lands in a program that already has contents, which the loop over seeds and the
    // replacement test rely on.
    if (!other_) {
      EXPECT_EQ(ProgramCreate(&other_), ERR_NONE);
    }
    // The result is not looked at here; callers judge the import by the errors list, so a test
    // that expects a failure can use the same helper.
    ProgramFromText(other_, text, name, errors);
    return other_;
  }
  Program* ImportOk(const std::string& text) {
    std::vector<ProgramTextError> errors;
    Program* p = Import(text, &errors);
    // ADD_FAILURE does not stop the test, so one run lists each error with its line, and the
    // caller still gets the program to compare.
    for (const auto& e : errors) ADD_FAILURE() << e.line << ": " << e.message;
    return p;
  }
  // What a step holds, with text and symbol indexes replaced by their texts:
  // the same for two programs that say the same thing, wherever their texts sit.
  static std::vector<std::string> Steps(Program* p) {
    // Comparing raw code would be too strict: the same text may have index 0 in one program and 3
    // in the other. The index byte becomes '*' and the text it refers to is appended, while the
    // remaining operand bytes (key, constant value, jump data) are compared as they are.
    std::vector<std::string> steps;
    for (int i = 0; i < ProgramStepCount(p); ++i) {
      const uint32_t at = ProgramStepAt(p, i);
      const uint8_t* s = ProgramRecordBytes(p) + at;
      // The code in the first byte alone determines how long a step is, so the copy takes in its
      // operands too.
      std::string bytes(reinterpret_cast<const char*>(s), static_cast<size_t>(ProgramStepLength(s[0])));
      const bool strings = HasStringIndex(s[0]), symbols = HasSymbolIndex(s[0]);
      if (strings || symbols) {
        const int count = strings ? ProgramStringCount(p) : ProgramSymbolCount(p);
        const std::u16string text = strings ? ProgramStringText(p, s[1]) : ProgramSymbolText(p, s[1]);
        bytes[1] = '*';
        // An index at or past the count means the step has no text. It becomes "|none", which
        // differs from "|" for a text that is there but empty, so the two cannot be confused.
        bytes += s[1] < count ? "|" + Utf16ToUtf8(text) : "|none";
      }
      steps.push_back(bytes);
    }
    return steps;
  }
  // Null until the first Import; owned by the fixture and closed in TearDown.
  Program* other_ = nullptr;
};

TEST_F(ProgramTextTest, WritesEveryKindOfStep) {
  Create();
  ProgramBuilder b(program_);
  // Sets the key of the step added last, so it has to be called straight after the label it
  // belongs to. In the position byte the top two bits give the shift (0x40 none, 0x00 f, 0x80 g),
  // the next three the column and the low three the row.
  auto key = [&](uint8_t position) { ProgramSetLabelButton(program_, ProgramStepCount(program_) - 1, position); };
  b.Label(u"MAIN");
  key(0x40 | 3 << 3 | 2);  // unshifted, row 2, column 3: the "8" key
  // The value is written beside the text only when the text does not read back to it. 1.5 needs
  // nothing; 3.14159 is not M_PI, so the full value follows; a NaN can only be told by its bits,
  // so they follow in hex.
  b.Constant(1.5, u"1.5").Constant(M_PI, u"3.14159").Constant(Bits(0x7FF8000000000001), u"?");
  // "1,000" is not a number to the reader because of the comma, so its value is added. "-0" reads
  // back as negative zero, sign included, and stands alone.
  b.Constant(1000, u"1,000").Constant(-0.0, u"-0");
  // Bit 0x80 of a register means indirect, and 20 is register A, so 0x80 | 20 is written "(A)".
  // Operation 9 and register 0x45 (69) have no names and are written as "#9 #69". 0x3E is 62, the
  // last stack register, stk16.
  b.Sto(0, 5).Sto(5, 0x80 | 20).Sto(9, 0x45).Rcl(0x3E);
  // These texts need quotes for different reasons: a leading space would be lost as spacing, and a
  // leading quote would read as the start of quoted text. The '#' is quoted by the writer although
  // the reader also accepts a#b bare.
  b.Cond(step::kIf, 32).Text(step::kShow, u" lead").Text(step::kShow, u"a#b").Text(step::kShow, u"\"hi\" said");
  b.Text(step::kPrompt, u"Caf\u00E9");
  // Condition 40 lies past the named ones, which end at 32 ("not input"), so it is written by
  // number. The operand survives the round trip instead of being rejected.
  b.Cond(step::kElseIf, 40).Step(step::kPromptOld);
  // An empty text is not the same as no text: this one is written as show "", while the prompt
  // step above it, which has none, is written as the bare keyword.
  b.Text(step::kShow, u"");
  b.Step(step::kElse);
  b.Step(step::kLoop);
  b.Cond(step::kExitIf, 8).Cond(step::kContinueIf, 24).Counter(step::kDecr, 50, 1).Counter(step::kIncr, 0x80 | 21, 2);
  // Actions 0 to 3 have names; 7 has none and becomes "#7".
  b.Counter(step::kDecr, 0, 7);
  b.Step(step::kEndLoop);
  b.Step(step::kEndIf);
  b.Cond(step::kSkipIf, 1);
  ProgramSetFlagOperand(program_, b.Step(step::kSetFlag), 3);
  ProgramSetFlagOperand(program_, b.Step(step::kClearFlag), 9);
  // This label is really named "<not set>", and the next label step has no name at all. The writer
  // quotes the real name so that the bare words can stand for the missing one; the gosub and on
  // error steps below depend on the same distinction.
  b.Label(u"<not set>");
  key(0x00 | 2 << 3 | 2);  // f-shifted "7"
  b.Step(step::kLabel);
  key(0x80 | 5 << 3 | 1);  // g-shifted "x<>y"
  b.Label(u"return");
  // 0x40 | 1 << 3 | 5 is 64 + 8 + 5 = 77, hence [key #77] in the text.
  key(0x40 | 1 << 3 | 5);  // row 5, column 1 has no key
  // Quoted in the output because a bare bracket after the name could be taken for the start of a
  // [key ...] part.
  b.Label(u"a [b]");
  b.Jump(step::kGoto, u"return").Jump(step::kGosub, u"<not set>").Step(step::kOnError);
  b.Key({36, 67, 162});
  // Inside quotes the backslash is doubled, and control characters and the no-break space are
  // written as \x escapes. A printable Latin-1 letter such as the one in the prompt above stays as
  // UTF-8.
  b.Text(step::kShow, u"a\\b\u0001\u007F\u00A0");
  b.Key({step::kReturn});
  b.Done();
  // Clearing the flag makes the header say "stack 4" instead of "stack 16", so the comparison of
  // flags at the end tests a value that differs from the default.
  ProgramSetFlags(program_, ProgramFlags(program_) & ~kProgFullStack);
  // An import also checks the structure, so a program that does not validate could not come back
  // without errors.
  ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);

  const std::string expected =
      "program Demo: all kinds\n"
      "stack 4\n"
      "\n"
      "label  MAIN  [key 8]\n"
      "=1.5\n"
      "=3.14159  [value 3.141592653589793]\n"
      "=?  [value 0x7FF8000000000001]\n"
      "=1,000  [value 1000]\n"
      "=-0\n"
      "sto  5\n"
      "sto and (A)\n"
      "sto #9 #69\n"
      "rcl stk16\n"
      "if not input\n"
      "  show \" lead\"\n"
      "  show \"a#b\"\n"
      "  show \"\\\"hi\\\" said\"\n"
      "  prompt Caf\xC3\xA9\n"
      "elseif #40\n"
      "  prompt*\n"
      "  show \"\"\n"
      "else\n"
      "  loop\n"
      "    exit if x<>y\n"
      "    continue if user5\n"
      "    decr stk4 exit\n"
      "    incr (B) cont\n"
      "    decr 0 #7\n"
      "  end loop\n"
      "endif\n"
      "skip if false\n"
      "setf user2\n"
      "clrf #9\n"
      "label  \"<not set>\"  [key f 7]\n"
      "label  <not set>  [key g x<>y]\n"
      "label  return  [key #77]\n"
      "label  \"a [b]\"\n"
      "goto return\n"
      "gosub \"<not set>\"\n"
      "on error goto <not set>\n"
      "#36\n"
      "#67\n"
      "% ch\n"
      "show \"a\\\\b\\x01\\x7F\\xA0\"\n"
      "return\n";
  EXPECT_EQ(ProgramToText(program_, u"Demo: all kinds"), expected);

  std::u16string name;
  std::vector<ProgramTextError> errors;
  Program* copy = Import(expected, &errors, &name);
  // The message after an assertion is evaluated only when the assertion fails, so errors[0] is not
  // read from an empty list.
  ASSERT_TRUE(errors.empty()) << errors[0].line << ": " << errors[0].message;
  EXPECT_EQ(name, u"Demo: all kinds");
  EXPECT_EQ(ProgramToText(copy, name), expected);
  EXPECT_EQ(Steps(copy), Steps(program_));
  EXPECT_EQ(ProgramFlags(copy), ProgramFlags(program_));
}

// The text of a step is its listing, wherever the listing says all there is.
TEST_F(ProgramTextTest, StepLinesAreTheListingTexts) {
  Create();
  ProgramBuilder b(program_);
  // Adds each operation once without setting its operands, so the forms for missing operands are
  // covered as well. The result is no well-formed program, which is why this test parses the text
  // but does not import it.
  for (int code = 0; code < kOperationCount; ++code) b.Step(static_cast<uint8_t>(code));
  for (uint8_t op = 0; op < 8; ++op) b.Sto(op, op);
  for (int reg = 0; reg < 64; ++reg) b.Rcl(static_cast<uint8_t>(reg)).Rcl(static_cast<uint8_t>(0x80 | reg));
  for (uint8_t c = 0; c < 33; ++c) b.Cond(step::kIf, c).Cond(step::kElseIf, c);
  for (uint8_t a = 0; a < 4; ++a) b.Counter(step::kDecr, a, a).Counter(step::kIncr, 46, a);
  for (uint8_t f = 0; f < 7; ++f) ProgramSetFlagOperand(program_, b.Step(step::kSetFlag), f);
  b.Label(u"L1").Jump(step::kGoto, u"L1").Jump(step::kOnError, u"L1").Text(step::kShow, u"x = 1.5, y");
  b.Constant(-2.5e-3, u"-2.5e-3").Text(step::kPrompt, u"Rate (%)?");
  b.Done();

  const std::string text = ProgramToText(program_, u"Listing");
  const std::vector<std::string> lines = Lines(text);
  // The three extra lines are the program line, the stack line and the blank line after them; step
  // i is therefore at lines[3 + i].
  ASSERT_EQ(lines.size(), 3u + static_cast<size_t>(ProgramStepCount(program_)));
  // Every line also reads back as a step of the same code (the structure is
  // not checked here: reading needs no program).
  ProgramSource source;
  std::vector<ProgramTextError> errors;
  ASSERT_TRUE(ProgramTextParse(text, &source, &errors)) << errors[0].line << ": " << errors[0].message;
  ASSERT_EQ(source.steps.size(), static_cast<size_t>(ProgramStepCount(program_)));
  for (int i = 0; i < ProgramStepCount(program_); ++i) {
    const std::string listing = Trim(Utf16ToUtf8(ProgramStepText(program_, ProgramStepAt(program_, i))));
    const uint8_t code = ProgramRecordBytes(program_)[ProgramStepAt(program_, i)];
    // Both sides are trimmed because only the words matter here, not the indentation. An operation
    // with an empty listing would leave a blank line that reads as no step, so the writer gives
    // its code as "#N" instead.
    EXPECT_EQ(Trim(lines[3 + static_cast<size_t>(i)]), listing.empty() ? "#" + std::to_string(code) : listing)
        << "step " << i;
    EXPECT_EQ(source.steps[static_cast<size_t>(i)].code, code) << "step " << i;
  }
}

// Random programs that validate, with every code and operand, and texts that
// need quotes and escapes: text -> program -> text is the identity, and the
// program made from the text holds the same steps as the original.
class RandomProgram {
 public:
  // The same seed gives the same sequence of draws, so a failure can be repeated from the seed
  // named in the trace.
  RandomProgram(Program* p, uint32_t seed) : p_(p), rng_(seed), b_(p) {}

  void Make() {
    // The names are fixed before any step is made, so a jump can refer to a label that is placed
    // only later.
    for (int i = 0, n = Pick(4, 9); i < n; ++i) names_.push_back(Name());
    Block(0, false);
    // Jumps choose from the whole list of names, including those the block did not place. Adding
    // the missing labels at the end gives each jump a target; without this the import would report
    // that no label has the name.
    for (const std::u16string& name : names_)
      if (!placed_.count(name)) Label(name);
    b_.Done();
    const uint16_t flags = ProgramFlags(p_);
    ProgramSetFlags(p_, Pick(0, 1) ? flags | kProgFullStack : flags & ~kProgFullStack);
  }

 private:
  // The standard fixes the numbers of mt19937 but not how a distribution maps them to a range, so
  // a seed stands for the same program only with the same standard library.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  uint8_t Byte() { return static_cast<uint8_t>(Pick(0, 255)); }
  // Nine draws in ten stay within 0 to hi, the operands that have names; the tenth may be any
  // byte. This exercises both the keywords and the "#N" forms.
  uint8_t Often(int hi) { return static_cast<uint8_t>(Pick(0, 9) ? Pick(0, hi) : Pick(0, 255)); }
  int Last() { return ProgramStepCount(p_) - 1; }

  std::u16string Text(int minLength) {
    static const std::u16string pieces[] = {u"a", u"Z", u"7", u" ", u"\"", u"#", u"[", u"]", u"\\", u"=", u"<not set>",
                                            u"return", u"\u00E9", u"\u0001", u"\u007F", u"\u00A0", u"\u00FF", u".", u","};
    std::u16string text;
    // The upper index 18 matches the 19 pieces and has to change with them. The pieces are chosen
    // to collide with the syntax: quotes, '#', brackets, backslash, a step keyword and the words
    // for an unset label.
    for (int i = 0, n = Pick(minLength, 6); i < n; ++i) text += pieces[Pick(0, 18)];
    // Six pieces of nine characters would make 54, more than a program text holds, so the result
    // is cut. The cut may fall in the middle of a piece.
    return text.substr(0, kProgramTextMax);
  }
  std::u16string Name() {
    for (;;) {
      std::u16string name = Text(1);
      // Names must differ, since a second label with the same name is an error when the text is
      // read.
      if (!name.empty() && std::find(names_.begin(), names_.end(), name) == names_.end()) return name;
    }
  }
  void Label(const std::u16string& name) {
    b_.Label(name);
    placed_.insert(name);
    // One label in three gets a key, and it may be any byte, so positions without a real key occur
    // as well.
    if (Pick(0, 2) == 0) ProgramSetLabelButton(p_, Last(), Byte());
  }
  void Constant() {
    static const char16_t* const texts[] = {u"0", u"1.5", u"-2.5e-3", u"1e300", u"0.1", u"123456789012345678"};
    const std::u16string text = Pick(0, 3) ? texts[Pick(0, 5)] : Text(0);
    double value = 0;
    // A text that is no number has no value of its own, so one is drawn. A third of the time a
    // value is drawn even for a good number, giving a constant whose text and value disagree and
    // whose value must then be written separately.
    if (Pick(0, 2) == 0 || !ParseDecimal(text, true, &value)) {
      // The shift binds tighter than the '|': the drawn byte fills bits 56 to 63, and the other
      // number, moved down by 8, fills the 56 bits below.
      uint64_t bits = (static_cast<uint64_t>(Byte()) << 56) | std::uniform_int_distribution<uint64_t>()(rng_) >> 8;
      value = Bits(bits);  // any pattern: NaNs, infinities, subnormals, -0
    }
    b_.Constant(value, text);
  }
  void Statement(int depth, bool loopBody) {
    switch (Pick(0, 13)) {
      case 0: {  // a step without operands, key-only and reserved codes included
        uint8_t code;
        // Draws again until the code is one that can stand alone. Codes with operands have their
        // own cases below, and block steps are left to the cases that build whole blocks, since a
        // stray one would make the program invalid.
        do code = static_cast<uint8_t>(Pick(0, kOperationCount - 1));
        while (HasStringIndex(code) || HasSymbolIndex(code) || ConditionAt(code) >= 0 || JumpOffsetAt(code) >= 0 ||
               code == step::kSto || code == step::kRcl || code == step::kSetFlag || code == step::kClearFlag ||
               code == step::kEndIf || code == step::kLoop || code == step::kElse);
        b_.Step(code);
        break;
      }
      case 1: Constant(); break;
      case 2: b_.Sto(Often(7), Byte()); break;
      case 3: b_.Rcl(Byte()); break;
      case 4: {
        static const uint8_t codes[] = {step::kShow, step::kPrompt, step::kPromptOld};
        const uint8_t code = codes[Pick(0, 2)];
        if (Pick(0, 4) == 0) {
          b_.Step(code);  // no text
        } else {
          b_.Text(code, Text(0));
        }
        break;
      }
      case 5: {
        const std::u16string& name = names_[static_cast<size_t>(Pick(0, static_cast<int>(names_.size()) - 1))];
        // A name is placed once at most. When the chosen one is already used, a label without a
        // name is added instead, which may occur any number of times.
        if (!placed_.count(name)) {
          Label(name);
        } else {
          b_.Step(step::kLabel);  // a label without a name
          if (Pick(0, 1)) ProgramSetLabelButton(p_, Last(), Byte());
        }
        break;
      }
      case 6: {
        static const uint8_t codes[] = {step::kGoto, step::kGosub, step::kOnError};
        const uint8_t code = codes[Pick(0, 2)];
        // Only on error may stay without a label here: validation accepts that, but it refuses a
        // goto that is not set.
        if (code == step::kOnError && Pick(0, 3) == 0) {
          b_.Step(code);  // the handler left unset
        } else {
          b_.Jump(code, names_[static_cast<size_t>(Pick(0, static_cast<int>(names_.size()) - 1))]);
        }
        break;
      }
      case 7: b_.Cond(step::kSkipIf, Often(32)); break;
      case 8: ProgramSetFlagOperand(p_, b_.Step(Pick(0, 1) ? step::kSetFlag : step::kClearFlag), Often(6)); break;
      case 9: {  // exit and continue only straight inside a loop
        uint8_t action = Often(3);
        // Actions 1 and 2 are exit and cont, which validation refuses outside a loop. They are
        // turned into 3, skip, which is allowed anywhere. Numbers above 3 are left alone.
        if (!loopBody && (action == 1 || action == 2)) action = 3;
        b_.Counter(Pick(0, 1) ? step::kDecr : step::kIncr, Byte(), action);
        break;
      }
      case 10:
        // Outside a loop body this adds nothing, so a block may have fewer steps than the number
        // drawn for it.
        if (loopBody) b_.Cond(Pick(0, 1) ? step::kExitIf : step::kContinueIf, Often(32));
        break;
      case 11:
      case 12:
        // Blocks open only at depths 0 to 2, so at most three are nested and the recursion ends.
        // The body of an IF is passed loopBody = false even inside a loop, because exit and
        // continue have to be directly in the loop.
        if (depth < 3) {
          b_.Cond(step::kIf, Often(32));
          Block(depth + 1, false);
          for (int i = Pick(0, 2); i > 0; --i) {
            b_.Cond(step::kElseIf, Often(32));
            Block(depth + 1, false);
          }
          if (Pick(0, 1)) {
            b_.Step(step::kElse);
            Block(depth + 1, false);
          }
          b_.Step(step::kEndIf);
        }
        break;
      case 13:
        if (depth < 3) {
          b_.Step(step::kLoop);
          Block(depth + 1, true);
          b_.Step(step::kEndLoop);
        }
        break;
    }
  }
  void Block(int depth, bool loopBody) {
    // The top level gets up to 30 statements and nested blocks up to 5. Zero is possible, so empty
    // branches and empty loops are covered.
    for (int i = 0, n = Pick(0, depth == 0 ? 30 : 5); i < n; ++i) Statement(depth, loopBody);
  }

  Program* p_;
  std::mt19937 rng_;
  ProgramBuilder b_;
  std::vector<std::u16string> names_;
  std::set<std::u16string> placed_;
};

TEST_F(ProgramTextTest, RandomProgramsRoundTrip) {
  Create();
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomProgram(program_, seed).Make();
    // Checks the generator itself first: if it made an invalid program, the failure is reported
    // here and not as an import error below.
    ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
    const std::string text = ProgramToText(program_, u"Random");
    Program* copy = ImportOk(text);
    EXPECT_EQ(ProgramToText(copy, u"Random"), text);
    EXPECT_EQ(Steps(copy), Steps(program_));
    EXPECT_EQ(ProgramFlags(copy), ProgramFlags(program_));
    // Prints the whole text for the first seed that fails and stops, so the output is not flooded
    // by later seeds.
    if (HasFailure()) {
      ADD_FAILURE() << text;
      break;
    }
  }
}

// Files made elsewhere may hold one-byte codes that name no operation. They
// are listed and exported as "#N", import back as the same byte, and do
// nothing when run; no table is read past its end for them.
TEST_F(ProgramTextTest, CodesPastTheOperationTableRoundTripAsRaw) {
  // The listing below shows that 1 is the digit 1, 93 is + and 42 is return; the codes 164
  // (kOperationCount), 200 and 254 are not operations and are scattered between them.
  const std::vector<uint8_t> code = {kOperationCount, 1, 200, 93, 254, 42};
  std::vector<uint8_t> record = {0x00, 0x04, 0x25, 0x00, 0x00, static_cast<uint8_t>(code.size()), 0, 0, 0, 0, 0, 0,
                                 'O', 'd', 'd', 0};
  record.insert(record.end(), code.begin(), code.end());
  record.push_back(kStepEndMarker);
  MakeFunctionSet(u"nbrQOdd", record);
  ASSERT_EQ(Open(u"nbrQOdd"), ERR_NONE);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"#164", "1", "#200", "+", "#254", "return"}));
  const std::string text = ProgramToText(program_, u"Odd");
  EXPECT_EQ(text, "program Odd\nstack 16\n\n#164\n1\n#200\n+\n#254\nreturn\n");

  Program* copy = ImportOk(text);
  EXPECT_EQ(Steps(copy), Steps(program_));
  EXPECT_EQ(ProgramToText(copy, u"Odd"), text);

  // With 41 on the stack the known steps give 41 + 1 = 42. Another result would mean that one of
  // the unknown codes had an effect on the stack.
  CalcPush(41);
  ASSERT_EQ(RunnerLoadProgram(program_), ERR_NONE);
  program_ = nullptr;  // the runner owns it now
  EXPECT_EQ(RunnerStart(kNoIndex), kRunReady);
  EXPECT_EQ(CalcGetX(), 42);

  // The editor's own insertion keeps to the operations; the raw one to the rest.
  EXPECT_EQ(ProgramInsertUnknownStep(copy, 0, 21), ERR_DB_INDEX);
  EXPECT_EQ(ProgramInsertUnknownStep(copy, 0, kStepEndMarker), ERR_DB_INDEX);
  std::vector<ProgramTextError> errors;
  ProgramSource source;
  EXPECT_FALSE(ProgramTextParse("program P\n#255\n", &source, &errors));
}

// Levels in one pass for whole listings are the levels asked step by step.
TEST_F(ProgramTextTest, StepLevelsInOnePassAreTheOnesAskedOneByOne) {
  Create();
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomProgram(program_, seed).Make();
    // Appends steps that close or continue blocks which were never opened, with ordinary ones
    // between them. The two ways of finding levels must also agree on a broken structure, since
    // listings are shown while a program is being edited.
    for (uint8_t stray : {step::kEndIf, uint8_t{93}, step::kElse, step::kEndLoop, step::kElseIf, uint8_t{94}})
      ASSERT_EQ(ProgramInsertStep(program_, ProgramStepCount(program_), stray), ERR_NONE);
    std::vector<int> levels;
    for (int i = 0; i < ProgramStepCount(program_); ++i) levels.push_back(ProgramStepLevel(program_, i));
    EXPECT_EQ(ProgramStepLevels(program_), levels);
  }
}

// A program of 32,000 steps with its code near the size limit: labels,
// constants, texts, jumps and nested blocks among one-byte steps, written in
// the form the writer gives (without indentation).
std::vector<std::string> LongProgramSteps() {
  // Each piece stays in one vector because filler is added only between pieces. The blocks
  // therefore remain in consecutive lines, which the check of the first IF block needs.
  std::vector<std::vector<std::string>> pieces;
  for (int k = 0; k < 40; ++k) {
    const std::string n = std::to_string(k);
    pieces.push_back({"label  L" + n});
    if (k < 20) pieces.push_back({"=" + n + ".5"});
    if (k < 10) pieces.push_back({"show T" + n});
    if (k < 10) pieces.push_back({"if x>0", "1", "if x<0", "2", "else", "3", "endif", "elseif x=0", "4", "endif"});
    if (k < 5) pieces.push_back({"loop", "decr 3 exit", "rcl 1", "loop", "exit if x=0", "end loop", "end loop"});
    // L0 jumps to L39 and L19 to L20, so these jumps all go forward to labels that have not been
    // read yet.
    if (k < 20) pieces.push_back({"goto L" + std::to_string(39 - k)});
  }
  const char* const fill[] = {"1", "+", "enter", "x<>y", "-"};
  size_t fixed = 0;
  for (const auto& piece : pieces) fixed += piece.size();
  // There are 105 pieces with 225 steps in total, so the gap is (32000 - 225) / 105 = 302, rounded
  // down. That makes 225 + 105 * 302 = 31935 steps, and the loop at the end adds the remaining 65.
  // Rounding down ensures that the total is not passed.
  const size_t gap = (32000 - fixed) / pieces.size();
  std::vector<std::string> steps;
  for (const auto& piece : pieces) {
    steps.insert(steps.end(), piece.begin(), piece.end());
    for (size_t j = 0; j < gap; ++j) steps.push_back(fill[j % 5]);
  }
  while (steps.size() < 32000) steps.push_back("+");
  return steps;
}

TEST_F(ProgramTextTest, LongProgramsRoundTrip) {
  const std::vector<std::string> steps = LongProgramSteps();
  std::string text = "program Long\nstack 16\n\n";
  for (const std::string& step : steps) text += step + "\n";
  Create();
  std::vector<ProgramTextError> errors;
  ASSERT_TRUE(ProgramFromText(program_, text, nullptr, &errors)) << errors[0].line << ": " << errors[0].message;
  ASSERT_EQ(ProgramStepCount(program_), 32000);
  // A step takes at least one byte, so this shows that operands add more than 500 bytes to the
  // 32000, close to the limit of 32767.
  EXPECT_GT(ProgramCodeLength(program_), 32500);

  const std::string written = ProgramToText(program_, u"Long");
  const std::vector<std::string> lines = Lines(written);
  ASSERT_EQ(lines.size(), 3 + steps.size());
  for (size_t i = 0; i < steps.size(); ++i) ASSERT_EQ(Trim(lines[3 + i]), steps[i]) << "step " << i;
  // The first IF block, indented by its levels.
  const size_t first = static_cast<size_t>(std::find(steps.begin(), steps.end(), "if x>0") - steps.begin());
  // Ten lines starting at the IF, after the three header lines. A branch keyword sits at the level
  // of its IF, and the steps under it are one level, or two spaces, deeper.
  const std::vector<std::string> block(lines.begin() + 3 + static_cast<long>(first),
                                       lines.begin() + 13 + static_cast<long>(first));
  EXPECT_EQ(block, (std::vector<std::string>{"if x>0", "  1", "  if x<0", "    2", "  else", "    3", "  endif",
                                             "elseif x=0", "  4", "endif"}));

  Program* copy = ImportOk(written);
  EXPECT_EQ(ProgramToText(copy, u"Long"), written);
  // Here even the record bytes must match: both programs were made by the importer from the same
  // steps in the same order, so their text and label indexes agree too.
  EXPECT_EQ(std::vector<uint8_t>(ProgramRecordBytes(copy), ProgramRecordBytes(copy) + ProgramRecordSize(copy)), Record());
  // Compares every 97th step, 330 in all, by asking for single levels; the one-pass result is
  // sampled at the same positions.
  std::vector<int> levels;
  for (int i = 0; i < ProgramStepCount(copy); i += 97) levels.push_back(ProgramStepLevel(copy, i));
  std::vector<int> sampled;
  const std::vector<int> all = ProgramStepLevels(copy);
  for (size_t i = 0; i < all.size(); i += 97) sampled.push_back(all[i]);
  EXPECT_EQ(sampled, levels);
}

TEST_F(ProgramTextTest, FreeIndentationSpacingAndComments) {
  // The byte order mark, CRLF line ends, tabs, extra spaces and a comment ahead of the header must
  // all be accepted. There is no stack line, so the full stack is assumed.
  const std::string text =
      "\xEF\xBB\xBF# A comment before the header\r\n"
      "   program   Spaced out   # the name ends before the comment\r\n"
      "\n"
      "label FUN  [key g 9]\n"
      "        sto   +   (stk5)   # indirect\n"
      "\tdecr 3   no   action\n"
      "exit    if x and y\n"  // an error: outside a loop, but it reads
      "show a#b # c\n"
      "=7   # seven\n";
  ProgramSource source;
  std::vector<ProgramTextError> errors;
  ASSERT_TRUE(ProgramTextParse(text, &source, &errors)) << errors[0].line << ": " << errors[0].message;
  EXPECT_EQ(source.name, u"Spaced out");
  EXPECT_TRUE(source.fullStack);
  ASSERT_EQ(source.steps.size(), 6u);
  // Shift g is 0x80, and the 9 key is in column 4, row 2, one column to the right of the 8 key.
  EXPECT_EQ(source.steps[0].key, 0x80 | 4 << 3 | 2);
  EXPECT_EQ(source.steps[0].text, "FUN");
  EXPECT_EQ(source.steps[1].storeOp, 1);
  // stk5 is register 51, and the parentheses add the indirect bit 0x80. Spaces around and inside
  // the operand make no difference.
  EXPECT_EQ(source.steps[1].reg, 0x80 | 51);
  EXPECT_EQ(source.steps[1].line, 5);
  EXPECT_EQ(source.steps[2].action, 0);
  EXPECT_EQ(source.steps[3].condition, 14);
  // A '#' starts a comment only after a space, so the one inside a#b belongs to the text.
  EXPECT_EQ(source.steps[4].text, "a#b");
  EXPECT_EQ(source.steps[5].code, step::kConstant);
  EXPECT_EQ(source.steps[5].text, "7");
  EXPECT_EQ(source.steps[5].value, 7.0);
}

TEST_F(ProgramTextTest, WrongLinesAreReportedWithWhatWasExpected) {
  struct Case {
    const char* step;
    const char* message;
  };
  const Case cases[] = {
      {"frobnicate", "unknown step 'frobnicate'; expected an operation keyword"},
      {"enter 5", "'enter' takes no operand"},
      {"end loop now", "'end loop' takes no operand"},
      {"sto % 5", "unknown store operation '%'; expected one of replace, +, -, *, /, and, or, xor"},
      {"sto + 5 6", "expected 'sto [OPERATION] REGISTER'"},
      {"rcl 20", "unknown register '20'; registers are 0-19, A-Z"},
      {"rcl", "missing the register of 'rcl REGISTER'"},
      {"if x>>0", "unknown condition 'x>>0'; expected true, false, x<>0"},
      {"if", "missing the condition of 'if CONDITION'"},
      {"decr 5", "missing the action of 'decr REGISTER ACTION'; expected no action, exit, cont, skip"},
      {"incr A jump", "unknown action 'jump'"},
      {"setf user9", "unknown flag 'user9'; expected overwrite, input, user1"},
      {"continue x<0", "expected 'continue if CONDITION'"},
      {"on error LBL", "expected 'on error goto LABEL'"},
      {"goto", "expected 'goto LABEL'"},
      {"goto NOWHERE", "no label is named 'NOWHERE'"},
      {"label \"\"", "a label name cannot be empty"},
      {"label  X  [key Q]", "no key is labelled 'Q'"},
      {"label  X  [key h 7]", "expected [key KEY] after the name"},
      {"show \"abc", "missing the closing '\"'"},
      {"show \"a\" b", "expected the end of the line after the closing quote, found 'b'"},
      {"show \"\\q\"", "unknown escape in quoted text"},
      {"show \"\\x00\"", "the character U+0000 cannot be kept"},
      {"show 0123456789012345678901234567890", "the text has 31 characters; a program keeps at most 30"},
      {"prompt 5 \xE2\x82\xAC", "the character U+20AC cannot be kept: program texts hold the characters U+0001 to U+00FF"},
      {"prompt \xFF", "U+FFFD (or text that is not UTF-8)"},
      {"=1,5", "'1,5' is not a number: write it with '.' as the decimal point"},
      {"=", "expected a number after '='"},
      {"=abc  [value x]", "expected [value NUMBER]"},
      {"=abc  [value inf]", "expected [value NUMBER]"},
      {"#21", "the operation with the code 21 is written 'enter'"},
      {"#255", "#255 marks the end of the steps"},
      {"#36 5", "expected nothing after '#36'"},
      {"stack 16", "'stack' belongs to the header, before the first step"},
  };
  for (const Case& c : cases) {
    ProgramSource source;
    std::vector<ProgramTextError> errors;
    EXPECT_FALSE(ProgramTextParse(std::string("program P\n\nlabel  X\n") + c.step + "\n", &source, &errors)) << c.step;
    ASSERT_EQ(errors.size(), 1u) << c.step;
    EXPECT_EQ(errors[0].line, 4) << c.step;
    // Looks for a part of the message, so the table can leave out the long lists of names that
    // some messages go on with.
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.step << " -> " << errors[0].message;
  }

  // Every wrong line is reported, in order; the header is checked too.
  ProgramSource source;
  std::vector<ProgramTextError> errors;
  EXPECT_FALSE(ProgramTextParse("enter\nprogram A/B\nstack 8\nlabel  L\nlabel  L\nrcl Q9\n", &source, &errors));
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_EQ(errors[0].line, 1);
  EXPECT_NE(errors[0].message.find("expected the header 'program NAME'"), std::string::npos);
  EXPECT_EQ(errors[1].line, 2);
  EXPECT_NE(errors[1].message.find("belongs to the header"), std::string::npos);
  EXPECT_EQ(errors[3].line, 5);
  EXPECT_EQ(errors[3].message, "the label 'L' is already given on line 4");
  EXPECT_EQ(errors[4].line, 6);

  // Past kProgramTextErrorsKept the errors are counted, not told: the first
  // ones by line, whichever check found them (a jump to a missing label is
  // known only at the end).
  std::string many = "program P\ngoto NOWHERE\n";                   // 2
  for (int i = 0; i < 25; ++i) many += "frob\n";                     // 3-27
  for (int i = 0; i < 5; ++i) many += "goto NOWHERE\n";              // 28-32
  many += "label  A\nlabel  A\n";                                    // 34
  // Starts at a value the parser would not give, so the checks prove that the count is written,
  // also when it is zero.
  size_t omitted = 99;
  EXPECT_FALSE(ProgramTextParse(many, &source, &errors, &omitted));
  ASSERT_EQ(errors.size(), kProgramTextErrorsKept);
  EXPECT_EQ(errors[0].line, 2);
  EXPECT_EQ(errors[0].message, "no label is named 'NOWHERE'");
  for (size_t i = 1; i < errors.size(); ++i) EXPECT_EQ(errors[i].line, static_cast<int>(i) + 2);
  // The wrong lines are 1 goto, 25 unknown steps, 5 more gotos and 1 repeated label, 32 in total.
  EXPECT_EQ(omitted, 32 - kProgramTextErrorsKept);
  EXPECT_FALSE(ProgramTextParse("program P\nfrob\n", &source, &errors, &omitted));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(omitted, 0u);

  // A message quotes a short excerpt of the line, with control characters escaped.
  EXPECT_FALSE(ProgramTextParse("program P\nbad\x1b[31m" + std::string(5000, 'x') + "\n", &source, &errors));
  ASSERT_EQ(errors.size(), 1u);
  // The excerpt has 60 characters, counted before escaping: "bad", the escape character and "[31m"
  // make 8, and 52 x follow. The search from position 0 makes this a test of how the message
  // begins.
  EXPECT_EQ(errors[0].message.rfind("unknown step 'bad\\x1B[31m" + std::string(52, 'x') + "...'", 0), 0u)
      << errors[0].message;
  EXPECT_LT(errors[0].message.size(), 200u);

  // A name is kept in the database header, which holds 8-bit characters only.
  EXPECT_FALSE(ProgramTextParse("program 5\xE2\x82\xAC\n", &source, &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("the character U+20AC cannot be kept"), std::string::npos) << errors[0].message;
  EXPECT_TRUE(ProgramTextParse("program 5\xC2\xA3\n", &source, &errors));  // the pound sign is Latin-1
  EXPECT_EQ(source.name, u"5\u00A3");

  // Refused here are a slash, the name "..", 28 characters, a missing name, a second program line,
  // and a stack line ahead of the program line. The 27 characters accepted further down show the
  // longest name.
  for (const char* header : {"program A/B\n", "program \"..\"\n", "program 0123456789012345678901234567\n",
                             "program\n", "program A\nprogram B\n", "stack\nprogram A\n"}) {
    EXPECT_FALSE(ProgramTextParse(header, &source, &errors)) << header;
  }
  EXPECT_FALSE(ProgramTextParse("", &source, &errors));
  EXPECT_TRUE(ProgramTextParse("program 012345678901234567890123456\nstack 4\n", &source, &errors));
  EXPECT_FALSE(source.fullStack);
}

// The program's name becomes a file name: control characters of both sets
// (C0, DEL, C1) are refused, written raw or as \\x escapes, as Program Details
// refuses them; the printable Latin-1 characters are kept.
TEST_F(ProgramTextTest, ProgramNamesHoldNoControlCharacters) {
  ProgramSource source;
  std::vector<ProgramTextError> errors;
  // The values sit at the edges of the refused ranges: 0x01 and 0x1F, 0x7F, then 0x80 and 0x9F.
  // The kept names below take the neighbours '~' (0x7E) and 0xA0. Escapes work only in quotes, so
  // the raw forms are written without them.
  for (const char* header : {"program \"a\\x01\"\n", "program \"a\\x1F\"\n", "program \"a\\x7F\"\n",
                             "program \"a\\x80\"\n", "program \"a\\x85\"\n", "program \"a\\x9F\"\n",
                             "program a\x7F\n", "program a\xC2\x85\n", "program a\xC2\x9F\n"}) {
    SCOPED_TRACE(header);
    EXPECT_FALSE(ProgramTextParse(header, &source, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "a program name cannot hold '/', '\\' or control characters");
  }
  const struct {
    const char* header;
    std::u16string name;
  } kept[] = {
      {"program \"a\\xA0\"\n", u"a\u00A0"},
      {"program \"a\\xAD\"\n", u"a\u00AD"},
      {"program a~\n", u"a~"},
      {"program caf\xC3\xA9\n", u"caf\u00E9"},
  };
  for (const auto& k : kept) {
    SCOPED_TRACE(k.header);
    EXPECT_TRUE(ProgramTextParse(k.header, &source, &errors));
    EXPECT_EQ(source.name, k.name);
  }
}

// What only the program can tell (its structure, the editor's limits) is
// reported at the line of the step concerned.
TEST_F(ProgramTextTest, StructureAndLimitsAreReportedAtTheirLines) {
  struct Case {
    const char* steps;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"if x<0\nshow neg\n", 3, "Missing ELSE, ELSEIF or ENDIF."},
      {"loop\nif true\nendif\n", 3, "Missing ENDIF or ENDLOOP."},
      {"if true\nelse\nelse\nendif\n", 4, "Out of place ELSE."},
      {"exit if true\n", 3, "Out of place EXIT, DECR EXIT, or INCR EXIT."},
      {"decr 1 cont\n", 3, "Out of place CONTINUE"},
      {"endif\n", 3, "Too many ENDIF or ENDLOOP."},
      {"label  A\ngoto <not set>\n", 4, "GOTO not set."},
  };
  for (const Case& c : cases) {
    std::vector<ProgramTextError> errors;
    Import(std::string("program P\n\n") + c.steps, &errors);
    ASSERT_EQ(errors.size(), 1u) << c.steps;
    EXPECT_EQ(errors[0].line, c.line) << c.steps;
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.steps << " -> " << errors[0].message;
  }

  // The editor's limits are known before any step is made: the text is
  // refused at the first line past one, read no further (the jump to a label
  // after it is not taken for a missing one), and no alert comes before.
  std::string labels = "program Many\ngoto LAST\n";
  for (int i = 0; i < 255; ++i) labels += "label  L" + std::to_string(i) + "\n";
  std::string texts = "program Many\n";
  for (int i = 0; i < 254; ++i) texts += (i % 2 ? "show T" : "=") + std::to_string(i) + "\n";
  std::string big = "program Big\n";
  for (int i = 0; i < 3300; ++i) big += "elseif true\n";
  std::string full = "program Full\n";  // exactly as much code as a program holds
  for (int i = 0; i < 32767; ++i) full += "+\n";
  struct Limit {
    std::string text;
    int line;
    std::string message;
  };
  const Limit limits[] = {
      {labels + "label  LAST\n", 257, "too many labels: a program keeps at most 254 label names; the rest of the text is not read"},
      {texts + "prompt Last?\n", 256, "too many texts: a program keeps at most 254 texts of constants, SHOW and PROMPT steps"},
      {texts + "show\nprompt\nlabel  A\n", 0, ""},  // steps without a text take none
      {big, 2 + 32767 / 10, "the program is too big: its steps take at most 32767 bytes, and those up to here take 32770"},
      {full, 0, ""},
      {full + "+\n", 32769, "the program is too big: its steps take at most 32767 bytes, and those up to here take 32768"},
  };
  for (const Limit& limit : limits) {
    std::vector<ProgramTextError> errors;
    // Alerts from the case before must not count for this one.
    alerts_.clear();
    Import(limit.text, &errors);
    if (limit.message.empty()) {
      EXPECT_TRUE(errors.empty()) << limit.text.substr(0, 40) << ": " << errors[0].line << ": " << errors[0].message;
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << limit.message;
    EXPECT_EQ(errors[0].line, limit.line) << limit.message;
    EXPECT_EQ(errors[0].message.rfind(limit.message, 0), 0u) << errors[0].message;
    EXPECT_TRUE(alerts_.empty()) << Utf16ToUtf8(alerts_.front());
  }
}

// The user's separators show in the listing only: texts hold "." whatever
// they are.
TEST_F(ProgramTextTest, ConstantsIgnoreTheUsersSeparators) {
  // Makes the comma the decimal sign. It has to be set before the constants are built, since their
  // texts "1,5" and "1234,5" are given in the user's form and must come out with a point.
  CalcSetSeparators(u',', u'.');
  Create();
  ProgramBuilder b(program_);
  b.Constant(1.5, u"1,5").Constant(1234.5, u"1234,5");
  EXPECT_EQ(Lines(ProgramToText(program_, u"C")), (std::vector<std::string>{"program C", "stack 16", "", "=1.5",
                                                                             "=1234.5"}));
  Program* copy = ImportOk("program C\n=2.25\n=1e3\n");
  EXPECT_EQ(Utf16ToUtf8(ProgramStepText(copy, ProgramStepAt(copy, 0))), "=2,25");
  EXPECT_EQ(ProgramStringText(copy, 0), u"2.25");
  // The value starts two bytes into the step, after the code and the text index.
  EXPECT_EQ(ReadStepDouble(ProgramRecordBytes(copy) + ProgramStepAt(copy, 0) + 2), 2.25);
  EXPECT_EQ(ReadStepDouble(ProgramRecordBytes(copy) + ProgramStepAt(copy, 1) + 2), 1000.0);
}

// Importing replaces what the program held: its steps, texts and labels.
TEST_F(ProgramTextTest, ImportReplacesTheWholeProgram) {
  ImportOk("program One\nlabel  A\nshow first\n=1\ngoto A\n");
  // Goes into the same program as the import before it. If anything were left over, the counts
  // would show it: the first text brought one label and two texts, the second brings one of each.
  Program* p = ImportOk("program Two\nlabel  B\nprompt second\n");
  EXPECT_EQ(ProgramStepCount(p), 2);
  EXPECT_EQ(ProgramSymbolCount(p), 1);
  EXPECT_EQ(ProgramStringCount(p), 1);
  EXPECT_EQ(ProgramToText(p, u"Two"), "program Two\nstack 16\n\nlabel  B\nprompt second\n");
}

}  // namespace
