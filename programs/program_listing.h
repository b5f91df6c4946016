// The two views of a step that listings draw: its text and its block level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/program.h"

// The register operand as a listing shows it: "5", "A", "x", "stk4", and in
// parentheses when indirect.
std::u16string RegisterOperandText(uint8_t operand);

// The number every listing gives the step at index: counted from 1, three
// digits ("001") and plain decimal from 1000 on.
std::u16string ProgramStepNumber(int index);

// The listing text of the step at position ("sto + 5", "label  FUN1",
// "if x>0", "=1.5" with the user's separators ...).
std::u16string ProgramStepText(const Program* program, uint32_t position);

// The nesting level of step index for indentation: IF and LOOP open a level,
// ELSEIF and ELSE stand one level out, ENDIF and END LOOP close it.
int ProgramStepLevel(Program* program, int index);
// The levels of every step, as ProgramStepLevel gives them, in one pass: for
// whole listings, where a lookup per step would walk the program again each time.
std::vector<int> ProgramStepLevels(Program* program);
