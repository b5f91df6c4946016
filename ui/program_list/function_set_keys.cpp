/*
 * Keeps the loaded program and the keypad in step with the open function set named in the
 * calculator state. ApplyFunctionSet drives this: it unloads a program of another set, loads the
 * named one, resets the keys and then maps the labels' position bytes through the grid to keys. A
 * failed load is reported in an alert, and the built-in set then becomes the open one unless the
 * editor opens instead. Shared state remembers the set last applied and one postponed failure, so
 * a hold on reports must begin before the ApplyFunctionSet call it is meant to cover.
 */
#include "ui/program_list/function_set_keys.h"

#include <cstdio>
#include <string>

#include "engine/calc_state.h"
#include "host/sys/utf8.h"
#include "platform/alerts.h"
#include "platform/sound.h"
#include "programs/function_set_catalog.h"
#include "programs/runner.h"
#include "resources/records.h"

namespace {

constexpr uint16_t kAlertIncompatible = 3151;
constexpr uint16_t kAlertUnvalidated = 3010;
constexpr uint16_t kAlertNotFound = 3160;
constexpr uint16_t kAlertProblemOpening = 3011;
constexpr size_t kAssignedLabelChars = 15;  // the keypad shows 7 of them

// Indexed by a position byte's row and column, each less one. Byte 0x5C holds row 4, column 3 and
// the unshifted level, so it names kGrid[3][2], the key "2". Labels are assigned by identity, not
// by key index, and several cells share identity 20.
const ButtonCell kGrid[6][6] = {
    {{u"f", 91, 0}, {u"g", 92, 1}, {u"STO", 33, 2}, {u"RCL", 34, 3}, {u"x<>y", 25, 4}, {u"<\u2013", 29, 5}},
    {{u"CHS", 19, 12}, {u"7", 7, 13}, {u"8", 8, 14}, {u"9", 9, 15}, {u"/", 96, 16}, {u"not set", 20, -1}},
    {{u"EEX", 18, 17}, {u"4", 4, 18}, {u"5", 5, 19}, {u"6", 6, 20}, {u"x", 95, 21}, {u"not set", 20, -1}},
    {{u"ENTER", 21, 30}, {u"1", 1, 22}, {u"2", 2, 23}, {u"3", 3, 24}, {u"\u2013", 94, 25}, {u"not set", 20, -1}},
    {{u"", 20, -1}, {u"0", 0, 26}, {u".", 17, 27}, {u"S+", 155, 28}, {u"+", 93, 29}, {u"not set", 20, -1}},
    {{u"A", 10, 6}, {u"B", 11, 7}, {u"C", 12, 8}, {u"D", 13, 9}, {u"E", 14, 10}, {u"F", 15, 11}},
};

FunctionSetKeysHooks g_hooks;
std::u16string g_keysSet;  // the set the keys were last given

// A message on the display was left by the set that ran (its SHOW) or by a
// key: once another set is on the keys it belongs to nothing shown.
void ForgetMessageOfOtherSet(const std::u16string& name) {
  // Applying the same set again keeps its message on the display.
  if (name == g_keysSet) return;
  g_keysSet = name;
  CalcSetAnnunciator(u"");
}

// Changes only the calculator state; ApplyFunctionSet has already reset the keys by the time a
// failure is reported.
void FallBackToBuiltIn() { CalcSetFunctionSet(0, kBuiltInSetName); }

// Holds a single report: a second failure during the hold replaces the first.
struct HeldReport {
  bool hold = false;
  bool pending = false;
  Status status = ERR_NONE;
  std::u16string name;
};
HeldReport g_held;

// Reports a failed load and decides what stays open.
void ReportLoadFailure(Status status, const std::u16string& name) {
  if (g_held.hold) {
    g_held.pending = true;
    g_held.status = status;
    g_held.name = name;
    return;
  }
  void* owner = AlertCurrentOwner();
  switch (status) {
    case ERR_PROG_INCOMPATIBLE:
      AlertShow(owner, kAlertIncompatible);
      break;
    // Only an editor that really opens leaves this set open. Any other answer, or no hook, goes on
    // to the built-in set.
    case ERR_PROG_UNVALIDATED:
      if (AlertShowWith(owner, kAlertUnvalidated, ProgramDisplayName(name), u" ", u" ") == kAlertOk &&
          g_hooks.openEditor && g_hooks.openEditor(name))
        return;
      break;
    case ERR_DB_NOT_FOUND:
      AlertShow(owner, kAlertNotFound);
      break;
    default:
      // What went wrong in words ("the file's structure is damaged").
      AlertShowWith(owner, kAlertProblemOpening, Utf8ToUtf16(StatusText(status)), u" ", u" ");
      break;
  }
  FallBackToBuiltIn();
}

bool LoadedIsOpenSet(const std::u16string& name) {
  if (!RunnerIsLoaded()) return false;
  return ProgramInfo(RunnerProgram()).name == name;
}

void AssignLabelsOf(Keypad* keypad, Program* program) {
  const uint8_t* bytes = ProgramRecordBytes(program);
  const int symbols = ProgramSymbolCount(program);
  for (int s = 0; s < symbols; ++s) {
    const uint32_t at = ProgramLabelTarget(program, s);
    // The position is the third byte of the label step, so a step cut short by the record's end is
    // skipped before the read.
    if (at == kNoPosition || at + 2 >= ProgramRecordSize(program)) continue;
    // A label without a position has 0 here; row 0 is outside the grid, so it gets no key.
    const uint8_t position = bytes[at + 2];
    const ButtonCell* cell = ButtonCellAt(PositionRow(position), PositionColumn(position));
    if (!cell) continue;
    std::u16string label = ProgramSymbolText(program, s);
    if (label.size() > kAssignedLabelChars) label.resize(kAssignedLabelChars);
    // A cell whose identity no key of this keypad has shows nowhere
    // (assignKey finds no key): so it is for the "not set" cells on the
    // built-in keypads.
    assignKey(keypad, cell->identity, PositionSlot(position), static_cast<uint16_t>(kUserKeyBase + s), label.c_str());
  }
}

}  // namespace

void FunctionSetAssignLabels(Keypad* keypad, Program* program) { AssignLabelsOf(keypad, program); }

const ButtonCell* ButtonCellAt(int row, int column) {
  if (row < 1 || row > 6 || column < 1 || column > 6) return nullptr;
  return &kGrid[row - 1][column - 1];
}

uint32_t PositionSlot(uint8_t position) {
  switch (PositionLevel(position)) {
    case kLevelF: return kKeyPositionF;
    case kLevelG: return kKeyPositionG;
    default: return kKeyPositionMain;
  }
}

std::u16string PositionText(uint8_t position) {
  const ButtonCell* cell = ButtonCellAt(PositionRow(position), PositionColumn(position));
  if (!cell) return u"no button";
  std::u16string text;
  // kLevelF is 0, so position 0 would read as "f " had the missing cell not returned first.
  if (PositionLevel(position) == kLevelF) text = u"f ";
  if (PositionLevel(position) == kLevelG) text = u"g ";
  return text + cell->name;
}

void FunctionSetKeysSetHooks(const FunctionSetKeysHooks& hooks) { g_hooks = hooks; }

void UnloadRunner(bool interactive) {
  if (!RunnerIsLoaded()) return;
  // Taken before the unload, while the program can still be asked for its name.
  const std::u16string name = ProgramDisplayName(ProgramInfo(RunnerProgram()).name);
  const Status status = RunnerUnload();
  if (status == ERR_NONE) return;
  std::string why = StatusText(status);
  // The reason continues a sentence, so "Disk full" becomes "disk full"; a capital followed by
  // another capital, as in an abbreviation, stays.
  if (why.size() > 1 && why[0] >= 'A' && why[0] <= 'Z' && why[1] >= 'a' && why[1] <= 'z') why[0] = static_cast<char>(why[0] - 'A' + 'a');
  const std::u16string text = u"What \u201C" + name + u"\u201D stored in its variables could not be saved: " +
                              Utf8ToUtf16(why) + u". Its file is as it was.";
  if (interactive)
    AlertShowText(AlertCurrentOwner(), kAlertIconStop | kAlertStyleOk, u"Variables Not Saved", text);
  else
    std::fprintf(stderr, "numbrel: %s\n", Utf16ToUtf8(text).c_str());
}

void ApplyFunctionSet(Keypad* keypad) {
  const std::u16string name = CalcGetFunctionSetName();
  ForgetMessageOfOtherSet(name);
  if (IsBuiltInSetName(name)) {
    // The built-in set runs no program.
    UnloadRunner();
    if (keypad) resetKeys(keypad, keypad->id);
    return;
  }
  if (!LoadedIsOpenSet(name)) {
    UnloadRunner();
    Status status = RunnerLoad(name);
    if (status == ERR_NONE) status = ProgramLoadBreakpoints(RunnerProgram());
    if (status != ERR_NONE) {
      // Breakpoints can fail after the program itself loaded. Left loaded, it would pass
      // LoadedIsOpenSet next time and skip the failed step.
      if (RunnerIsLoaded()) RunnerUnload();
      if (keypad) resetKeys(keypad, keypad->id);
      ReportLoadFailure(status, name);
      return;
    }
  }
  if (!keypad) return;
  // Resetting first removes the labels of the previous set, which the new one may not overwrite.
  resetKeys(keypad, keypad->id);
  AssignLabelsOf(keypad, RunnerProgram());
}

void FunctionSetKeysHoldReports(bool hold) {
  // Cleared before the report below, which would otherwise be stored again instead of shown.
  g_held.hold = hold;
  if (hold || !g_held.pending) return;
  g_held.pending = false;
  // Still the open set: nothing chose another while the report waited.
  if (CalcGetFunctionSetName() == g_held.name) ReportLoadFailure(g_held.status, g_held.name);
}
