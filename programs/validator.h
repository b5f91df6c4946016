// The structure check that runs when a program is left in the editor: IF /
// ELSEIF / ELSE / ENDIF and LOOP / END LOOP blocks, EXIT IF, CONTINUE IF and
// the counters' exits, and labels named by GOTO and GOSUB. It writes every
// jump offset, so the interpreter never searches for the end of a block.
#pragma once

#include "programs/program.h"

struct ValidationResult {
  Status status;   // 0, a structure status, ERR_PROG_ACCEPTED_INVALID or ERR_DB_MEMORY
  int errorStep;   // the step to show, or -1
};

// Checks, writes the jump offsets and leaves kProgUnvalidated set on failure
// and clear on success; bytes that are right already are not written, so a
// program that passes as it is stays unmodified. With alerts on, the first problem is shown (alerts 3003-3009); an
// OK answer turns the status into ERR_PROG_ACCEPTED_INVALID. A read-only
// program is not examined (status 0).
ValidationResult ProgramValidate(Program* program, bool showAlerts);

// The alert that reports a structure status (3003-3009), or 0.
uint16_t ValidationAlert(Status status);
