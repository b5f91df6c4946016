// The Program Details dialog (5600) of the editor: the program's name and
// whether it emulates the classic four-level stack. A new name is only
// recorded here; the database is renamed when the editor is left.
#pragma once

#include "host/window.h"

struct Program;

// Runs the dialog over owner for the editor's program; true when OK closed
// it (the stack setting applied and a rename recorded when the name
// changed). A name another function set has already keeps the dialog open.
bool EditorDetails(HostWindow owner, Program* program);
