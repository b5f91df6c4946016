// The program editor through the whole application: programs made by
// importing texts or by New Program, the form driven by pen taps on its
// tables and controls, drags between and within the tables, typing into its
// fields, its commands and the Program Details dialog; what the program
// record, the catalogue and the open function set look like afterwards.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/operations.h"
#include "host/controls.h"
#include "host/menu_bar.h"
#include "platform/db_store.h"
#include "programs/function_set_catalog.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/runner.h"
#include "programs/step_codec.h"
#include "tests/app/app_fixture.h"
#include "ui/dialogs/control_ops.h"
#include "ui/dialogs/dialog.h"
#include "ui/editor/editor_form.h"
#include "ui/shell/menu_bar_builder.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_files.h"
#include "ui/program_list/program_list.h"
#include "ui/tables/scroll_table.h"

namespace {

constexpr char16_t kGotoNotSet[] =
    u"Problem: GOTO not set.  You will not be able to run this program until this is resolved.";
constexpr char16_t kMissingEndif[] =
    u"Problem: Missing ELSE, ELSEIF or ENDIF.  You will not be able to run this program until this is resolved.";

// What the Button selector's chooser is asked and answers.
struct ChooserScript {
  // When false, the chooser answers like a cancelled dialog: it returns false and leaves the
  // chosen position unwritten.
  bool pick = false;
  uint8_t answer = 0;
  int calls = 0;
  uint8_t asked = 0;
};
ChooserScript g_chooser;
// Notes the call and the current position before it decides, so a test can check what was asked
// even when the answer is a cancel.
bool ScriptedChooser(HostWindow, uint8_t current, uint8_t* chosen) {
  ++g_chooser.calls;
  g_chooser.asked = current;
  if (!g_chooser.pick) return false;
  *chosen = g_chooser.answer;
  return true;
}

// The details dialog, answered by a script once it shows.
struct DetailsScript {
  std::u16string name;      // typed over the name; empty: left as it is
  bool toggleBox = false;
  // The order matters: {1, 2} presses OK and then Cancel, for a dialog that refuses the OK and
  // stays open.
  std::vector<int> presses;  // buttons pressed in turn (1 OK, 2 Cancel)
  std::u16string shownName;
  bool shownBox = false;
  int opened = 0;
};
DetailsScript g_details;
// Reads the name and the box before changing them, so the script records what the dialog showed on
// opening. The box is set to the opposite of what was read. The buttons are posted, not pressed
// directly, so the dialog handles them in turn after this function has returned.
void AnswerDetails(HostWindow dialog, void*) {
  ++g_details.opened;
  char16_t text[64] = {};
  CtlGetText(dialog, 5603, text, 64);
  g_details.shownName = text;
  g_details.shownBox = CtlGetCheck(dialog, 5604);
  if (!g_details.name.empty()) CtlSetText(dialog, 5603, g_details.name.c_str());
  if (g_details.toggleBox) CtlSetCheck(dialog, 5604, !g_details.shownBox);
  for (int id : g_details.presses)
    HostPostMessage(dialog, kMsgCommand, static_cast<uint32_t>(id), reinterpret_cast<uintptr_t>(CtlGet(dialog, id)));
}

class EditorTest : public AppTest {
 protected:
  // The two scripts are globals and outlive a test, so they are put back to their defaults before
  // the hooks that read them are installed.
  void SetUp() override {
    AppTest::SetUp();
    ProgramCreateReset();
    g_chooser = ChooserScript{};
    g_details = DetailsScript{};
    EditorSetButtonChooserForTesting(ScriptedChooser);
    DialogSetOpenHookForTesting(AnswerDetails, nullptr);
  }
  // The hooks are taken out before the base class shuts down, so nothing that happens there or in
  // a later fixture is answered by these scripts.
  void TearDown() override {
    DialogSetOpenHookForTesting(nullptr, nullptr);
    EditorSetButtonChooserForTesting(nullptr);
    AppTest::TearDown();
  }
  void Import(const std::string& text) {
    const std::string path = home_.path() + "/in.nbr";
    // The stream is a temporary that is destroyed at the end of this statement, which writes out
    // and closes the file before the import reads it. Each import reuses the same path and
    // replaces the text before it.
    std::ofstream(path) << text;
    int32_t row = -1;
    std::string message;
    ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  }
  // Starts the application with one imported program open in the editor.
  void Edit(const std::string& text, const std::u16string& name = u"nbrQEdited") {
    // The application must run before the import, and the name must be the stored one, "nbrQ" and
    // the name in the text. The default fits Source, which calls its program "Edited" unless told
    // otherwise.
    Start();
    Import(text);
    ASSERT_EQ(EditorOpen(name, kFormCalculator), ERR_NONE);
    HostPumpMessages();
    ASSERT_NE(EditorForm(), nullptr);
  }
  void Command(uint32_t command) {
    NotifyDispatch(8, command);
    HostPumpMessages();
  }
  HostWindow Form() { return EditorForm() ? EditorForm()->window : nullptr; }
  // Gives the rows as the list draws them, so a step inside a block has two spaces in front for
  // each level: "  decr 3 exit" inside a loop. An editor without a program gives no rows.
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    Program* p = EditorProgram();
    for (int i = 0; p && i < ProgramStepCount(p); ++i) rows.push_back(EditorStepRowText(i));
    return rows;
  }
  int32_t StepSelection() { return selection(EditorStepTable(), nullptr); }
  // The centre of a table row, device pixels in the table's window.
  static HostPoint RowCentre(ScrollTable* t, int32_t row) {
    // Scrolls first, because a row's rectangle depends on which row is at the top. The table may
    // therefore have moved after the call, and a point worked out earlier for another row may be
    // out of date.
    ensureVisible(t, row);
    const Rect r = rowRect(t, row);
    return {LogicalToDevice((r.left + r.right) / 2), LogicalToDevice((r.top + r.bottom) / 2)};
  }
  static void TapRow(ScrollTable* t, int32_t row) {
    const HostPoint p = RowCentre(t, row);
    HostPostMessage(t->window, kMsgPenDown, 0, HostPackPoint(p.x, p.y));
    HostPostMessage(t->window, kMsgPenUp, 0, HostPackPoint(p.x, p.y));
    HostPumpMessages();
  }
  // The catalogue row of an operation in the current category.
  int32_t CatalogueRow(int code) {
    // Searches the category shown at the moment, so the row must be asked for again after a change
    // of category. An operation that is not listed fails the test and gives -1, which the tables
    // take as no selection.
    for (int i = 0; i < CategoryCount(EditorCategory()); ++i)
      if (CategoryMember(EditorCategory(), i) == code) return i;
    ADD_FAILURE() << "operation " << code << " is not listed";
    return -1;
  }
  // A drag from a row of one table onto the gap before a row of the steps.
  void Drag(ScrollTable* from, int32_t fromRow, int32_t beforeRow) {
    ScrollTable* steps = EditorStepTable();
    const HostPoint down = RowCentre(from, fromRow);
    HostPostMessage(from->window, kMsgPenDown, 0, HostPackPoint(down.x, down.y));
    // The pen press is handled before the target is worked out, so the row is already held when
    // the moves arrive.
    HostPumpMessages();
    // There is no row to measure when beforeRow equals the row count, so the last row stands in
    // and its bottom edge is the target. Otherwise the target is one pixel below the top of the
    // row. With five steps, 4 aims at the top of the last row and 5 at the end of the list.
    const Rect gap = rowRect(steps, beforeRow < steps->rowCount ? beforeRow : steps->rowCount - 1);
    HostPoint p{LogicalToDevice((gap.left + gap.right) / 2),
                LogicalToDevice(beforeRow < steps->rowCount ? gap.top + OnePixel() : gap.bottom)};
    // The window where the pen went down gets the moves and the release, even when the pen is over
    // the other table. The point is therefore carried over screen coordinates from the step list
    // into the source window; it may lie outside that window.
    HostClientToScreen(steps->window, &p);
    HostScreenToClient(from->window, &p);
    HostPostMessage(from->window, kMsgPenMove, 0, HostPackPoint(p.x, p.y));
    HostPostMessage(from->window, kMsgPenMove, 0, HostPackPoint(p.x, p.y + 1));
    HostPostMessage(from->window, kMsgPenUp, 0, HostPackPoint(p.x, p.y + 1));
    HostPumpMessages();
  }
  bool Shown(uint16_t id) { return HostIsVisible(CtlGet(Form(), id)); }
  // Walks the ids upwards, so the lists the tests expect must be in order of id, labels and fields
  // alike.
  std::vector<uint16_t> ShownEntryControls() {
    std::vector<uint16_t> ids;
    for (uint16_t id = kEditorFirstEntry; id <= kEditorLastEntry; ++id)
      if (Shown(id)) ids.push_back(id);
    return ids;
  }
  std::u16string Text(uint16_t id) {
    char16_t text[128] = {};
    CtlGetText(Form(), id, text, 128);
    return text;
  }
  // Typed over a field's whole text, the first character replacing it; an
  // empty text empties the field.
  void TypeInto(uint16_t id, const std::u16string& text) {
    // Each character is a change of its own that the editor handles as it arrives: typing "SQ"
    // over a label passes through the name "S". The focus stays in the field afterwards.
    HostWindow edit = CtlGet(Form(), id);
    HostSetFocus(edit);
    HostEditSetSelection(edit, 0, -1);
    if (text.empty()) HostPostMessage(edit, kMsgKeyDown, kKeyDelete, 0);
    for (char16_t c : text) HostPostMessage(edit, kMsgChar, c, 0);
    HostPumpMessages();
  }
  // A whole text put in at once, as a paste over everything does.
  void PasteInto(uint16_t id, const std::u16string& text) {
    // The field changes once, not once for each character. Typing "-0.25" would pass through "-",
    // which is not a number, while here the editor sees the finished text.
    CtlSetText(Form(), id, text.c_str());
    HostPumpMessages();
  }
  // A pop-up entry chosen as the user chooses it.
  void Choose(uint16_t id, int32_t index) {
    // Setting the selection does not notify the form, so the change message is posted as well;
    // without it the program would keep its old value. An index outside the list fails the test.
    ASSERT_TRUE(ComboSetSel(Form(), id, index));
    HostPostMessage(Form(), kMsgCommand, id | (kComboSelChange << 16), reinterpret_cast<uintptr_t>(CtlGet(Form(), id)));
    HostPumpMessages();
  }
  void Click(uint16_t id) {
    HostWindow c = CtlGet(Form(), id);
    HostRect r{};
    HostClientRect(c, &r);
    // Presses halfway down and at most 8 pixels from the left edge. A control 100 pixels wide is
    // pressed at 8, one 10 pixels wide in its middle at 5.
    const int32_t x = std::min(r.right / 2, 8);
    HostPostMessage(c, kMsgPenDown, 0, HostPackPoint(x, r.bottom / 2));
    HostPostMessage(c, kMsgPenUp, 0, HostPackPoint(x, r.bottom / 2));
    HostPumpMessages();
  }
  void Key(HostWindow window, uint32_t key) {
    // Moves the focus to the window before the key, so this tells nothing about where the focus
    // was. The test of Delete uses its own helper for that.
    HostSetFocus(window);
    HostPostMessage(window, kMsgKeyDown, key, 0);
    HostPostMessage(window, kMsgKeyUp, key, 0);
    HostPumpMessages();
  }
  // Points into the record of the open program, so it is asked for again after an edit rather than
  // kept. As used below, byte 1 is a label's index, byte 2 of a label step its key position, and a
  // constant's value starts at byte 2.
  const uint8_t* StepBytes(int index) {
    Program* p = EditorProgram();
    return ProgramRecordBytes(p) + ProgramStepAt(p, index);
  }
};

// Puts the two header lines in front. The steps must end their own lines, the last one included.
std::string Source(const std::string& steps, const std::string& name = "Edited") {
  return "program " + name + "\nstack 16\n" + steps;
}

}  // namespace

TEST_F(EditorTest, NewProgramFromTheCalculatorShowsTheNextFreeNameAndItsTwoSteps) {
  Start();
  Import(Source("label  A\nreturn\n", "Prog 1"));
  Command(kCmdListNew);
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_EQ(CurrentForm()->id, kFormProgramEditor);
  EXPECT_EQ(Text(kEditorName), u"Prog 2") << "Prog 1 is taken";
  EXPECT_TRUE(Shown(kEditorName));
  EXPECT_TRUE(Shown(kEditorNameFrame));
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  FUN1", u"return"}));
  EXPECT_EQ(EditorStepNumber(0), u"001");
  // The number is the index plus one, filled up to three digits: 0 gives 001. A longer number
  // keeps its digits, so 1233 gives 1234.
  EXPECT_EQ(EditorStepNumber(1233), u"1234");
  EXPECT_EQ(StepSelection(), 0);
  EXPECT_EQ(ShownEntryControls(),
            (std::vector<uint16_t>{kEditorLabelNameLabel, kEditorLabelName, kEditorButtonLabel, kEditorButton}));
  EXPECT_EQ(Text(kEditorLabelName), u"FUN1");
  EXPECT_EQ(Text(kEditorButton), u"no button");
  EXPECT_EQ(MenuBarCurrent(AppMainWindow()), kEditorMenuBar);
  EXPECT_EQ(EditorCategory(), 0);
  EXPECT_EQ(EditorCatalogueTable()->rowCount, CategoryCount(0));
  // Showing the first step fills the entry controls from code. If those changes were taken for
  // typing, a program just opened would already count as edited.
  EXPECT_FALSE(ProgramIsModified(EditorProgram())) << "showing a step writes nothing back";

  // OK: validated, catalogued, the open set, and back on the calculator.
  ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kHostCommandDone));
  HostPumpMessages();
  EXPECT_EQ(CurrentForm()->id, kCalcPaneId);
  EXPECT_EQ(EditorProgram(), nullptr);
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQProg 2");
  uint16_t folder = 0;
  const int32_t row = CatalogFind(u"nbrQProg 2", &folder);
  ASSERT_GE(row, 0);
  EXPECT_EQ(CatalogEntryAt(row)->steps, 2);
  EXPECT_TRUE(Recorded().alerts.empty());
}

TEST_F(EditorTest, InsertDuplicateAndDeleteWorkOnTheSelectedStep) {
  Edit(Source("label  A\nreturn\n"));
  TapRow(EditorStepTable(), 1);
  select(EditorCatalogueTable(), CatalogueRow(step::kIf));
  // Insert goes after the selected step, here after return at index 1. An IF brings its ENDIF
  // along, two rows are added, and the IF at index 2 is selected, not the ENDIF.
  Command(kCmdEditorInsert);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"return", u"if true", u"endif"}));
  EXPECT_EQ(StepSelection(), 2);
  EXPECT_EQ(ShownEntryControls(), (std::vector<uint16_t>{kEditorConditionLabel, kEditorCondition}));
  EXPECT_EQ(ComboGetSel(Form(), kEditorCondition), 0);

  // With nothing selected Ins puts the step at index 1.
  select(EditorStepTable(), -1);
  select(EditorCatalogueTable(), CatalogueRow(step::kStop));
  Command(kCmdEditorInsert);
  EXPECT_EQ(Rows()[1], u"stop");
  EXPECT_EQ(StepSelection(), 1);

  TapRow(EditorStepTable(), 3);  // if true
  // Duplicate copies the one step and not its ENDIF, unlike Insert. The copy at index 4 now takes
  // the only ENDIF, so those two are drawn one level deeper and the first IF is left open.
  Command(kCmdEditorDuplicate);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"stop", u"return", u"if true", u"  if true",
                                                  u"  endif"}));
  EXPECT_EQ(StepSelection(), 4);

  Command(kCmdEditorDelete);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"stop", u"return", u"if true", u"endif"}));
  EXPECT_EQ(StepSelection(), 4) << "the step now at the same index";
  EXPECT_EQ(EditorShownStep(), 4);
  TapRow(EditorStepTable(), 4);
  Command(kCmdEditorDelete);
  // The ENDIF was the last of five rows. Once it has gone, index 4 is past the end and the
  // selection is cleared instead of moving to the row above.
  EXPECT_EQ(StepSelection(), -1) << "nothing stands at the index any more";
  EXPECT_TRUE(ShownEntryControls().empty());
  const size_t count = Rows().size();
  Command(kCmdEditorDelete);
  Command(kCmdEditorDuplicate);
  EXPECT_EQ(Rows().size(), count) << "without a selection nothing happens";
}

TEST_F(EditorTest, DragAndDropInsertsFromTheCatalogueAndMovesSteps) {
  Edit(Source("label  A\n=1\n=2\n=3\nreturn\n"));
  // Dropping a loop before row 1 puts in both its ends and selects the first of them.
  Drag(EditorCatalogueTable(), CatalogueRow(step::kLoop), 1);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"loop", u"end loop", u"=1", u"=2", u"=3", u"return"}));
  EXPECT_EQ(StepSelection(), 1);
  EXPECT_EQ(EditorShownStep(), 1);

  // Two deletes in a row work because the selection stays at index 1: removing the loop brings its
  // end up to the same index.
  Command(kCmdEditorDelete);  // loop
  Command(kCmdEditorDelete);  // end loop
  ASSERT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"=1", u"=2", u"=3", u"return"}));
  // Row 1 is dropped before row 4, the return step. Taking the step out moves the rows below it up
  // by one, so it ends at index 3 and not at 4.
  Drag(EditorStepTable(), 1, 4);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"=2", u"=3", u"=1", u"return"}));
  EXPECT_EQ(StepSelection(), 3) << "from above: the row before the drop";
  EXPECT_EQ(ShownEntryControls(), (std::vector<uint16_t>{kEditorConstantLabel, kEditorConstant}));
  EXPECT_EQ(Text(kEditorConstant), u"1");

  // Moving up, nothing above the drop shifts, so the step from row 3 lands exactly at row 1.
  Drag(EditorStepTable(), 3, 1);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"=1", u"=2", u"=3", u"return"}));
  EXPECT_EQ(StepSelection(), 1) << "from below: the drop row";
}

TEST_F(EditorTest, ConstantsChangeOnlyWhenTheTextParses) {
  Edit(Source("label  A\n=2.5\nreturn\n"));
  TapRow(EditorStepTable(), 1);
  ASSERT_EQ(Text(kEditorConstant), u"2.5");
  EXPECT_EQ(HostFocus(), EditorStepTable()->window) << "a tapped step keeps the keys in the list";
  // The cases build on one another: the two refused texts are expected to leave the 12500 of the
  // first case in place, so their order matters. An empty text counts as zero and is listed as
  // "=0.0".
  const struct {
    std::u16string typed;
    std::u16string listed;
    double value;
  } cases[] = {
      {u"12.5e3", u"=12.5e3", 12500},
      {u"1,000", u"=12.5e3", 12500},  // a thousands separator: refused, nothing changes
      {u"abc", u"=12.5e3", 12500},
      {u"", u"=0.0", 0},
      {u"-0.25", u"=-0.25", -0.25},
  };
  for (const auto& c : cases) {
    PasteInto(kEditorConstant, c.typed);
    EXPECT_EQ(Rows()[1], c.listed) << std::string(c.typed.begin(), c.typed.end());
    // Checks the stored value as well as the listed text; the double starts two bytes into the
    // step.
    EXPECT_EQ(ReadStepDouble(StepBytes(1) + 2), c.value);
  }
}

TEST_F(EditorTest, OperandControlsWriteThroughAtOnce) {
  // Rows by index, as used below: 1 rcl, 2 sto, 4 decr, 6 if, 8 setf, 9 show, 10 goto. None of the
  // changes adds or removes a row, so the indexes hold to the end of the test.
  Edit(Source("label  A\nrcl 5\nsto  7\nloop\ndecr 3 exit\nend loop\nif x>0\nendif\nsetf user1\nshow Hi\ngoto A\nreturn\n"));
  TapRow(EditorStepTable(), 1);
  EXPECT_EQ(ShownEntryControls(), (std::vector<uint16_t>{kEditorRegisterLabel, kEditorRegister, kEditorIndirect}));
  EXPECT_EQ(ComboGetSel(Form(), kEditorRegister), 5);
  Click(kEditorIndirect);
  EXPECT_EQ(Rows()[1], u"rcl (5)");
  // The pop-up lists numbered and lettered registers together: entry 5 was register 5 above, and
  // entry 20 is register A.
  Choose(kEditorRegister, 20);
  EXPECT_EQ(Rows()[1], u"rcl (A)") << "the indirect bit stays with a new register";

  TapRow(EditorStepTable(), 2);
  EXPECT_EQ(ShownEntryControls(), (std::vector<uint16_t>{kEditorRegisterLabel, kEditorRegister, kEditorIndirect,
                                                          kEditorStoreOpLabel, kEditorStoreOp}));
  EXPECT_FALSE(CtlGetCheck(Form(), kEditorIndirect));
  Choose(kEditorStoreOp, 1);
  EXPECT_EQ(Rows()[2], u"sto + 7");

  TapRow(EditorStepTable(), 4);
  EXPECT_EQ(ComboGetSel(Form(), kEditorAction), 1);
  // Entry 1 was the exit read from the text, and entry 3 is skip. The two spaces in the row below
  // come from the loop around the step.
  Choose(kEditorAction, 3);
  EXPECT_EQ(Rows()[4], u"  decr 3 skip");

  TapRow(EditorStepTable(), 6);
  Choose(kEditorCondition, 9);
  EXPECT_EQ(Rows()[6], u"if x=y");

  TapRow(EditorStepTable(), 8);
  EXPECT_EQ(ShownEntryControls(), (std::vector<uint16_t>{kEditorFlagLabel, kEditorFlag}));
  Choose(kEditorFlag, 0);
  EXPECT_EQ(Rows()[8], u"setf overwrite");

  TapRow(EditorStepTable(), 9);
  EXPECT_EQ(Text(kEditorString), u"Hi");
  TypeInto(kEditorString, u"Rate?");
  EXPECT_EQ(Rows()[9], u"show Rate?");

  TapRow(EditorStepTable(), 10);
  EXPECT_EQ(ComboCount(Form(), kEditorLabelRef), 2) << "A, then <not set>";
  EXPECT_EQ(ComboGetSel(Form(), kEditorLabelRef), 0);
  // The one label has entry 0, so entry 1 is "<not set>". Choosing it writes kNoIndex into the
  // step as the jump's target, and leaving the editor then raises the alert.
  Choose(kEditorLabelRef, 1);
  EXPECT_EQ(Rows()[10], u"goto <not set>");
  EXPECT_EQ(StepBytes(10)[1], kNoIndex);

  // Leaving names the step that is wrong; Cancel stays on it.
  Recorded().answer = kAlertCancel;
  Command(kCmdEditorOk);
  EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{kGotoNotSet});
  EXPECT_EQ(CurrentForm()->id, kFormProgramEditor);
  EXPECT_EQ(StepSelection(), 10);
}

// Renaming a label takes its jumps along, also when the name is cleared
// first and retyped; a name left empty unlinks them.
TEST_F(EditorTest, LabelNamesRenameAndKeepTheirReferencesWhenRetyped) {
  Edit(Source("label  A\ngosub A\nlabel  C\ngoto C\ngoto A\nreturn\n"));
  // Both jumps to A follow the new name, while label C and its goto must stay as they are through
  // the whole test.
  TypeInto(kEditorLabelName, u"SQ");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  SQ", u"gosub SQ", u"label  C", u"goto C", u"goto SQ",
                                                 u"return"}));
  TypeInto(kEditorLabelName, u"");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  <not set>", u"gosub <not set>", u"label  C", u"goto C",
                                                 u"goto <not set>", u"return"}));
  // Typed straight into the empty field without tapping a step in between, so it is still the same
  // visit and the jumps are linked again under the new name.
  for (char16_t c : std::u16string(u"NEW")) HostPostMessage(CtlGet(Form(), kEditorLabelName), kMsgChar, c, 0);
  HostPumpMessages();
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  NEW", u"gosub NEW", u"label  C", u"goto C", u"goto NEW",
                                                 u"return"}));

  // Left empty, the name stays removed, and a name typed on a later visit
  // is a new label.
  TypeInto(kEditorLabelName, u"");
  // Going to another step and back ends the visit. The editor then no longer connects the empty
  // label with its old jumps, so the name B reaches the label alone.
  TapRow(EditorStepTable(), 2);
  TapRow(EditorStepTable(), 0);
  TypeInto(kEditorLabelName, u"B");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  B", u"gosub <not set>", u"label  C", u"goto C",
                                                 u"goto <not set>", u"return"}));
}

// The fields take what a program text may hold: one line of printable
// Latin-1; anything else is refused with the error sound.
TEST_F(EditorTest, FieldsTakePrintableLatin1OnOneLine) {
  Edit(Source("label  A\nshow Hi\nreturn\n"));
  TapRow(EditorStepTable(), 1);
  // Clears the sounds of the start and the import, so that an empty list below shows the typing
  // made none.
  Recorded().sounds.clear();
  TypeInto(kEditorString, u"caf\u00e9 25\u00b0C \u00bd");
  EXPECT_EQ(Rows()[1], u"show caf\u00e9 25\u00b0C \u00bd");
  EXPECT_TRUE(Recorded().sounds.empty());

  // Refused characters are dropped and the rest is kept, so a line break joins the text around it:
  // "a\nb\rc" gives "abc". U+0085 fits in 8 bits but is a control character. A paste makes one
  // sound, even where two characters are dropped.
  const struct {
    std::u16string pasted;
    std::u16string kept;
  } refused[] = {
      {u"x\u20acy", u"xy"},          // beyond 8 bits
      {u"a\nb\rc", u"abc"},          // one line
      {u"t\u0007\u0085u", u"tu"},    // control characters do not print
  };
  for (const auto& c : refused) {
    Recorded().sounds.clear();
    PasteInto(kEditorString, c.pasted);  // pasted text goes through the same door
    EXPECT_EQ(Rows()[1], u"show " + c.kept);
    EXPECT_EQ(Text(kEditorString), c.kept);
    EXPECT_EQ(Recorded().sounds, std::vector<int>{kSoundExclamation});
  }
}

// Each field holds no more than the program keeps, so what it shows is what
// is stored.
TEST_F(EditorTest, FieldsHoldNoMoreThanTheProgramKeeps) {
  Edit(Source("label  A\n=1\nshow Hi\nreturn\n"));
  // The first pair is written out in full and fixes the type for the others. The row must be
  // tapped before its field is checked, since the entry controls follow the selected step.
  for (const auto& [row, id] : {std::pair{0, kEditorLabelName}, {1, kEditorConstant}, {2, kEditorString}}) {
    TapRow(EditorStepTable(), row);
    EXPECT_EQ(EditGetLimit(Form(), id), kProgramTextMax);
  }
  TapRow(EditorStepTable(), 0);
  // One character more than the limit: the field drops the last one, and the name kept in the
  // program is the same as the one shown.
  TypeInto(kEditorLabelName, std::u16string(kProgramTextMax + 1, u'N'));
  EXPECT_EQ(Text(kEditorLabelName), std::u16string(kProgramTextMax, u'N'));
  EXPECT_EQ(ProgramSymbolText(EditorProgram(), StepBytes(0)[1]), Text(kEditorLabelName));
}

TEST_F(EditorTest, TheButtonSelectorAsksForAPositionAndKeepsCancel) {
  Edit(Source("label  SQ\nsq\nreturn\n"));
  EXPECT_FALSE(EditorStepOnKey(0));
  // No row needs a tap first: opening the program selects its first step, the label, and its
  // button control is shown.
  Click(kEditorButton);
  EXPECT_EQ(g_chooser.calls, 1);
  EXPECT_EQ(g_chooser.asked, 0);
  EXPECT_EQ(Text(kEditorButton), u"no button") << "cancelled";
  EXPECT_FALSE(ProgramIsModified(EditorProgram()));

  g_chooser.pick = true;
  g_chooser.answer = 0x92;
  Click(kEditorButton);
  EXPECT_EQ(Text(kEditorButton), u"g 7");
  // The chosen position is stored as it came, in byte 2 of the label step; the text "g 7" is made
  // from it.
  EXPECT_EQ(StepBytes(0)[2], 0x92);
  EXPECT_TRUE(EditorStepOnKey(0)) << "drawn in the font of labels on keys";
}

TEST_F(EditorTest, KeysMoveInsertAndDelete) {
  Edit(Source("label  A\n=1\nshow Hi\nreturn\n"));
  HostWindow steps = EditorStepTable()->window;
  Key(steps, kKeyDown);
  EXPECT_EQ(StepSelection(), 1);
  EXPECT_EQ(ShownEntryControls(), (std::vector<uint16_t>{kEditorConstantLabel, kEditorConstant}));
  EXPECT_EQ(HostFocus(), steps) << "the keys stay in the list";
  Key(steps, kKeyDown);
  EXPECT_EQ(ShownEntryControls(), (std::vector<uint16_t>{kEditorStringLabel, kEditorString}));
  // Removes the show step at index 2, and return moves up to that index and stays selected. The
  // Insert key below therefore adds the beep after return, as the last row.
  Key(steps, kKeyDelete);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"=1", u"return"}));
  select(EditorCatalogueTable(), CatalogueRow(step::kBeep));
  Key(steps, kKeyInsert);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"=1", u"return", u"beep"}));
  TapRow(EditorStepTable(), 0);
  // The beep is still selected in the catalogue from the insert before, so Enter puts in a second
  // one, this time after the label tapped just now.
  Key(EditorCatalogueTable()->window, kKeyReturn);
  EXPECT_EQ(Rows()[1], u"beep") << "Enter in the catalogue inserts after the selected step";
}

// Delete in the steps deletes the selected step, whatever it holds: a
// tapped step keeps the keys in the list. Its field takes them on Enter or
// a click, and gives them back on Escape; an inserted step's field has them.
TEST_F(EditorTest, DeleteDeletesTheTappedStepAndNeverItsValue) {
  Edit(Source("label  A\n=42\nshow Hi\ngoto A\nreturn\n"));
  // Sends the key to whichever window has the focus, without moving it. That is the point of this
  // test: a Delete that reached the entry field would change the value and leave the step.
  auto pressAtFocus = [](uint32_t key) {
    HostWindow focus = HostFocus();
    HostPostMessage(focus, kMsgKeyDown, key, 0);
    HostPostMessage(focus, kMsgKeyUp, key, 0);
    HostPumpMessages();
  };
  TapRow(EditorStepTable(), 1);
  pressAtFocus(kKeyDelete);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"show Hi", u"goto A", u"return"}));
  // Deleting a label also unlinks the jumps to it, so the goto stays in the list but shows "<not
  // set>".
  TapRow(EditorStepTable(), 0);
  pressAtFocus(kKeyDelete);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"show Hi", u"goto <not set>", u"return"}));

  // Enter puts the keys in the field, Escape takes them back.
  TapRow(EditorStepTable(), 0);
  // Enter also selects the whole text of the field, which is why the one Delete after it empties
  // the string: "show Hi" becomes "show ".
  pressAtFocus(kKeyReturn);
  EXPECT_EQ(HostFocus(), CtlGet(Form(), kEditorString));
  pressAtFocus(kKeyDelete);  // a field's Delete deletes its selected text
  EXPECT_EQ(Rows()[0], u"show ");
  pressAtFocus(kKeyEscape);
  EXPECT_EQ(HostFocus(), EditorStepTable()->window);
  pressAtFocus(kKeyDelete);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"goto <not set>", u"return"}));

  // A step just inserted takes its value at once.
  select(EditorCatalogueTable(), CatalogueRow(step::kConstant));
  Command(kCmdEditorInsert);
  EXPECT_EQ(HostFocus(), CtlGet(Form(), kEditorConstant));
}

TEST_F(EditorTest, ACategoryRefillsTheCatalogue) {
  Edit(Source("label  A\nreturn\n"));
  // The operation selected stays selected, in view, where the new category
  // lists it; elsewhere the first row is selected at the top.
  for (int category : {6, 3, 0}) {
    select(EditorCatalogueTable(), 4);
    const int code = CategoryMember(EditorCategory(), 4);
    Choose(kEditorCategory, category);
    EXPECT_EQ(EditorCategory(), category);
    EXPECT_EQ(EditorCatalogueTable()->rowCount, CategoryCount(category));
    int32_t listed = -1;
    // Stops at the first row that holds the operation; -1 remains when the category does not list
    // it.
    for (int i = 0; i < CategoryCount(category) && listed < 0; ++i)
      if (CategoryMember(category, i) == code) listed = i;
    const ScrollTable* t = EditorCatalogueTable();
    if (listed < 0) {
      EXPECT_EQ(selection(t, nullptr), 0);
      EXPECT_EQ(t->topRow, 0);
    } else {
      EXPECT_EQ(selection(t, nullptr), listed);
      EXPECT_LE(t->topRow, listed);
      EXPECT_LT(listed, t->topRow + t->visibleRows);
    }
  }
}

TEST_F(EditorTest, AShorterFormShrinksTheListsAndLiftsTheEntryControls) {
  Edit(Source("label  A\nreturn\n"));
  Pane* form = EditorForm();
  Rect before, steps, catalogue;
  form->ops->getBounds(form, &before);
  EditorStepTable()->ops->getBounds(EditorStepTable(), &steps);
  EditorCatalogueTable()->ops->getBounds(EditorCatalogueTable(), &catalogue);
  HostRect field{};
  ASSERT_TRUE(CtlBounds(Form(), kEditorLabelName, &field));
  // The height is reduced by 40 pixels, worked out in device units. The form and tables are
  // measured in logical units and the controls in device units, so the same change is used in both
  // forms below.
  const int32_t change = -LogicalToDevice(40 * OnePixel());
  form->ops->setFrame(form, before.left, before.top, RectWidth(before),
                      RectHeight(before) + DeviceToLogical(change));
  Rect now;
  EditorStepTable()->ops->getBounds(EditorStepTable(), &now);
  EXPECT_EQ(RectHeight(now), RectHeight(steps) + DeviceToLogical(change));
  EditorCatalogueTable()->ops->getBounds(EditorCatalogueTable(), &now);
  EXPECT_EQ(RectHeight(now), RectHeight(catalogue) + DeviceToLogical(change));
  HostRect moved{};
  ASSERT_TRUE(CtlBounds(Form(), kEditorLabelName, &moved));
  // The change is negative, so the field moves up by as much as the form lost. The tables lose the
  // same height.
  EXPECT_EQ(moved.top, field.top + change);
  EXPECT_EQ(moved.left, field.left);
}

TEST_F(EditorTest, DetailsChangeTheStackFlagAtOnceAndTheNameWhenLeaving) {
  Edit(Source("label  A\nreturn\n"));
  Import(Source("label  B\nreturn\n", "Other"));
  const uint16_t flags = ProgramFlags(EditorProgram());

  // Only the box: the stack flag changes, nothing is renamed.
  g_details.toggleBox = true;
  g_details.presses = {1};
  Command(kCmdEditorDetails);
  EXPECT_EQ(g_details.shownName, u"Edited");
  EXPECT_FALSE(g_details.shownBox) << "a full stack";
  EXPECT_EQ(ProgramFlags(EditorProgram()), flags ^ kProgFullStack);
  EXPECT_FALSE(EditorRenamePending(nullptr));

  // Another program's name: the alert, and the dialog stays for Cancel.
  g_details = DetailsScript{};
  g_details.name = u"Other";
  g_details.presses = {1, 2};
  Command(kCmdEditorDetails);
  EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{u"Program Exists: A program with that name already exists."});
  EXPECT_FALSE(EditorRenamePending(nullptr));
  EXPECT_EQ(Text(kEditorName), u"Edited");

  g_details = DetailsScript{};
  g_details.name = u"Squares";
  g_details.presses = {1};
  Command(kCmdEditorDetails);
  std::u16string pending;
  EXPECT_TRUE(EditorRenamePending(&pending));
  EXPECT_EQ(pending, u"Squares");
  EXPECT_EQ(Text(kEditorName), u"Squares");
  // The new name is only noted so far and shown on the form. The database keeps its old name until
  // a command leaves the editor, here the one for the program list, which then also takes the open
  // set over to the new name.
  EXPECT_NE(DbFind(0, u"nbrQEdited"), 0u) << "not renamed before the editor is left";

  Command(kCmdEditorProgramList);
  EXPECT_EQ(CurrentForm()->id, kFormProgramList);
  EXPECT_EQ(DbFind(0, u"nbrQEdited"), 0u);
  EXPECT_NE(DbFind(0, u"nbrQSquares"), 0u);
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQSquares");
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < CatalogCount(); ++i) names.push_back(ProgramListCellText(i, 0));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Numbrel Pro", u"Other", u"Squares"}));
}

TEST_F(EditorTest, EmptyNameIsRefusedWithTheErrorSound) {
  Edit(Source("label  A\nreturn\n"));
  Recorded().sounds.clear();
  // A hook of its own is needed, because AnswerDetails takes an empty name to mean that the field
  // is left as it is. The OK is refused and the dialog stays, so the Cancel posted after it is
  // what closes it.
  DialogSetOpenHookForTesting(
      [](HostWindow dialog, void*) {
        ++g_details.opened;
        CtlSetText(dialog, 5603, u"");
        HostPostMessage(dialog, kMsgCommand, 1, reinterpret_cast<uintptr_t>(CtlGet(dialog, 1)));
        HostPostMessage(dialog, kMsgCommand, 2, reinterpret_cast<uintptr_t>(CtlGet(dialog, 2)));
      },
      nullptr);
  Command(kCmdEditorDetails);
  EXPECT_EQ(Recorded().sounds, std::vector<int>{kSoundExclamation});
  EXPECT_FALSE(EditorRenamePending(nullptr));
  EXPECT_EQ(Text(kEditorName), u"Edited");
}

TEST_F(EditorTest, AnIfWithoutEndifKeepsTheEditorOrLeavesTheBuiltInSetOpen) {
  Edit(Source("label  A\nreturn\n"));
  TapRow(EditorStepTable(), 0);
  select(EditorCatalogueTable(), CatalogueRow(step::kIf));
  Command(kCmdEditorInsert);
  // The inserted pair stands at rows 1 and 2 after the label. Deleting row 2 leaves the IF open,
  // and return is drawn inside it.
  TapRow(EditorStepTable(), 2);  // endif
  Command(kCmdEditorDelete);
  ASSERT_EQ(Rows(), (std::vector<std::u16string>{u"label  A", u"if true", u"  return"}));
  // Selects the label, so that finding row 1 selected afterwards shows that the failed OK went to
  // the IF itself.
  TapRow(EditorStepTable(), 0);

  Recorded().answer = kAlertCancel;
  Command(kCmdEditorOk);
  EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{kMissingEndif});
  EXPECT_EQ(CurrentForm()->id, kFormProgramEditor);
  EXPECT_EQ(StepSelection(), 1) << "the IF";
  EXPECT_EQ(ShownEntryControls(), (std::vector<uint16_t>{kEditorConditionLabel, kEditorCondition}));

  // The same alert answered with OK leaves the editor in spite of the problem: the program is kept
  // and marked unvalidated, and a built-in set is opened in its place.
  Recorded().answer = kAlertOk;
  Command(kCmdEditorOk);
  EXPECT_EQ(CurrentForm()->id, kCalcPaneId);
  EXPECT_TRUE(IsBuiltInSetName(CalcGetFunctionSetName()));
  Program* p = nullptr;
  // Opened again by name, read-only, so the flag is read from the program as stored and not from
  // the editor's copy.
  ASSERT_EQ(ProgramOpenByName(u"nbrQEdited", kDbModeReadOnly, &p), ERR_NONE);
  EXPECT_TRUE(ProgramFlags(p) & kProgUnvalidated) << "it cannot run until corrected";
  ProgramClose(p);
}

TEST_F(EditorTest, TheApplicationEndingClosesTheProgramWhateverItsState) {
  Edit(Source("label  A\nreturn\n"));
  select(EditorCatalogueTable(), CatalogueRow(step::kLoop));
  Command(kCmdEditorInsert);
  // Delete takes the selected loop alone, so label, end loop and return remain: the three steps
  // counted below.
  Command(kCmdEditorDelete);  // the loop, leaving its end behind
  Quit();
  EXPECT_EQ(EditorProgram(), nullptr);
  EXPECT_TRUE(Recorded().alerts.empty()) << "no alerts while ending";
  // Quit has ended the application, so the test opens the store itself to look at what was
  // written, and closes it again at the end.
  StoreInit();
  Program* p = nullptr;
  ASSERT_EQ(ProgramOpenByName(u"nbrQEdited", kDbModeReadOnly, &p), ERR_NONE);
  EXPECT_EQ(ProgramStepCount(p), 3) << "the edits were written";
  EXPECT_TRUE(ProgramFlags(p) & kProgUnvalidated);
  ProgramClose(p);
  StoreShutdown();
}

TEST_F(EditorTest, AnEditorThatCannotOpenGivesTheKeysTheirProgramBack) {
  Start();
  Import(Source("label  SQ  [key g 7]\nsq\nreturn\n", "Squares"));
  CalcSetFunctionSet(0, u"nbrQSquares");
  HostPumpMessages();
  // The set must be running before the failed open, or finding it loaded afterwards would not show
  // that it was given back.
  ASSERT_TRUE(RunnerIsLoaded());
  EXPECT_EQ(EditorOpen(u"nbrQNo such set", kFormCalculator), ERR_DB_NOT_FOUND);
  HostPumpMessages();
  EXPECT_TRUE(RunnerIsLoaded());
  EXPECT_EQ(CurrentForm()->id, kCalcPaneId);

  ASSERT_EQ(EditorOpen(u"nbrQSquares", kFormCalculator), ERR_NONE);
  EXPECT_FALSE(RunnerIsLoaded()) << "the keys run nothing while the editor is open";
}

TEST_F(EditorTest, NewProgramInsideTheEditorKeepsFollowingChanges) {
  Edit(Source("label  A\nreturn\n"));
  Command(kCmdEditorNew);
  ASSERT_NE(EditorProgram(), nullptr);
  EXPECT_EQ(Text(kEditorName), ProgramDisplayName(ProgramInfo(EditorProgram()).name));
  EXPECT_NE(Text(kEditorName), u"Edited");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"label  FUN1", u"return"}));
  uint16_t folder = 0;
  EXPECT_GE(CatalogFind(u"nbrQEdited", &folder), 0);
  select(EditorCatalogueTable(), CatalogueRow(step::kBeep));
  Command(kCmdEditorInsert);
  // The two steps of the new program and the inserted beep make three rows. A table still tied to
  // the first program would not follow the insert.
  EXPECT_EQ(EditorStepTable()->rowCount, 3) << "the new program's changes reach the rows";
}

// From the calculator's menu to a program on a key and back, by clicks and
// typing only; the Button selector's dialog answers g 7.
TEST_F(EditorTest, AProgramMadeInTheEditorRunsFromItsKeyAndIsRenamedByDetails) {
  Start();
  ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kCmdListNew));
  HostPumpMessages();
  ASSERT_NE(EditorForm(), nullptr);
  TapRow(EditorStepTable(), 0);
  TypeInto(kEditorLabelName, u"SQ");
  g_chooser.pick = true;
  g_chooser.answer = 0x92;
  Click(kEditorButton);
  TapRow(EditorCatalogueTable(), CatalogueRow(107));  // x squared
  // Tapped after the catalogue, so that the label is the selected step and Insert puts the square
  // between it and return.
  TapRow(EditorStepTable(), 0);
  ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kCmdEditorInsert));
  HostPumpMessages();
  ASSERT_EQ(Rows(), (std::vector<std::u16string>{u"label  SQ", u"sq", u"return"}));
  ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kHostCommandDone));
  HostPumpMessages();
  ASSERT_NE(CalcPane(), nullptr);
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQProg 1");

  Press(5);
  int slot = 0;
  // These two taps make g 7, the position the chooser gave for the label. The program on it
  // squares the 5 entered before, so 25 is expected.
  Tap(KeyFor(92, &slot));
  Tap(KeyFor(7, &slot));
  HostPumpMessages();
  EXPECT_EQ(CalcGetX(), 25.0);

  ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kCmdListEdit));
  HostPumpMessages();
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_EQ(Text(kEditorName), u"Prog 1");
  // The script was still empty until here, because the details dialog had not been opened in this
  // test. The rename takes effect with the Done below, which leaves the editor.
  g_details.name = u"Squares";
  g_details.presses = {1};
  ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kCmdEditorDetails));
  HostPumpMessages();
  ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kHostCommandDone));
  HostPumpMessages();
  ASSERT_NE(CalcPane(), nullptr);
  ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kCmdProgramList));
  HostPumpMessages();
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < CatalogCount(); ++i) names.push_back(ProgramListCellText(i, 0));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Numbrel Pro", u"Squares"}));
  // The store keeps each program in a file under its stored name, so a finished rename must leave
  // the new file and no old one.
  EXPECT_TRUE(std::filesystem::exists(StoreFolderPath(0) + "/nbrQSquares.pdb"));
  EXPECT_FALSE(std::filesystem::exists(StoreFolderPath(0) + "/nbrQProg 1.pdb"));
  EXPECT_TRUE(Recorded().alerts.empty());
}
