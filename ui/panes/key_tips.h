// The tips of the keypad's keys: what a key does in words, unshifted, after f
// and after g (with the keys that reach each), and the keyboard key that
// presses it, found in the keyboard map the calculator answers typing with.
#pragma once

#include <cstdint>
#include <string>

struct Key;
struct Keypad;

// The name and words of an operation ("CBRT", "cube root"); both empty for
// one the tips have no words for.
struct OperationWords {
  const char16_t* name;
  const char16_t* words;
};
OperationWords OperationWordsOf(uint16_t operation);

// The keyboard keys that do what the keypad key of that identity does, or
// what operation does wherever it sits, in the current base and shift state,
// named as the desktop names them ("3", "s", "Enter", "Left"), joined with
// " or "; empty when none does.
std::u16string KeyboardKeysForKey(uint8_t identity);
std::u16string KeyboardKeysForOperation(uint16_t operation);

// The whole tip of a key, one line per function:
//   "3 — digit 3 (keyboard 3)"
//   "√x — square root (f 3)"
//   "x² — square (g 3)"
// A key carrying a program's label names the label instead.
std::u16string KeyTipText(const Key& key);

// Gives a keypad's window its keys' tips.
void KeypadShowTips(Keypad* keypad);
