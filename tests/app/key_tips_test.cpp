// The keys' tips: each function in words with the keys that reach it, and
// the keyboard key taken from the keyboard map the calculator types with.
#include "tests/app/app_fixture.h"

#include <string>

#include "engine/history.h"
#include "platform/resources.h"
#include "resources/soft_key_pages.h"
#include "ui/panes/calc_keyboard.h"
#include "ui/panes/key_tips.h"

namespace {

class KeyTipsTest : public AppTest {
 protected:
  // The tip the keypad shows with the pointer resting on the key.
  std::u16string TipOf(uint8_t identity) {
    Keypad* k = TheKeypad();
    for (uint32_t i = 0; i < keypadKeyCount(k); ++i) {
      const Key* key = keypadKey(k, i);
      if (key->identity != identity) continue;
      return HostToolTipForTesting(k->window, LogicalToDevice((key->bounds.left + key->bounds.right) / 2),
                                   LogicalToDevice((key->bounds.top + key->bounds.bottom) / 2));
    }
    ADD_FAILURE() << "no key " << int(identity);
    return {};
  }
};

TEST_F(KeyTipsTest, AKeysTipNamesItsFunctionsInWordsAndItsKeyboardKey) {
  Start();
  const struct {
    uint8_t identity;
    const char16_t* tip;
  } cases[] = {
      {3, u"3 \u2014 digit 3 (keyboard 3)\n\u221Ax \u2014 square root (f 3)\nx\u00B2 \u2014 square (g 3)"},
      {93, u"+ \u2014 Y + X (keyboard +)\nCBRT \u2014 cube root (f +)\nRAND \u2014 random number (g +)"},
      {33, u"STO \u2014 store X in the register keyed next (keyboard s)\nCLREG \u2014 clear R0\u2013R19 (f STO)\n"
           u"CLSTK \u2014 clear all 16 stack levels (g STO)"},
      {91, u"f \u2014 the next key's f function (orange) (keyboard Left)"},
      {92, u"g \u2014 the next key's g function (blue) (keyboard Right)\nXEQ \u2014 list of every operation (g g)"},
  };
  for (const auto& c : cases) EXPECT_EQ(TipOf(c.identity), c.tip) << "key " << int(c.identity);
  // A shifted function the keyboard has a key of its own for says so.
  EXPECT_NE(TipOf(29).find(u"CLx \u2014 clear X (g \u2190, keyboard Del"), std::u16string::npos) << "\n"
      << std::string(TipOf(29).begin(), TipOf(29).end());
  // Between the keys there is no tip.
  EXPECT_EQ(HostToolTipForTesting(TheKeypad()->window, 0, 0), u"");
}

// Every keyboard character the map gives to a keypad key shows in that key's
// tip, so a key added to the map shows there without more ado.
TEST_F(KeyTipsTest, EveryCharacterOfTheKeyboardMapShowsOnItsKeysTip) {
  Start();
  for (uint32_t base : {kBaseDecimal, kBaseHex}) {
    CalcSetBase(base);
    for (char16_t c = 0x21; c < 0x7F; ++c) {
      const KeyboardCommand command = KeyboardCharCommand(c, 0);
      if (command.action != KeyboardAction::kKey) continue;
      const std::u16string keys = KeyboardKeysForKey(static_cast<uint8_t>(command.value));
      const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
      const bool named = keys.find(std::u16string(1, c)) != std::u16string::npos ||
                         keys.find(std::u16string(1, lower)) != std::u16string::npos;
      EXPECT_TRUE(named) << "base " << base << ": '" << char(c) << "' types key " << command.value;
    }
  }
  CalcSetBase(kBaseDecimal);
}

// Every operation a built-in keypad or soft-key page carries has words.
TEST_F(KeyTipsTest, EveryBuiltInKeysOperationsHaveWords) {
  for (uint16_t id : {1000, 1400}) {
    const KeypadRecord* keypad = ResourceGet<KeypadRecord>(id);
    ASSERT_NE(keypad, nullptr);
    for (uint32_t i = 0; i < keypad->keyCount; ++i)
      for (uint8_t op : keypad->keys[i].ops)
        if (op != 20) {
          EXPECT_NE(*OperationWordsOf(op).words, u'\0') << "keypad " << id << " operation " << int(op);
          // The tip's name is the one the tape writes.
          EXPECT_EQ(std::u16string(OperationWordsOf(op).name), HistoryOperationName(op)) << "operation " << int(op);
        }
    ResourceRelease(keypad);
  }
  for (const auto& page : kSoftPageOperations)
    for (uint8_t op : page)
      if (op != 20) {
        EXPECT_NE(*OperationWordsOf(op).words, u'\0') << "soft key operation " << int(op);
        EXPECT_EQ(std::u16string(OperationWordsOf(op).name), HistoryOperationName(op)) << "operation " << int(op);
      }
}

}  // namespace
