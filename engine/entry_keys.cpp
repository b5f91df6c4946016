/*
 * Carries out the number-entry, shift and register keys, and maps typed characters to the same
 * operation codes. EntryKeysInstall hands the handlers to the operation table; a digit key then
 * goes to StoreKey or RecallKey when a prefix is pending, and otherwise to the entry line. STO and
 * RCL begin a sequence by zeroing the storage operator, a shared byte whose low three bits name
 * the arithmetic and whose bit 3 picks the register bank. The entry flag tells backspace, and CHS
 * in decimal, whether to edit the number being typed or to act on X.
 */
#include "engine/entry_keys.h"

#include <cmath>

#include "engine/calc_state.h"
#include "engine/entry.h"
#include "engine/integer_ops.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "engine/stack_ops.h"

namespace {

void (*g_registerView)() = nullptr;

// Bit 3 of the storage operator adds ten: digit 4 with operator 9 (add, second bank) is register
// 14.
int RegisterOf(int digit) { return digit + ((CalcGetStorageOperator() & 8) ? 10 : 0); }

template <int Digit>
void DigitKey() {
  // The prefix is looked at before the base, so STO 9 reaches register 9 even in binary, where
  // typing a 9 is refused.
  switch (CalcGetPrefix()) {
    case kPrefixSto: StoreKey(Digit); return;
    case kPrefixRcl: RecallKey(Digit); return;
    default: break;
  }
  const uint32_t base = CalcGetBase();
  if (base == kBaseOctal && Digit > 7) return;
  if (base == kBaseBinary && Digit > 1) return;
  EntryType(static_cast<char16_t>(u'0' + Digit));
}

template <int Digit>
void HexKey() {
  if (CalcGetBase() == kBaseHex) EntryType(static_cast<char16_t>(u'A' + Digit - 10));
}

// After STO or RCL, adding 8 modulo 16 flips the bank bit and keeps the operator: 1 becomes 9, and
// a second press makes it 1 again.
void PointKey() {
  if (CalcGetPrefix() != kPrefixNone) {
    // Toggles the bank between R0-R9 and R10-R19.
    CalcSetStorageOperator(static_cast<uint8_t>((CalcGetStorageOperator() + 8) % 16));
    CalcSetShift(kShiftNone);
    return;
  }
  if (CalcGetBase() == kBaseDecimal) EntryType(u'.');
}

void EexKey() {
  if (CalcGetBase() != kBaseDecimal) return;
  EntryStart();
  EntryBuffer& entry = EntryGetBuffer();
  // EEX with nothing typed stands for 1 times a power of ten. The 1 goes in before inExponent is
  // set, so that it counts as mantissa.
  if (entry.mantissa[0] == 0) EntryType(u'1');
  entry.inExponent = 1;
  // The buffer was changed directly rather than through EntryType, so the change is announced
  // here.
  NotifyPost(kChannelEngine, kChangeEntry);
}

void ChsKey() {
  if (CalcGetBase() == kBaseDecimal) {
    if (CalcTestStatus(kStatusEntry)) {
      EntryBuffer& entry = EntryGetBuffer();
      // The sign that flips belongs to the part being typed: after 12 EEX 3 the value goes from
      // 12E3 to 12E-3, before EEX from 12 to -12.
      if (entry.inExponent)
        entry.exponentSign = static_cast<int16_t>(-entry.exponentSign);
      else
        entry.mantissaSign = static_cast<int16_t>(-entry.mantissaSign);
      NotifyPost(kChannelEngine, kChangeEntry);
      return;
    }
    double x = CalcGetX();
    CalcSetXSaveLastX(-x);
    return;
  }
  double x = CalcGetX();
  if (x < 0) return;  // a negative value is left as it is
  CalcSetXSaveLastX(IntegerNegate(x));
}

// Overwrite is cleared first so that the push lifts the stack and leaves two copies of X, then set
// so that the next number replaces the upper copy instead of lifting again.
void EnterKey() {
  double v = CalcGetX();
  CalcSetStatus(kStatusOverwrite, false);
  CalcPush(v);
  CalcSetStatus(kStatusOverwrite, true);
}

void UndoKey() {
  // A pending shift or STO/RCL prefix is what the key takes back first, so
  // cancelling a prefix never clears X.
  if (CalcGetShift() != kShiftNone || CalcGetPrefix() != kPrefixNone) {
    CalcSetKeyState(0);
    return;
  }
  if (!CalcTestStatus(kStatusEntry)) {
    StackClearX();
    return;
  }
  // Once the last character is gone the entry is abandoned, so X shows its earlier value again.
  if (EntryBackspace()) EntryAbandon();
}

// Pressing the same shift twice cancels it; pressing the other one replaces it.
void ShiftF() { CalcSetShift(CalcGetShift() == kShiftF ? kShiftNone : kShiftF); }
void ShiftG() { CalcSetShift(CalcGetShift() == kShiftG ? kShiftNone : kShiftG); }
void CancelShift() { CalcSetShift(kShiftNone); }

void StoKey() {
  if (CalcGetPrefix() == kPrefixSto) {
    CalcSetPrefix(kPrefixNone);
  } else {
    // Without this an operator or bank left over from an earlier sequence would apply to the new
    // one.
    CalcSetStorageOperator(0);
    CalcSetPrefix(kPrefixSto);
  }
  CalcSetShift(kShiftNone);
}

void RclKey() {
  if (CalcGetPrefix() != kPrefixRcl) {
    CalcSetStorageOperator(0);
    CalcSetPrefix(kPrefixRcl);
    CalcSetShift(kShiftNone);
    return;
  }
  CalcSetPrefix(kPrefixNone);
  CalcSetShift(kShiftNone);
  // The prefix is already cleared here, so with no hook installed a second RCL simply cancels the
  // first.
  if (g_registerView) g_registerView();
}

}  // namespace

void StoreKey(int digit) {
  const int r = RegisterOf(digit);
  const double v = CalcGetX();
  const double reg = CalcGetRegister(r);
  switch (CalcGetStorageOperator() & 7) {
    case 0: CalcSetRegister(r, v); break;
    case 1: CalcSetRegister(r, reg + v); break;
    case 2: CalcSetRegister(r, reg - v); break;
    case 3: CalcSetRegister(r, reg * v); break;
    // Dividing by an X of zero raises the error and leaves the register as it was.
    case 4:
      if (v == 0)
        CalcSetError(CalcError::kDivideByZero);
      else
        CalcSetRegister(r, reg / v);
      break;
    default: break;  // the bitwise operators are never keyed after STO
  }
}

// A plain recall pushes the register. With an operator the result replaces X without a lift, and X
// is the left operand: X = 12 and a register of 3 give 9 for subtract and 4 for divide. On an
// error X stays unchanged.
void RecallKey(int digit) {
  const int r = RegisterOf(digit);
  const double reg = CalcGetRegister(r);
  const uint8_t op = CalcGetStorageOperator() & 7;
  if (op == 0) {
    CalcPush(reg);
    return;
  }
  const double v = CalcGetX();
  double w;
  switch (op) {
    case 1: w = reg + v; break;
    case 2: w = v - reg; break;
    case 3: w = reg * v; break;
    case 4:
      if (reg == 0) {
        CalcSetError(CalcError::kDivideByZero);
        return;
      }
      w = v / reg;
      break;
    default: return;
  }
  if (std::isnan(w)) {  // infinity less infinity, zero times infinity
    CalcSetError(CalcError::kUndefined);
    return;
  }
  // A result in X, last X unchanged: stack lift is enabled as after any result.
  CalcSetLevel(0, w);
  CalcSetStatus(kStatusOverwrite, false);
}

uint8_t KeyCharToOperation(char16_t c) {
  const uint32_t base = CalcGetBase();
  if (c >= u'0' && c <= u'9') return static_cast<uint8_t>(c - u'0');
  // The letters depend on the base: C is digit 12 in hexadecimal but CHS in decimal, and E is 14
  // or EEX. In the other bases they stand for nothing.
  if (base == kBaseHex) {
    if (c >= u'A' && c <= u'F') return static_cast<uint8_t>(c - u'A' + 10);
    if (c >= u'a' && c <= u'f') return static_cast<uint8_t>(c - u'a' + 10);
  }
  if (base == kBaseDecimal) {
    if (c == u'C' || c == u'c') return op::kChs;
    if (c == u'E' || c == u'e') return op::kEex;
  }
  switch (c) {
    case 0x08: return op::kUndo;
    case u'\n':
    case u'\r': return op::kEnter;
    case u'*': return op::kMultiply;
    case u'+': return op::kAdd;
    case u'-': return op::kSubtract;
    case u'/': return op::kDivide;
    // Just the one of the two that is the current decimal separator types a point; the other is
    // ignored.
    case u',':
    case u'.': return c == CalcGetDecimalSeparator() ? op::kPoint : kOperationNone;
    default: return kOperationNone;
  }
}

// With overwrite set the typed number was taking X's place, so there is no lift to take back and
// no stack change to announce.
void EntryAbandon() {
  if (!CalcTestStatus(kStatusEntry)) return;
  CalcSetStatus(kStatusEntry, false);
  // The stack no longer shows the lift the entry made.
  if (!CalcTestStatus(kStatusOverwrite)) NotifyPost(kChannelEngine, kChangeStack);
}

void EntrySetRegisterViewHook(void (*open)()) { g_registerView = open; }

// Codes 0 to 15 equal the digit's value, which KeyCharToOperation relies on when it returns a
// digit as its own code.
void EntryKeysInstall() {
  OperationSetPlain(0, DigitKey<0>);
  OperationSetPlain(1, DigitKey<1>);
  OperationSetPlain(2, DigitKey<2>);
  OperationSetPlain(3, DigitKey<3>);
  OperationSetPlain(4, DigitKey<4>);
  OperationSetPlain(5, DigitKey<5>);
  OperationSetPlain(6, DigitKey<6>);
  OperationSetPlain(7, DigitKey<7>);
  OperationSetPlain(8, DigitKey<8>);
  OperationSetPlain(9, DigitKey<9>);
  OperationSetPlain(10, HexKey<10>);
  OperationSetPlain(11, HexKey<11>);
  OperationSetPlain(12, HexKey<12>);
  OperationSetPlain(13, HexKey<13>);
  OperationSetPlain(14, HexKey<14>);
  OperationSetPlain(15, HexKey<15>);
  OperationSetPlain(op::kPoint, PointKey);
  OperationSetPlain(op::kEex, EexKey);
  OperationSetPlain(op::kChs, ChsKey);
  OperationSetPlain(op::kEnter, EnterKey);
  OperationSetPlain(op::kUndo, UndoKey);
  OperationSetPlain(op::kStoKey, StoKey);
  OperationSetPlain(op::kRclKey, RclKey);
  OperationSetPlain(op::kCancelShift, CancelShift);
  OperationSetPlain(op::kShiftF, ShiftF);
  OperationSetPlain(op::kShiftG, ShiftG);
}
