// Editing a program as one text: applying a text replaces the program or, when
// the text is wrong, changes nothing; the text shown again keeps the user's
// comments, blank lines and spacing, also after the steps were edited since.
#include <string>
#include <vector>

#include "programs/program_text_notes.h"
#include "tests/programs/program_fixture.h"

namespace {

// The indents, blank lines and comments are uneven on purpose: text generated from the steps alone
// could not reproduce them.
constexpr char kUserText[] =
    "# Sums square roots.\n"
    "program Roots\n"
    "\n"
    "label  FUN1\n"
    "  prompt N?     # how many\n"
    "sto  0\n"
    "\n"
    "# the loop\n"
    "loop\n"
    "    rcl 0\n"
    "    sqrt\n"
    "  decr 0 exit\n"
    "end loop\n"
    "return\n";

// Adds to the program fixture the two stages of applying a text, parsing and replacing, and the
// notes that remember the text as it was typed.
class ProgramTextNotesTest : public ProgramTest {
 protected:
  // Applies text to the program and remembers it; false with the errors.
  bool Apply(const std::string& text, std::vector<ProgramTextError>* errors) {
    ProgramSource source;
    // Parsing can report several errors at once and happens before the program is touched.
    if (!ProgramTextParse(text, &source, errors)) return false;
    // This stage gives at most one error, which is added to the same list so that callers look in
    // one place.
    ProgramTextError error;
    if (!ProgramApplySource(program_, source, &error)) {
      errors->push_back(error);
      return false;
    }
    // Reached only when the program has taken the text, so a wrong text never replaces the notes
    // of the last good one.
    notes_.Remember(program_, u"Roots", text, source);
    return true;
  }
  ProgramTextNotes notes_;
};

TEST_F(ProgramTextNotesTest, TheAppliedTextComesBackAsWritten) {
  Create();
  std::vector<ProgramTextError> errors;
  ASSERT_TRUE(Apply(kUserText, &errors));
  // The steps carry none of the comments or indents, so what comes back below must be from the
  // notes.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"label  FUN1", "prompt N?", "sto  0", "loop", "rcl 0", "sqrt",
                                                 "decr 0 exit", "end loop", "return"}));
  EXPECT_EQ(notes_.TextFor(program_, u"Roots"), kUserText);
  // Applying what is shown changes nothing.
  const std::vector<uint8_t> before = Record();
  ASSERT_TRUE(Apply(notes_.TextFor(program_, u"Roots"), &errors));
  EXPECT_EQ(Record(), before);
  // Without notes the text falls back to the one generated from the steps.
  notes_.Forget();
  EXPECT_EQ(notes_.TextFor(program_, u"Roots"), ProgramToText(program_, u"Roots"));
}

TEST_F(ProgramTextNotesTest, EditsSinceKeepTheNotesAroundTheStepsThatStayed) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*edit)(Program*);
    std::string expected;
  };
  // Step indices count from 0 at the label, so 2 is "sto  0" and 6 is "decr 0 exit". Inserting at
  // 6 puts abs between sqrt and decr, and changing the register rewrites the sto line while the
  // lines around it keep their spacing. The stack setting belongs to no step: its line appears
  // right after the program line.
  const Case cases[] = {
      {"a step inserted", [](Program* p) { ProgramInsertStep(p, 6, 97); },
       "# Sums square roots.\nprogram Roots\n\nlabel  FUN1\n  prompt N?     # how many\nsto  0\n\n# the loop\n"
       "loop\n    rcl 0\n    sqrt\n  abs\n  decr 0 exit\nend loop\nreturn\n"},
      {"an operand changed", [](Program* p) { ProgramSetRegister(p, 2, 5); },
       "# Sums square roots.\nprogram Roots\n\nlabel  FUN1\n  prompt N?     # how many\nsto  5\n\n# the loop\n"
       "loop\n    rcl 0\n    sqrt\n  decr 0 exit\nend loop\nreturn\n"},
      {"a step deleted, its note stays", [](Program* p) { ProgramDeleteStep(p, 1); },
       "# Sums square roots.\nprogram Roots\n\nlabel  FUN1\nsto  0\n\n# the loop\n"
       "loop\n    rcl 0\n    sqrt\n  decr 0 exit\nend loop\nreturn\n"},
      {"the stack setting changed",
       [](Program* p) { ProgramSetFlags(p, ProgramFlags(p) & ~kProgFullStack); },
       "# Sums square roots.\nprogram Roots\nstack 4\n\nlabel  FUN1\n  prompt N?     # how many\nsto  0\n\n"
       "# the loop\nloop\n    rcl 0\n    sqrt\n  decr 0 exit\nend loop\nreturn\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Create();
    std::vector<ProgramTextError> errors;
    // The text has to be applied before the edit, so that the notes describe the steps as they
    // were and the edit shows up as a difference.
    ASSERT_TRUE(Apply(kUserText, &errors));
    c.edit(program_);
    const std::string shown = notes_.TextFor(program_, u"Roots");
    EXPECT_EQ(shown, c.expected);
    // What is shown reads back to the program as it is now (its jumps
    // worked out, as applying a text does).
    ProgramValidate(program_, false);
    const std::vector<uint8_t> now = Record();
    ASSERT_TRUE(Apply(shown, &errors));
    EXPECT_EQ(Record(), now);
    // Closed here so that the next case starts from a newly created program.
    CloseProgram();
  }
}

TEST_F(ProgramTextNotesTest, AWrongTextChangesNothing) {
  struct Case {
    const char* name;
    std::string text;
    // Lines of the expected errors, counted from 1 and in the order they are reported.
    std::vector<int> lines;
  };
  const Case cases[] = {
      {"unknown words", "program Roots\nlabel  FUN1\nsqrtt\nrcl 99\nreturn\n", {3, 4}},
      {"a structure error", "program Roots\nlabel  FUN1\nif x>0\n  sqrt\nreturn\n", {3}},
      {"a jump to no label", "program Roots\nlabel  FUN1\ngoto NOWHERE\nreturn\n", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Create();
    // Set beforehand so that a breakpoint lost to a failed apply would be noticed, as the
    // program's record alone might not show it.
    ProgramToggleBreakpoint(program_, 1);
    const std::vector<uint8_t> before = Record();
    std::vector<ProgramTextError> errors;
    EXPECT_FALSE(Apply(c.text, &errors));
    std::vector<int> lines;
    for (const ProgramTextError& e : errors) lines.push_back(e.line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(ProgramBreakpoints(program_), std::vector<uint16_t>{1});
    EXPECT_EQ(Listing(), (std::vector<std::string>{"label  FUN1", "return"}));
    CloseProgram();
  }
}

}  // namespace
