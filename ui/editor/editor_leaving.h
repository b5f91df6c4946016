// Leaving the program editor with a program that passed its check (or whose
// failed check the user accepted): what is written to its file, the rename
// Program Details asked for, the catalogue and the open function set.
//
// Nothing is written when nothing changed. A file that went away or was
// changed by another program while the editor had it open is never written
// over without asking. A save or rename that fails keeps the program open,
// as it was, so the editor can stay on it.
#pragma once

#include <string>

#include "platform/status.h"

struct Program;

struct EditorLeaving {
  // The editor's program; set to null the moment it is released, before the
  // catalogue and the open set change (their notices may repaint the rows).
  Program** program = nullptr;
  // The display name Program Details gave, empty for none.
  std::u16string newName;
  // The check passed: the program becomes the open function set (else the
  // built-in set does, so that nothing runs an unchecked program).
  bool valid = true;
  // Questions and failures go to the user; without, the application is
  // ending: the editor's changes are kept whatever the file's state (beside
  // a file changed behind its back, under a new name) and nothing is asked.
  bool interactive = true;
};

// True when the program was closed (and the catalogue and the open set
// follow it); false when the editor must stay open on it, still open and
// unchanged, after the user was told why or chose to go back.
bool EditorLeaveProgram(const EditorLeaving& leaving);

// Why Program Details cannot give a program this display name (it could not
// be a file's name), in words for a message; empty when it can.
std::u16string EditorNameProblem(const std::u16string& displayName);
// The longest display name Program Details takes, its database name
// ("nbrQ" and it) being at most 31 characters.
constexpr size_t kEditorNameMax = 27;
