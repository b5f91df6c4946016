// A condition a breakpoint may carry: the run stops there only when X, a
// register or a program variable compares with a number as one of the
// comparison conditions of program steps says ("x<>y" ... "x>=y", the number
// standing for y). Kept with the program's breakpoints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Program;

enum class BreakOn : uint8_t {
  kAlways = 0,    // a plain breakpoint
  kX = 1,         // stack level X
  kRegister = 2,  // R0-R19
  kVariable = 3,  // program variable 0-1023 (A-Z first)
};

// The comparisons are the program conditions of these numbers.
constexpr uint8_t kFirstComparison = 8;  // "x<>y"
constexpr uint8_t kLastComparison = 13;  // "x>=y"
constexpr int kBreakRegisters = 20;
constexpr int kBreakVariables = 1024;

struct BreakpointCondition {
  BreakOn subject = BreakOn::kAlways;
  uint16_t index = 0;      // the register or variable
  uint8_t comparison = 9;  // "x=y"
  double value = 0;
  bool operator==(const BreakpointCondition&) const = default;
};

// A subject the program has, a comparison of the list, a number that is one.
bool BreakpointConditionValid(const BreakpointCondition& c);
// The comparison of condition number comparison with a for X and b for Y.
bool BreakpointCompare(uint8_t comparison, double a, double b);
// Whether the run stops: always for a plain breakpoint; otherwise when the
// subject's value now compares as asked. X is the level as it stands (a
// number being keyed is not finished by looking at it).
bool BreakpointConditionHolds(const BreakpointCondition& c, Program* program);

// As the step list and the dialog show it: "x>=5", "R03<>0", "A=2",
// "V30<1"; empty for a plain breakpoint.
std::u16string BreakpointConditionText(const BreakpointCondition& c);
// Reads what BreakpointConditionText writes, spaces allowed around its parts:
// "x" the stack's X, "R0".."R19" (or "R00"), "A".."Z" and "V0".."V1023" the
// variables, one of the comparisons, a number in the locale's form. Empty
// text is a plain breakpoint. False (c untouched) for anything else.
bool BreakpointConditionParse(const std::u16string& text, BreakpointCondition* c);
// The comparison alone: "<>", "=", "<", "<=", ">", ">=".
std::u16string BreakpointComparisonText(uint8_t comparison);

// Stored form, big-endian: subject, comparison, index (2 bytes), value (an
// IEEE double, 8 bytes).
constexpr size_t kBreakpointConditionBytes = 12;
void BreakpointConditionPut(uint8_t* out, const BreakpointCondition& c);
// False (c untouched) for bytes that make no valid condition.
bool BreakpointConditionGet(const uint8_t* in, BreakpointCondition* c);
