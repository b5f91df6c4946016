// Everything the calculator remembers: the operand stack with last X, the
// storage registers, the modes, the open function set, and the volatile run
// state. One process-wide instance, used only from the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/prefs.h"

// ---- Sizes and record identity ----
constexpr int kStackLevels = 16;
constexpr int kLastXLevel = 16;  // last X is addressed as level 16
constexpr int kRegisterCount = 20;
constexpr int kLabelUnits = 8;
constexpr int kFunctionSetNameUnits = 32;
constexpr int kAnnunciatorUnits = 25;
constexpr size_t kCalcStateSize = 984;
constexpr uint16_t kCalcStateVersion = 0x3010;
constexpr uint32_t kCalcCreator = FourCC("nbrQ");
constexpr uint16_t kCalcStatePrefId = 0;

// ---- Status flags (RunState::status) ----
constexpr uint16_t kStatusError = 0x01;      // the last operation failed; X shows "-e-"
constexpr uint16_t kStatusInput = 0x02;      // condition "input"
constexpr uint16_t kStatusOverwrite = 0x04;  // stack lift disabled
constexpr uint16_t kStatusEntry = 0x08;      // a number is being typed
constexpr uint16_t kStatusFreshX = 0x20;     // X not yet used by a financial key
constexpr uint32_t kStatusWholeWord = 511;   // CalcTestStatus(511) returns the flag word

// ---- Preference switches (CalcState::prefFlags) ----
constexpr uint8_t kPrefSumXY = 0x02;
constexpr uint8_t kPrefQuietButtons = 0x04;
constexpr uint8_t kPrefReserved08 = 0x08;  // unused, but saved and loaded
constexpr uint8_t kPrefMoreStack = 0x10;
constexpr uint8_t kPrefFourLevelStack = 0x20;

// ---- Modes ----
constexpr uint32_t kPaymentBegin = 0, kPaymentEnd = 1;
constexpr uint32_t kAngleRadians = 0, kAngleDegrees = 1, kAngleGrads = 2;
constexpr uint32_t kFormatFixed = 0, kFormatScientific = 1, kFormatEngineering = 2;
constexpr uint32_t kBaseHex = 0, kBaseDecimal = 1, kBaseOctal = 2, kBaseBinary = 3;
constexpr uint8_t kDigitsAll = 255;
constexpr int kMinWordSize = 1, kMaxWordSize = 48;

// ---- Key state (RunState::keyState) ----
constexpr uint8_t kShiftNone = 0, kShiftF = 1, kShiftG = 2;
constexpr uint8_t kPrefixNone = 0, kPrefixSto = 1, kPrefixRcl = 2;

// ---- Change notifier channels and the engine's masks on channel 1 ----
constexpr int kChannelEngine = 1;
constexpr int kChannelFunctionSet = 2;
constexpr int kChannelSkin = 3;
constexpr int kChannelCatalogue = 4;
constexpr int kChannelStep = 5;
constexpr int kChannelSteps = 6;
constexpr int kChannelVariable = 7;
constexpr int kChannelCommand = 8;

constexpr uint32_t kChangeStatus = 1;
constexpr uint32_t kChangeKeyState = 2;
constexpr uint32_t kChangeStack = 4;
constexpr uint32_t kChangeRegisters = 8;
constexpr uint32_t kChangeModes = 16;
constexpr uint32_t kChangeBase = 28;  // modes, registers and stack
constexpr uint32_t kChangeAnnunciator = 32;
constexpr uint32_t kChangeEntry = 64;
constexpr uint32_t kChangeRunState = 128;
constexpr uint32_t kChangeSeparators = 256;
constexpr uint32_t kChangeAll = 511;

struct ValueSlot {
  char16_t label[kLabelUnits] = {};  // always empty; kept for the record layout
  double value = 0.0;
};

// The saved record. Held in memory as plain fields; CalcStateToBytes and
// CalcStateFromBytes give the 984-byte little-endian layout.
struct CalcState {
  ValueSlot stack[kStackLevels];
  ValueSlot lastX;
  ValueSlot reg[kRegisterCount];
  uint64_t wordMask;
  uint8_t wordSize;
  uint8_t digits;
  uint8_t userFlags;
  uint8_t prefFlags;
  uint32_t payment;
  uint32_t angleMode;
  uint32_t displayFormat;
  uint32_t base;
  uint16_t functionSetNumber;
  char16_t functionSetName[kFunctionSetNameUnits];
};

struct RunState {
  uint16_t status;
  uint8_t keyState;
  uint8_t savedKeyState;
  char16_t annunciator[kAnnunciatorUnits];
  char16_t decimalSeparator;
  char16_t thousandsSeparator;
};

// ---- Whole state ----
CalcState CalcDefaultState();
// Back to a fresh start: default saved state, zero run state, default
// separators, stack depth from the preference, no entry. For start-up and tests.
void CalcReset();
const CalcState& CalcGetState();
const RunState& CalcGetRunState();
// Replaces the saved part of the state (as after loading) and posts 511.
void CalcSetState(const CalcState& state);

void CalcStateToBytes(const CalcState& state, uint8_t out[kCalcStateSize]);
// False when the bytes cannot be a state record: wrong size, or a mode field
// outside its range (such a record is treated as damaged).
bool CalcStateFromBytes(const uint8_t* data, size_t size, CalcState* state);

// Reads the saved record from the preferences store; the defaults when it is
// missing, of another version or another size, or damaged (then false).
bool CalcLoadState();
// The saved state's 984 bytes as they are written.
void CalcStateRecord(uint8_t out[kCalcStateSize]);
// Writes the record; false with errno set when it could not be written (the
// record stored before is then intact).
bool CalcSaveState();

// ---- Stack ----
int CalcStackDepth();
void CalcSetStackDepth(int depth);  // 4 or 16
void CalcApplyStackPreference();    // depth from kPrefFourLevelStack

double CalcGetLevel(int n);
void CalcFinishEntry();
double CalcGetX();
double CalcGetY();
void CalcSetLevel(int n, double v);
void CalcPush(double v);
double CalcPop();
void CalcRollUp();
void CalcRollDown();
void CalcSwapXY();
// The result of an operation: X <- v with last X saved (or set to last).
// Both enable stack lift, so the next number or push goes above the result.
void CalcSetXSaveLastX(double v);
void CalcSetXAndLastX(double v, double last);
// Why an operation failed: the words shown beside "-e-" for as long as it shows.
enum class CalcError : uint8_t {
  kOther,           // the error status set without a cause (a state restored)
  kDivideByZero,
  kNegative,        // a root, logarithm or power of a negative number
  kZero,            // a logarithm of zero
  kOutOfRange,      // outside the function's domain, or too large to go on
  kUndefined,       // no value (infinity less infinity, a tangent's pole)
  kNoData,          // too few statistics points
  kNoSolution,      // the financial solution does not converge
  kNoLabel,         // a jump or a key to a label the program lacks
  kNoRegister,      // an indirect register or variable that does not exist
  kProgramStep,     // the program's own error step
  kInputCancelled,  // a program's prompt cancelled
  kNoMemory,
};
// Sets the error status. While it is set a later failure keeps the first
// cause, which is the one the user needs.
void CalcSetError(CalcError reason);
// The cause of the error shown (kOther when no error is set).
CalcError CalcGetError();
// "Division by zero", "Out of range", ...
const char16_t* CalcErrorText(CalcError reason);
void CalcSetStatus(uint32_t mask, bool on);
// True (1) when every bit of mask is set; with mask 511 the whole flag word.
uint32_t CalcTestStatus(uint32_t mask);

// ---- Registers ----
double CalcGetRegister(int i);
void CalcSetRegister(int i, double v);
void CalcClearRegisters();
void CalcSwapRegisterBanks();  // R0-R9 <-> R10-R19

// ---- Modes ----
uint32_t CalcGetPayment();
void CalcSetPayment(uint32_t payment);
uint32_t CalcGetAngleMode();
void CalcSetAngleMode(uint32_t mode);
uint32_t CalcGetDisplayFormat();
void CalcSetDisplayFormat(uint32_t format);
uint8_t CalcGetDigits();
void CalcSetDigits(unsigned digits);  // 10 or more stores kDigitsAll
uint8_t CalcGetWordSize();
uint64_t CalcGetWordMask();
// Sizes outside 1 to 48 are refused (false). The mask is replaced only when
// the size changes.
bool CalcSetWordSize(unsigned size);
uint32_t CalcGetBase();
void CalcSetBase(uint32_t base);
uint8_t CalcGetUserFlags();
bool CalcTestUserFlag(int flag);  // 0 to 4
void CalcSetUserFlag(int flag, bool on);
uint8_t CalcGetPrefFlags();
void CalcSetPrefFlags(uint8_t mask, bool on);
uint16_t CalcGetFunctionSetNumber();
std::u16string CalcGetFunctionSetName();
void CalcSetFunctionSet(uint16_t number, const std::u16string& name);

// ---- Run state ----
std::u16string CalcGetAnnunciator();
void CalcSetAnnunciator(const std::u16string& text);  // cut to 24 units
uint8_t CalcGetKeyState();
void CalcSetKeyState(uint8_t keyState);
uint8_t CalcGetSavedKeyState();
void CalcSetSavedKeyState(uint8_t keyState);
uint8_t CalcGetShift();
void CalcSetShift(uint8_t shift);
uint8_t CalcGetPrefix();
void CalcSetPrefix(uint8_t prefix);
uint8_t CalcGetStorageOperator();
void CalcSetStorageOperator(uint8_t op);  // 0 to 15
char16_t CalcGetDecimalSeparator();
char16_t CalcGetThousandsSeparator();
// A no-break space as thousands separator becomes a plain space. Posts 256
// when either separator changes.
void CalcSetSeparators(char16_t decimal, char16_t thousands);
