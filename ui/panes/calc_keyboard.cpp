#include "ui/panes/calc_keyboard.h"

#include "engine/calc_state.h"
#include "engine/entry_keys.h"
#include "engine/operations.h"
#include "host/message_loop.h"

namespace {

constexpr uint32_t kSoftKeysPerRow = 6;
constexpr uint32_t kFirstSoftKeyKey = kKeyF1 + 1;  // F2: F1 is the help

KeyboardCommand Key(uint8_t identity) { return {KeyboardAction::kKey, identity}; }
KeyboardCommand Operation(uint8_t code) { return {KeyboardAction::kOperation, code}; }

// The numeric keypad's decimal key types whatever the keyboard layout says
// (a comma on many European layouts, the momayyez on Persian ones); it is the
// point key wherever the locale puts the separator.
bool IsKeypadDecimal(char16_t c) { return c == u'.' || c == u',' || c == 0x066B; }

}  // namespace

KeyboardCommand KeyboardCharCommand(char16_t c, uint32_t modifiers) {
  // Ctrl and Alt chords belong to the platform and the accelerators; their
  // control characters (Ctrl+H, Ctrl+M) are the keys they always were.
  const bool printable = c >= 0x20 && c != 0x7F;
  if (printable && (modifiers & (kModControl | kModAlt))) return {};
  if ((modifiers & kModKeypad) && IsKeypadDecimal(c)) return Key(op::kPoint);
  // The typed backspace edits the entry: after f or g it takes the shift back
  // rather than give the key's shifted function, which Shift+Backspace gives.
  if (c == 0x08) return (modifiers & kModShift) ? Key(op::kUndo) : Operation(op::kUndo);
  // Letters name the keys A to F in every base, so a program on them runs
  // from the keyboard too; in decimal c and e are CHS and EEX (1e5), which
  // leaves the capitals for the keys C and E.
  if (c >= u'A' && c <= u'F') return Key(static_cast<uint8_t>(op::kHexA + (c - u'A')));
  if (c >= u'a' && c <= u'f') {
    if (CalcGetBase() == kBaseDecimal && c == u'c') return Key(op::kChs);
    if (CalcGetBase() == kBaseDecimal && c == u'e') return Key(op::kEex);
    return Key(static_cast<uint8_t>(op::kHexA + (c - u'a')));
  }
  if (const uint8_t code = KeyCharToOperation(c); code != kOperationNone) return Key(code);
  switch (c) {
    case u'_': return Key(op::kChs);  // Shift+minus, in every base
    case u'p':
    case u'P': return Key(op::kEex);  // "power of ten", in every base
    case u's':
    case u'S': return Key(op::kStoKey);
    case u'r':
    case u'R': return Key(op::kRclKey);
    case u'x':
    case u'X': return Key(op::kSwapXY);
    default: return {};
  }
}

KeyboardCommand KeyboardKeyCommand(uint32_t key, uint32_t modifiers) {
  if (modifiers & (kModControl | kModAlt)) return {};
  if (key >= kFirstSoftKeyKey && key < kFirstSoftKeyKey + kSoftKeysPerRow) {
    const uint32_t index = key - kFirstSoftKeyKey + ((modifiers & kModShift) ? kSoftKeysPerRow : 0);
    return {KeyboardAction::kSoftKey, static_cast<uint16_t>(index)};
  }
  if (modifiers & kModShift) return {};
  switch (key) {
    case kKeyLeft: return Key(op::kShiftF);  // f sits left of g on the keypad
    case kKeyRight: return Key(op::kShiftG);
    case kKeyInsert: return Key(op::kStatsPlus);  // adds a data point
    case kKeyDelete: return Operation(op::kClx);
    case kKeyPageUp: return Operation(op::kRollUp);
    case kKeyPageDown: return Operation(op::kRollDown);
    case kKeyEscape: return {KeyboardAction::kCancel, 0};
    case kKeyUp: return {KeyboardAction::kUp, 0};
    case kKeyDown: return {KeyboardAction::kDown, 0};
    default: return {};
  }
}
