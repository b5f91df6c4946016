/*
 * Keeps the calculator's stack, registers, modes and run state in one global engine and posts
 * change masks to the notifier as they change. A number reaches the stack either directly, through
 * a push or a store, or from typing, in which case it stays in the entry until CalcFinishEntry
 * moves it into X. The overwrite status bit decides whether that number lifts the stack or
 * replaces X, and storing an operation's result clears it. Readers of the whole state go through
 * Canonical, which undoes the ring, and saving and loading convert that ordered state to and from
 * a fixed byte record. CalcStateFromBytes checks the ranges of a stored record, and the mode
 * setters keep to the same ranges.
 */
#include "engine/calc_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/entry.h"
#include "engine/notifier.h"
#include "host/sys/byte_order.h"
#include "platform/prefs.h"

namespace {

struct Engine {
  CalcState state;
  RunState run;
  // Must stay a power of two, because depth - 1 serves as the index mask. CalcSetStackDepth allows
  // just 4 and 16.
  int depth = kStackLevels;
  // The levels below the depth form a ring: level n lives in
  // state.stack[(base + n) & (depth - 1)], so a push, pop or roll moves one
  // index instead of every slot. Whoever reads the state as a whole sees it
  // put back in order first (Canonical).
  int base = 0;
  // Has meaning only while kStatusError is set in run.status; CalcGetError checks that bit before
  // returning it.
  CalcError error = CalcError::kOther;
};

constexpr CalcState DefaultState() {
  CalcState s{};
  // The mask must agree with wordSize: 32 one bits for 32. CalcSetWordSize recomputes it only when
  // the size changes, so a mismatch here would last.
  s.wordMask = 0xFFFFFFFFull;
  s.wordSize = 32;
  s.digits = kDigitsAll;
  s.userFlags = 0;
  s.prefFlags = kPrefSumXY | kPrefReserved08;
  s.payment = kPaymentEnd;
  s.angleMode = kAngleDegrees;
  s.displayFormat = kFormatFixed;
  s.base = kBaseDecimal;
  s.functionSetNumber = 0;
  constexpr char16_t kBuiltIn[] = u"nbrQNumbrel Pro";
  // Stops before the literal's terminator; the zeroed state already supplies the one UnitsToString
  // looks for.
  for (size_t i = 0; i + 1 < std::size(kBuiltIn); ++i) s.functionSetName[i] = kBuiltIn[i];
  return s;
}

constexpr Engine MakeEngine() {
  Engine e{DefaultState(), RunState{}, kStackLevels, 0, CalcError::kOther};
  e.run.decimalSeparator = u'.';
  e.run.thousandsSeparator = u',';
  return e;
}

// The one engine, complete before any code runs (constant-initialised), so
// the accessors every key and program step calls are a plain load.
constinit Engine g_engine = MakeEngine();

inline Engine& E() { return g_engine; }

void Post(uint32_t mask) { NotifyPost(kChannelEngine, mask); }

// Maps a level to its storage. Last X has its own field, levels below the depth go through the
// ring, and levels from the depth up sit at their own index. With depth 4 and base 3, level 2 is
// at (3 + 2) & 3 = slot 1, while level 6 is at slot 6. There is no range check, so callers pass 0
// to 16.
ValueSlot& Slot(int n) {
  Engine& e = E();
  if (n == kLastXLevel) return e.state.lastX;
  if (n < e.depth) return e.state.stack[(e.base + n) & (e.depth - 1)];
  return e.state.stack[n];
}

// Puts the ring back in level order, for readers of the whole state and
// before the depth changes.
CalcState& Canonical() {
  Engine& e = E();
  if (e.base != 0) {
    // Only the first depth slots take part: with a depth of 4, slots 4 to 15 are outside the ring
    // and already in place.
    std::rotate(e.state.stack, e.state.stack + e.base, e.state.stack + e.depth);
    e.base = 0;
  }
  return e.state;
}

// Clears then sets status bits with one notice: a push, pop or roll changes
// two of them at once.
void UpdateStatus(uint32_t clear, uint32_t set) {
  RunState& run = E().run;
  const uint16_t before = run.status;
  const uint16_t after = static_cast<uint16_t>((before & ~clear) | set);
  if (after == before) return;
  run.status = after;
  Post(((after ^ before) & kStatusError) ? kChangeStatus | kChangeStack : kChangeStatus);
}

// Writes without a notice or a status change, so that callers can store several values and then
// post once. The label is emptied because slots are kept unlabelled.
void StoreSlot(int n, double v) {
  ValueSlot& slot = Slot(n);
  slot.label[0] = 0;
  slot.value = v;
}

void CopyUnits(char16_t* dst, int capacity, const std::u16string& src, size_t maxUnits) {
  size_t n = std::min(src.size(), maxUnits);
  n = std::min(n, static_cast<size_t>(capacity - 1));
  // Zeroing the whole field removes the tail of a longer earlier text and leaves a terminator
  // after the copied units.
  std::fill(dst, dst + capacity, u'\0');
  std::copy(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(n), dst);
}

std::u16string UnitsToString(const char16_t* units, int capacity) {
  std::u16string out;
  for (int i = 0; i < capacity && units[i]; ++i) out.push_back(units[i]);
  return out;
}

// A slot takes 8 label units of 2 bytes plus an 8-byte double, 24 in all. Sixteen levels end at
// 384, where last X starts; the registers start at 408 and end at 408 + 20 * 24 = 888, where the
// word mask follows.
constexpr size_t kSlotSize = 24;
constexpr size_t kLastXOffset = 384;
constexpr size_t kRegOffset = 408;

void PutSlot(uint8_t* p, const ValueSlot& slot) {
  for (int i = 0; i < kLabelUnits; ++i) bytes::PutLE16(p + 2 * i, slot.label[i]);
  bytes::PutLEDouble(p + 16, slot.value);
}

void GetSlot(const uint8_t* p, ValueSlot* slot) {
  for (int i = 0; i < kLabelUnits; ++i) slot->label[i] = bytes::GetLE16(p + 2 * i);
  slot->value = bytes::GetLEDouble(p + 16);
}

}  // namespace

// ---------------------------------------------------------------------------
// Whole state

CalcState CalcDefaultState() { return DefaultState(); }

void CalcReset() {
  // The depth is 16 again at this point; applying the preference afterwards makes it follow the
  // default flags.
  E() = MakeEngine();
  EntryReset();
  CalcApplyStackPreference();
}

// Returns the live state, not a copy. Its stack is in level order only until the next push, pop or
// roll moves the base again.
const CalcState& CalcGetState() { return Canonical(); }
const RunState& CalcGetRunState() { return E().run; }

void CalcSetState(const CalcState& state) {
  E().state = state;
  // A given state is in level order, so the base must be zero before the preference is applied.
  // Otherwise Canonical, called from there, would rotate the new levels by the old offset.
  E().base = 0;
  CalcApplyStackPreference();
  Post(kChangeAll);
}

void CalcStateToBytes(const CalcState& s, uint8_t out[kCalcStateSize]) {
  // Clearing first gives the padding bytes a fixed value, so equal states produce equal records.
  std::memset(out, 0, kCalcStateSize);
  for (int i = 0; i < kStackLevels; ++i) PutSlot(out + kSlotSize * i, s.stack[i]);
  PutSlot(out + kLastXOffset, s.lastX);
  for (int i = 0; i < kRegisterCount; ++i) PutSlot(out + kRegOffset + kSlotSize * i, s.reg[i]);
  bytes::PutLE64(out + 888, s.wordMask);
  out[896] = s.wordSize;
  out[897] = s.digits;
  out[898] = s.userFlags;
  out[899] = s.prefFlags;
  bytes::PutLE32(out + 900, s.payment);
  bytes::PutLE32(out + 904, s.angleMode);
  bytes::PutLE32(out + 908, s.displayFormat);
  bytes::PutLE32(out + 912, s.base);
  bytes::PutLE16(out + 916, s.functionSetNumber);
  for (int i = 0; i < kFunctionSetNameUnits; ++i) bytes::PutLE16(out + 918 + 2 * i, s.functionSetName[i]);
  // 982-983: padding, zero
}

bool CalcStateFromBytes(const uint8_t* in, size_t size, CalcState* out) {
  if (size != kCalcStateSize) return false;
  // Parses into a local, so that *out stays untouched when the record is refused.
  CalcState s{};
  for (int i = 0; i < kStackLevels; ++i) GetSlot(in + kSlotSize * i, &s.stack[i]);
  GetSlot(in + kLastXOffset, &s.lastX);
  for (int i = 0; i < kRegisterCount; ++i) GetSlot(in + kRegOffset + kSlotSize * i, &s.reg[i]);
  s.wordMask = bytes::GetLE64(in + 888);
  s.wordSize = in[896];
  s.digits = in[897];
  s.userFlags = in[898];
  s.prefFlags = in[899];
  s.payment = bytes::GetLE32(in + 900);
  s.angleMode = bytes::GetLE32(in + 904);
  s.displayFormat = bytes::GetLE32(in + 908);
  s.base = bytes::GetLE32(in + 912);
  s.functionSetNumber = bytes::GetLE16(in + 916);
  for (int i = 0; i < kFunctionSetNameUnits; ++i) s.functionSetName[i] = bytes::GetLE16(in + 918 + 2 * i);
  // Out-of-range modes would index tables and shift by the word size: such a
  // record is damaged, not merely old.
  if (s.wordSize < kMinWordSize || s.wordSize > kMaxWordSize) return false;
  if (s.digits > 9 && s.digits != kDigitsAll) return false;
  if (s.payment > kPaymentEnd || s.angleMode > kAngleGrads || s.displayFormat > kFormatEngineering ||
      s.base > kBaseBinary)
    return false;
  // Forces a terminator, so a name filling all 32 units is cut to 31 and not refused.
  s.functionSetName[kFunctionSetNameUnits - 1] = 0;
  *out = s;
  return true;
}

bool CalcLoadState() {
  uint32_t size = 0;
  CalcState loaded = CalcDefaultState();
  bool read = false;
  // The first call passes no buffer and asks just for version and size; the record is read only
  // when both match. The second result is checked again before it is parsed.
  if (PrefGet(kCalcCreator, kCalcStatePrefId, nullptr, &size) == kCalcStateVersion &&
      size == kCalcStateSize) {
    uint8_t record[kCalcStateSize];
    size = kCalcStateSize;
    CalcState parsed;
    if (PrefGet(kCalcCreator, kCalcStatePrefId, record, &size) == kCalcStateVersion &&
        CalcStateFromBytes(record, size, &parsed)) {
      loaded = parsed;
      read = true;
    }
  }
  // Runs on failure too, so the engine then holds the defaults and listeners are told in either
  // case.
  CalcSetState(loaded);
  return read;
}

void CalcStateRecord(uint8_t out[kCalcStateSize]) { CalcStateToBytes(Canonical(), out); }

// A number still being typed is not part of the record, because it is not in the stack until
// CalcFinishEntry has run.
bool CalcSaveState() {
  uint8_t record[kCalcStateSize];
  CalcStateRecord(record);
  return PrefSet(kCalcCreator, kCalcStatePrefId, kCalcStateVersion, record, kCalcStateSize);
}

// ---------------------------------------------------------------------------
// Stack

int CalcStackDepth() { return E().depth; }

void CalcSetStackDepth(int depth) {
  // The ring must be put in order under the old depth, since the new mask would find other slots.
  // With base 5 and depth 16, level 0 is in slot 5, but a mask of 3 would look in slot 1. Levels
  // above a smaller depth keep their values and are not cleared.
  Canonical();
  E().depth = depth <= 4 ? 4 : kStackLevels;
}

void CalcApplyStackPreference() {
  CalcSetStackDepth((E().state.prefFlags & kPrefFourLevelStack) ? 4 : kStackLevels);
}

// Reads a level as the user sees it, without finishing the entry. With 5 stored in X and 7 being
// typed, level 0 gives 7 and level 1 gives 5; if overwrite is set, the 7 will replace the 5, so
// level 1 gives the stored Y. Levels outside 0 to 16 give 0.
double CalcGetLevel(int n) {
  if (n < 0 || n > kLastXLevel) return 0.0;
  uint16_t status = E().run.status;
  if (status & kStatusEntry) {
    if (n == 0) return EntryValue();
    // The typed number will lift the stack when it is finished, so each
    // visible level is the stored one below it. Levels at and above the depth
    // do not lift and show their own values.
    if (!(status & kStatusOverwrite) && n != kLastXLevel && n < E().depth) return Slot(n - 1).value;
  }
  return Slot(n).value;
}

namespace {
// Reads the value first, lifts the stack unless overwrite is set, then stores into X. The lift
// brings the old top level round to X, where the store replaces it, so that value is lost. Both
// bits are cleared last: the entry is over, and the next number must lift the stack.
[[gnu::noinline]] void FinishTypedNumber() {
  double v = EntryValue();
  if (!(E().run.status & kStatusOverwrite)) CalcRollUp();
  CalcSetLevel(0, v);
  CalcSetStatus(kStatusOverwrite | kStatusEntry, false);
}
}  // namespace

// Nearly every operation asks first; mostly no number is being typed.
void CalcFinishEntry() {
  if (E().run.status & kStatusEntry) [[unlikely]] FinishTypedNumber();
}

double CalcGetX() {
  CalcFinishEntry();
  return Slot(0).value;
}

double CalcGetY() {
  CalcFinishEntry();
  return Slot(1).value;
}

// Stores into a level or, with n = 16, into last X. The overwrite bit is left as it is and an
// entry is not finished, which is why FinishTypedNumber can call it midway.
void CalcSetLevel(int n, double v) {
  if (n < 0 || n > kLastXLevel) return;
  StoreSlot(n, v);
  CalcSetStatus(kStatusFreshX, true);
  Post(kChangeStack);
}

namespace {
// The rotations alone; callers update the status and post once.
void RotateUp() {
  Engine& e = E();
  // Moving the base back makes the old top level X and old X level 1. From base 0 with depth 16,
  // -1 & 15 gives 15, so the index wraps without a branch.
  e.base = (e.base - 1) & (e.depth - 1);
}

void RotateDown() {
  Engine& e = E();
  e.base = (e.base + 1) & (e.depth - 1);
}

void StackMoved() {
  UpdateStatus(kStatusOverwrite, kStatusFreshX);
  Post(kChangeStack);
}
}  // namespace

// Level 0 lives at state.stack[base]: the two below reach the ring directly,
// since every program step pushes or pops.
void CalcPush(double v) {
  // Must come before the overwrite test, because finishing an entry clears that bit. Typing 3 and
  // then pushing 4 therefore leaves 4 in X and 3 in Y.
  CalcFinishEntry();
  Engine& e = E();
  if (!(e.run.status & kStatusOverwrite)) e.base = (e.base - 1) & (e.depth - 1);
  ValueSlot& x = e.state.stack[e.base];
  x.label[0] = 0;
  x.value = v;
  StackMoved();
}

double CalcPop() {
  CalcFinishEntry();
  Engine& e = E();
  const int mask = e.depth - 1;
  ValueSlot* ring = e.state.stack;
  const double v = ring[e.base].value;
  // Every level drops by one and the top level keeps its value: X's slot
  // becomes the top and takes a copy of it.
  ring[e.base] = ring[(e.base + mask) & mask];
  e.base = (e.base + 1) & mask;
  StackMoved();
  return v;
}

// Does not finish an entry: FinishTypedNumber calls this while the entry bit is still set, so
// finishing here would recurse without end. Callers that may have a number being typed finish it
// first.
void CalcRollUp() {
  RotateUp();
  StackMoved();
}

void CalcRollDown() {
  RotateDown();
  StackMoved();
}

void CalcSwapXY() {
  CalcFinishEntry();
  std::swap(Slot(0), Slot(1));
  UpdateStatus(kStatusOverwrite, kStatusFreshX);
  Post(kChangeStack);
}

// An operation's result in X enables stack lift, as a push does: after
// 2 ENTER √x the next number goes above the root instead of over it.
void CalcSetXSaveLastX(double v) {
  // Last X has to be copied before X is overwritten. The entry must already be finished, as
  // CalcGetX does, or the stored X from before the typing would be saved.
  E().state.lastX = Slot(0);
  StoreSlot(0, v);
  UpdateStatus(kStatusOverwrite, kStatusFreshX);
  Post(kChangeStack);
}

// Takes last X from the caller, for when the value to keep is no longer in X.
void CalcSetXAndLastX(double v, double last) {
  StoreSlot(kLastXLevel, last);
  StoreSlot(0, v);
  UpdateStatus(kStatusOverwrite, kStatusFreshX);
  Post(kChangeStack);
}

void CalcSetError(CalcError reason) {
  if (E().run.status & kStatusError) return;
  // The cause is stored before the status changes, so it is in place when the notice is posted.
  E().error = reason;
  CalcSetStatus(kStatusError, true);
}

CalcError CalcGetError() { return (E().run.status & kStatusError) ? E().error : CalcError::kOther; }

// The switch has no default label, so a compiler that checks enum switches can point out a cause
// without a text.
const char16_t* CalcErrorText(CalcError reason) {
  switch (reason) {
    case CalcError::kDivideByZero: return u"Division by zero";
    case CalcError::kNegative: return u"Invalid for a negative number";
    case CalcError::kZero: return u"Invalid for zero";
    case CalcError::kOutOfRange: return u"Out of range";
    case CalcError::kUndefined: return u"Undefined result";
    case CalcError::kNoData: return u"Not enough data";
    case CalcError::kNoSolution: return u"No solution";
    case CalcError::kNoLabel: return u"No such label";
    case CalcError::kNoRegister: return u"No such register";
    case CalcError::kProgramStep: return u"Error step of the program";
    case CalcError::kInputCancelled: return u"Input cancelled";
    case CalcError::kNoMemory: return u"Out of memory";
    case CalcError::kOther: break;
  }
  return u"Error";
}

void CalcSetStatus(uint32_t mask, bool on) {
  uint16_t before = E().run.status;
  uint16_t after = on ? static_cast<uint16_t>(before | mask) : static_cast<uint16_t>(before & ~mask);
  if (after == before) return;
  E().run.status = after;
  // Forgets the cause once the error bit is off, so that setting the bit later without a cause
  // reports kOther and not an old reason.
  if (!(after & kStatusError)) E().error = CalcError::kOther;
  // X's text becomes or stops being "-e-", so the stack is redrawn too.
  Post(((after ^ before) & kStatusError) ? kChangeStatus | kChangeStack : kChangeStatus);
}

uint32_t CalcTestStatus(uint32_t mask) {
  uint16_t status = E().run.status;
  if (mask == kStatusWholeWord) return status;
  // A mask of several bits needs them all: status 0x24 tested with 0x0C gives 0, because only 0x04
  // is set.
  return (status & mask) == mask ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Registers

double CalcGetRegister(int i) {
  if (i < 0 || i >= kRegisterCount) return 0.0;
  return E().state.reg[i].value;
}

void CalcSetRegister(int i, double v) {
  if (i < 0 || i >= kRegisterCount) return;
  E().state.reg[i].label[0] = 0;
  E().state.reg[i].value = v;
  Post(kChangeRegisters);
}

void CalcClearRegisters() {
  for (ValueSlot& r : E().state.reg) r = ValueSlot{};
  Post(kChangeRegisters);
}

void CalcSwapRegisterBanks() {
  CalcState& s = E().state;
  // Swaps whole slots, pairing register i with i + 10, so a second call restores the first
  // arrangement.
  for (int i = 0; i < 10; ++i) std::swap(s.reg[i], s.reg[i + 10]);
  Post(kChangeRegisters);
}

// ---------------------------------------------------------------------------
// Modes

namespace {
template <typename T>
void SetMode(T& field, T value, uint32_t mask) {
  // Setting the value already held posts nothing, which spares listeners needless work.
  if (field == value) return;
  field = value;
  Post(mask);
}
}  // namespace

uint32_t CalcGetPayment() { return E().state.payment; }
void CalcSetPayment(uint32_t payment) { SetMode(E().state.payment, payment ? kPaymentEnd : kPaymentBegin, kChangeModes); }

uint32_t CalcGetAngleMode() { return E().state.angleMode; }
void CalcSetAngleMode(uint32_t mode) {
  if (mode <= kAngleGrads) SetMode(E().state.angleMode, mode, kChangeModes);
}

uint32_t CalcGetDisplayFormat() { return E().state.displayFormat; }
void CalcSetDisplayFormat(uint32_t format) {
  if (format <= kFormatEngineering) SetMode(E().state.displayFormat, format, kChangeModes);
}

uint8_t CalcGetDigits() { return E().state.digits; }
void CalcSetDigits(unsigned digits) {
  // Keeps the field to 0 to 9 or kDigitsAll, the values a loaded record may hold; 12, for example,
  // is stored as 255.
  SetMode(E().state.digits, static_cast<uint8_t>(digits >= 10 ? kDigitsAll : digits), kChangeModes);
}

uint8_t CalcGetWordSize() { return E().state.wordSize; }
uint64_t CalcGetWordMask() { return E().state.wordMask; }
bool CalcSetWordSize(unsigned size) {
  if (size < static_cast<unsigned>(kMinWordSize) || size > static_cast<unsigned>(kMaxWordSize)) return false;
  CalcState& s = E().state;
  if (s.wordSize != size) {
    s.wordSize = static_cast<uint8_t>(size);
    // A size of 8 gives 256 - 1 = 255. The 64-bit operand matters, since sizes up to 48 would
    // overflow a 32-bit shift.
    s.wordMask = (uint64_t{1} << size) - 1;
    Post(kChangeModes);
  }
  return true;
}

uint32_t CalcGetBase() { return E().state.base; }
void CalcSetBase(uint32_t base) {
  if (base <= kBaseBinary) SetMode(E().state.base, base, kChangeBase);
}

uint8_t CalcGetUserFlags() { return E().state.userFlags; }
bool CalcTestUserFlag(int flag) {
  return flag >= 0 && flag <= 4 && (E().state.userFlags & (1u << flag));
}
void CalcSetUserFlag(int flag, bool on) {
  if (flag < 0 || flag > 4) return;
  uint8_t bit = static_cast<uint8_t>(1u << flag);
  uint8_t flags = E().state.userFlags;
  SetMode(E().state.userFlags, static_cast<uint8_t>(on ? flags | bit : flags & ~bit), kChangeModes);
}

uint8_t CalcGetPrefFlags() { return E().state.prefFlags; }
void CalcSetPrefFlags(uint8_t mask, bool on) {
  uint8_t flags = E().state.prefFlags;
  SetMode(E().state.prefFlags, static_cast<uint8_t>(on ? flags | mask : flags & ~mask), kChangeModes);
  // The four-level switch is one of these flags, so the depth must follow them. When the depth
  // stays the same, this only puts the ring in order.
  CalcApplyStackPreference();
}

uint16_t CalcGetFunctionSetNumber() { return E().state.functionSetNumber; }
std::u16string CalcGetFunctionSetName() {
  return UnitsToString(E().state.functionSetName, kFunctionSetNameUnits);
}
void CalcSetFunctionSet(uint16_t number, const std::u16string& name) {
  E().state.functionSetNumber = number;
  // The limit of 31 units leaves room for the terminator in the 32-unit field.
  CopyUnits(E().state.functionSetName, kFunctionSetNameUnits, name, 31);
  NotifyPost(kChannelFunctionSet, 0);
}

// ---------------------------------------------------------------------------
// Run state

std::u16string CalcGetAnnunciator() { return UnitsToString(E().run.annunciator, kAnnunciatorUnits); }
void CalcSetAnnunciator(const std::u16string& text) {
  // Compares with the text as it would be cut, so a long text whose first 24 units are already
  // shown posts nothing.
  if (CalcGetAnnunciator() == text.substr(0, kAnnunciatorUnits - 1)) return;
  CopyUnits(E().run.annunciator, kAnnunciatorUnits, text, kAnnunciatorUnits - 1);
  Post(kChangeAnnunciator);
}

uint8_t CalcGetKeyState() { return E().run.keyState; }
void CalcSetKeyState(uint8_t keyState) {
  if (E().run.keyState == keyState) return;
  E().run.keyState = keyState;
  Post(kChangeKeyState);
}
uint8_t CalcGetSavedKeyState() { return E().run.savedKeyState; }
void CalcSetSavedKeyState(uint8_t keyState) { E().run.savedKeyState = keyState; }

// The key state packs three fields: shift in bits 0-1, prefix in bits 2-3 and storage operator in
// bits 4-7. Shift 1, prefix 2 and operator 3 make 1 + 8 + 48 = 0x39. Each setter masks out its own
// field and keeps the other two.
uint8_t CalcGetShift() { return E().run.keyState & 0x03; }
void CalcSetShift(uint8_t shift) {
  CalcSetKeyState(static_cast<uint8_t>((E().run.keyState & ~0x03) | (shift & 0x03)));
}
uint8_t CalcGetPrefix() { return (E().run.keyState >> 2) & 0x03; }
void CalcSetPrefix(uint8_t prefix) {
  CalcSetKeyState(static_cast<uint8_t>((E().run.keyState & ~0x0C) | ((prefix & 0x03) << 2)));
}
uint8_t CalcGetStorageOperator() { return E().run.keyState >> 4; }
void CalcSetStorageOperator(uint8_t op) {
  CalcSetKeyState(static_cast<uint8_t>((E().run.keyState & 0x0F) | ((op & 0x0F) << 4)));
}

char16_t CalcGetDecimalSeparator() { return E().run.decimalSeparator; }
char16_t CalcGetThousandsSeparator() { return E().run.thousandsSeparator; }
void CalcSetSeparators(char16_t decimal, char16_t thousands) {
  // Converted before the comparison, so passing the same no-break space again counts as no change.
  if (thousands == u'\u00A0') thousands = u' ';
  RunState& run = E().run;
  if (run.decimalSeparator == decimal && run.thousandsSeparator == thousands) return;
  run.decimalSeparator = decimal;
  run.thousandsSeparator = thousands;
  Post(kChangeSeparators);
}
