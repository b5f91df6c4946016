/*
 * Keeps whole snapshots and moves them between the present, the undo levels and the redo levels.
 * bytes_ counts the records in the two queues but not those of present_ and original_, so each
 * push adds a size and each removal takes one off. Reset comes first; after that Commit, Undo and
 * Redo each replace the present.
 */
#include "ui/editor/editor_undo.h"

#include <cstring>
#include <utility>

EditorUndoHistory::EditorUndoHistory(size_t maxLevels, size_t maxBytes)
    : maxLevels_(maxLevels < 1 ? 1 : maxLevels), maxBytes_(maxBytes) {}

void EditorUndoHistory::Reset(EditorSnapshot present) {
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
  run_ = 0;
  original_ = present;
  present_ = std::move(present);
}

bool EditorUndoHistory::Differs(const uint8_t* record, size_t size, bool renamePending,
                                const std::u16string& pendingName) const {
  // Sizes are compared first, so memcmp never reads past the shorter record.
  if (size != present_.record.size() || (size && std::memcmp(record, present_.record.data(), size) != 0)) return true;
  return renamePending != present_.renamePending || (renamePending && pendingName != present_.pendingName);
}

void EditorUndoHistory::Commit(EditorSnapshot now, int32_t anchorBefore, int32_t endBefore, uint32_t run) {
  for (const EditorSnapshot& s : redo_) bytes_ -= s.record.size();
  redo_.clear();
  // The next action of the same run changes the level its first one made.
  if (run == 0 || run != run_ || undo_.empty()) {
    present_.anchor = anchorBefore;
    present_.end = endBefore;
    // Counted before the move, which leaves present_ without its record.
    bytes_ += present_.record.size();
    undo_.push_back(std::move(present_));
  }
  run_ = run;
  present_ = std::move(now);
  Bound();
}

void EditorUndoHistory::Rebase(EditorSnapshot now) { present_ = std::move(now); }

const EditorSnapshot* EditorUndoHistory::Undo(int32_t anchor, int32_t end) {
  if (undo_.empty()) return nullptr;
  // Ends the run, so typing on in the same field after an undo makes a new level.
  run_ = 0;
  present_.anchor = anchor;
  present_.end = end;
  bytes_ += present_.record.size();
  bytes_ -= undo_.back().record.size();
  redo_.push_back(std::move(present_));
  present_ = std::move(undo_.back());
  undo_.pop_back();
  return &present_;
}

const EditorSnapshot* EditorUndoHistory::Redo(int32_t anchor, int32_t end) {
  if (redo_.empty()) return nullptr;
  run_ = 0;
  present_.anchor = anchor;
  present_.end = end;
  bytes_ += present_.record.size();
  bytes_ -= redo_.back().record.size();
  undo_.push_back(std::move(present_));
  present_ = std::move(redo_.back());
  redo_.pop_back();
  return &present_;
}

void EditorUndoHistory::Bound() {
  // The oldest go first, and a single record above maxBytes_ leaves no undo level at all. Commit
  // has emptied redo_ by now, so the bytes are those of undo_ alone.
  while (!undo_.empty() && (undo_.size() > maxLevels_ || bytes_ > maxBytes_)) {
    bytes_ -= undo_.front().record.size();
    undo_.pop_front();
  }
}
