// The editor's undo, redo and Revert, its selections of several steps,
// Replace and the inserts before a step, and steps copied and pasted as
// program text, through the whole application: the record bytes after each
// change, after its undo and after its redo.
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/operations.h"
#include "host/clipboard.h"
#include "host/controls.h"
#include "host/sys/utf8.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/program_listing.h"
#include "programs/program_text.h"
#include "programs/step_codec.h"
#include "tests/app/app_fixture.h"
#include "tests/app/desktop_input.h"
#include "ui/dialogs/control_ops.h"
#include "ui/dialogs/dialog.h"
#include "ui/editor/editor_form.h"
#include "ui/editor/editor_undo.h"
#include "ui/program_list/program_files.h"
#include "ui/tables/scroll_table.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Program Details, answered once it shows: a new name, the box toggled, OK.
void RenameInDetails(HostWindow dialog, void*) {
  CtlSetText(dialog, 5603, u"Renamed");
  CtlSetCheck(dialog, 5604, !CtlGetCheck(dialog, 5604));
  HostPostMessage(dialog, kMsgCommand, 1, reinterpret_cast<uintptr_t>(CtlGet(dialog, 1)));
}

class EditorUndoTest : public AppTest {
 public:
  void SetUp() override {
    AppTest::SetUp();
    ProgramCreateReset();
    DialogSetOpenHookForTesting(RenameInDetails, nullptr);
  }
  void TearDown() override {
    DialogSetOpenHookForTesting(nullptr, nullptr);
    HostClipboardClear();
    AppTest::TearDown();
  }
  // The application with the program of these steps open in the editor.
  void Edit(const std::string& steps) {
    Start();
    const std::string path = home_.path() + "/in.nbr";
    std::ofstream(path) << "program Edited\nstack 16\n" << steps;
    int32_t row = -1;
    std::string message;
    // Replacing the one an earlier case of the test left.
    ASSERT_TRUE(ImportProgramText(path, [](const std::u16string&) { return true; }, &row, &message)) << message;
    ASSERT_EQ(EditorOpen(u"nbrQEdited", kFormCalculator), ERR_NONE);
    HostPumpMessages();
    ASSERT_NE(EditorForm(), nullptr);
  }
  HostWindow Form() { return EditorForm()->window; }
  ScrollTable* Steps() { return EditorStepTable(); }
  void Command(uint32_t command) {
    NotifyDispatch(8, command);
    HostPumpMessages();
  }
  Bytes Record() {
    Program* p = EditorProgram();
    return {ProgramRecordBytes(p), ProgramRecordBytes(p) + ProgramRecordSize(p)};
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    Program* p = EditorProgram();
    for (int i = 0; i < ProgramStepCount(p); ++i) rows.push_back(Utf16ToUtf8(ProgramStepText(p, ProgramStepAt(p, i))));
    return rows;
  }
  std::pair<int32_t, int32_t> Selection() {
    int32_t end = -1;
    const int32_t anchor = selection(Steps(), &end);
    return {anchor, end};
  }
  HostPoint RowCentre(int32_t row) {
    ensureVisible(Steps(), row);
    const Rect r = rowRect(Steps(), row);
    return {LogicalToDevice((r.left + r.right) / 2), LogicalToDevice((r.top + r.bottom) / 2)};
  }
  void TapRow(int32_t row) {
    const HostPoint p = RowCentre(row);
    HostPostMessage(Steps()->window, kMsgPenDown, 0, HostPackPoint(p.x, p.y));
    HostPostMessage(Steps()->window, kMsgPenUp, 0, HostPackPoint(p.x, p.y));
    HostPumpMessages();
  }
  // A drag of the step at `from` onto the gap before the step at `before`.
  void DragStep(int32_t from, int32_t before) {
    const HostPoint down = RowCentre(from);
    HostWindow w = Steps()->window;
    HostPostMessage(w, kMsgPenDown, 0, HostPackPoint(down.x, down.y));
    HostPumpMessages();
    const Rect gap = rowRect(Steps(), before);
    const HostPoint to{LogicalToDevice((gap.left + gap.right) / 2), LogicalToDevice(gap.top + OnePixel())};
    HostPostMessage(w, kMsgPenMove, 0, HostPackPoint(to.x, to.y));
    HostPostMessage(w, kMsgPenMove, 0, HostPackPoint(to.x, to.y + 1));
    HostPostMessage(w, kMsgPenUp, 0, HostPackPoint(to.x, to.y + 1));
    HostPumpMessages();
  }
  // Steps a to b selected as the user does: a tap, then Shift with a click.
  void Range(int32_t a, int32_t b) {
    TapRow(a);
    const HostPoint p = RowCentre(b);
    DesktopClick(Steps()->window, p.x, p.y, kModShift);
    HostPumpMessages();
  }
  void Key(HostWindow window, uint32_t key, uint32_t modifiers = 0) {
    HostSetFocus(window);
    HostPostMessage(window, kMsgKeyDown, key, modifiers);
    HostPostMessage(window, kMsgKeyUp, key, modifiers);
    HostPumpMessages();
  }
  void ChooseOperation(int code) {
    ScrollTable* catalogue = EditorCatalogueTable();
    for (int i = 0; i < CategoryCount(EditorCategory()); ++i)
      if (CategoryMember(EditorCategory(), i) == code) select(catalogue, i);
  }
  void TypeInto(uint16_t id, const std::u16string& text) {
    HostWindow edit = CtlGet(Form(), id);
    HostSetFocus(edit);
    HostEditSetSelection(edit, 0, -1);
    for (char16_t c : text) HostPostMessage(edit, kMsgChar, c, 0);
    HostPumpMessages();
  }
  void SetClipboard(const std::string& text) {
    const std::u16string units = Utf8ToUtf16(text);
    ASSERT_TRUE(HostClipboardSetText(units.c_str(), units.size()));
  }
  std::string ClipboardNow() {
    std::u16string text;
    return HostClipboardText(&text) ? Utf16ToUtf8(text) : std::string();
  }
};

constexpr char kProgram[] =
    "label  MAIN\nshow hello\nrcl 5\n=2.5\nif x<y\n  sto + 3\nendif\nreturn\n";

// Every kind of change: undo gives the record back byte for byte with the
// selection the change began with, redo the record after it, and a second
// undo the first again.
TEST_F(EditorUndoTest, UndoAndRedoRestoreTheExactRecordAfterEachKindOfChange) {
  struct Case {
    const char* name;
    std::function<void(EditorUndoTest*)> change;
  };
  const Case cases[] = {
      {"insert", [](EditorUndoTest* t) { t->TapRow(2); t->ChooseOperation(step::kLoop); t->Command(kCmdEditorInsert); }},
      {"insert before", [](EditorUndoTest* t) { t->TapRow(2); t->ChooseOperation(108); t->Command(kCmdEditorInsertBefore); }},
      {"insert at top", [](EditorUndoTest* t) { t->TapRow(5); t->ChooseOperation(108); t->Command(kCmdEditorInsertTop); }},
      {"delete", [](EditorUndoTest* t) { t->TapRow(1); t->Command(kCmdEditorDelete); }},
      {"duplicate", [](EditorUndoTest* t) { t->TapRow(3); t->Command(kCmdEditorDuplicate); }},
      {"move", [](EditorUndoTest* t) { t->DragStep(1, 4); }},
      {"field edit", [](EditorUndoTest* t) { t->TapRow(1); t->TypeInto(kEditorString, u"bye now"); }},
      {"pop-up", [](EditorUndoTest* t) {
         t->TapRow(2);
         ComboSetSel(t->Form(), kEditorRegister, 9);
         HostPostMessage(t->Form(), kMsgCommand, kEditorRegister | (kComboSelChange << 16),
                         reinterpret_cast<uintptr_t>(CtlGet(t->Form(), kEditorRegister)));
         HostPumpMessages();
       }},
      {"details", [](EditorUndoTest* t) { t->Command(kCmdEditorDetails); }},
      {"replace", [](EditorUndoTest* t) { t->TapRow(2); t->ChooseOperation(step::kSto); t->Command(kCmdEditorReplace); }},
      {"multi-delete", [](EditorUndoTest* t) { t->Range(1, 3); t->Command(kCmdEditorDelete); }},
      {"multi-move", [](EditorUndoTest* t) { t->Range(1, 2); t->Command(kCmdEditorMoveDown); }},
      {"cut", [](EditorUndoTest* t) { t->Range(4, 6); t->Command(kCmdEditorCut); }},
      {"paste", [](EditorUndoTest* t) { t->SetClipboard("label  MAIN\ngosub MAIN\n=7\n"); t->TapRow(0); t->Command(kCmdEditorPaste); }},
      {"revert", [](EditorUndoTest* t) { t->TapRow(1); t->Command(kCmdEditorDelete); t->Command(kCmdEditorRevert); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit(kProgram);
    const bool revert = std::string(c.name) == "revert";
    // Revert's own level sits on top of the delete before it.
    const Bytes opened = Record();
    c.change(this);
    const Bytes before = revert ? Bytes{} : opened;
    const Bytes after = Record();
    if (!revert) {
      EXPECT_NE(after, before);
    }
    ASSERT_EQ(EditorUndoLevels(), revert ? 2u : 1u);
    const std::u16string nameAfter = EditorShownName();
    Command(kCmdEditorUndo);
    if (revert) {
      EXPECT_EQ(Rows(), (std::vector<std::string>{"label  MAIN", "rcl 5", "=2.5", "if x<y", "sto + 3", "endif",
                                                  "return"}));
      Command(kCmdEditorRedo);
      EXPECT_EQ(Record(), opened);
    } else {
      EXPECT_EQ(Record(), before);
      EXPECT_EQ(EditorShownName(), u"Edited");
      Command(kCmdEditorRedo);
      EXPECT_EQ(Record(), after);
      EXPECT_EQ(EditorShownName(), nameAfter);
      Command(kCmdEditorUndo);
      EXPECT_EQ(Record(), before);
      EXPECT_EQ(EditorRedoLevels(), 1u);
    }
    Quit();
  }
}

// The steps a change had selected come back with its undo, and the rows
// and entry controls show the program as it is again.
TEST_F(EditorUndoTest, UndoPutsBackTheSelectionAndTheRows) {
  Edit(kProgram);
  Range(2, 4);
  Command(kCmdEditorDelete);
  EXPECT_EQ(Rows().size(), 5u);
  TapRow(0);
  Command(kCmdEditorUndo);
  EXPECT_EQ(Steps()->rowCount, 8);
  EXPECT_EQ(Selection(), std::make_pair(2, 4));
  TapRow(1);
  EXPECT_EQ(EditorShownStep(), 1);
  TypeInto(kEditorString, u"x");
  Command(kCmdEditorUndo);
  char16_t text[40] = {};
  CtlGetText(Form(), kEditorString, text, 40);
  EXPECT_EQ(std::u16string(text), u"hello") << "the field shows the text undone";
  EXPECT_EQ(EditorShownStep(), 1);
}

// Typing into one field of one step is one level; another step's field is
// another; nothing to undo sounds the error.
TEST_F(EditorUndoTest, ARunOfTypingIsOneLevel) {
  Edit(kProgram);
  const Bytes opened = Record();
  TapRow(1);
  TypeInto(kEditorString, u"good bye");
  EXPECT_EQ(EditorUndoLevels(), 1u);
  const Bytes typed = Record();
  TapRow(3);
  TypeInto(kEditorConstant, u"42");
  EXPECT_EQ(EditorUndoLevels(), 2u);
  Command(kCmdEditorUndo);
  EXPECT_EQ(Record(), typed);
  Command(kCmdEditorUndo);
  EXPECT_EQ(Record(), opened);
  Recorded().sounds.clear();
  Command(kCmdEditorUndo);
  EXPECT_EQ(Record(), opened);
  EXPECT_EQ(Recorded().sounds, std::vector<int>{kSoundExclamation});
  // Selecting and scrolling change nothing: no level.
  TapRow(5);
  Range(0, 7);
  EXPECT_EQ(EditorUndoLevels(), 0u);
  EXPECT_EQ(EditorRedoLevels(), 2u);
}

// The keys: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, in the step list and
// in a field alike (whose own undo would take back only its text).
TEST_F(EditorUndoTest, TheKeysUndoAndRedo) {
  Edit(kProgram);
  const Bytes opened = Record();
  TapRow(1);
  Key(Steps()->window, kKeyDelete);
  const Bytes deleted = Record();
  Key(Steps()->window, 'Z', kModControl);
  EXPECT_EQ(Record(), opened);
  Key(Steps()->window, 'Y', kModControl);
  EXPECT_EQ(Record(), deleted);
  Key(Steps()->window, 'Z', kModControl);
  Key(Steps()->window, 'Z', kModControl | kModShift);
  EXPECT_EQ(Record(), deleted);
  TapRow(2);
  TypeInto(kEditorConstant, u"9");
  Key(CtlGet(Form(), kEditorConstant), 'Z', kModControl);
  EXPECT_EQ(Record(), deleted);
}

// At most kEditorUndoLevels levels: the oldest go, the newest undo in order;
// Revert still gives the program as it was opened, and is undone itself.
TEST_F(EditorUndoTest, TheLevelsAreBoundedAndRevertGoesBackToTheStart) {
  Edit("label  MAIN\nreturn\n");
  const Bytes opened = Record();
  ChooseOperation(108);
  std::vector<Bytes> states;
  const size_t actions = kEditorUndoLevels + 20;
  for (size_t i = 0; i < actions; ++i) {
    TapRow(0);
    Command(kCmdEditorInsert);
    states.push_back(Record());
  }
  EXPECT_EQ(EditorUndoLevels(), kEditorUndoLevels);
  for (size_t k = 2; k <= 101; ++k) {
    Command(kCmdEditorUndo);
    ASSERT_EQ(Record(), states[actions - k]) << k;
  }
  Command(kCmdEditorRevert);
  EXPECT_EQ(Record(), opened);
  EXPECT_EQ(EditorRedoLevels(), 0u) << "Revert is a change: what was undone cannot come back";
  Command(kCmdEditorUndo);
  EXPECT_EQ(Record(), states[actions - 101]);
  // Revert on the program as it opened changes nothing.
  Command(kCmdEditorRevert);
  const size_t levels = EditorUndoLevels();
  Command(kCmdEditorRevert);
  EXPECT_EQ(EditorUndoLevels(), levels);
}

// Several steps: Shift or Ctrl with a click, Shift with the keys; a plain tap
// selects one again. Deleted, moved, copied and duplicated together.
TEST_F(EditorUndoTest, SeveralStepsAreSelectedDeletedMovedAndCopied) {
  Edit("=0\n=1\n=2\n=3\n=4\n=5\n");
  TapRow(1);
  DesktopClick(Steps()->window, RowCentre(3).x, RowCentre(3).y, kModShift);
  HostPumpMessages();
  EXPECT_EQ(Selection(), std::make_pair(1, 3));
  EXPECT_EQ(EditorShownStep(), -1) << "no one step's controls";
  DesktopClick(Steps()->window, RowCentre(4).x, RowCentre(4).y, kModControl);
  HostPumpMessages();
  EXPECT_EQ(Selection(), std::make_pair(1, 4));
  TapRow(2);
  EXPECT_EQ(Selection(), std::make_pair(2, -1));
  Key(Steps()->window, kKeyDown, kModShift);
  Key(Steps()->window, kKeyDown, kModShift);
  EXPECT_EQ(Selection(), std::make_pair(2, 4));
  Key(Steps()->window, kKeyUp, kModShift);
  EXPECT_EQ(Selection(), std::make_pair(2, 3));

  Key(Steps()->window, 'C', kModControl);
  EXPECT_EQ(ClipboardNow(), "=2\n=3\n");
  Key(Steps()->window, kKeyUp, kModAlt);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"=0", "=2", "=3", "=1", "=4", "=5"}));
  EXPECT_EQ(Selection(), std::make_pair(1, 2));
  Key(Steps()->window, kKeyDown, kModAlt);
  Key(Steps()->window, kKeyDown, kModAlt);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"=0", "=1", "=4", "=2", "=3", "=5"}));
  Command(kCmdEditorDuplicate);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"=0", "=1", "=4", "=2", "=3", "=2", "=3", "=5"}));
  EXPECT_EQ(Selection(), std::make_pair(5, 6));
  // Dragged by a step inside the selection, the whole block moves.
  DragStep(5, 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"=0", "=2", "=3", "=1", "=4", "=2", "=3", "=5"}));
  EXPECT_EQ(Selection(), std::make_pair(1, 2));
  Key(Steps()->window, 'X', kModControl);
  EXPECT_EQ(ClipboardNow(), "=2\n=3\n");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"=0", "=1", "=4", "=2", "=3", "=5"}));
  Key(Steps()->window, 'A', kModControl);
  Key(Steps()->window, kKeyDelete);
  EXPECT_TRUE(Rows().empty());
  Key(Steps()->window, 'Z', kModControl);
  EXPECT_EQ(Rows().size(), 6u);
}

// Replace keeps the operand where the new operation has one; without one
// step selected it does nothing but sound.
TEST_F(EditorUndoTest, ReplaceKeepsOrDropsTheOperand) {
  Edit("sto + 7\nshow done\n+\n");
  TapRow(0);
  ChooseOperation(step::kRcl);
  Key(Steps()->window, 'H', kModControl);
  TapRow(1);
  ChooseOperation(step::kPrompt);
  Command(kCmdEditorReplace);
  TapRow(2);
  ChooseOperation(step::kRcl);
  Key(EditorCatalogueTable()->window, kKeyReturn, kModControl);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rcl 7", "prompt done", "rcl 0"}));
  Recorded().sounds.clear();
  Range(0, 1);
  Command(kCmdEditorReplace);
  EXPECT_EQ(Recorded().sounds, std::vector<int>{kSoundExclamation});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rcl 7", "prompt done", "rcl 0"}));
}

// Pasted lines go in after the selected steps (at the end with none), wrong
// lines are told by number and nothing goes in, and an empty clipboard only
// sounds.
TEST_F(EditorUndoTest, PasteOfValidAndInvalidLines) {
  Edit("label  MAIN\nreturn\n");
  SetClipboard("  rcl 5\n  sqrt   # the root\nlabel  MAIN\ngoto MAIN\n");
  TapRow(0);
  Key(Steps()->window, 'V', kModControl);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"label  MAIN", "rcl 5", "sqrt", "label  MAIN2", "goto MAIN2", "return"}));
  EXPECT_EQ(Selection(), std::make_pair(1, 4));
  EXPECT_TRUE(Recorded().alerts.empty());

  const Bytes before = Record();
  const size_t levels = EditorUndoLevels();
  SetClipboard("+\nif x=>0\nsto ? 3\n");
  Command(kCmdEditorPaste);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(EditorUndoLevels(), levels);
  ASSERT_EQ(Recorded().alerts.size(), 1u);
  const std::string told = Utf16ToUtf8(Recorded().alerts[0]);
  EXPECT_NE(told.find("Paste Steps: "), std::string::npos) << told;
  EXPECT_NE(told.find("line 2: unknown condition 'x=>0'"), std::string::npos) << told;
  EXPECT_NE(told.find("line 3: "), std::string::npos) << told;

  HostClipboardClear();
  Recorded().sounds.clear();
  Command(kCmdEditorPaste);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(Recorded().sounds, std::vector<int>{kSoundExclamation});
  // Nothing selected: at the end.
  select(Steps(), -1);
  SetClipboard("stop\n");
  Command(kCmdEditorPaste);
  EXPECT_EQ(Rows().back(), "stop");
}

// The whole program as export writes it pastes into a new program's step
// list: its steps replace the two a new program starts with, and it runs.
TEST_F(EditorUndoTest, AProgramPastedAsTextRuns) {
  Start();
  Command(kCmdEditorNew);
  ASSERT_NE(EditorForm(), nullptr);
  SetClipboard("program Sums\nstack 16\n\nlabel  SUMS  [key f 7]\n=0\nsto  S\n=1\nsto  I\nloop\n  rcl I\n"
               "  =4\n  exit if x<y\n  clstk\n  rcl I\n  sto + S\n  =1\n  sto + I\nend loop\nclstk\nrcl S\nreturn\n");
  Key(Steps()->window, 'A', kModControl);
  Key(Steps()->window, kKeyDelete);
  Key(Steps()->window, 'V', kModControl);
  ASSERT_EQ(Rows().size(), 18u);
  EXPECT_EQ(Rows().front(), "label  SUMS");
  Command(kCmdEditorOk);
  ASSERT_EQ(EditorForm(), nullptr);
  EXPECT_TRUE(Recorded().alerts.empty());
  int slot = 0;
  Tap(KeyFor(91, &slot));
  Tap(KeyFor(7, &slot));
  HostPumpMessages();
  EXPECT_EQ(XText(), u"10");
}

}  // namespace
