// Steps on the desktop clipboard as program text: copying puts the selected
// steps there as the lines numbrel-cli export writes, pasting reads lines as
// numbrel-cli import does and inserts the steps they describe, or tells the
// wrong lines by number and inserts nothing.
#pragma once

#include "ui/editor/editor_selection.h"

struct Program;

// The steps' lines onto the clipboard; false when there are none.
bool EditorCopySteps(Program* program, StepRange steps);
// Inserts the clipboard's steps before index and returns how many went in:
// 0 when the clipboard holds no text (the error sound), when a line is wrong
// or the program has no room (a message over owner names the lines).
int EditorPasteSteps(Program* program, int index, void* owner);
