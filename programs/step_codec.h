// How program steps are laid out in the step code: each starts with its
// operation code, and its length and operand places follow from the code.
// Multi-byte operands are big-endian.
#pragma once

#include <cstdint>

constexpr uint8_t kStepEndMarker = 0xFF;
constexpr uint8_t kNoIndex = 255;  // a symbol or string index that is not set

// Codes with operands.
namespace step {
constexpr uint8_t kConstant = 16, kSto = 31, kRcl = 32, kShow = 35, kLabel = 38, kGosub = 39, kGoto = 40,
                  kOnError = 41, kReturn = 42, kStop = 43, kPause = 44, kError = 45, kBeep = 46, kPromptOld = 47,
                  kPrompt = 50, kIf = 51, kElseIf = 52, kElse = 53, kEndIf = 54, kLoop = 55, kExitIf = 56,
                  kContinueIf = 57, kEndLoop = 58, kDecr = 59, kIncr = 60, kSetFlag = 71, kClearFlag = 72,
                  kClearVars = 89, kSkipIf = 74;
}

// Bytes of a step with this code: 0 for the end marker.
int ProgramStepLength(uint8_t code);

// Where a step keeps its jump offset (bytes from the step's start), or -1.
// IF, EXIT IF, CONTINUE IF, DECR and INCR keep it at 4-5; ELSEIF, ELSE and
// END LOOP at 2-3 (byte 1 reserved). An ELSEIF's embedded IF starts at byte 4
// and keeps its own offset at bytes 8-9, relative to the embedded IF.
int JumpOffsetAt(uint8_t code);
constexpr int kEmbeddedIfAt = 4;

// Where the condition sits: byte 1, or byte 5 for ELSEIF (its embedded IF's).
int ConditionAt(uint8_t code);

// Codes whose byte 1 is a string index (=const, SHOW, PROMPT*, PROMPT) and
// a symbol index (LABEL, GOSUB, GOTO, ON ERROR).
bool HasStringIndex(uint8_t code);
bool HasSymbolIndex(uint8_t code);

int16_t ReadOffset(const uint8_t* at);
void WriteOffset(uint8_t* at, int16_t offset);
double ReadStepDouble(const uint8_t* at);
void WriteStepDouble(uint8_t* at, double value);
