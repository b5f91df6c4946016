// The Input dialog of PROMPT and PROMPT*, run by real programs: the number is
// keyed by tapping the dialog's keypad or typing, and lands in X.
#include <fstream>
#include <string>

#include "engine/key_press.h"
#include "host/sys/folders.h"
#include "host/sys/settings_store.h"
#include "platform/db_store.h"
#include "programs/program.h"
#include "programs/runner.h"
#include "resources/resource_table.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/programs/program_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/dialogs/input_dialog.h"
#include "ui/tables/image_map.h"

namespace {

class InputDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    host::SettingsSetRootForTesting(home_.path() + "/.config");
    std::ofstream{home_.path() + "/mountinfo"};
    host::FoldersForTesting folders{home_.path(), home_.path() + "/mountinfo", {}};
    host::FoldersSetForTesting(&folders);
    ASSERT_EQ(StoreInit(), ERR_NONE);
    RunnerInstall();
    RunnerHooks hooks;
    hooks.prompt = InputDialogPrompt;
    RunnerSetHooks(hooks);
    ProgramCreateReset();
    sounds_.clear();
    SoundSetPlayer([](void* self, int kind) { static_cast<InputDialogTest*>(self)->sounds_.push_back(kind); }, this);
    ASSERT_TRUE(ImageMapParse(RawResourceData(kInputKeypadId), &keypad_));

    // P asks with PROMPT (the keyed number replaces X), Q with PROMPT*.
    Program* program = nullptr;
    ASSERT_EQ(ProgramCreate(&program), ERR_NONE);
    {
      ProgramBuilder b(program);
      b.Label(u"P").Text(step::kPrompt, u"Rate?").Key({step::kReturn});
      b.Label(u"Q").Text(step::kPromptOld, u"Value?").Key({step::kReturn});
    }
    ASSERT_EQ(ProgramValidate(program, false).status, ERR_NONE);
    const std::u16string name = ProgramInfo(program).name;
    ASSERT_EQ(ProgramClose(program), ERR_NONE);
    ASSERT_EQ(RunnerLoad(name), ERR_NONE);
  }
  void TearDown() override {
    RunnerUnload();
    RunnerSetHooks(RunnerHooks{});
    StoreShutdown();
    host::FoldersSetForTesting(nullptr);
    host::SettingsSetRootForTesting("");
    OperationsReset();
    DialogTest::TearDown();
  }

  int Run(const std::u16string& label) {
    Program* p = RunnerProgram();
    for (int s = 0; s < ProgramSymbolCount(p); ++s)
      if (ProgramSymbolText(p, s) == label) return RunnerStart(s);
    ADD_FAILURE() << "no such label";
    return -1;
  }

  // Taps the keypad's key for a command, at the middle of its hot spot.
  void TapKey(HostWindow dialog, uint16_t command) {
    for (const ImageMapHotSpot& h : keypad_.hotSpots)
      if (h.command == command) {
        TapAt(CtlGet(dialog, kInputKeypadId), h.x + h.width / 2, h.y + h.height / 2);
        return;
      }
    ADD_FAILURE() << "no key " << command;
  }
  // Taps the keys that type text: digits, ".", "e" for EEX, "c" for CHS and
  // "<" for the backspace.
  void TapKeys(HostWindow dialog, std::string_view keys) {
    for (char k : keys) {
      uint16_t command = 0;
      if (k >= '1' && k <= '9') command = static_cast<uint16_t>(3514 - (k - '1'));
      if (k == '0') command = 3515;
      if (k == '.') command = 3516;
      if (k == 'e') command = 3504;
      if (k == 'c') command = 3505;
      if (k == '<') command = 3517;
      TapKey(dialog, command);
    }
  }
  static double ValueShown(HostWindow dialog) { return std::stod(std::string(Utf8(Text(CtlGet(dialog, kInputValueId))))); }
  static std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

  TempFolder home_;
  ImageMapResource keypad_;
  std::vector<int> sounds_;
  LaterWindow later_;
};

}  // namespace

TEST_F(InputDialogTest, KeyingByTapsReplacesXForPromptAndEnterAccepts) {
  CalcPush(9);
  CalcPush(7);
  std::u16string prompt;
  double before = 0, during = 0;
  OnOpen([&](HostWindow dialog) {
    prompt = Text(CtlGet(dialog, kInputPromptId));
    before = ValueShown(dialog);
    EXPECT_EQ(CtlFocused(dialog), kNoControl);  // the desktop moves the focus once the loop runs
    TapKeys(dialog, "12.5");
    // The keypad posts its commands: they come after the taps.
    later_.AfterThat([&, dialog] {
      during = ValueShown(dialog);
      EXPECT_EQ(CtlFocused(dialog), kInputKeypadId);
      SavePng(dialog, "dialog-3501-keyed");
      TapControl(dialog, kInputEnterId);
    });
  });
  EXPECT_EQ(Run(u"P"), kRunReady);
  EXPECT_EQ(prompt, u"Rate?");
  EXPECT_EQ(before, 7);  // PROMPT shows X
  EXPECT_EQ(during, 12.5);
  EXPECT_EQ(CalcGetLevel(0), 12.5);
  EXPECT_EQ(CalcGetLevel(1), 9);  // Y unchanged
  EXPECT_TRUE(CalcTestStatus(kStatusInput));
  EXPECT_EQ(sounds_, std::vector<int>(5, kSoundClick));  // four keys and Enter
}

TEST_F(InputDialogTest, TypedCharactersKeyTheNumberAndReturnAcceptsForPromptStar) {
  CalcPush(7);
  double before = -1;
  OnOpen([&](HostWindow dialog) {
    before = ValueShown(dialog);
    // Typed while the keypad has the focus: it hands them to the dialog.
    // Backspace takes a digit back here too, and p is EEX as on the calculator.
    Type(CtlGet(dialog, kInputKeypadId), u"429\bp1\r");
  });
  EXPECT_EQ(Run(u"Q"), kRunReady);
  EXPECT_EQ(before, 0);  // PROMPT* shows 0.0
  EXPECT_EQ(CalcGetLevel(0), 420);
  EXPECT_EQ(CalcGetLevel(1), 7);  // lifted
}

TEST_F(InputDialogTest, TheNumericKeypadsDecimalKeyAndShiftMinusWorkHereToo) {
  // The keypad's decimal key types a comma on many layouts; with "." as the
  // separator it is the point all the same, and "_" changes the sign.
  CalcSetSeparators(u'.', u',');
  CalcPush(7);
  OnOpen([&](HostWindow dialog) {
    const HostWindow keypad = CtlGet(dialog, kInputKeypadId);
    HostPostMessage(keypad, kMsgChar, u'2', kModKeypad);
    HostPostMessage(keypad, kMsgChar, u',', kModKeypad);
    HostPostMessage(keypad, kMsgChar, u'5', kModKeypad);
    HostPostMessage(keypad, kMsgChar, u',', 0);  // the main keyboard's comma is not the point here
    Type(keypad, u"_\r");
  });
  EXPECT_EQ(Run(u"P"), kRunReady);
  EXPECT_EQ(CalcGetLevel(0), -2.5);
}

TEST_F(InputDialogTest, EnterWithoutKeyingLeavesX) {
  CalcPush(7);
  OnOpen([](HostWindow dialog) { TapControl(dialog, kInputEnterId); });
  EXPECT_EQ(Run(u"P"), kRunReady);
  EXPECT_EQ(CalcGetLevel(0), 7);
}

TEST_F(InputDialogTest, CancelAndEscapeStopTheProgramWithAnError) {
  struct Case {
    const char* how;
    std::function<void(HostWindow)> cancel;
  };
  const Case cases[] = {
      {"button", [](HostWindow d) { TapControl(d, kInputCancelId); }},
      {"escape typed", [](HostWindow d) { Type(CtlGet(d, kInputKeypadId), u"\x1b"); }},
      {"frame closed", [](HostWindow d) { HostPostMessage(DialogFrame(d), kMsgClose, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CalcReset();
    CalcPush(7);
    OnOpen([&](HostWindow dialog) {
      TapKeys(dialog, "5");
      later_.AfterThat([&, dialog] { c.cancel(dialog); });
    });
    EXPECT_EQ(Run(u"P"), kRunError);
    EXPECT_FALSE(CalcTestStatus(kStatusEntry));
    EXPECT_TRUE(CalcTestStatus(kStatusError));
    CalcSetStatus(kStatusError, false);
    EXPECT_EQ(CalcGetLevel(0), 7);
  }
}

TEST_F(InputDialogTest, TheKeypadKeysEditTheNumberBeingKeyedOnly) {
  struct Case {
    std::string keys;
    double x;
  };
  const Case cases[] = {
      {"c<", 7},        // CHS and backspace with nothing keyed leave X alone
      {"3c", -3},
      {"12<", 1},
      {"1<", 7},        // the backspace that empties the number ends keying
      {"2e3", 2000},
      {"2e3c", 0.002},  // CHS after EEX turns the exponent
      {"0.25", 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CalcReset();
    CalcPush(7);
    OnOpen([&](HostWindow dialog) {
      TapKeys(dialog, c.keys);
      later_.AfterThat([dialog] { TapControl(dialog, kInputEnterId); });
    });
    EXPECT_EQ(Run(u"P"), kRunReady);
    EXPECT_DOUBLE_EQ(CalcGetLevel(0), c.x);
  }
}

TEST_F(InputDialogTest, QuietButtonsSilenceTheClicks) {
  CalcSetPrefFlags(kPrefQuietButtons, true);
  OnOpen([&](HostWindow dialog) {
    TapKeys(dialog, "5");
    later_.AfterThat([dialog] { TapControl(dialog, kInputEnterId); });
  });
  EXPECT_EQ(Run(u"P"), kRunReady);
  EXPECT_EQ(CalcGetLevel(0), 5);
  EXPECT_TRUE(sounds_.empty());
}
