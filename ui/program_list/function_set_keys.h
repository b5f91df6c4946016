// Programs on the keys: a label step may carry a keypad position, and when
// its function set is the open one the label shows on that key, in that
// shift level, and the key runs the program from the label. Also the grid of
// assignable keys and the text of a position for the editor.
#pragma once

#include <cstdint>
#include <string>

#include "ui/keypad/keypad.h"

struct Program;

// A position byte: row in bits 0-2, column in bits 3-5 (1-6 each; 0 for
// none), the shift level in bits 6-7.
constexpr uint8_t kLevelUnshifted = 0x40;
constexpr uint8_t kLevelF = 0x00;
constexpr uint8_t kLevelG = 0x80;
constexpr uint16_t kUserKeyBase = 0x2700;  // + symbol index: runs from that label

struct ButtonCell {
  const char16_t* name;
  uint8_t identity;  // the unshifted operation that finds the key on a keypad
  int8_t key;        // the key's index in keypad 1000, -1 for none
};
// The cell at row, column (1-6 each); null outside the grid.
const ButtonCell* ButtonCellAt(int row, int column);
inline int PositionRow(uint8_t position) { return position & 7; }
inline int PositionColumn(uint8_t position) { return (position >> 3) & 7; }
inline uint8_t PositionLevel(uint8_t position) { return position & 0xC0; }
// The keypad slot of a level: f 0, g 1, unshifted 2.
uint32_t PositionSlot(uint8_t position);
// "no button", or "f ", "g " or nothing, then the cell's name.
std::u16string PositionText(uint8_t position);

// What putting a set on the keys needs from the application.
struct FunctionSetKeysHooks {
  // Alert 3010's OK: opens the editor on the set, returning to the
  // calculator; true when it opened.
  bool (*openEditor)(const std::u16string& functionSetName) = nullptr;
};
void FunctionSetKeysSetHooks(const FunctionSetKeysHooks& hooks);

// Loads the open function set for running and puts its labels on the
// keypad; the built-in set gives the keypad its own keys back. A set that
// cannot be loaded is reported and the built-in set becomes the open one. A
// program already loaded that is the open set stays loaded as it is (its run
// mode, position and breakpoints survive).
void ApplyFunctionSet(Keypad* keypad);

// While held (the start, before the window shows), a set that cannot be
// loaded is reported only when the hold ends, so the box opens over the
// calculator instead of alone at a corner of the screen; what the answer
// decides (the built-in set, or the editor) also waits until then.
void FunctionSetKeysHoldReports(bool hold);

// Puts the labels of a program (its label table built) on the keys their
// positions name: each key runs, or records a call of, its label.
void FunctionSetAssignLabels(Keypad* keypad, Program* program);

// Closes the program loaded for running, if any (RunnerUnload: what its runs
// stored goes back into its file). When that cannot be written (another
// program kept the file busy, a full disk), says so, naming the program and
// why: in an alert, or on standard error when the application is ending and
// no box may hold it up.
void UnloadRunner(bool interactive = true);
