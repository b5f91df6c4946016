// The program editor (form 5301): the steps of one program on the left, a
// catalogue of operations by category on the right, and under them the
// entry controls of the selected step. Every change goes straight into the
// program record; leaving the editor validates the program, brings the
// catalogue up to date and makes the program the open function set.
#pragma once

#include <cstdint>
#include <string>

#include "host/window.h"
#include "platform/status.h"
#include "ui/widgets/widget.h"

struct Program;
struct ScrollTable;

constexpr uint16_t kFormProgramEditor = 5301;
constexpr uint16_t kEditorMenuBar = 131;

// Controls of the form.
constexpr uint16_t kEditorCatalogue = 5302;
constexpr uint16_t kEditorSteps = 5303;
constexpr uint16_t kEditorName = 5307;
constexpr uint16_t kEditorNameFrame = 5308;
constexpr uint16_t kEditorCategory = 5309;
constexpr uint16_t kEditorStringLabel = 5310;
constexpr uint16_t kEditorString = 5311;
constexpr uint16_t kEditorConstantLabel = 5312;
constexpr uint16_t kEditorConstant = 5313;
constexpr uint16_t kEditorLabelNameLabel = 5314;
constexpr uint16_t kEditorLabelName = 5315;
constexpr uint16_t kEditorRegisterLabel = 5316;
constexpr uint16_t kEditorRegister = 5317;
constexpr uint16_t kEditorIndirect = 5318;
constexpr uint16_t kEditorStoreOpLabel = 5319;
constexpr uint16_t kEditorStoreOp = 5320;
constexpr uint16_t kEditorConditionLabel = 5321;
constexpr uint16_t kEditorCondition = 5322;
constexpr uint16_t kEditorActionLabel = 5323;
constexpr uint16_t kEditorAction = 5324;
constexpr uint16_t kEditorFlagLabel = 5325;
constexpr uint16_t kEditorFlag = 5326;
constexpr uint16_t kEditorLabelRefLabel = 5327;
constexpr uint16_t kEditorLabelRef = 5328;
constexpr uint16_t kEditorButtonLabel = 5329;
constexpr uint16_t kEditorButton = 5330;
constexpr uint16_t kEditorFirstEntry = kEditorStringLabel;
constexpr uint16_t kEditorLastEntry = kEditorButton;

// Commands of the form and its bar.
constexpr uint32_t kCmdEditorOk = 1;
constexpr uint32_t kCmdEditorNew = 120;
constexpr uint32_t kCmdEditorProgramList = 130;
constexpr uint32_t kCmdEditorDuplicate = 132;
constexpr uint32_t kCmdEditorInsert = 133;
constexpr uint32_t kCmdEditorDelete = 134;
constexpr uint32_t kCmdEditorDetails = 156;
// The editor's Edit menu (and keys: in the guide and beside StepKeyCommand).
constexpr uint32_t kCmdEditorCut = 136;
constexpr uint32_t kCmdEditorCopy = 137;
constexpr uint32_t kCmdEditorPaste = 138;
constexpr uint32_t kCmdEditorUndo = 170;
constexpr uint32_t kCmdEditorRedo = 171;
constexpr uint32_t kCmdEditorRevert = 172;
constexpr uint32_t kCmdEditorReplace = 173;
constexpr uint32_t kCmdEditorInsertBefore = 174;
constexpr uint32_t kCmdEditorInsertTop = 175;
constexpr uint32_t kCmdEditorMoveUp = 176;
constexpr uint32_t kCmdEditorMoveDown = 177;
constexpr uint32_t kCmdEditorSelectAll = 178;
// Record mode on and off (Ctrl+R; editor_record.h).
constexpr uint32_t kCmdEditorRecord = 180;
// Edit as Text (Ctrl+T; editor_text_pane.h), and its Cancel.
constexpr uint32_t kCmdEditorText = 181;
constexpr uint32_t kCmdEditorTextCancel = 182;

// What the editor needs of the application.
struct EditorHooks {
  void (*openForm)(uint16_t formId) = nullptr;
  void (*setMenuBar)(uint16_t menuId) = nullptr;
  void (*setDoneButton)(bool shown) = nullptr;
};
void EditorSetHooks(const EditorHooks& hooks);

// The Button selector's chooser: the Assign Button dialog unless a test puts
// its own in (null puts the dialog back).
using ButtonChooser = bool (*)(HostWindow owner, uint8_t current, uint8_t* chosen);
void EditorSetButtonChooserForTesting(ButtonChooser chooser);

// Plugs EDIT into the widget factory.
void EditorInstall();

// Opens the editor on a function set by database name (empty: a new
// program), returning to returnForm when it is left. A program loaded for
// running is unloaded first, and loaded again when the editor cannot open.
Status EditorOpen(const std::u16string& functionSetName, uint16_t returnForm);
// Validates (with alerts when asked), saves the program when it changed,
// renames it as Details asked, closes it, brings the catalogue up to date and
// makes it the open function set (editor_leaving.h). False while the editor
// must stay, still on the intact program: a structure error the user did not
// accept, a save or rename that failed, a changed file's question answered
// Cancel. True also when nothing was open.
bool EditorClose(bool showAlerts);

// Closes a program still open without asking (the application ending): its
// changes are saved whatever the check says (a failed check stays in its
// flags), and it is catalogued.
void EditorShutdown();

// What the editor holds, for the details dialog and tests: null while no
// program is open.
Program* EditorProgram();
// The form while it is shown, and its two tables.
Pane* EditorForm();
ScrollTable* EditorStepTable();
ScrollTable* EditorCatalogueTable();
// The selected category (10 while no editor is open).
int EditorCategory();
// The index of the step whose entry controls show, -1 for none.
int EditorShownStep();
// The name the label shows, and a rename waiting for the editor to be left.
std::u16string EditorShownName();
bool EditorRenamePending(std::u16string* name);
// Records a rename for when the editor is left (the details dialog).
void EditorSetPendingName(const std::u16string& name);

// A step row's texts as drawn: the number ("001") and the indented listing.
std::u16string EditorStepNumber(int index);
std::u16string EditorStepRowText(int index);
// True when the row is drawn in the font of labels on a key.
bool EditorStepOnKey(int index);

// The levels of undo and redo the editor holds now (0 while none is open).
size_t EditorUndoLevels();
size_t EditorRedoLevels();

// Handles one command of the form; 1 when it was the editor's.
int EditorCommand(uint32_t command);
