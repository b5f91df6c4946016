// The debugger's Call view: where the program stands and each return
// position of the GOSUBs it is in, with the label each lies under, and below
// each the loops around it with their counters' values.
#pragma once

#include <string>

// Rows: a row per level (0 where the program stands, then each return
// position, innermost first), each followed by a row per enclosing loop.
int CallStackViewRows();
// A row's name ("0", "1" ... for a level, "lp" for a loop), its value as
// drawn ("012 SQ": the step number and the label; "011 0=2": the LOOP's step,
// the counter and its value) and the whole of it in words for its tip.
std::u16string CallStackViewName(int row);
std::u16string CallStackViewValue(int row);
std::u16string CallStackViewTip(int row);
