// The keys that type and edit numbers (digits, A-F, point, EEX, CHS, the
// backspace), ENTER, the shifts, and the STO and RCL sequences with their
// operators and register banks; and the hardware keyboard's characters.
#pragma once

#include <cstdint>

// Register r (0 to 19) combined with X by the storage operator's low bits:
// 0 replace, 1 add, 2 subtract, 3 multiply, 4 divide.
void StoreKey(int digit);
void RecallKey(int digit);

// The operation code a typed character stands for, or 255.
uint8_t KeyCharToOperation(char16_t c);

// Drops the number being keyed, as backspacing it away would: X is what it
// was before typing started. Nothing when no number is being keyed.
void EntryAbandon();

// RCL pressed twice opens the stack and register view; the user interface
// installs what opens it.
void EntrySetRegisterViewHook(void (*open)());

void EntryKeysInstall();
