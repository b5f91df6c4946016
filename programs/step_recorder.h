// Recording a program from the calculator's keys: each key press (the
// operation the keypad reports for it, its shift already applied) becomes the
// steps it stands for, inserted after the step last recorded. Digits, the
// point, EEX and CHS typed in a row build one constant step, which is updated
// with every key; STO and RCL wait for their operand (a register key, with an
// arithmetic operator, the point for R10-R19, the i key for indirect access)
// and become one step; a key carrying a label of the program records a call
// of it. Keys that mean no step are refused, changing nothing.
#pragma once

#include <cstdint>
#include <string>

struct Program;

enum class RecordResult : uint8_t {
  kRefused,  // the key means no step here: nothing changed
  kPending,  // taken (a prefix, an operator, the bank or indirect choice): no step yet
  kChanged,  // the program changed: a step went in, a constant took a key, a step went out
};

class StepRecorder {
 public:
  // Records into program after step index after (-1: before every step).
  void Start(Program* program, int after);
  void Stop();
  bool Recording() const { return program_ != nullptr; }

  // One key's operation: 0-163, or kUserKeyBase (0x2700) + a label's symbol.
  // Backspace takes back a key of the number being typed, else a pending
  // prefix, else the step last recorded.
  RecordResult Press(uint16_t operation);
  // Drops a pending STO or RCL and ends a number being typed; true when
  // there was either.
  bool Cancel();
  // The insertion point moved (the user chose another step): a number being
  // typed ends and a pending prefix goes.
  void MoveTo(int after);

  // The step last recorded (or chosen), after which the next one goes.
  int After() const { return after_; }
  // What is waiting for more keys, as the user reads it: "STO + (i)", or the
  // number being typed "12.5e-3"; empty when nothing waits.
  std::u16string Pending() const;

 private:
  RecordResult Insert(uint8_t code);
  RecordResult Operand(uint8_t location);
  RecordResult NumberKey(uint16_t operation);
  RecordResult Backspace();
  RecordResult UpdateConstant();
  std::u16string NumberText() const;
  void EndNumber() { typing_ = false; }

  Program* program_ = nullptr;
  int after_ = -1;
  // STO or RCL waiting for its register.
  uint8_t prefix_ = 0;   // 0, or the STO / RCL key's code
  uint8_t storeOp_ = 0;  // STO: 0 replace, 1-4 + - * /, 5-7 and or xor
  uint8_t bank_ = 0;     // 10 after the point: R10-R19
  bool indirect_ = false;
  // The number being typed, in the constant step at after_.
  bool typing_ = false;
  std::u16string mantissa_;  // digits and "." as stored
  std::u16string exponent_;  // digits after EEX
  bool inExponent_ = false;
  bool negative_ = false;
  bool exponentNegative_ = false;
};

// True when the recorder takes the operation as a step of its own: the
// operations the editor's catalogue offers.
bool RecorderOffersStep(int operation);
