/*
 * Builds the tool tip texts for a keypad's keys. When the host asks about a point in a keypad's
 * window, the key under it is found and its text put together from the operation in each of its
 * three slots, the words in a fixed table, and the keyboard keys that do the same. Those keyboard
 * keys are found by running candidate characters and keys through the pane's own keyboard map, so
 * a change to that map reaches the tips without a second list. Nothing is cached: each text is
 * built afresh from the key as it stands.
 */
#include "ui/panes/key_tips.h"

#include <iterator>
#include <vector>

#include "engine/history.h"
#include "engine/operations.h"
#include "host/menu_bar.h"
#include "host/message_loop.h"
#include "ui/keypad/keypad.h"
#include "ui/panes/calc_keyboard.h"
#include "ui/widgets/geometry.h"

namespace {

// High byte of an operation code that stands for a program label; the low byte is the label's
// index, so 0x2703 is label 3.
constexpr uint16_t kUserKeyHigh = 0x27;

struct Words {
  uint16_t operation;
  const char16_t* words;
};

// Every operation a built-in keypad or soft-key page carries, in operation
// order; the words follow the guide's index. The names are the engine's
// (OperationShortName), which the tape uses too.
constexpr Words kWords[] = {
    {0, u"digit 0"},
    {1, u"digit 1"},
    {2, u"digit 2"},
    {3, u"digit 3"},
    {4, u"digit 4"},
    {5, u"digit 5"},
    {6, u"digit 6"},
    {7, u"digit 7"},
    {8, u"digit 8"},
    {9, u"digit 9"},
    {10, u"hexadecimal digit A"},
    {11, u"hexadecimal digit B"},
    {12, u"hexadecimal digit C"},
    {13, u"hexadecimal digit D"},
    {14, u"hexadecimal digit E"},
    {15, u"hexadecimal digit F"},
    {17, u"decimal point"},
    {18, u"enter an exponent of ten"},
    {19, u"change sign"},
    {21, u"finish the number and copy X into Y"},
    {22, u"roll the stack up"},
    {23, u"roll the stack down"},
    {24, u"drop X, the stack falls"},
    {25, u"exchange X and Y"},
    {26, u"clear R0\u2013R19"},
    {27, u"exchange R0\u2013R9 with R10\u2013R19"},
    {28, u"clear X"},
    {29, u"take back the last digit keyed"},
    {30, u"recall last X"},
    {33, u"store X in the register keyed next"},
    {34, u"recall the register keyed next"},
    {49, u"list of every operation"},
    {61, u"clear all 16 stack levels"},
    {78, u"hexadecimal base"},
    {79, u"octal base"},
    {80, u"binary base"},
    {81, u"decimal base"},
    {83, u"bitwise and"},
    {84, u"bitwise or"},
    {87, u"bitwise exclusive or"},
    {91, u"the next key's f function (orange)"},
    {92, u"the next key's g function (blue)"},
    {93, u"Y + X"},
    {94, u"Y \u2212 X"},
    {95, u"Y \u00D7 X"},
    {96, u"Y \u00F7 X"},
    {98, u"remainder of Y \u00F7 X"},
    {99, u"common logarithm"},
    {100, u"natural logarithm"},
    {102, u"e to the power X"},
    {104, u"10 to the power X"},
    {105, u"Y to the power X"},
    {106, u"reciprocal"},
    {107, u"square"},
    {108, u"square root"},
    {109, u"pi"},
    {113, u"integer part"},
    {114, u"fractional part"},
    {116, u"the clock's seconds"},
    {117, u"H.MMSS to hours"},
    {118, u"hours to H.MMSS"},
    {119, u"rectangular to polar"},
    {120, u"polar to rectangular"},
    {122, u"cube root"},
    {123, u"degrees to radians"},
    {124, u"radians to degrees"},
    {125, u"sine"},
    {126, u"cosine"},
    {127, u"tangent"},
    {128, u"arc sine"},
    {129, u"arc cosine"},
    {130, u"arc tangent"},
    {139, u"present value"},
    {144, u"clear N, i, PV, PMT and FV"},
    {146, u"payment"},
    {147, u"future value"},
    {148, u"number of periods"},
    {149, u"interest rate per period"},
    {155, u"add a data point"},
    {156, u"remove a data point"},
    {157, u"means"},
    {158, u"standard deviations"},
    {159, u"clear the statistics registers"},
    {160, u"random number"},
    {161, u"factorial"},
    {162, u"percentage change from Y to X"},
    {163, u"X percent of Y"},
};

// The characters and keys the keyboard map is asked about, with their names.
struct Typed {
  // Passed to KeyboardCharCommand with no modifiers.
  char16_t c;
  const char16_t* name;  // null: the character itself
};
// Backspace, Enter and Space are named because they would be invisible in a tip. The loop adds the
// printable ASCII characters 0x21 to 0x7E; a character the map gains outside these is not found
// until it is added here.
std::vector<Typed> TypedCharacters() {
  std::vector<Typed> typed{{u'\b', u"Backspace"}, {u'\r', u"Enter"}, {u' ', u"Space"}};
  for (char16_t c = 0x21; c < 0x7F; ++c) typed.push_back({c, nullptr});
  return typed;
}

constexpr uint32_t kPressedKeys[] = {kKeyLeft,   kKeyRight,    kKeyUp,     kKeyDown,  kKeyInsert, kKeyDelete,
                                     kKeyPageUp, kKeyPageDown, kKeyEscape, kKeyHome,  kKeyEnd};

// Searches the keyboard map backwards: each candidate whose command equals wanted, in both action
// and value, is named, characters before pressed keys. Keys that need a modifier are not found, as
// the map is asked with modifiers 0. The map reads the number base, so the answer can differ from
// one base to another. Empty when nothing matches.
std::u16string KeysFor(const KeyboardCommand& wanted) {
  std::vector<std::u16string> names;
  // Two candidates can share a name, such as a character and a pressed key; it is listed once.
  const auto add = [&names](std::u16string name) {
    for (const std::u16string& n : names)
      if (n == name) return;
    names.push_back(std::move(name));
  };
  for (const Typed& t : TypedCharacters()) {
    if (!(KeyboardCharCommand(t.c, 0) == wanted)) continue;
    // A capital letter that does what its small letter does is not named twice.
    if (t.c >= u'A' && t.c <= u'Z' && KeyboardCharCommand(static_cast<char16_t>(t.c - u'A' + u'a'), 0) == wanted)
      continue;
    add(t.name ? std::u16string(t.name) : std::u16string(1, t.c));
  }
  for (uint32_t key : kPressedKeys)
    if (KeyboardKeyCommand(key, 0) == wanted) add(HostKeyName({0, key}));
  std::u16string joined;
  for (const std::u16string& n : names) joined += (joined.empty() ? u"" : u" or ") + n;
  return joined;
}

// Gives "name — words (how)", leaving out the dash or the brackets when their part is empty.
std::u16string Line(const std::u16string& name, const char16_t* words, const std::u16string& how) {
  std::u16string line = name;
  if (words && *words) line += std::u16string(u" \u2014 ") + words;
  if (!how.empty()) line += u" (" + how + u")";
  return line;
}

}  // namespace

// An operation without a row in kWords gets an empty name even if the engine has one, and
// KeyTipText then leaves its line out.
OperationWords OperationWordsOf(uint16_t operation) {
  for (const Words& w : kWords)
    if (w.operation == operation) {
      const char16_t* name = OperationShortName(operation);
      return {name ? name : u"", w.words};
    }
  return {u"", u""};
}

std::u16string KeyboardKeysForKey(uint8_t identity) { return KeysFor({KeyboardAction::kKey, identity}); }

// Finds only characters and keys mapped straight to the operation; those mapped to a keypad key
// come from KeyboardKeysForKey.
std::u16string KeyboardKeysForOperation(uint16_t operation) {
  return KeysFor({KeyboardAction::kOperation, operation});
}

// Up to three lines: the unshifted operation, then f, then g. Empty when no slot has anything to
// name.
std::u16string KeyTipText(const Key& key) {
  std::u16string tip;
  const auto nameOf = [&key](uint32_t slot) -> std::u16string {
    const uint16_t op = key.ops[slot];
    // A program's label: the name it shows on the key.
    if (op >> 8 == kUserKeyHigh) return key.labels[slot];
    return OperationWordsOf(op).name;
  };
  const std::u16string main = nameOf(0);
  const std::u16string keyboard = KeyboardKeysForKey(key.identity);
  const auto add = [&tip](const std::u16string& line) {
    if (line.empty()) return;
    if (!tip.empty()) tip += u'\n';
    tip += line;
  };
  // The pointer outlives the temporary OperationWords because it points at a string literal.
  const auto wordsOf = [&key](uint32_t slot) -> const char16_t* {
    return key.ops[slot] >> 8 == kUserKeyHigh ? u"runs the program from this label" : OperationWordsOf(key.ops[slot]).words;
  };
  if (key.ops[0] != op::kNop && !main.empty())
    add(Line(main, wordsOf(0), keyboard.empty() ? u"" : u"keyboard " + keyboard));
  static constexpr const char16_t* kShift[] = {nullptr, u"f ", u"g "};
  // Slot 1 is f and slot 2 is g, so the null at kShift[0] is never read. A shifted slot that
  // repeats the unshifted operation adds no line.
  for (uint32_t slot : {1u, 2u}) {
    const uint16_t op = key.ops[slot];
    if (op == op::kNop || op == key.ops[0]) continue;
    const std::u16string name = nameOf(slot);
    if (name.empty()) continue;
    std::u16string how = std::u16string(kShift[slot]) + (main.empty() ? u"this key" : main);
    if (op >> 8 != kUserKeyHigh)
      if (const std::u16string typed = KeyboardKeysForOperation(op); !typed.empty()) how += u", keyboard " + typed;
    add(Line(name, wordsOf(slot), how));
  }
  return tip;
}

namespace {

// The point arrives in device pixels and key bounds are logical, so it is converted for the search
// and the found key's bounds are converted back for area. On a miss the text is empty and area is
// left unwritten.
std::u16string KeypadTip(HostWindow window, int32_t x, int32_t y, HostRect* area) {
  auto* keypad = static_cast<Keypad*>(HostUserData(window));
  if (!keypad || keypad->tag != kResKeypad) return {};
  const int32_t lx = DeviceToLogical(x), ly = DeviceToLogical(y);
  for (uint32_t i = 0; i < keypadKeyCount(keypad); ++i) {
    const Key* key = keypadKey(keypad, i);
    if (!RectContains(key->bounds, lx, ly)) continue;
    *area = {LogicalToDevice(key->bounds.left), LogicalToDevice(key->bounds.top), LogicalToDevice(key->bounds.right),
             LogicalToDevice(key->bounds.bottom)};
    return KeyTipText(*key);
  }
  return {};
}

}  // namespace

// Does nothing for a null keypad or one without a window.
void KeypadShowTips(Keypad* keypad) {
  if (keypad && keypad->window) HostSetToolTipQuery(keypad->window, KeypadTip);
}
