// Breakpoint Condition: a small dialog that sets the condition of a step's
// breakpoint ("x>=5", "R03<>0", "A=2"; empty for a plain breakpoint), making
// the breakpoint when the step has none.
#pragma once

#include "host/window.h"

struct Program;

constexpr uint16_t kConditionDialog = 5210;
constexpr uint16_t kConditionPrompt = 5211;
constexpr uint16_t kConditionText = 5212;
constexpr uint16_t kConditionHint = 5213;

// Runs the dialog for the step at index of program: true when OK set the
// breakpoint and its condition. A text that is no condition is refused with
// a beep and the dialog stays.
bool EditBreakpointCondition(HostWindow owner, Program* program, int index);
