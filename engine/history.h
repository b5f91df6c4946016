// Undo, redo and the tape of the calculator: one level for each operation a
// user completes (a key's operation, a finished number, a paste, a change of
// the preferences, a whole program run), whatever front end dispatched it.
// The front ends bracket each user operation with HistoryBegin and
// HistoryEnd; program steps and the engine's own calls are never levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/calc_state.h"

constexpr size_t kHistoryMaxLevels = 200;
constexpr size_t kTapeMaxEntries = 1000;
// A level: the saved state record and the stack-lift and financial-X status
// bits, which the record does not hold but the next key depends on.
constexpr size_t kHistorySnapshotSize = kCalcStateSize + 2;
// The bytes a level takes in memory (its snapshot and its number).
size_t HistoryBytesPerLevel();

struct TapeEntry {
  uint64_t id = 0;        // the level's number, counted from 1 since the tape began
  std::u16string text;    // "12 ENTER", "3 ÷", "STO 1", "run LOAN"
  double x = 0;           // X after the operation
  bool showsX = false;    // X changed: the tape shows " → X"
  bool undone = false;    // taken back by Undo; Redo brings it again
};

// Forgets every level and the tape (start-up, tests).
void HistoryReset();
// Off, HistoryBegin and HistoryEnd do nothing: the benchmark's baseline.
void HistorySetEnabled(bool enabled);

// Before a user operation. Calls nest: only the outermost pair counts. While
// a number is being keyed the state before its first digit stays the one an
// undo returns to.
void HistoryBegin();
// After it. code is the operation the key carried (its name goes on the
// tape; shifts say nothing); words, when not empty, name it instead ("Paste",
// "run LOAN"). A level is kept only when the state changed and no number is
// still being keyed; a pending shift or prefix keeps the words for the key
// that completes it ("STO" then "1": "STO 1").
void HistoryEnd(int code, const std::u16string& words = {});

// Undo: while a number is keyed, cancels it (the state before its first
// digit); else goes back one level. False when there was nothing to undo.
bool HistoryUndo();
// Redo: a number being keyed is cancelled first. False with nothing to redo.
bool HistoryRedo();
bool HistoryCanUndo();
bool HistoryCanRedo();
size_t HistoryUndoCount();
size_t HistoryRedoCount();

// The tape, oldest first; undone entries stay at its end until the next
// operation replaces them.
const std::vector<TapeEntry>& HistoryTape();
void HistoryClearTape();
// Whether "Back to here" can reach the state after that entry.
bool HistoryCanGoBackTo(size_t index);
// Undoes (or redoes, for an undone entry) until that entry is the last in
// effect. False, changing nothing, when the levels do not reach it.
bool HistoryGoBackTo(size_t index);

// The short name of an operation a built-in key carries ("÷", "x⇄y", "CBRT"),
// shared by the tape and the keys' tips; null for one outside that table.
const char16_t* OperationShortName(int code);
// An operation's name as a desktop user reads it: "÷", "x⇄y", "STO", "sqrt".
std::u16string HistoryOperationName(int code);
// X as the current display format shows it, with a true minus sign.
std::u16string HistoryFormatX(double x);
// An entry as the tape lists it: "3 ÷ → 4".
std::u16string TapeEntryLine(const TapeEntry& entry);
// The whole tape as text, one entry a line.
std::u16string HistoryTapeText();

// ---- Kept across restarts ----
// The levels and the tape (its last kTapeMaxEntries entries) as bytes, and
// back. HistoryFromBytes changes nothing and returns false for bytes that are
// not a whole, undamaged record.
std::vector<uint8_t> HistoryToBytes();
bool HistoryFromBytes(const uint8_t* data, size_t size);
constexpr uint16_t kHistoryPrefId = 1;
constexpr uint16_t kHistoryVersion = 1;
// Through the preferences store, beside the state record. Load returns false
// (and keeps nothing) when the record is missing or damaged; save reports a
// failed write with errno. A save is skipped when nothing changed since the
// last load or save.
bool HistoryLoad();
bool HistorySave();
