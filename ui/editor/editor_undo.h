// The editor's undo history: snapshots of the program record (and of what
// the editor shows with it: the selected steps, a rename waiting for the
// editor to be left), taken around each user action rather than by each
// change, so every path that changes the program inside the editor can be
// undone without telling the history anything. Plain C++: nothing here
// knows a window or a program.
//
// The history keeps the present state (what the program was after the last
// action it saw) and, below it, the states before each action: an action
// that changed the program pushes the present state as an undo level and
// becomes the present. Undo hands back the level below and keeps the present
// for redo; a new action forgets what could be redone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// At most this many undo levels and this many bytes of record snapshots
// (undo and redo together) are kept; past either the oldest levels go. A
// record holds at most 64 KiB, so even at that size 128 levels fit.
constexpr size_t kEditorUndoLevels = 200;
constexpr size_t kEditorUndoBytes = size_t{8} << 20;

struct EditorSnapshot {
  std::vector<uint8_t> record;
  // Not part of what counts as a change: where the user was.
  int32_t anchor = -1;  // the selected step, -1 for none
  int32_t end = -1;     // the other end of a range, -1 for one step
  bool renamePending = false;
  std::u16string pendingName;
};

class EditorUndoHistory {
 public:
  explicit EditorUndoHistory(size_t maxLevels = kEditorUndoLevels, size_t maxBytes = kEditorUndoBytes);

  // The editor opened on a program: this is the present and the original
  // (Revert's state); no levels.
  void Reset(EditorSnapshot present);
  // Whether the state differs from the present in its content (record and
  // rename), so an action changed it.
  bool Differs(const uint8_t* record, size_t size, bool renamePending, const std::u16string& pendingName) const;
  // After an action that changed the program: the present state, with the
  // selection it had when the action began, becomes an undo level, and now is
  // the present. run: actions of one run (the typing in one field of one
  // step) give one level together; 0 for an action of its own.
  void Commit(EditorSnapshot now, int32_t anchorBefore, int32_t endBefore, uint32_t run = 0);
  // Takes the state as it is now as the present without a level (a change
  // that is no user's: the check before leaving writing jump offsets).
  void Rebase(EditorSnapshot now);
  // Ends the current run: the next action of that run is a level of its own.
  void EndRun() { run_ = 0; }

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The state to put back, or null when there is none; current gives the
  // selection shown now, kept with the present for redo. The state handed
  // back is the present from then on.
  const EditorSnapshot* Undo(int32_t anchor, int32_t end);
  const EditorSnapshot* Redo(int32_t anchor, int32_t end);

  const EditorSnapshot& Present() const { return present_; }
  const EditorSnapshot& Original() const { return original_; }
  size_t UndoLevels() const { return undo_.size(); }
  size_t RedoLevels() const { return redo_.size(); }
  // Bytes of record snapshots held in undo and redo levels.
  size_t Bytes() const { return bytes_; }

 private:
  void Bound();

  size_t maxLevels_, maxBytes_;
  EditorSnapshot present_, original_;
  std::deque<EditorSnapshot> undo_, redo_;  // the newest last
  size_t bytes_ = 0;
  uint32_t run_ = 0;
};
