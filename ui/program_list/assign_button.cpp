// Stands in for the Assign Button dialog until its module is merged, which
// replaces this file: no position is ever chosen, so the editor's Button
// selector changes nothing.
#include "ui/program_list/assign_button.h"

bool AssignButton(HostWindow, uint8_t, uint8_t*) { return false; }
