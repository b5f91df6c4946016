// The desktop keyboard on the calculator: which keypad key, or which other
// action, a typed character or a key going down stands for. Keyboard keys are
// aliases of keypad keys, so f and g pick the shifted function of the next
// one as they do for taps, and every keypad key has one in every base:
// capitals A to F are the keys A to F, small a to f too except c and e in
// decimal (CHS and EEX there, as in 1e5); _ and p are CHS and EEX in every
// base. Backspace is the entry line's backspace, which takes back a pending f
// or g; Shift+Backspace is the keypad's backspace key itself, with its shifted
// functions. The named keys are s, r and x; f and g are on the Left and Right
// arrow keys.
#pragma once

#include <cstdint>

enum class KeyboardAction : uint8_t {
  kNone,       // not the calculator's: left to the platform
  kKey,        // the keypad key whose unshifted operation (its identity) is value
  kOperation,  // operation value, on whichever key it is
  kCancel,     // a pending f, g, STO or RCL is cancelled, else the number being keyed is dropped
  kSoftKey,    // soft key value (0-5 the upper row, 6-11 the lower)
  kUp,         // the arrow keys: roll the stack, or step the soft-key page
  kDown,
};

struct KeyboardCommand {
  KeyboardAction action = KeyboardAction::kNone;
  uint16_t value = 0;
  bool operator==(const KeyboardCommand&) const = default;
};

// A typed character, with the modifiers (kMod*) of the key that typed it.
// Reads the base (c and e).
KeyboardCommand KeyboardCharCommand(char16_t c, uint32_t modifiers);
// A key going down (kKey*); what it types arrives separately as a character.
KeyboardCommand KeyboardKeyCommand(uint32_t key, uint32_t modifiers);
