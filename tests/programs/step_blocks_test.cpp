// What the editor does to several steps at once and to one step's operation:
// replacing an operation (its operands kept where they fit), deleting and
// moving blocks, putting a whole record back, and steps as text lines
// (copied out as export writes them, pasted in as import reads them).
#include <set>
#include <string>
#include <vector>

#include "host/sys/utf8.h"
#include "programs/program_text.h"
#include "tests/programs/program_fixture.h"

namespace {

class StepBlocksTest : public ProgramTest {
 protected:
  // A new program holding the text's steps, unchecked (as the editor holds
  // one being written).
  Program* Make(const std::string& steps) {
    Create();
    EXPECT_EQ(ProgramDeleteSteps(program_, 0, 2), ERR_NONE);
    for (const std::string& said : Paste(0, steps)) ADD_FAILURE() << said;
    return program_;
  }
  std::vector<uint8_t> Record() {
    return {ProgramRecordBytes(program_), ProgramRecordBytes(program_) + ProgramRecordSize(program_)};
  }
  // Parses and pastes lines before index; the messages of a refusal.
  std::vector<std::string> Paste(int index, const std::string& text, std::vector<std::u16string>* renamed = nullptr) {
    std::vector<ProgramTextStep> steps;
    std::vector<ProgramTextError> errors;
    std::vector<std::string> said;
    if (ProgramTextParseSteps(program_, text, &steps, &errors)) {
      ProgramTextError error;
      if (!ProgramTextInsertSteps(program_, index, steps, &error, renamed)) errors.push_back(error);
    }
    for (const auto& e : errors) said.push_back(std::to_string(e.line) + ": " + e.message);
    return said;
  }
};

// Replace keeps what the new operation has of the old one's operands and
// drops the rest; the steps around stay as they were.
TEST_F(StepBlocksTest, ReplaceKeepsTheOperandsThatFit) {
  struct Case {
    const char* step;
    uint8_t code;
    const char* becomes;
  };
  const Case cases[] = {
      {"sto + 7", step::kRcl, "rcl 7"},
      {"rcl (A)", step::kSto, "sto  (A)"},
      {"sto * 3", step::kDecr, "decr 3 no action"},
      {"decr 4 exit", step::kIncr, "incr 4 exit"},
      {"incr (B) skip", step::kRcl, "rcl (B)"},
      {"if x<y", step::kExitIf, "exit if x<y"},
      {"skip if x=0", step::kElseIf, "elseif x=0"},
      {"elseif x>=0", step::kContinueIf, "continue if x>=0"},
      {"show Done", step::kPrompt, "prompt Done"},
      {"prompt N?", step::kShow, "show N?"},
      {"goto MAIN", step::kGosub, "gosub MAIN"},
      {"setf user2", step::kClearFlag, "clrf user2"},
      // Operands of another family are dropped.
      {"sto + 7", step::kSetFlag, "setf overwrite"},
      {"show Done", step::kGoto, "goto <not set>"},
      {"if x<y", step::kSto, "sto  0"},
      {"=2.5", step::kRcl, "rcl 0"},
      {"+", step::kConstant, "=0.0"},
      {"+", step::kShow, "show "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Make(std::string("label  MAIN\n") + c.step + "\nreturn\n");
    ASSERT_EQ(ProgramReplaceStep(program_, 1, c.code), ERR_NONE);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"label  MAIN", c.becomes, "return"}));
    EXPECT_EQ(ProgramReparse(program_), ERR_NONE);
    ProgramClose(program_);
    program_ = nullptr;
  }
}

// A replaced IF or LOOP brings no closer, and a replaced text or label is
// let go: the record holds no text nobody names.
TEST_F(StepBlocksTest, ReplaceChangesOnlyThatStep) {
  Make("show one\nlabel  X\n+\n");
  ASSERT_EQ(ProgramReplaceStep(program_, 2, step::kIf), ERR_NONE);
  ASSERT_EQ(ProgramReplaceStep(program_, 0, step::kLoop), ERR_NONE);
  ASSERT_EQ(ProgramReplaceStep(program_, 1, step::kReturn), ERR_NONE);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"loop", "return", "if true"}));
  EXPECT_EQ(ProgramStringCount(program_), 0);
  EXPECT_EQ(ProgramSymbolCount(program_), 0);
  const std::vector<uint8_t> before = Record();
  EXPECT_EQ(ProgramReplaceStep(program_, 1, step::kReturn), ERR_NONE);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(ProgramReplaceStep(program_, 3, step::kReturn), ERR_DB_INDEX);
}

TEST_F(StepBlocksTest, BlocksAreDeletedAndMovedInTheirOrder) {
  struct Case {
    int first, count, to;  // to < 0: delete
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {1, 2, -1, {"=0", "=3", "=4", "=5"}},
      {0, 6, -1, {}},
      {3, 2, 0, {"=3", "=4", "=0", "=1", "=2", "=5"}},
      {3, 2, 1, {"=0", "=3", "=4", "=1", "=2", "=5"}},
      {1, 2, 6, {"=0", "=3", "=4", "=5", "=1", "=2"}},
      {1, 2, 4, {"=0", "=3", "=1", "=2", "=4", "=5"}},
      {0, 1, 2, {"=1", "=0", "=2", "=3", "=4", "=5"}},
      // Inside the block or just past it: where it stands.
      {1, 3, 2, {"=0", "=1", "=2", "=3", "=4", "=5"}},
      {1, 3, 4, {"=0", "=1", "=2", "=3", "=4", "=5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << "+" << c.count << " to " << c.to);
    Make("=0\n=1\n=2\n=3\n=4\n=5\n");
    const Status s = c.to < 0 ? ProgramDeleteSteps(program_, c.first, c.count)
                              : ProgramMoveSteps(program_, c.first, c.count, c.to);
    EXPECT_EQ(s, ERR_NONE);
    EXPECT_EQ(Listing(), c.after);
    // Each constant's text goes with its step.
    EXPECT_EQ(ProgramStringCount(program_), static_cast<int>(c.after.size()));
    ProgramClose(program_);
    program_ = nullptr;
  }
  Make("=0\n=1\n");
  EXPECT_EQ(ProgramDeleteSteps(program_, 1, 2), ERR_DB_INDEX);
  EXPECT_EQ(ProgramMoveSteps(program_, 0, 0, 2), ERR_DB_INDEX);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"=0", "=1"}));
}

// Putting an earlier record back gives that record byte for byte, and the
// program reads it as it read it then.
TEST_F(StepBlocksTest, AWholeRecordGoesBackByteForByte) {
  Make("label  A\nshow hi\n=1.5\ngoto A\n");
  const std::vector<uint8_t> before = Record();
  const std::string text = ProgramToText(program_, u"T");
  ASSERT_EQ(ProgramDeleteStep(program_, 1), ERR_NONE);
  ASSERT_EQ(ProgramSetLabelName(program_, 0, u"Other"), ERR_NONE);
  ASSERT_EQ(ProgramInsertStep(program_, 0, step::kIf), ERR_NONE);
  int told = 0;
  NotifyRegister(kChannelSteps, &told, [](void* c, int, uint32_t) { return ++*static_cast<int*>(c), 1; });
  ASSERT_EQ(ProgramReplaceRecord(program_, before.data(), static_cast<uint32_t>(before.size())), ERR_NONE);
  NotifyUnregister(kChannelSteps, &told);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(ProgramToText(program_, u"T"), text);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(ProgramIsModified(program_));
  // Bytes that are no record leave the program as it is.
  const std::vector<uint8_t> broken(before.begin(), before.end() - 1);
  EXPECT_NE(ProgramReplaceRecord(program_, broken.data(), static_cast<uint32_t>(broken.size())), ERR_NONE);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(ProgramReplaceRecord(program_, before.data(), 4), ERR_DB_INDEX);
}

// Copied steps are export's lines, indented inside the block only.
TEST_F(StepBlocksTest, CopiedStepsAreExportsLines) {
  Make("label  S  [key f 7]\nloop\n  if x>y\n    sto + 3\n    show big\n  endif\nend loop\n=1.5\n");
  EXPECT_EQ(ProgramStepsToText(program_, 3, 3), "  sto + 3\n  show big\nendif\n");
  EXPECT_EQ(ProgramStepsToText(program_, 3, 2), "sto + 3\nshow big\n");
  EXPECT_EQ(ProgramStepsToText(program_, 2, 4), "if x>y\n  sto + 3\n  show big\nendif\n");
  EXPECT_EQ(ProgramStepsToText(program_, 0, 1), "label  S  [key f 7]\n");
  const std::string whole = ProgramToText(program_, u"T");
  EXPECT_EQ(whole, "program T\nstack 16\n\n" + ProgramStepsToText(program_, 0, ProgramStepCount(program_)));
  EXPECT_EQ(ProgramStepsToText(program_, 7, 5), "=1.5\n");
  EXPECT_EQ(ProgramStepsToText(program_, 8, 1), "");
}

// Pasted lines go in before the index, read as import reads them; a text
// copied out of the program pastes back as the same steps.
TEST_F(StepBlocksTest, PastedLinesBecomeSteps) {
  struct Case {
    const char* text;
    int at;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"rcl 5\n+\n", 1, {"label  MAIN", "rcl 5", "+", "return"}},
      {"  if x<0\n    chs\n  endif\n", 0, {"if x<0", "chs", "endif", "label  MAIN", "return"}},
      {"goto MAIN  # the program's own label\n", 2, {"label  MAIN", "return", "goto MAIN"}},
      {"# a comment\n\nshow \"  two  \"\n", 1, {"label  MAIN", "show   two  ", "return"}},
      {"program Other\nstack 4\n\n=2.5\n", 1, {"label  MAIN", "=2.5", "return"}},
      {"label  SUB\ngosub SUB\n", 9, {"label  MAIN", "return", "label  SUB", "gosub SUB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Make("label  MAIN\nreturn\n");
    const uint16_t flags = ProgramFlags(program_);
    EXPECT_EQ(Paste(c.at, c.text), std::vector<std::string>{});
    EXPECT_EQ(Listing(), c.after);
    EXPECT_EQ(ProgramFlags(program_), flags);  // a header's stack line is left out
    ProgramClose(program_);
    program_ = nullptr;
  }
  Make("label  A\nloop\n  =1.5\n  sto + (B)\n  exit if x>y\n  show done\nend loop\nreturn\n");
  const std::vector<std::string> before = Listing();
  const std::string copied = ProgramStepsToText(program_, 2, 4);
  EXPECT_EQ(Paste(7, copied), std::vector<std::string>{});
  std::vector<std::string> twice = before;
  twice.insert(twice.begin() + 7, before.begin() + 2, before.begin() + 6);
  EXPECT_EQ(Listing(), twice);
}

// A wrong line is told with its number as import tells it, and nothing is
// put in; so is a step the program has no room for.
TEST_F(StepBlocksTest, WrongLinesInsertNothing) {
  struct Case {
    const char* text;
    std::string said;
  };
  const Case cases[] = {
      {"+\nif x=>0\n", "2: unknown condition"},
      {"rcl 5\nsto ? 3\n", "2: "},
      {"goto NOWHERE\n", "1: no label is named 'NOWHERE'"},
      {"label  X\nlabel  X\n", "2: the label 'X' is already given on line 1"},
      {"+\nstack 4\n", "2: 'stack' belongs to the header"},
      {"frobnicate\n", "1: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Make("label  MAIN\nreturn\n");
    const std::vector<uint8_t> before = Record();
    const std::vector<std::string> said = Paste(1, c.text);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0].rfind(c.said, 0), 0u) << said[0];
    EXPECT_EQ(Record(), before);
    ProgramClose(program_);
    program_ = nullptr;
  }
  // 254 label names fit a program: one more in the pasted lines is refused
  // at its line, and the labels before it go again.
  std::string labels;
  for (int i = 0; i < 254; ++i) labels += "label  L" + std::to_string(i) + "\n";
  Make(labels);
  const std::vector<uint8_t> before = Record();
  const std::vector<std::string> said = Paste(0, "label  A\nlabel  B\n");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("1: too many labels", 0), 0u) << said[0];
  EXPECT_EQ(Record(), before);
  EXPECT_TRUE(alerts_.empty());
}

// A pasted label whose name the program has takes the next free name, and
// the pasted jumps to it follow; jumps to the program's labels stay on them.
TEST_F(StepBlocksTest, PastedLabelsThatClashAreRenamed) {
  Make("label  SQ\nlabel  SQ2\ngoto SQ\n");
  std::vector<std::u16string> renamed;
  EXPECT_EQ(Paste(3, "label  SQ\ngosub SQ\ngoto SQ2\nlabel  NEW\ngoto NEW\n", &renamed), std::vector<std::string>{});
  EXPECT_EQ(Listing(), (std::vector<std::string>{"label  SQ", "label  SQ2", "goto SQ", "label  SQ3", "gosub SQ3",
                                                 "goto SQ2", "label  NEW", "goto NEW"}));
  EXPECT_EQ(renamed, (std::vector<std::u16string>{u"SQ \u2192 SQ3"}));
  // A name at the length limit is cut to make room for its number.
  const std::string full(30, 'N');
  ProgramClose(program_);
  program_ = nullptr;
  Make("label  " + full + "\n");
  EXPECT_EQ(Paste(1, "label  " + full + "\n"), std::vector<std::string>{});
  EXPECT_EQ(Listing()[1], "label  " + full.substr(0, 29) + "2");
}

}  // namespace
