/*
 * Answers layout questions from a step's operation code alone and converts big-endian operands to
 * and from native values. Lengths come from a table filled at compile time; offset and condition
 * places have their own switches, which must agree with those lengths.
 */
#include "programs/step_codec.h"

#include "host/sys/byte_order.h"

namespace {
constexpr int LengthOf(uint8_t code) {
  switch (code) {
    // ELSEIF has 4 bytes before its embedded 6-byte IF; a constant has code, string index and an
    // 8-byte double.
    case step::kConstant: case step::kElseIf: return 10;
    case step::kSto: case step::kLabel: case step::kElse: case step::kEndLoop: case step::kSkipIf: return 4;
    case step::kRcl: case step::kShow: case step::kGosub: case step::kGoto: case step::kOnError:
    case step::kPromptOld: case step::kPrompt: case step::kSetFlag: case step::kClearFlag: return 2;
    case step::kIf: case step::kExitIf: case step::kContinueIf: case step::kDecr: case step::kIncr: return 6;
    case kStepEndMarker: return 0;
    // Unlisted codes count as one byte, so a walk by lengths stands still only at the end marker.
    default: return 1;
  }
}

// A table rather than the switch: the interpreter asks for every step it runs.
struct LengthTable {
  uint8_t length[256];
  constexpr LengthTable() : length{} {
    // The counter is an int because a uint8_t would wrap at 255 and never end the loop.
    for (int code = 0; code < 256; ++code) length[code] = static_cast<uint8_t>(LengthOf(static_cast<uint8_t>(code)));
  }
};
constexpr LengthTable kLengths;
}  // namespace

int ProgramStepLength(uint8_t code) { return kLengths.length[code]; }

int JumpOffsetAt(uint8_t code) {
  switch (code) {
    case step::kIf: case step::kExitIf: case step::kContinueIf: case step::kDecr: case step::kIncr: return 4;
    case step::kElseIf: case step::kElse: case step::kEndLoop: return 2;
    default: return -1;
  }
}

int ConditionAt(uint8_t code) {
  switch (code) {
    case step::kElseIf: return 5;
    case step::kIf: case step::kExitIf: case step::kContinueIf: case step::kSkipIf: return 1;
    default: return -1;
  }
}

bool HasStringIndex(uint8_t code) {
  return code == step::kConstant || code == step::kShow || code == step::kPromptOld || code == step::kPrompt;
}

// Relies on these four codes being consecutive, 38 to 41.
bool HasSymbolIndex(uint8_t code) { return code >= step::kLabel && code <= step::kOnError; }

// The cast restores the sign for backward jumps: bytes FF F6 give 65526, which becomes -10.
int16_t ReadOffset(const uint8_t* at) { return static_cast<int16_t>(bytes::GetBE16(at)); }
void WriteOffset(uint8_t* at, int16_t offset) { bytes::PutBE16(at, static_cast<uint16_t>(offset)); }
double ReadStepDouble(const uint8_t* at) { return bytes::GetBEDouble(at); }
void WriteStepDouble(uint8_t* at, double value) { bytes::PutBEDouble(at, value); }
