/*
 * Turns keypad operations, one at a time, into edits of a program. Press looks first for the
 * take-back key, then lets a pending STO or RCL claim the key, and only then considers label
 * calls, number keys, a new prefix and plain steps. All of these share after_, the index of the
 * step last inserted: edits go to that step, and the next insertion lands behind it. While typing_
 * is set, after_ must stay on the constant being built, so a path that inserts another step ends
 * the number first. Start has to supply the program before any key is accepted.
 */
#include "programs/step_recorder.h"

#include <algorithm>
#include <array>

#include "engine/number_parse.h"
#include "engine/operations.h"
#include "programs/constant_text.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/step_codec.h"

namespace {

constexpr uint16_t kUserKeyBase = 0x2700;
constexpr uint8_t kInterestKey = 149;  // "i": indirect access after STO or RCL
constexpr uint8_t kAnd = 83, kOr = 84, kXor = 87, kXeq = 49;
// Set on top of the register number: R15 through the i key is 0x80 | 15 = 143.
constexpr uint8_t kIndirect = 0x80;
constexpr uint8_t kFirstVariable = 20;  // A
constexpr size_t kMantissaDigits = 16;
constexpr size_t kExponentDigits = 3;

// Operations 0 to 9 equal the digit they type, so callers use the operation itself as the number.
bool IsDigit(uint16_t operation) { return operation <= 9; }

// The store operator an arithmetic key gives after STO, 0 for none.
uint8_t StoreOperator(uint16_t operation) {
  // These numbers also index kOperators in Pending, so both lists must change together.
  switch (operation) {
    case op::kAdd: return 1;
    case op::kSubtract: return 2;
    case op::kMultiply: return 3;
    case op::kDivide: return 4;
    case kAnd: return 5;
    case kOr: return 6;
    case kXor: return 7;
    default: return 0;
  }
}

}  // namespace

bool RecorderOffersStep(int operation) {
  // Built once, on the first call, and reused. The exclusions come after the category loop so that
  // they win over any listing.
  static const std::array<bool, kOperationCount> offered = [] {
    std::array<bool, kOperationCount> o{};
    for (int c = 0; c < kCategoryCount; ++c)
      for (int i = 0; i < CategoryCount(c); ++i)
        if (const int code = CategoryMember(c, i); code >= 0 && code < kOperationCount) o[code] = true;
    // Keys that are the calculator's own business, whatever a list says.
    o[op::kUndo] = o[kXeq] = o[op::kShiftF] = o[op::kShiftG] = o[op::kNop] = false;
    return o;
  }();
  return operation >= 0 && operation < kOperationCount && offered[operation];
}

void StepRecorder::Start(Program* program, int after) {
  *this = StepRecorder{};
  program_ = program;
  after_ = after;
}

void StepRecorder::Stop() { *this = StepRecorder{}; }

void StepRecorder::MoveTo(int after) {
  Cancel();
  after_ = after;
}

// Leaves the steps already recorded alone: a half-typed constant stays in the program with the
// value it has so far.
bool StepRecorder::Cancel() {
  const bool any = typing_ || prefix_ != 0;
  typing_ = false;
  prefix_ = storeOp_ = bank_ = 0;
  indirect_ = false;
  return any;
}

// after_ advances only on success, so a refused insertion leaves the insertion point where it was.
// With after_ at -1 the new step becomes step 0.
RecordResult StepRecorder::Insert(uint8_t code) {
  const int at = after_ + 1;
  if (ProgramInsertStep(program_, at, code) != ERR_NONE) return RecordResult::kRefused;
  after_ = at;
  return RecordResult::kChanged;
}

// Operand byte, operator and code are copied out before Cancel, which zeroes the fields they come
// from.
RecordResult StepRecorder::Operand(uint8_t location) {
  const uint8_t code = prefix_ == op::kStoKey ? step::kSto : step::kRcl;
  const uint8_t operand = static_cast<uint8_t>(location | (indirect_ ? kIndirect : 0));
  const uint8_t storeOp = storeOp_;
  Cancel();
  if (Insert(code) != RecordResult::kChanged) return RecordResult::kRefused;
  ProgramSetRegister(program_, after_, operand);
  if (code == step::kSto && storeOp) ProgramSetStoreOp(program_, after_, storeOp);
  return RecordResult::kChanged;
}

// An exponent without digits is left out, so 12 followed by EEX still reads "12" and remains a
// complete number.
std::u16string StepRecorder::NumberText() const {
  // Stored form: "." the point. A number begun with the point reads "0.5".
  std::u16string text = negative_ ? u"-" : u"";
  if (mantissa_.empty() || mantissa_[0] == u'.') text += u'0';
  text += mantissa_;
  if (!exponent_.empty()) text += (exponentNegative_ ? u"e-" : u"e") + exponent_;
  return text;
}

// The value is parsed from the same text that is stored, so the two agree; text that does not
// parse stores 0.
RecordResult StepRecorder::UpdateConstant() {
  const std::u16string shown = ConstantShownText(NumberText());
  double value = 0;
  if (!ParseDecimal(shown, false, &value)) value = 0;
  return ProgramSetConstant(program_, after_, value, shown) == ERR_NONE ? RecordResult::kChanged
                                                                         : RecordResult::kRefused;
}

RecordResult StepRecorder::NumberKey(uint16_t operation) {
  if (!typing_) {
    // typing_ is set only once the step exists; later keys rewrite that step instead of inserting.
    if (Insert(step::kConstant) != RecordResult::kChanged) return RecordResult::kRefused;
    typing_ = true;
    mantissa_.clear();
    exponent_.clear();
    inExponent_ = negative_ = exponentNegative_ = false;
  }
  if (operation == op::kChs) {
    (inExponent_ ? exponentNegative_ : negative_) ^= true;
  } else if (operation == op::kEex) {
    if (inExponent_) return RecordResult::kRefused;
    // EEX as the first key implies a mantissa of 1: EEX 3 gives "1e3", or 1000.
    if (mantissa_.empty()) mantissa_ = u"1";
    inExponent_ = true;
  } else if (operation == op::kPoint) {
    if (inExponent_ || mantissa_.find(u'.') != std::u16string::npos) return RecordResult::kRefused;
    mantissa_ += u'.';
  } else if (inExponent_) {
    if (exponent_.size() >= kExponentDigits) return RecordResult::kRefused;
    exponent_ += static_cast<char16_t>(u'0' + operation);
  } else {
    // The point does not count towards the 16 digits, but leading zeros do.
    const size_t digits = mantissa_.size() - (mantissa_.find(u'.') != std::u16string::npos ? 1 : 0);
    if (digits >= kMantissaDigits) return RecordResult::kRefused;
    mantissa_ += static_cast<char16_t>(u'0' + operation);
  }
  return UpdateConstant();
}

// Undoes one layer per press. From 12e-3 the presses remove the 3, then the exponent with its
// sign, then the 2; taking back the 1 deletes the step.
RecordResult StepRecorder::Backspace() {
  if (prefix_) {
    Cancel();
    return RecordResult::kPending;
  }
  if (typing_) {
    if (inExponent_ && !exponent_.empty()) {
      exponent_.pop_back();
    } else if (inExponent_) {
      inExponent_ = exponentNegative_ = false;
    } else if (!mantissa_.empty()) {
      mantissa_.pop_back();
    }
    if (!mantissa_.empty() || inExponent_) return UpdateConstant();
    typing_ = false;  // every key of the number taken back: the step goes
  }
  // The step last recorded goes; the one before it is the insertion point.
  if (after_ < 0 || after_ >= ProgramStepCount(program_)) return RecordResult::kRefused;
  // Comparing the step count before and after shows whether the deletion took place; after_ steps
  // back only if it did.
  const int before = ProgramStepCount(program_);
  ProgramDeleteStep(program_, after_);
  if (ProgramStepCount(program_) == before) return RecordResult::kRefused;
  --after_;
  return RecordResult::kChanged;
}

RecordResult StepRecorder::Press(uint16_t operation) {
  if (!program_) return RecordResult::kRefused;
  if (operation == op::kUndo) return Backspace();
  // While a prefix waits, every key ends in this block. One that does not fit is refused and the
  // prefix keeps waiting.
  if (prefix_) {
    if (IsDigit(operation)) return Operand(static_cast<uint8_t>(operation + bank_));
    if (operation >= op::kHexA && operation <= op::kHexF)
      return Operand(static_cast<uint8_t>(kFirstVariable + operation - op::kHexA));
    if (operation == op::kPoint) {
      // The point toggles the bank, so point then 5 gives 5 + 10 = 15, and a second point returns
      // to R0-R9.
      bank_ = bank_ ? 0 : 10;
      return RecordResult::kPending;
    }
    if (operation == kInterestKey) {
      indirect_ = !indirect_;
      return RecordResult::kPending;
    }
    if (operation == prefix_) {
      Cancel();
      return RecordResult::kPending;
    }
    // Changing between STO and RCL drops the operator but keeps the bank and indirect choices.
    if (operation == op::kStoKey || operation == op::kRclKey) {
      prefix_ = static_cast<uint8_t>(operation);
      storeOp_ = 0;
      return RecordResult::kPending;
    }
    // Only the program's STO takes an operator; its bank choice goes, as on
    // the keys.
    if (const uint8_t storeOp = StoreOperator(operation); storeOp && prefix_ == op::kStoKey) {
      storeOp_ = storeOp;
      // Order matters here: STO + . 5 addresses R15, while STO . + 5 addresses R5.
      bank_ = 0;
      return RecordResult::kPending;
    }
    return RecordResult::kRefused;
  }
  if (operation >= kUserKeyBase) {
    // 0x2702 calls the label with symbol index 2; an index the program does not have is refused
    // before anything is touched.
    const int symbol = operation - kUserKeyBase;
    if (symbol >= ProgramSymbolCount(program_)) return RecordResult::kRefused;
    EndNumber();
    if (Insert(step::kGosub) != RecordResult::kChanged) return RecordResult::kRefused;
    ProgramSetLabelRef(program_, after_, static_cast<uint8_t>(symbol));
    return RecordResult::kChanged;
  }
  // CHS changes the sign only of a number being typed; otherwise it goes on to be considered as a
  // step of its own.
  if (IsDigit(operation) || operation == op::kPoint || operation == op::kEex ||
      (operation == op::kChs && typing_))
    return NumberKey(operation);
  if (operation == op::kStoKey || operation == op::kRclKey) {
    EndNumber();
    prefix_ = static_cast<uint8_t>(operation);
    return RecordResult::kPending;
  }
  if (!RecorderOffersStep(operation)) return RecordResult::kRefused;
  // Without this, the next digit would be taken as part of the old number and written to the step
  // inserted below.
  EndNumber();
  return Insert(static_cast<uint8_t>(operation));
}

std::u16string StepRecorder::Pending() const {
  if (prefix_) {
    std::u16string text = prefix_ == op::kStoKey ? u"STO" : u"RCL";
    static const char16_t* const kOperators[] = {u"", u" +", u" -", u" *", u" /", u" and", u" or", u" xor"};
    // The mask keeps the index within the eight entries.
    text += kOperators[storeOp_ & 7];
    if (indirect_) text += u" (i)";
    if (bank_) text += u" .";
    return text + u" _";
  }
  if (!typing_) return {};
  // EEX pressed and no exponent digit yet: the "e" shows what comes next.
  return ConstantShownText(NumberText()) + (inExponent_ && exponent_.empty() ? u"e" : u"");
}
