// The rule every key press follows, shared by the calculator pane and the
// command-line tool: a press while "-e-" is shown only clears the error, and a
// shift, prefix or operator lasts for exactly one further key.
#pragma once

#include <cstdint>

// First half: clears a pending error and returns false (the key is then
// swallowed); otherwise saves the key state, empties the annunciator and
// returns true.
bool KeyPressBegin();
// A press that only clears the error: the message shown with the error (a
// program's SHOW before it failed) goes with it.
void KeyPressClearError();
// Second half: when the key left the key state as it found it, a pending
// shift, prefix or operator is consumed.
void KeyPressEnd();

// A whole key press of one operation code: both halves around CalcExecute,
// with the "input" condition set for codes below 18 (digits, constant, point).
void CalcPressKey(uint8_t code);
