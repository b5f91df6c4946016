#include "engine/operations.h"

#include <cmath>

#include "engine/calc_state.h"
#include "engine/operation_names.h"
#include "engine/conditions.h"
#include "engine/coordinates.h"
#include "engine/entry_keys.h"
#include "engine/financial.h"
#include "engine/integer_ops.h"
#include "engine/number_format.h"
#include "engine/scientific.h"
#include "engine/stack_ops.h"
#include "engine/statistics.h"
#include "engine/trig.h"

namespace {

// Install admits a handler field only for the classes that call it, so at most one pointer in a
// row is set. With none set, the operation does nothing.
struct OperationEntry {
  OperationClass cls = kClassNone;
  PlainHandler plain = nullptr;
  StepHandler step = nullptr;
  FlowHandler flow = nullptr;
  UnaryHandler unary = nullptr;
  TrigHandler trig = nullptr;
  BinaryHandler binary = nullptr;
};

struct Table {
  OperationEntry rows[kOperationCount];
  // InstallEngineHandlers leaves this alone, so OperationsReset has to clear it separately.
  bool (*programStopped)() = nullptr;
  bool engineInstalled = false;
};

void InstallEngineHandlers(Table& table);

// Built on first use: the classes come from the name table, then the engine's
// modules install their handlers (which come back through T(), hence the flag
// set before they run). A plain global rather than a function-local static:
// every key and program step looks up its row here.
Table g_table;

inline Table& T() {
  if (!g_table.engineInstalled) [[unlikely]] InstallEngineHandlers(g_table);
  return g_table;
}

// Codes carried out while STO or RCL is pending, ascending.
constexpr uint8_t kPrefixCodes[] = {0,  1,  2,  3,  4,  5,  6,   7,   8,   9,   17,  29,  33,  34,  91,
                                    92, 93, 94, 95, 96, 138, 139, 140, 141, 142, 146, 147, 148, 149};

// The storage operator a binary key selects after STO or RCL.
int StorageOperatorOf(int code) {
  switch (code) {
    case 93: return 1;
    case 94: return 2;
    case 95: return 3;
    case 96: return 4;
    case 83: return 5;
    case 84: return 6;
    case 87: return 7;
    default: return -1;
  }
}

void RunBinary(int code, const OperationEntry& row) {
  if (CalcGetPrefix() != kPrefixNone) {
    int op = StorageOperatorOf(code);
    if (op >= 0) {
      CalcSetStorageOperator(static_cast<uint8_t>(op));
      CalcSetShift(kShiftNone);
    }
    return;
  }
  if (!row.binary) return;
  double x = CalcPop();
  double y = CalcGetLevel(0);
  double r = row.binary(x, y);
  // A NaN is no result (infinity less infinity, zero times infinity): the
  // operation fails like any other rather than leave it on the stack.
  if (std::isnan(r)) CalcSetError(CalcError::kUndefined);
  if (CalcTestStatus(kStatusError))
    CalcPush(x);  // the former top level was duplicated by the pop, so this restores it exactly
  else
    CalcSetXAndLastX(r, x);
}

// The result of a one-operand class: a NaN (outside the function's domain,
// or computed from a NaN) is an error and leaves X and last X as they were.
inline void SetUnaryResult(double r, CalcError nanReason = CalcError::kOutOfRange) {
  if (std::isnan(r)) [[unlikely]] {
    CalcSetError(nanReason);
    return;
  }
  CalcSetXSaveLastX(r);
}

void InstallEngineHandlers(Table& table) {
  table.engineInstalled = true;
  for (int code = 0; code < kOperationCount; ++code) {
    // Clearing the row drops handlers from an earlier install. The class must be in place before
    // the installers run, because Install compares against it.
    table.rows[code] = OperationEntry{};
    table.rows[code].cls = OperationNameOf(code).cls;
  }
  StackOpsInstall();
  ScientificInstall();
  TrigInstall();
  IntegerOpsInstall();
  EntryKeysInstall();
  NumberFormatInstall();
  CoordinatesInstall();
  FinancialInstall();
  StatisticsInstall();
  ConditionsInstall();
}

// The member pointer picks which handler field to fill, so one body serves all six setters. The
// row changes only if its class is in the list.
template <typename Handler>
bool Install(int code, Handler handler, Handler OperationEntry::*field,
             std::initializer_list<OperationClass> classes) {
  if (code < 0 || code >= kOperationCount) return false;
  OperationEntry& row = T().rows[code];
  for (OperationClass cls : classes) {
    if (row.cls == cls) {
      row.*field = handler;
      return true;
    }
  }
  return false;
}

std::u16string Widen(const char* text) {
  std::u16string out;
  // The cast keeps bytes above 127 from being sign-extended: 0xB0 becomes U+00B0, not 0xFFB0.
  for (const char* p = text; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

std::u16string ShowPoint(std::u16string text) {
  if (text == u"\\.") text[1] = CalcGetDecimalSeparator();
  return text;
}

}  // namespace

OperationClass OperationClassOf(int code) { return OperationNameOf(code).cls; }

bool OperationSetPlain(int code, PlainHandler h) { return Install(code, h, &OperationEntry::plain, {kClassPlain}); }
bool OperationSetStep(int code, StepHandler h) { return Install(code, h, &OperationEntry::step, {kClassStep}); }
bool OperationSetFlow(int code, FlowHandler h) { return Install(code, h, &OperationEntry::flow, {kClassFlow}); }
// Three classes share this signature; they differ only in the checks and conversion CalcExecute
// wraps around the call.
bool OperationSetUnary(int code, UnaryHandler h) {
  return Install(code, h, &OperationEntry::unary, {kClassUnary, kClassPositive, kClassInverseTrig});
}
bool OperationSetTrig(int code, TrigHandler h) { return Install(code, h, &OperationEntry::trig, {kClassTrig}); }
bool OperationSetBinary(int code, BinaryHandler h) {
  return Install(code, h, &OperationEntry::binary, {kClassBinary});
}

void OperationsReset() {
  Table& table = T();
  table.programStopped = nullptr;
  InstallEngineHandlers(table);
}

bool OperationAllowedWithPrefix(int code) {
  for (uint8_t allowed : kPrefixCodes) {
    if (allowed == code) return true;
    // Relies on the ascending order: for code 20 the search ends at 29. An entry added out of
    // order could be missed.
    if (allowed > code) break;
  }
  return false;
}

int CalcExecute(const uint8_t* step) {
  if (!step) return -1;
  int code = step[0];
  if (code >= kOperationCount) return -1;
  if (CalcGetPrefix() != kPrefixNone && !OperationAllowedWithPrefix(code)) return -1;

  const OperationEntry& row = T().rows[code];
  // The commonest classes in programs are tested first, on their own: as
  // cases of the switch below they would share one indirect jump, which a
  // program alternating between classes keeps mispredicting.
  if (row.cls == kClassBinary) {
    RunBinary(code, row);
    return -1;
  }
  if (row.cls == kClassPlain) {
    if (row.plain) row.plain();
    return -1;
  }
  switch (row.cls) {
    case kClassPlain:
    case kClassBinary:
      break;  // above
    case kClassStep:
      if (row.step) row.step(step);
      break;
    case kClassFlow:
      if (row.flow) return row.flow(step);
      break;
    case kClassUnary:
      if (row.unary) {
        double r = row.unary(CalcGetX());
        if (!CalcTestStatus(kStatusError)) SetUnaryResult(r);
      }
      break;
    case kClassPositive:
      if (row.unary) {
        double x = CalcGetX();
        // ln(1 + x) exists down to x = -1 (and LN1P is there for x near 0);
        // the logarithms of x need x > 0.
        if (code == op::kLn1p ? x <= -1 : x <= 0) {
          CalcSetError(code == op::kLn1p ? CalcError::kOutOfRange : x < 0 ? CalcError::kNegative : CalcError::kZero);
          break;
        }
        SetUnaryResult(row.unary(x));
      }
      break;
    case kClassInverseTrig:
      if (row.unary) {
        double x = CalcGetX();
        if (code != 130 && std::fabs(x) > 1) {  // the arc tangent takes any x
          CalcSetError(CalcError::kOutOfRange);
          break;
        }
        SetUnaryResult(TrigInverseToUnit(code, x, row.unary(x), CalcGetAngleMode()));
      }
      break;
    case kClassTrig:
      if (row.trig) {
        double r = row.trig(CalcGetX(), CalcGetAngleMode());
        if (!CalcTestStatus(kStatusError)) SetUnaryResult(r, CalcError::kUndefined);  // a tangent's pole is an error
      }
      break;
    case kClassNone:
      break;
  }
  return -1;
}

std::u16string OperationLabel(int code) {
  // The query runs on every call, so the label follows the program's state; without a query the
  // table's label is used.
  if (code == op::kStatsPlus && T().programStopped && T().programStopped()) return u"R/S";
  return ShowPoint(Widen(OperationNameOf(code).label));
}

std::u16string OperationKeyword(int code) { return ShowPoint(Widen(OperationNameOf(code).keyword)); }

std::u16string OperationText(int code) {
  const OperationName& name = OperationNameOf(code);
  // Placeholders in a format are returned unfilled.
  return ShowPoint(Widen(*name.format ? name.format : name.keyword));
}

void OperationSetProgramStoppedQuery(bool (*query)()) { T().programStopped = query; }

int CategoryCount(int category) {
  const uint8_t* list = CategoryList(category);
  int n = 0;
  while (list && list[n] != 255) ++n;
  return n;
}

int CategoryMember(int category, int position) {
  // An unknown category counts 0 members, so its null list is never indexed.
  if (position < 0 || position >= CategoryCount(category)) return kOperationNone;
  return CategoryList(category)[position];
}
