// The editor's undo history on its own: levels pushed by the actions that
// changed something, runs of one field's typing as one level, undo and redo
// handing back each state exactly, the bounds on levels and bytes, and the
// original state kept for Revert whatever was dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/editor/editor_undo.h"

namespace {

EditorSnapshot State(std::vector<uint8_t> record, int32_t anchor = -1, std::u16string name = {}) {
  EditorSnapshot s;
  s.record = std::move(record);
  s.anchor = anchor;
  s.renamePending = !name.empty();
  s.pendingName = std::move(name);
  return s;
}

// What the history's present is, as the bytes it holds.
std::vector<uint8_t> Now(const EditorUndoHistory& h) { return h.Present().record; }

TEST(EditorUndoHistory, UndoAndRedoWalkTheStatesBackAndForth) {
  EditorUndoHistory h;
  h.Reset(State({1}, 0));
  const std::vector<std::vector<uint8_t>> states = {{1, 2}, {1, 2, 3}, {9}, {}};
  for (size_t i = 0; i < states.size(); ++i) h.Commit(State(states[i], static_cast<int32_t>(i + 1)), static_cast<int32_t>(i), -1);
  EXPECT_EQ(h.UndoLevels(), 4u);
  // Back to the start, each level with the selection its action began with.
  for (size_t i = states.size(); i-- > 0;) {
    const EditorSnapshot* s = h.Undo(static_cast<int32_t>(i + 1), -1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->record, i == 0 ? std::vector<uint8_t>{1} : states[i - 1]);
    EXPECT_EQ(s->anchor, static_cast<int32_t>(i));
  }
  EXPECT_EQ(h.Undo(0, -1), nullptr);
  // And forward again, each with the selection it was left with.
  for (size_t i = 0; i < states.size(); ++i) {
    const EditorSnapshot* s = h.Redo(static_cast<int32_t>(i), -1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->record, states[i]);
    EXPECT_EQ(s->anchor, static_cast<int32_t>(i + 1));
  }
  EXPECT_EQ(h.Redo(0, -1), nullptr);
  // A new action after an undo forgets what could be redone.
  h.Undo(4, -1);
  h.Commit(State({7}), 3, -1);
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.Undo(0, -1)->record, states[2]);
}

TEST(EditorUndoHistory, ChangesAreTheRecordAndTheRenameNotTheSelection) {
  EditorUndoHistory h;
  h.Reset(State({1, 2, 3}, 0));
  struct Case {
    std::vector<uint8_t> record;
    std::u16string name;
    bool differs;
  };
  const Case cases[] = {
      {{1, 2, 3}, u"", false},  {{1, 2, 4}, u"", true},  {{1, 2}, u"", true},
      {{1, 2, 3, 0}, u"", true}, {{1, 2, 3}, u"New", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(h.Differs(c.record.data(), c.record.size(), !c.name.empty(), c.name), c.differs);
  h.Commit(State({1, 2, 3}, 0, u"New"), 0, -1);
  EXPECT_FALSE(h.Differs(Now(h).data(), 3, true, u"New"));
  EXPECT_TRUE(h.Differs(Now(h).data(), 3, true, u"Newer"));
  const EditorSnapshot* back = h.Undo(0, -1);
  EXPECT_FALSE(back->renamePending);
}

// The keystrokes of one run give one level; another run, an undo or a run
// ended in between start a new one.
TEST(EditorUndoHistory, ARunOfTypingIsOneLevel) {
  EditorUndoHistory h;
  h.Reset(State({0}));
  h.Commit(State({1}), 0, -1, 7);
  h.Commit(State({2}), 0, -1, 7);
  h.Commit(State({3}), 0, -1, 7);
  EXPECT_EQ(h.UndoLevels(), 1u);
  h.Commit(State({4}), 0, -1, 8);
  h.EndRun();
  h.Commit(State({5}), 0, -1, 8);
  h.Commit(State({6}), 0, -1);
  h.Commit(State({7}), 0, -1);
  EXPECT_EQ(h.UndoLevels(), 5u);
  const std::vector<std::vector<uint8_t>> back = {{6}, {5}, {4}, {3}, {0}};
  for (const auto& expected : back) EXPECT_EQ(h.Undo(0, -1)->record, expected);
  // After an undo the same run starts afresh.
  h.Redo(0, -1);
  h.Commit(State({8}), 0, -1, 7);
  h.Commit(State({9}), 0, -1, 7);
  EXPECT_EQ(h.Undo(0, -1)->record, std::vector<uint8_t>{3});
}

TEST(EditorUndoHistory, LevelsAndBytesAreBounded) {
  struct Case {
    size_t levels, bytes, recordSize, actions;
    size_t keptLevels;
  };
  const Case cases[] = {
      {kEditorUndoLevels, kEditorUndoBytes, 100, 250, kEditorUndoLevels},
      {kEditorUndoLevels, kEditorUndoBytes, 65535, 250, kEditorUndoBytes / 65535},
      {10, 1000, 100, 25, 10},
      {10, 1000, 300, 25, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, " << c.bytes << " bytes, records of " << c.recordSize);
    EditorUndoHistory h(c.levels, c.bytes);
    h.Reset(State(std::vector<uint8_t>(c.recordSize, 0)));
    for (size_t i = 1; i <= c.actions; ++i) h.Commit(State(std::vector<uint8_t>(c.recordSize, static_cast<uint8_t>(i))), 0, -1);
    EXPECT_EQ(h.UndoLevels(), c.keptLevels);
    EXPECT_LE(h.Bytes(), c.bytes);
    EXPECT_EQ(h.Bytes(), c.keptLevels * c.recordSize);
    // The newest levels are the ones kept: undo walks back through them.
    for (size_t k = 1; k <= c.keptLevels; ++k)
      EXPECT_EQ(h.Undo(0, -1)->record[0], static_cast<uint8_t>(c.actions - k));
    EXPECT_EQ(h.Undo(0, -1), nullptr);
    // The original stays for Revert.
    EXPECT_EQ(h.Original().record, std::vector<uint8_t>(c.recordSize, 0));
    // Undone levels wait for redo inside the same bound.
    EXPECT_EQ(h.RedoLevels(), c.keptLevels);
    EXPECT_LE(h.Bytes(), c.bytes);
  }
  // At least a hundred levels of the largest record a program can have.
  EXPECT_GE(kEditorUndoBytes / 65535, 100u);
}

// Rebase takes a state without a level (the check before leaving writes jump
// offsets); Reset forgets everything and takes a new original.
TEST(EditorUndoHistory, RebaseAndReset) {
  EditorUndoHistory h;
  h.Reset(State({1}));
  h.Commit(State({2}), 0, -1);
  h.Rebase(State({2, 0}));
  EXPECT_EQ(h.UndoLevels(), 1u);
  EXPECT_FALSE(h.Differs(Now(h).data(), 2, false, u""));
  EXPECT_EQ(h.Undo(0, -1)->record, std::vector<uint8_t>{1});
  EXPECT_EQ(h.Redo(0, -1)->record, (std::vector<uint8_t>{2, 0}));
  h.Reset(State({5}));
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.Bytes(), 0u);
  EXPECT_EQ(h.Original().record, std::vector<uint8_t>{5});
}

}  // namespace
