/*
 * Ties the entry controls of the editor form to the operand bytes of one program step.
 * StepEntryShowStep hides the previous controls, records the step's index in g_entry, then fills
 * and shows those its code needs. The three change handlers write edits back to that index through
 * the ProgramSet functions, and return whether the control is one of theirs, even when nothing was
 * written. A pop-up's selected index is itself the stored operand, so the order of the lists has
 * to match the step encoding.
 */
#include "ui/editor/editor_entry.h"

#include <vector>

#include "engine/calc_state.h"
#include "engine/number_parse.h"
#include "host/controls.h"
#include "platform/alerts.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "programs/constant_text.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/step_codec.h"
#include "ui/dialogs/control_ops.h"
#include "ui/editor/editor_form.h"
#include "ui/program_list/assign_button.h"
#include "ui/program_list/function_set_keys.h"

namespace {

constexpr uint16_t kListStoreOps = 1010;
constexpr uint16_t kListConditions = 1020;
constexpr uint16_t kListActions = 1030;
constexpr uint16_t kListFlags = 1040;
constexpr uint16_t kListRegisters = 1070;
constexpr uint16_t kAlertOutOfMemory = 5000;

// A text, a constant and a label's name each keep kProgramTextMax
// characters: a field takes no more, so nothing typed is dropped unseen.
constexpr int32_t kFieldLimit = kProgramTextMax;

// A register operand is one byte: the top bit marks indirection and the low six bits hold the
// number, so 0x85 is register 5, indirect.
constexpr uint8_t kIndirect = 0x80;
constexpr uint8_t kRegisterBits = 0x3F;

struct Entry {
  // Index of the step the controls belong to, or -1 for none; the handlers write nothing while it
  // is negative.
  int shown = -1;
  // Filling the controls raises the same notices as the user's changes;
  // while set they are not written back.
  bool filling = false;
  bool popupsFilled = false;
  // The jumps that named the shown label when its name field was emptied:
  // a name typed next names them again, so retyping a name keeps them.
  std::vector<int> unlinkedJumps;
};
Entry g_entry;

bool DialogChooser(HostWindow owner, uint8_t current, uint8_t* chosen) { return AssignButton(owner, current, chosen); }
ButtonChooser g_chooser = DialogChooser;

// Marks a scope in which the code itself changes controls. The destructor clears the flag outright
// instead of restoring it, so these scopes must not be nested: the inner one would end the
// protection of the outer.
struct Filling {
  Filling() { g_entry.filling = true; }
  ~Filling() { g_entry.filling = false; }
};

// The controls a step code shows, label first.
std::vector<uint16_t> ControlsOf(uint8_t code) {
  switch (code) {
    case step::kConstant: return {kEditorConstantLabel, kEditorConstant};
    case step::kSto:
      return {kEditorStoreOpLabel, kEditorStoreOp, kEditorRegisterLabel, kEditorRegister, kEditorIndirect};
    case step::kRcl: return {kEditorRegisterLabel, kEditorRegister, kEditorIndirect};
    case step::kDecr:
    case step::kIncr:
      return {kEditorRegisterLabel, kEditorRegister, kEditorIndirect, kEditorActionLabel, kEditorAction};
    case step::kShow:
    case step::kPromptOld:
    case step::kPrompt:
      return {kEditorStringLabel, kEditorString};
    case step::kLabel: return {kEditorLabelNameLabel, kEditorLabelName, kEditorButtonLabel, kEditorButton};
    case step::kGosub:
    case step::kGoto:
    case step::kOnError:
      return {kEditorLabelRefLabel, kEditorLabelRef};
    case step::kIf:
    case step::kElseIf:
    case step::kExitIf:
    case step::kContinueIf:
    case step::kSkipIf:
      return {kEditorConditionLabel, kEditorCondition};
    case step::kSetFlag:
    case step::kClearFlag:
      return {kEditorFlagLabel, kEditorFlag};
    default: return {};
  }
}

bool IsTextField(uint16_t id) { return id == kEditorConstant || id == kEditorString || id == kEditorLabelName; }

// Gives the bytes of a step, code first and operands after it, or null when there is no program or
// the index is out of range. Callers copy the operands they need and call again after changing the
// program, rather than hold the pointer across a change.
const uint8_t* StepBytes(Program* program, int index) {
  if (!program || index < 0 || index >= ProgramStepCount(program)) return nullptr;
  return ProgramRecordBytes(program) + ProgramStepAt(program, index);
}

std::u16string FieldText(HostWindow form, uint16_t id) {
  const uint32_t length = CtlTextLength(form, id);
  // One extra unit leaves room for the terminator; the resize below cuts the string to what was
  // really read.
  std::u16string text(length + 1, u'\0');
  const uint32_t got = CtlGetText(form, id, text.data(), length + 1);
  text.resize(got);
  return text;
}

}  // namespace

// Fills a pop-up from a string list resource. The first empty string ends the list, so an entry
// placed after a blank one would not appear.
void StepEntryFillList(HostWindow form, uint16_t id, uint16_t list) {
  std::vector<std::u16string> texts;
  for (uint32_t i = 0;; ++i) {
    char16_t text[64];
    StringListGet(list, i, text, std::size(text));
    if (!text[0]) break;
    texts.emplace_back(text);
  }
  std::vector<const char16_t*> pointers;
  // Pointers are taken once texts has stopped growing, because a reallocation would move the
  // strings and leave earlier pointers dangling.
  for (const auto& t : texts) pointers.push_back(t.c_str());
  ComboFill(form, id, pointers.data(), static_cast<uint32_t>(pointers.size()));
}

namespace {

// Cuts the text to the field's limit before setting it; a limit of 0 or less cuts nothing. The cut
// affects the field alone, since Fill runs under a Filling and the shortened text is not written
// back.
void SetField(HostWindow form, uint16_t id, const std::u16string& text) {
  const int32_t limit = EditGetLimit(form, id);
  const std::u16string cut = limit > 0 && text.size() > static_cast<size_t>(limit) ? text.substr(0, limit) : text;
  if (!CtlSetText(form, id, cut.c_str())) AlertShow(AlertCurrentOwner(), kAlertOutOfMemory);
}

void FillLabelRefs(HostWindow form, Program* program, uint8_t symbol) {
  const std::vector<std::u16string> names = ProgramLabelNames(program);
  std::vector<const char16_t*> pointers;
  for (const auto& n : names) pointers.push_back(n.c_str());
  ComboFill(form, kEditorLabelRef, pointers.data(), static_cast<uint32_t>(pointers.size()));
  // The last entry stands for no label. With three entries last is 2, so symbols 0 and 1 select
  // themselves and anything higher, kNoIndex included, selects entry 2.
  const int32_t last = static_cast<int32_t>(names.size()) - 1;
  ComboSetSel(form, kEditorLabelRef, symbol < last ? symbol : last);
}

void Fill(HostWindow form, Program* program, const uint8_t* s) {
  Filling filling;
  const uint8_t code = s[0];
  switch (code) {
    case step::kConstant:
      SetField(form, kEditorConstant, ConstantShownText(ProgramStringText(program, s[1])));
      break;
    // This step keeps its operation in byte 1, which puts the register in byte 2; the register
    // steps below have it in byte 1.
    case step::kSto:
      ComboSetSel(form, kEditorStoreOp, s[1]);
      ComboSetSel(form, kEditorRegister, s[2] & kRegisterBits);
      CtlSetCheck(form, kEditorIndirect, s[2] & kIndirect);
      break;
    case step::kRcl:
    case step::kDecr:
    case step::kIncr:
      ComboSetSel(form, kEditorRegister, s[1] & kRegisterBits);
      CtlSetCheck(form, kEditorIndirect, s[1] & kIndirect);
      if (code != step::kRcl) ComboSetSel(form, kEditorAction, s[2]);
      break;
    case step::kShow:
    case step::kPromptOld:
    case step::kPrompt:
      SetField(form, kEditorString, s[1] == kNoIndex ? u"" : ProgramStringText(program, s[1]));
      break;
    case step::kLabel:
      SetField(form, kEditorLabelName, s[1] == kNoIndex ? u"" : ProgramSymbolText(program, s[1]));
      CtlSetText(form, kEditorButton, PositionText(s[2]).c_str());
      break;
    case step::kGosub:
    case step::kGoto:
    case step::kOnError:
      FillLabelRefs(form, program, s[1]);
      break;
    case step::kSetFlag:
    case step::kClearFlag:
      ComboSetSel(form, kEditorFlag, s[1]);
      break;
    default:
      // ConditionAt gives the position of the condition byte within the step, and a negative value
      // for codes that have none.
      if (ConditionAt(code) >= 0) ComboSetSel(form, kEditorCondition, s[ConditionAt(code)]);
      break;
  }
}

bool IsJump(uint8_t code) { return code == step::kGosub || code == step::kGoto || code == step::kOnError; }

// The label's name as the field holds it. Emptying the field removes the
// name, and the jumps to it show "<not set>"; the first name typed after
// that is given back to them, so that clearing a name to retype it does not
// unlink them for good. They stay unlinked when the field is left empty.
void ApplyLabelName(Program* program, int index, const std::u16string& text) {
  const uint8_t* s = StepBytes(program, index);
  if (!s) return;
  const uint8_t symbol = s[1];
  if (text.empty()) {
    // Without this return, a label that has no name would match every unset jump in the loop
    // below, and its next name would be given to all of them.
    if (symbol == kNoIndex) return;
    // The jumps have to be collected before the name is removed, while they still hold its symbol.
    for (int i = 0, n = ProgramStepCount(program); i < n; ++i) {
      const uint8_t* j = StepBytes(program, i);
      if (IsJump(j[0]) && j[1] == symbol) g_entry.unlinkedJumps.push_back(i);
    }
    ProgramSetLabelName(program, index, text);
    return;
  }
  // When the name is not accepted the remembered jumps are kept, so a later name can still be
  // given to them.
  if (ProgramSetLabelName(program, index, text) != ERR_NONE) return;
  // Taking the list empties it, so the jumps are relinked once. With steps 4 and 9 remembered, the
  // first accepted name is set in both, and later edits of the name find nothing to relink.
  const std::vector<int> jumps = std::move(g_entry.unlinkedJumps);
  g_entry.unlinkedJumps.clear();
  const uint8_t named = StepBytes(program, index)[1];
  if (named == kNoIndex) return;
  for (int i : jumps) {
    const uint8_t* j = StepBytes(program, i);
    // The step is checked again, so one that is no longer a jump, or that names a label by now, is
    // left alone.
    if (j && IsJump(j[0]) && j[1] == kNoIndex) ProgramSetLabelRef(program, i, named);
  }
}

uint8_t RegisterByte(Program* program, int index) {
  const uint8_t* s = StepBytes(program, index);
  if (!s) return 0;
  return s[0] == step::kSto ? s[2] : s[1];
}

void ApplyRegister(HostWindow form, Program* program, int index) {
  const int32_t chosen = ComboGetSel(form, kEditorRegister);
  // With nothing selected the stored register number is kept, so that switching indirection does
  // not change the register. Selection 5 with the box checked gives 0x85.
  const uint8_t low = chosen >= 0 ? static_cast<uint8_t>(chosen) : RegisterByte(program, index) & kRegisterBits;
  ProgramSetRegister(program, index, static_cast<uint8_t>(low | (CtlGetCheck(form, kEditorIndirect) ? kIndirect : 0)));
}

}  // namespace

// A null chooser brings back the dialog, so g_chooser can be called without a test.
void EditorSetButtonChooserForTesting(ButtonChooser chooser) { g_chooser = chooser ? chooser : DialogChooser; }

// Returns the text without the characters that cannot be stored and sets *refused when there were
// such: "a", a tab and "b" give "ab" and true. Refused characters are dropped, not replaced.
std::u16string StepEntryAcceptedText(const std::u16string& text, bool* refused) {
  std::u16string kept;
  *refused = false;
  for (char16_t c : text) {
    // Stored texts are one line of 8-bit characters: the printable ones of
    // Latin-1, as a program text may hold them ("25\u00B0C", "caf\u00E9").
    const bool printable = (c >= u' ' && c <= u'~') || (c >= 0xA0 && c <= 0xFF);
    if (printable)
      kept += c;
    else
      *refused = true;
  }
  return kept;
}

// Fills the pop-ups whose entries are the same for every program. The label pop-up is left out
// because its entries come from the program; FillLabelRefs fills it each time a jump is shown.
void StepEntryFillPopups(HostWindow form) {
  Filling filling;
  StepEntryFillList(form, kEditorRegister, kListRegisters);
  StepEntryFillList(form, kEditorStoreOp, kListStoreOps);
  StepEntryFillList(form, kEditorCondition, kListConditions);
  StepEntryFillList(form, kEditorAction, kListActions);
  StepEntryFillList(form, kEditorFlag, kListFlags);
  for (uint16_t id : {kEditorString, kEditorConstant, kEditorLabelName}) HostEditSetLimit(CtlGet(form, id), kFieldLimit);
}

void StepEntryHide(HostWindow form) {
  // Hides by id range, so an entry control whose id lies outside it would stay visible when
  // another step is shown.
  for (uint16_t id = kEditorFirstEntry; id <= kEditorLastEntry; ++id) CtlHide(form, id);
  // The label names were read for the pop-up only; a later rename or a new
  // label must not show stale ones.
  if (g_entry.shown >= 0) {
    Filling filling;
    ComboFill(form, kEditorLabelRef, nullptr, 0);
  }
  g_entry.shown = -1;
  // These are step indexes remembered for the label just left; kept longer, they would be linked
  // to the next label that gets a name.
  g_entry.unlinkedJumps.clear();
}

// Hiding comes first so that nothing of the earlier step remains. An index that is no step ends
// there, with the controls hidden and no step shown. The index is recorded before Fill, so it is
// the filling flag that keeps the filled values from being written back.
void StepEntryShowStep(HostWindow form, Program* program, int index, bool focusField) {
  StepEntryHide(form);
  const uint8_t* s = StepBytes(program, index);
  if (!s) return;
  g_entry.shown = index;
  Fill(form, program, s);
  for (uint16_t id : ControlsOf(s[0])) CtlShow(form, id);
  if (focusField) StepEntryFocusField(form);
}

// ControlsOf gives a step at most one text field, so the first visible one is the right one. Its
// whole text is selected, so typing replaces it. Returns false when the step has none.
bool StepEntryFocusField(HostWindow form) {
  for (uint16_t id : {kEditorConstant, kEditorString, kEditorLabelName}) {
    if (!HostIsVisible(CtlGet(form, id))) continue;
    CtlSetFocus(form, id);
    EditSetSelection(form, id, 0, -1);
    return true;
  }
  return false;
}

int StepEntryShownStep() { return g_entry.shown; }
// Forgets the state without touching any control, unlike StepEntryHide.
void StepEntryReset() { g_entry = Entry{}; }

bool StepEntryTextChanged(HostWindow form, Program* program, uint16_t id) {
  if (!IsTextField(id)) return false;
  const int index = g_entry.shown;
  if (g_entry.filling || index < 0 || !program) return true;
  bool refused = false;
  const std::u16string text = StepEntryAcceptedText(FieldText(form, id), &refused);
  if (refused) {
    // Stored texts are 8-bit and one line: the character does not go in.
    SoundPlay(kSoundExclamation);
    // Setting the cleaned text raises the change notice again; the flag makes that inner call
    // return early, and the text is stored once, below.
    Filling filling;
    CtlSetText(form, id, text.c_str());
    EditSetSelection(form, id, static_cast<int32_t>(text.size()), static_cast<int32_t>(text.size()));
  }
  switch (id) {
    case kEditorConstant: {
      if (text.empty()) {
        // An emptied field stores zero, written with the user's decimal separator, such as "0,0".
        // The field itself stays empty, so the user can go on typing.
        ProgramSetConstant(program, index, 0.0, u"0" + std::u16string(1, CalcGetDecimalSeparator()) + u"0");
        break;
      }
      double value = 0;
      // Text that does not parse, as can happen halfway through typing a number, leaves the last
      // stored constant in place.
      if (ParseDecimal(text, true, &value)) ProgramSetConstant(program, index, value, text);
      break;
    }
    case kEditorString:
      ProgramSetString(program, index, text);
      break;
    case kEditorLabelName:
      ApplyLabelName(program, index, text);
      break;
  }
  return true;
}

bool StepEntryPopupChanged(HostWindow form, Program* program, uint16_t id) {
  if (id != kEditorRegister && id != kEditorStoreOp && id != kEditorCondition && id != kEditorAction &&
      id != kEditorFlag && id != kEditorLabelRef)
    return false;
  const int index = g_entry.shown;
  if (g_entry.filling || index < 0 || !program) return true;
  const int32_t chosen = ComboGetSel(form, id);
  // No selection means there is no operand to store; the cast below would turn -1 into 255.
  if (chosen < 0) return true;
  const auto value = static_cast<uint8_t>(chosen);
  switch (id) {
    // The register shares its byte with the indirection bit, so both controls are read together.
    case kEditorRegister: ApplyRegister(form, program, index); break;
    case kEditorStoreOp: ProgramSetStoreOp(program, index, value); break;
    case kEditorCondition: ProgramSetCondition(program, index, value); break;
    case kEditorAction: ProgramSetAction(program, index, value); break;
    case kEditorFlag: ProgramSetFlagOperand(program, index, value); break;
    case kEditorLabelRef:
      // The last entry means no label, matching FillLabelRefs: of three entries, index 2 stores
      // kNoIndex, while 0 and 1 are stored as symbols.
      ProgramSetLabelRef(program, index, chosen == ComboCount(form, id) - 1 ? kNoIndex : value);
      break;
  }
  return true;
}

bool StepEntryButtonClicked(HostWindow form, Program* program, uint16_t id) {
  if (id != kEditorIndirect && id != kEditorButton) return false;
  const int index = g_entry.shown;
  if (g_entry.filling || index < 0 || !program) return true;
  if (id == kEditorIndirect) {
    ApplyRegister(form, program, index);
    return true;
  }
  const uint8_t* s = StepBytes(program, index);
  if (!s || s[0] != step::kLabel) return true;
  // Copied before the chooser runs, so the comparison afterwards does not read the step's bytes
  // again.
  const uint8_t current = s[2];
  uint8_t chosen = current;
  if (!g_chooser(form, current, &chosen) || chosen == current) return true;
  // The caption changes only once the program has accepted the button, so it keeps showing what is
  // stored.
  if (ProgramSetLabelButton(program, index, chosen) == ERR_NONE)
    CtlSetText(form, kEditorButton, PositionText(chosen).c_str());
  return true;
}
