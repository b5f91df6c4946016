// The operation table: every key, keyboard character and program step is an
// operation code from 0 to 163. The numbering is stored in program files and
// skins, so it never changes. CalcExecute is the engine's single entry point.
#pragma once

#include <cstdint>
#include <string>

constexpr int kOperationCount = 164;
constexpr uint8_t kOperationNone = 255;

// Codes named by other modules.
namespace op {
constexpr uint8_t kDigit0 = 0, kHexA = 10, kHexF = 15, kConstant = 16, kPoint = 17, kEex = 18,
                  kChs = 19, kNop = 20, kEnter = 21, kRollUp = 22, kRollDown = 23, kDrop = 24,
                  kSwapXY = 25, kClearRegisters = 26, kSwapBanks = 27, kClx = 28, kUndo = 29,
                  kLastX = 30, kStoStep = 31, kRclStep = 32, kStoKey = 33, kRclKey = 34,
                  kLabel = 38, kStop = 43, kError = 45, kClearStack = 61, kCancelShift = 90,
                  kShiftF = 91, kShiftG = 92, kAdd = 93, kSubtract = 94, kMultiply = 95,
                  kDivide = 96, kLn1p = 101, kPi = 109, kStatsPlus = 155;
}

enum OperationClass : uint8_t {
  kClassPlain,        // the handler takes and stores its operands itself
  kClassStep,         // the handler receives the program step
  kClassFlow,         // the handler receives the step and returns where to continue
  kClassUnary,        // X -> f(X), old X to last X, unless the handler set the error
  kClassPositive,     // as unary, but X <= 0 is an error (X <= -1 for ln1p)
  kClassInverseTrig,  // as unary with |X| <= 1 (except arc tangent), result in the angle unit
  kClassTrig,         // f(X, angle unit), unless the handler set the error
  kClassBinary,       // pops X; f(x, y) replaces Y; x to last X; the stack is restored on error
  kClassNone,         // reserved: does nothing
};

struct OperationName {
  const char* keyword;  // program keyword; empty for key-only codes
  const char* label;    // key label; a backslash draws the next character from the symbol font
  const char* format;   // program text with %s placeholders; empty when the keyword is the text
  OperationClass cls;
};

const OperationName& OperationNameOf(int code);
OperationClass OperationClassOf(int code);

using PlainHandler = void (*)();
using StepHandler = void (*)(const uint8_t* step);
using FlowHandler = int (*)(const uint8_t* step);
using UnaryHandler = double (*)(double x);                   // unary, positive, inverse-trig (radians)
using TrigHandler = double (*)(double x, uint32_t angleMode);
using BinaryHandler = double (*)(double x, double y);       // x is the former X, y the former Y

// Installs a handler. False (and nothing installed) when the code's class does
// not take that kind of handler. Codes without a handler do nothing.
bool OperationSetPlain(int code, PlainHandler handler);
bool OperationSetStep(int code, StepHandler handler);
bool OperationSetFlow(int code, FlowHandler handler);
bool OperationSetUnary(int code, UnaryHandler handler);
bool OperationSetTrig(int code, TrigHandler handler);
bool OperationSetBinary(int code, BinaryHandler handler);
// Drops every installed handler and installs the engine's own again (tests).
void OperationsReset();

// Executes one operation. step points at the code byte and the step's argument
// bytes (a key press passes a one-byte step). Failures show only as the error
// status. Returns the flow handler's result for flow codes, otherwise -1.
int CalcExecute(const uint8_t* step);
// True when the code is carried out while a STO or RCL prefix is pending.
bool OperationAllowedWithPrefix(int code);

// Texts for display. A label or keyword equal to "\." shows the locale's
// decimal separator after the backslash.
std::u16string OperationLabel(int code);
std::u16string OperationKeyword(int code);
std::u16string OperationText(int code);  // the format when there is one, else the keyword

// Code 155 is labelled "R/S" while a program is loaded and stopped; the
// interpreter installs the query that tells.
void OperationSetProgramStoppedQuery(bool (*query)());

// The program editor's picker: 0 "All", 1 "Numeric", 2 "Reg & Stack",
// 3 "Control Flow", 4 "Display", 5 "Math", 6 "Trig", 7 "Financial",
// 8 "Statistics", 9 "Obsolete".
constexpr int kCategoryCount = 10;
int CategoryCount(int category);
// kOperationNone when the position is outside the list.
int CategoryMember(int category, int position);
