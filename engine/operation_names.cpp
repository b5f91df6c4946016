// The name table: keyword, key label, program format and dispatch class of
// every operation code. Constant data; the order is the stored numbering.
#include "engine/operation_names.h"

namespace {
const OperationName kNames[kOperationCount] = {
    {"0", "0", "", kClassPlain},  // 0: Digit 0
    {"1", "1", "", kClassPlain},  // 1: Digit 1
    {"2", "2", "", kClassPlain},  // 2: Digit 2
    {"3", "3", "", kClassPlain},  // 3: Digit 3
    {"4", "4", "", kClassPlain},  // 4: Digit 4
    {"5", "5", "", kClassPlain},  // 5: Digit 5
    {"6", "6", "", kClassPlain},  // 6: Digit 6
    {"7", "7", "", kClassPlain},  // 7: Digit 7
    {"8", "8", "", kClassPlain},  // 8: Digit 8
    {"9", "9", "", kClassPlain},  // 9: Digit 9
    {"A", "A", "", kClassPlain},  // 10: Hex digit A
    {"B", "B", "", kClassPlain},  // 11: Hex digit B
    {"C", "C", "", kClassPlain},  // 12: Hex digit C
    {"D", "D", "", kClassPlain},  // 13: Hex digit D
    {"E", "E", "", kClassPlain},  // 14: Hex digit E
    {"F", "F", "", kClassPlain},  // 15: Hex digit F
    {"=const", "", "=%s", kClassStep},  // 16: Push the constant stored in the step
    {".", "\\.", "", kClassPlain},  // 17: Point; register bank after STO/RCL
    {"eex", "EEX", "", kClassPlain},  // 18: Exponent entry
    {"chs", "CHS", "", kClassPlain},  // 19: Change sign
    {"nop", "", "", kClassPlain},  // 20: Nothing
    {"enter", "ENTER", "", kClassPlain},  // 21: ENTER
    {"rollup", "R\\u", "", kClassPlain},  // 22: Roll up
    {"rolldown", "R\\d", "", kClassPlain},  // 23: Roll down
    {"drop", "DROP", "", kClassPlain},  // 24: Pop X, discard it
    {"x<>y", "\\x\\>\\y", "", kClassPlain},  // 25: Exchange X and Y
    {"clreg", "CLREG", "", kClassPlain},  // 26: R0–R19 ← 0
    {"p<>s", "P\\>S", "", kClassPlain},  // 27: Exchange R0–R9 with R10–R19
    {"clx", "CL\\X", "", kClassPlain},  // 28: Clear X
    {"undo", "\\B", "", kClassPlain},  // 29: Backspace or cancel
    {"lastx", "LST\\X", "", kClassPlain},  // 30: Push last X
    {"sto", "STO", "sto %s %s", kClassStep},  // 31: Store with operator into the operand register (program form)
    {"rcl", "RCL", "rcl %s", kClassStep},  // 32: Recall the operand register (program form)
    {"", "STO", "", kClassPlain},  // 33: STO prefix key
    {"", "RCL", "", kClassPlain},  // 34: RCL prefix key
    {"show", "", "show %s", kClassStep},  // 35: Show the step's text as annunciator
    {"", "(", "", kClassPlain},  // 36: Nothing (key label only)
    {"", ")", "", kClassPlain},  // 37: Nothing (key label only)
    {"label", "", "label %s %s", kClassStep},  // 38: Label; finishes the entry
    {"gosub", "", "gosub %s", kClassFlow},  // 39: Call a label
    {"goto", "", "goto %s", kClassFlow},  // 40: Jump to a label
    {"on error", "", "on error goto %s", kClassFlow},  // 41: Set the error label
    {"return", "", "", kClassFlow},  // 42: Return
    {"stop", "R/S", "", kClassFlow},  // 43: Run/stop
    {"pause", "", "", kClassPlain},  // 44: Pause
    {"error", "", "", kClassPlain},  // 45: Raise the error status
    {"beep", "", "", kClassPlain},  // 46: Finish the entry, beep
    {"prompt*", "", "prompt* %s", kClassPlain},  // 47: Prompt, old form
    {"", "\\=", "", kClassPlain},  // 48: Nothing
    {"XEQ", "XEQ\\D", "", kClassPlain},  // 49: Nothing
    {"prompt", "", "prompt %s", kClassPlain},  // 50: Prompt
    {"if", "", "if %s", kClassFlow},  // 51: Conditional
    {"elseif", "", "elseif %s", kClassFlow},  // 52: Conditional branch
    {"else", "", "", kClassFlow},  // 53: Else
    {"endif", "", "", kClassPlain},  // 54: Nothing at run time (structure marker)
    {"loop", "", "", kClassPlain},  // 55: Nothing at run time (structure marker)
    {"exit if", "", "exit if %s", kClassFlow},  // 56: Leave loop if condition
    {"continue", "", "continue if %s", kClassFlow},  // 57: Next iteration if condition
    {"end loop", "", "", kClassFlow},  // 58: Loop back
    {"decr", "", "decr %s %s", kClassFlow},  // 59: Decrement and test
    {"incr", "", "incr %s %s", kClassFlow},  // 60: Increment and test
    {"clstk", "CLSTK", "", kClassPlain},  // 61: Clear X as CLX, then all 16 stack levels ← 0
    {"+j", "+j", "", kClassPlain},  // 62: Nothing
    {"phase", "\\A", "", kClassPlain},  // 63: Nothing
    {"R->C", "R\\rC", "", kClassPlain},  // 64: Nothing
    {"C->R", "C\\rR", "", kClassPlain},  // 65: Nothing
    {"arg", "ARG", "", kClassPlain},  // 66: Nothing
    {"", "", "", kClassNone},  // 67: None
    {"", "", "", kClassNone},  // 68: None
    {"", "", "", kClassNone},  // 69: None
    {"", "", "", kClassNone},  // 70: None
    {"setf", "", "setf %s", kClassStep},  // 71: Set a flag
    {"clrf", "", "clrf %s", kClassStep},  // 72: Clear a flag
    {"", "", "", kClassNone},  // 73: None
    {"skip if", "", "skip if %s", kClassFlow},  // 74: Skip next step if condition
    {"dsp", "", "", kClassUnary},  // 75: Set display format, return old
    {"digits", "", "", kClassUnary},  // 76: Set digits, return old
    {"angle", "", "", kClassUnary},  // 77: Set angle unit, return old
    {"hex", "HEX", "", kClassPlain},  // 78: Base hexadecimal
    {"oct", "OCT", "", kClassPlain},  // 79: Base octal
    {"bin", "BIN", "", kClassPlain},  // 80: Base binary
    {"dec", "DEC", "", kClassPlain},  // 81: Base decimal
    {"base", "", "", kClassUnary},  // 82: Set base by radix, return old radix
    {"and", "AND", "", kClassBinary},  // 83: Bitwise and
    {"or", "OR", "", kClassBinary},  // 84: Bitwise or
    {"wordsize", "", "", kClassUnary},  // 85: Set word size, return old
    {"", "CPLX", "", kClassPlain},  // 86: Nothing
    {"xor", "XOR", "", kClassBinary},  // 87: Bitwise exclusive or
    {"", "", "", kClassNone},  // 88: None
    {"clrvars", "CLVARS", "", kClassPlain},  // 89: Clear the program variables
    {"", "", "", kClassPlain},  // 90: Cancel shift
    {"f", "\\f", "", kClassPlain},  // 91: Shift f
    {"g", "\\g", "", kClassPlain},  // 92: Shift g
    {"+", "\\&", "", kClassBinary},  // 93: Y + X
    {"-", "\\|", "", kClassBinary},  // 94: Y - X
    {"*", "\\M", "", kClassBinary},  // 95: Y x X
    {"/", "\\/", "", kClassBinary},  // 96: Y / X
    {"abs", "ABS", "", kClassUnary},  // 97: Absolute value
    {"mod", "MOD", "", kClassBinary},  // 98: Y modulo X
    {"log", "LOG", "", kClassPositive},  // 99: Common logarithm
    {"ln", "LN", "", kClassPositive},  // 100: Natural logarithm
    {"ln1p", "LN1P", "", kClassPositive},  // 101: ln(1 + X)
    {"exp", "\\e\\p", "", kClassUnary},  // 102: e^X
    {"expm1", "\\e\\p-1", "", kClassUnary},  // 103: e^X - 1
    {"pow10", "\\t\\p", "", kClassUnary},  // 104: 10^X
    {"ytox", "\\y\\p", "", kClassBinary},  // 105: Y^X
    {"inv", "\\i", "", kClassUnary},  // 106: 1 / X
    {"sq", "\\X\\2", "", kClassUnary},  // 107: X^2
    {"sqrt", "\\q", "", kClassUnary},  // 108: Square root
    {"pi", "\\P", "", kClassPlain},  // 109: Push pi
    {"round", "ROUND", "", kClassUnary},  // 110: Round to integer
    {"floor", "FLOOR", "", kClassUnary},  // 111: Floor
    {"ceil", "CEIL", "", kClassUnary},  // 112: Ceiling
    {"int", "INT", "", kClassUnary},  // 113: Integer part
    {"frac", "FRAC", "", kClassUnary},  // 114: Fractional part
    {"chop", "CHOP", "", kClassUnary},  // 115: Round to the display digits
    {"seconds", "SECS", "", kClassPlain},  // 116: Push the clock seconds
    {"hours", "HOURS", "", kClassUnary},  // 117: H.MMSS -> hours
    {"H.MS", "H.MS", "", kClassUnary},  // 118: Hours -> H.MMSS
    {"R->P", "R\\rP", "", kClassBinary},  // 119: Rectangular -> polar
    {"P->R", "P\\rR", "", kClassBinary},  // 120: Polar -> rectangular
    {"conj", "CONJ", "", kClassPlain},  // 121: Nothing
    {"cbrt", "CBRT", "", kClassUnary},  // 122: Cube root
    {"rad", "\\rRAD", "", kClassUnary},  // 123: Degrees -> radians
    {"deg", "\\rDEG", "", kClassUnary},  // 124: Radians -> degrees
    {"sin", "SIN", "", kClassTrig},  // 125: Sine
    {"cos", "COS", "", kClassTrig},  // 126: Cosine
    {"tan", "TAN", "", kClassTrig},  // 127: Tangent
    {"asin", "SIN\\1", "", kClassInverseTrig},  // 128: Arc sine
    {"acos", "COS\\1", "", kClassTrig},  // 129: Arc cosine
    {"atan", "TAN\\1", "", kClassInverseTrig},  // 130: Arc tangent
    {"atan2", "ATAN2", "", kClassBinary},  // 131: Angle of (X, Y)
    {"sinh", "SINH", "", kClassUnary},  // 132: Hyperbolic sine
    {"cosh", "COSH", "", kClassUnary},  // 133: Hyperbolic cosine
    {"tanh", "TANH", "", kClassUnary},  // 134: Hyperbolic tangent
    {"asinh", "SINH\\1", "", kClassUnary},  // 135: Inverse hyperbolic sine
    {"acosh", "COSH\\1", "", kClassUnary},  // 136: Inverse hyperbolic cosine
    {"atanh", "TANH\\1", "", kClassUnary},  // 137: Inverse hyperbolic tangent
    {"N*", "N*", "", kClassPlain},  // 138: N with sign retry
    {"PV", "PV", "", kClassPlain},  // 139: PV
    {"FV*", "FV*", "", kClassPlain},  // 140: FV, sign-flipped form
    {"PMT*", "PMT*", "", kClassPlain},  // 141: PMT, sign-flipped form
    {"interest*", "i*", "", kClassPlain},  // 142: i with sign retry
    {"annuity", "", "", kClassUnary},  // 143: Set payment timing from X
    {"clfin", "CLFIN", "", kClassPlain},  // 144: Clear the financial registers
    {"", "B/E", "", kClassPlain},  // 145: Toggle BEGIN/END
    {"PMT", "PMT", "", kClassPlain},  // 146: PMT
    {"FV", "FV", "", kClassPlain},  // 147: FV
    {"N", "N", "", kClassPlain},  // 148: N
    {"interest", "i", "", kClassPlain},  // 149: i
    {"TEST", "", "", kClassStep},  // 150: Nothing
    {"", "", "", kClassNone},  // 151: None
    {"", "", "", kClassNone},  // 152: None
    {"", "", "", kClassNone},  // 153: None
    {"", "", "", kClassNone},  // 154: None
    {"stats+", "\\S +", "", kClassPlain},  // 155: Accumulate statistics
    {"stats-", "\\S -", "", kClassPlain},  // 156: Remove statistics
    {"mean", "\\m", "", kClassPlain},  // 157: Means
    {"std", "\\s", "", kClassPlain},  // 158: Standard deviations
    {"clstats", "CL \\S", "", kClassPlain},  // 159: Clear statistics
    {"rand", "RAND", "", kClassPlain},  // 160: Push a random number
    {"fact", "n!", "", kClassUnary},  // 161: Factorial
    {"% ch", "% CH", "", kClassPlain},  // 162: Percent change
    {"%", "%", "", kClassPlain},  // 163: Percent
};

// The picker lists, each ending with 255 as stored.
// "All"
const uint8_t kAll[] = {97, 129, 136, 83, 77, 143, 128, 135, 130, 131, 137, 82, 46, 80, 122, 112, 115, 19, 144, 26, 72, 159, 61, 89, 28, 16, 57, 126, 133, 81, 59, 124, 76, 75, 24, 53, 52, 54, 58, 21, 45, 56, 102, 103, 161, 111, 114, 147, 39, 40, 78, 118, 117, 51, 60, 113, 149, 106, 38, 30, 100, 101, 99, 55, 157, 98, 20, 148, 79, 41, 84, 120, 27, 44, 163, 162, 109, 146, 104, 50, 139, 119, 123, 160, 32, 42, 23, 22, 110, 116, 71, 35, 125, 132, 74, 107, 108, 156, 155, 158, 31, 43, 127, 134, 29, 85, 25, 105, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 93, 94, 95, 96, 255};
// "Numeric"
const uint8_t kNumeric[] = {19, 16, 18, 17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255};
// "Reg & Stack"
const uint8_t kRegStack[] = {26, 61, 89, 28, 24, 21, 30, 27, 32, 23, 22, 31, 29, 25, 255};
// "Control Flow"
const uint8_t kControlFlow[] = {46, 57, 72, 59, 53, 52, 54, 58, 45, 56, 39, 40, 51, 60, 38, 55, 20, 41, 44, 50, 42, 71, 74, 43, 255};
// "Display"
const uint8_t kDisplay[] = {77, 82, 80, 81, 76, 75, 78, 79, 50, 116, 35, 85, 255};
// "Math"
const uint8_t kMath[] = {93, 94, 95, 96, 97, 83, 122, 112, 115, 124, 102, 103, 114, 111, 118, 117, 113, 106, 100, 101, 99, 98, 84, 120, 109, 104, 119, 123, 110, 116, 107, 108, 105, 255};
// "Trig"
const uint8_t kTrig[] = {125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 255};
// "Financial"
const uint8_t kFinancial[] = {144, 148, 149, 146, 139, 147, 143, 255};
// "Statistics"
const uint8_t kStatistics[] = {159, 155, 156, 161, 157, 162, 163, 160, 158, 255};
// "Obsolete"
const uint8_t kObsolete[] = {138, 142, 141, 47, 140, 255};

const uint8_t* const kCategories[kCategoryCount] = {kAll,      kNumeric, kRegStack,   kControlFlow, kDisplay,
                                                    kMath,     kTrig,    kFinancial,  kStatistics,  kObsolete};
}  // namespace

const OperationName& OperationNameOf(int code) {
  static const OperationName kEmpty = {"", "", "", kClassNone};
  return code >= 0 && code < kOperationCount ? kNames[code] : kEmpty;
}

const uint8_t* CategoryList(int category) {
  return category >= 0 && category < kCategoryCount ? kCategories[category] : nullptr;
}
