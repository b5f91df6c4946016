// The editor's record mode, find as you type in its catalogue and Edit as
// Text, through the whole application: keys typed at the step list and taps
// on the keypad record mode shows, letters typed at the catalogue, a text
// applied in the text pane; what the program holds afterwards.
#include <string>
#include <vector>

#include "engine/operations.h"
#include "host/controls.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/program_listing.h"
#include "tests/app/app_fixture.h"
#include "ui/dialogs/control_ops.h"
#include "ui/editor/editor_form.h"
#include "ui/editor/editor_record.h"
#include "ui/editor/editor_text_pane.h"
#include "ui/tables/scroll_table.h"

namespace {

// One thing the user does at the keyboard: a character typed or a key
// pressed (with its modifiers).
struct Input {
  // True for a key press, where code is a key such as kKeyLeft or a letter with its modifiers;
  // false for a typed character, where code is its UTF-16 unit and Send posts no modifiers.
  bool key;
  uint32_t code;
  uint32_t modifiers = 0;
};
// Makes one typed input from each UTF-16 unit, control characters included: u"4\r\b" becomes three
// inputs, the digit, Enter and Backspace, and the last two travel as character messages rather
// than as key presses.
std::vector<Input> Chars(const std::u16string& text) {
  std::vector<Input> in;
  for (char16_t c : text) in.push_back({false, c});
  return in;
}
Input KeyPress(uint32_t key, uint32_t modifiers = 0) { return {true, key, modifiers}; }
// The left operand is taken by value, so a chain grows its own copy. Chains are read from the left
// and one of the first two parts must be a vector: two bare Input values have no operator here,
// which is why a lone KeyPress is wrapped in braces or in a vector.
std::vector<Input> operator+(std::vector<Input> a, const std::vector<Input>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<Input> operator+(Input a, const std::vector<Input>& b) { return std::vector<Input>{a} + b; }
std::vector<Input> operator+(std::vector<Input> a, Input b) {
  a.push_back(b);
  return a;
}

class EditorRecordTest : public AppTest {
 public:
  void SetUp() override {
    AppTest::SetUp();
    ProgramCreateReset();
  }
  // The application with a new program ("label  FUN1", "return") in the editor.
  void NewProgram() {
    Start();
    ASSERT_EQ(EditorOpen(u"", kFormCalculator), ERR_NONE);
    HostPumpMessages();
    ASSERT_NE(EditorForm(), nullptr);
  }
  // This and the two accessors below dereference the form or the table directly, so they may be
  // called only while the editor is open; NewProgram asserts that first.
  HostWindow Form() { return EditorForm()->window; }
  HostWindow Steps() { return EditorStepTable()->window; }
  HostWindow Catalogue() { return EditorCatalogueTable()->window; }
  // Posts to the one window given, wherever the focus goes meanwhile. The queue is drained after
  // each input, so a key that changes the mode or the search has taken full effect before the next
  // one is posted.
  void Send(HostWindow window, const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
      if (in.key) {
        HostPostMessage(window, kMsgKeyDown, in.code, in.modifiers);
        HostPostMessage(window, kMsgKeyUp, in.code, in.modifiers);
      } else {
        HostPostMessage(window, kMsgChar, in.code, 0);
      }
      HostPumpMessages();
    }
  }
  void Command(uint32_t command) {
    NotifyDispatch(8, command);
    HostPumpMessages();
  }
  // Reads the step texts from the program itself, not from the table's rows, so they carry no
  // nesting indent. ProgramStepAt turns an index into the position ProgramStepText needs. With no
  // program open the list is empty.
  std::vector<std::u16string> Listing() {
    std::vector<std::u16string> rows;
    Program* p = EditorProgram();
    for (int i = 0; p && i < ProgramStepCount(p); ++i) rows.push_back(ProgramStepText(p, ProgramStepAt(p, i)));
    return rows;
  }
  // Looks through the form's direct children for the keypad's tag, and the cast relies on that
  // tag. Null means the form shows no keypad, which is how the tests see that record mode has
  // gone.
  Keypad* RecordKeypad() {
    Pane* form = EditorForm();
    for (uint16_t i = 0; form && i < form->childCount; ++i)
      if (form->children[i]->tag == kResKeypad) return static_cast<Keypad*>(form->children[i]);
    return nullptr;
  }
  Key* KeyWithIdentity(uint8_t identity) {
    Keypad* k = RecordKeypad();
    for (uint32_t i = 0; k && i < keypadKeyCount(k); ++i)
      if (keypadKey(k, i)->identity == identity) return keypadKey(k, i);
    return nullptr;
  }
  std::u16string Title() {
    char16_t buffer[128] = {};
    HostWindowTitle(AppMainWindow(), buffer, std::size(buffer));
    return buffer;
  }
  // Counts the error sounds in the whole recording so far. Callers therefore take the count before
  // and after an action and compare the difference.
  int Refusals() {
    int n = 0;
    for (int s : Recorded().sounds) n += s == kSoundExclamation;
    return n;
  }
  // The selected row means something only within the category shown, so the two are read together:
  // the same row names another operation once the category changes.
  std::u16string CatalogueKeyword() {
    const int32_t row = selection(EditorCatalogueTable(), nullptr);
    return OperationKeyword(CategoryMember(EditorCategory(), row));
  }
  std::u16string PaneText() {
    // The call without a buffer gives the length, the extra unit leaves room for the terminator,
    // and the second call's result trims the string to what was really copied.
    HostWindow text = CtlGet(Form(), kEditorText);
    std::u16string s(HostGetText(text, nullptr, 0) + 1, u'\0');
    s.resize(HostGetText(text, s.data(), s.size()));
    return s;
  }
};

TEST_F(EditorRecordTest, KeysTypedWhileRecordingBecomeSteps) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::vector<std::u16string> recorded;  // between "label  FUN1" and "return"
    int refusals;
  };
  // Some cases traced: in "2e3c" the sign change follows the e, so it turns the exponent and gives
  // 2e-3, not -2e3. In "s.2" the point adds ten to the digit, giving register 12. In "4\r\b" the
  // backspace removes the enter step and the 4 stays. In "r+2" the + is refused but the waiting
  // RCL survives, so the 2 still completes it.
  const Case cases[] = {
      {"a number, ENTER and an operator", Chars(u"12.5\r3+"), {u"=12.5", u"enter", u"=3", u"+"}, 0},
      {"CHS and EEX in a number (c, e in decimal)", Chars(u"2e3c"), {u"=2e-3"}, 0},
      {"STO + 3", Chars(u"s+3"), {u"sto + 3"}, 0},
      {"RCL (i): the i key, f 7, makes it indirect", Chars(u"r") + KeyPress(kKeyLeft) + Chars(u"75"), {u"rcl (5)"}, 0},
      {"R10-R19 after the point", Chars(u"s.2"), {u"sto  12"}, 0},
      {"f and g functions", KeyPress(kKeyLeft) + Chars(u"3") + KeyPress(kKeyRight) + Chars(u"3"), {u"sqrt", u"sq"}, 0},
      {"the R/S key records a stop (Insert)", std::vector<Input>{KeyPress(kKeyInsert)}, {u"stop"}, 0},
      {"x<>y and CLx from their keys", Chars(u"x") + KeyPress(kKeyDelete), {u"x<>y", u"clx"}, 0},
      {"backspace takes back the step last recorded", Chars(u"4\r\b"), {u"=4"}, 0},
      {"keys with no step meaning are refused", KeyPress(kKeyLeft) + Chars(u"A") + KeyPress(kKeyF1 + 1), {}, 2},
      {"an operator RCL does not take", Chars(u"r+2"), {u"rcl 2"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewProgram();
    Command(kCmdEditorRecord);
    ASSERT_TRUE(EditorRecording());
    // Taken after record mode has started, so that sounds made before the typing do not count
    // towards the case.
    const int before = Refusals();
    Send(Steps(), c.inputs);
    std::vector<std::u16string> expected{u"label  FUN1"};
    expected.insert(expected.end(), c.recorded.begin(), c.recorded.end());
    expected.push_back(u"return");
    EXPECT_EQ(Listing(), expected);
    EXPECT_EQ(Refusals() - before, c.refusals);
    // The step last recorded is the one selected.
    EXPECT_EQ(selection(EditorStepTable(), nullptr), static_cast<int32_t>(c.recorded.size()));
    Quit();
  }
}

TEST_F(EditorRecordTest, TapsOnTheKeypadRecordAndItsTitleTellsWhatWaits) {
  NewProgram();
  Command(kCmdEditorRecord);
  ASSERT_NE(RecordKeypad(), nullptr);
  Tap(KeyWithIdentity(op::kStoKey));
  Tap(KeyWithIdentity(op::kAdd));
  // STO and + alone do not make a step. The title shows them with an underscore for the register
  // still to come, and the 3 tapped next completes "sto + 3".
  EXPECT_NE(Title().find(u"Recording  STO + _"), std::u16string::npos) << std::string(Title().begin(), Title().end());
  Tap(KeyWithIdentity(3));
  Tap(KeyWithIdentity(op::kShiftF));
  EXPECT_NE(Title().find(u"Recording  f"), std::u16string::npos);
  Tap(KeyWithIdentity(4));  // f 4: SIN
  Tap(KeyWithIdentity(op::kShiftG));
  Tap(KeyWithIdentity(op::kStoKey));  // g STO: CLSTK
  EXPECT_EQ(Listing(), (std::vector<std::u16string>{u"label  FUN1", u"sto + 3", u"sin", u"clstk", u"return"}));
}

TEST_F(EditorRecordTest, RecordModeComesAndGoesWithTheListsAsTheyWere) {
  NewProgram();
  // The bounds of the step list and the height of the main window are taken before the first
  // recording. Each way out is compared with these same values, so a small shift left behind by
  // one way would also show in the ways after it.
  Rect before;
  EditorStepTable()->ops->getBounds(EditorStepTable(), &before);
  HostRect client{};
  HostClientRect(AppMainWindow(), &client);
  const int32_t height = client.bottom;
  struct Way {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and get the fixture as an argument.
    // They can call its helpers because those are public: a test body is a derived class and could
    // not reach protected members through a pointer to the base.
    void (*leave)(EditorRecordTest*);
  };
  const Way ways[] = {
      {"the command again", [](EditorRecordTest* t) { t->Command(kCmdEditorRecord); }},
      {"Ctrl+R", [](EditorRecordTest* t) { t->Send(t->Steps(), {KeyPress('R', kModControl)}); }},
      {"OK", [](EditorRecordTest* t) { t->Command(kCmdEditorOk); }},
      {"Escape, once a pending STO is taken back",
       [](EditorRecordTest* t) { t->Send(t->Steps(), Chars(u"s") + KeyPress(kKeyEscape) + KeyPress(kKeyEscape)); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Send(Steps(), {KeyPress('R', kModControl)});
    ASSERT_TRUE(EditorRecording());
    EXPECT_NE(RecordKeypad(), nullptr);
    EXPECT_FALSE(HostIsVisible(CtlGet(Form(), kEditorCategory)));
    way.leave(this);
    EXPECT_FALSE(EditorRecording());
    // OK is one of the ways out, and outside record mode it closes the editor. Here it must end
    // the recording and go no further.
    ASSERT_NE(EditorForm(), nullptr) << "leaving Record leaves the editor open";
    EXPECT_EQ(RecordKeypad(), nullptr);
    EXPECT_TRUE(HostIsVisible(CtlGet(Form(), kEditorCategory)));
    Rect after;
    EditorStepTable()->ops->getBounds(EditorStepTable(), &after);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    HostClientRect(AppMainWindow(), &client);
    EXPECT_EQ(client.bottom, height);
    EXPECT_EQ(Title().find(u"Recording"), std::u16string::npos);
  }
  // None of the four ways may leave a step behind, the STO dropped by the first Escape included.
  EXPECT_EQ(Listing(), (std::vector<std::u16string>{u"label  FUN1", u"return"}));
}

TEST_F(EditorRecordTest, TheCatalogueFindsWhatIsTypedAcrossCategories) {
  struct Case {
    const char* name;
    int category;  // shown before typing
    std::u16string typed;
    std::u16string found;
    int foundIn;
  };
  // Two cases traced: in "lox" the x matches nothing, so the search falls back to "lo" and log
  // stays selected. In "exi\b\bn" two backspaces leave "e", and the n makes "en", which finds
  // endif.
  const Case cases[] = {
      {"a prefix", 0, u"sq", u"sq", 0},
      {"a longer prefix", 0, u"sqr", u"sqrt", 0},
      {"capitals are letters too", 0, u"SQR", u"sqrt", 0},
      {"in the category shown", 6, u"cos", u"cos", 6},
      {"from another category to All", 6, u"if", u"if", 0},
      {"anywhere in the keyword when no keyword begins so", 0, u"qrt", u"sqrt", 0},
      {"a character that finds nothing is refused and dropped", 0, u"lox", u"log", 0},
      {"backspace takes one back", 0, u"exi\b\bn", u"endif", 0},
  };
  NewProgram();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Send(Catalogue(), {KeyPress(kKeyEscape)});  // a fresh search
    // Setting the selection from code does not tell the form, so the test posts the notification a
    // user's choice would cause: the control's id in the low 16 bits, the change code above them.
    ComboSetSel(Form(), kEditorCategory, c.category);
    HostPostMessage(Form(), kMsgCommand, kEditorCategory | (kComboSelChange << 16),
                    reinterpret_cast<uintptr_t>(CtlGet(Form(), kEditorCategory)));
    HostPumpMessages();
    Send(Catalogue(), Chars(c.typed));
    EXPECT_EQ(CatalogueKeyword(), c.found);
    EXPECT_EQ(EditorCategory(), c.foundIn);
    // A search that moves to another category must change both the editor's own category and the
    // pop-up, or the two would disagree.
    EXPECT_EQ(ComboGetSel(Form(), kEditorCategory), c.foundIn);
  }
  // Enter inserts what was found.
  Send(Catalogue(), {KeyPress(kKeyEscape)});
  Send(Catalogue(), Chars(u"sqr") + KeyPress(kKeyReturn));
  EXPECT_EQ(Listing(), (std::vector<std::u16string>{u"label  FUN1", u"sqrt", u"return"}));
}

TEST_F(EditorRecordTest, ANewCategoryKeepsTheSelectedOperationInView) {
  NewProgram();
  Send(Catalogue(), Chars(u"sqrt"));
  ASSERT_EQ(CatalogueKeyword(), u"sqrt");
  auto choose = [&](int category) {
    ComboSetSel(Form(), kEditorCategory, category);
    HostPostMessage(Form(), kMsgCommand, kEditorCategory | (kComboSelChange << 16),
                    reinterpret_cast<uintptr_t>(CtlGet(Form(), kEditorCategory)));
    HostPumpMessages();
  };
  choose(5);  // Math lists it far down
  EXPECT_EQ(CatalogueKeyword(), u"sqrt");
  const int32_t row = selection(EditorCatalogueTable(), nullptr);
  // Makes sure the operation really is far down the list; a row near the top could be in view
  // without any scrolling, and the next two checks would show nothing.
  EXPECT_GT(row, 20);
  const ScrollTable* t = EditorCatalogueTable();
  EXPECT_GE(row, t->topRow);
  EXPECT_LT(row, t->topRow + t->visibleRows);
  choose(6);  // Trig does not: its first row
  EXPECT_EQ(selection(EditorCatalogueTable(), nullptr), 0);
}

constexpr char16_t kText[] =
    u"# Counts down from X.\n"
    u"program Prog 1\n"
    u"\n"
    u"label  FUN1\n"
    u"loop\n"
    u"    decr x exit   # x is the counter\n"
    u"end loop\n"
    u"\n"
    u"return\n";

TEST_F(EditorRecordTest, EditAsTextReplacesTheProgramAndKeepsTheNotesWhileOpen) {
  NewProgram();
  Send(Steps(), {KeyPress('T', kModControl)});
  ASSERT_TRUE(EditorTextShown());
  // With no text kept for the program, the pane writes one from the record: the header with the
  // stack line, a blank line, then the steps.
  EXPECT_EQ(PaneText(), u"program Prog 1\nstack 16\n\nlabel  FUN1\nreturn\n");
  CtlSetText(Form(), kEditorText, kText);
  Command(kCmdEditorOk);  // the bar's OK applies
  EXPECT_FALSE(EditorTextShown());
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_EQ(Listing(), (std::vector<std::u16string>{u"label  FUN1", u"loop", u"decr x exit", u"end loop", u"return"}));
  // Back in the pane: the user's text; an edit made since shows as well.
  Command(kCmdEditorText);
  // The kept text comes back letter for letter, with its remarks, indents and blank lines and
  // without a stack line, which the user's text did not have.
  EXPECT_EQ(PaneText(), kText);
  Command(kCmdEditorTextCancel);
  // Changes the program directly while the pane is closed. Index 4 is the return step, so the beep
  // lands before it, and the pane must work it into the kept text without losing the remark on the
  // decr line.
  ASSERT_EQ(ProgramInsertStep(EditorProgram(), 4, 46), ERR_NONE);  // beep
  Command(kCmdEditorText);
  EXPECT_EQ(PaneText(),
            u"# Counts down from X.\nprogram Prog 1\n\nlabel  FUN1\nloop\n    decr x exit   # x is the counter\n"
            u"end loop\nbeep\n\nreturn\n");
  Send(CtlGet(Form(), kEditorText), {KeyPress(kKeyEscape)});
  EXPECT_FALSE(EditorTextShown());
  // Leaving the program forgets the text.
  Command(kCmdEditorNew);
  Command(kCmdEditorText);
  EXPECT_EQ(PaneText(), u"program Prog 2\nstack 16\n\nlabel  FUN1\nreturn\n");
}

TEST_F(EditorRecordTest, AWrongTextShowsItsLinesAndChangesNothing) {
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string errors;
  };
  const Case cases[] = {
      {"words it does not know", u"program Prog 1\nlabel  FUN1\nsqrtt\nrcl 77\nreturn\n",
       u"Line 3: unknown step 'sqrtt'"},
      {"an IF with no ENDIF", u"program Prog 1\nlabel  FUN1\nif x>0\nreturn\n", u"Line 3: Missing ELSE, ELSEIF or ENDIF."},
      {"a name another program has", u"program Other\nlabel  FUN1\nreturn\n",
       u"Line 1: a program named 'Other' already exists"},
  };
  NewProgram();
  // A second program, for the name clash.
  Program* other = nullptr;
  ASSERT_EQ(ProgramCreate(&other), ERR_NONE);
  // The store knows programs by a name with "nbrQ" in front, while the text and the error message
  // use the bare "Other".
  ASSERT_EQ(ProgramSaveAs(other, u"nbrQOther"), ERR_NONE);
  ProgramClose(other);
  const std::vector<std::u16string> before = Listing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command(kCmdEditorText);
    CtlSetText(Form(), kEditorText, c.text.c_str());
    const int refusals = Refusals();
    Command(kCmdEditorOk);
    EXPECT_TRUE(EditorTextShown()) << "the pane stays with the text";
    // Compares just the beginning, because a text may have more than one wrong line: the first
    // case also holds "rcl 77" after the line named here.
    EXPECT_EQ(EditorTextErrorsShown().substr(0, c.errors.size()), c.errors);
    EXPECT_EQ(Refusals(), refusals + 1);
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(EditorShownName(), u"Prog 1");
    Command(kCmdEditorTextCancel);
    EXPECT_FALSE(EditorTextShown());
  }
}

}  // namespace

// Each recorded key and each applied text is one level of the editor's undo:
// undo gives back the exact record before it, redo the one after.
TEST_F(EditorRecordTest, RecordedKeysAndAnAppliedTextAreUndoneOneAtATime) {
  NewProgram();
  // Returns a copy of the whole record from the program open at that moment, so that earlier
  // states stay unchanged while the program is edited.
  const auto bytes = [] {
    Program* p = EditorProgram();
    return std::vector<uint8_t>(ProgramRecordBytes(p), ProgramRecordBytes(p) + ProgramRecordSize(p));
  };
  std::vector<std::vector<uint8_t>> states{bytes()};
  Command(kCmdEditorRecord);
  ASSERT_TRUE(EditorRecording());
  for (const char16_t* keys : {u"5", u"\r", u"+"}) {
    Send(Steps(), Chars(keys));
    states.push_back(bytes());
  }
  Command(kCmdEditorRecord);
  ASSERT_FALSE(EditorRecording());
  Command(kCmdEditorText);
  CtlSetText(Form(), kEditorText, kText);
  Command(kCmdEditorOk);
  ASSERT_FALSE(EditorTextShown());
  states.push_back(bytes());
  // Five states are kept: the start, one after each of three keys, and one after the text. That
  // makes four undos back to the start and four redos forward, each compared byte for byte.
  for (size_t i = states.size() - 1; i > 0; --i) {
    Command(kCmdEditorUndo);
    EXPECT_EQ(bytes(), states[i - 1]) << "undo to state " << i - 1;
  }
  for (size_t i = 1; i < states.size(); ++i) {
    Command(kCmdEditorRedo);
    EXPECT_EQ(bytes(), states[i]) << "redo to state " << i;
  }
}
