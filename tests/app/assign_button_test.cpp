// The Assign Button dialog: taps on the miniature keypad and a button, as the
// user gives them, and the position byte it returns.
#include <string>
#include <vector>

#include "tests/app/app_fixture.h"
#include "ui/dialogs/dialog.h"
#include "ui/program_list/assign_button.h"
#include "ui/program_list/function_set_keys.h"

namespace {

// Plays scripted pen taps into the Assign Button dialog and checks the byte it hands back. A test
// fills g_script and calls AssignButton; the open hook, RunScript, then posts the taps and a final
// button tap, which the dialog handles before the call returns. The script must be in place before
// the call.
constexpr uint8_t kF = 91, kG = 92;
constexpr uint16_t kOk = 5504, kCancel = 5505, kNoButton = 5506;

struct Script {
  std::vector<uint8_t> taps;  // unshifted operations of the miniature keys tapped
  uint16_t button;
  bool ok = true;  // every tap found its key
};
// Shared by the test and the hook: taps go in, ok comes back. The hook's own void* argument stays
// unused.
Script g_script;

void TapAt(HostWindow window, int32_t x, int32_t y) {
  HostPostMessage(window, kMsgPenDown, 0, HostPackPoint(x, y));
  HostPostMessage(window, kMsgPenUp, 0, HostPackPoint(x, y));
}

// A key that isn't found clears ok, but the closing button is still tapped, so the dialog ends and
// the test can report the failure.
void RunScript(HostWindow dialog, void*) {
  HostWindow area = HostChildById(dialog, 5503);
  for (uint8_t op : g_script.taps) {
    HostPoint p{};
    if (!area || !AssignButtonKeyCentreForTesting(op, &p)) {
      g_script.ok = false;
      continue;
    }
    TapAt(area, p.x, p.y);
  }
  HostWindow button = HostChildById(dialog, g_script.button);
  HostRect r{};
  HostClientRect(button, &r);
  TapAt(button, r.right / 2, r.bottom / 2);
}

class AssignButtonTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    DialogSetOpenHookForTesting(RunScript, nullptr);
  }
  // The hook goes first, so that no script runs during the application's shutdown.
  void TearDown() override {
    DialogSetOpenHookForTesting(nullptr, nullptr);
    AppTest::TearDown();
  }
};

}  // namespace

TEST_F(AssignButtonTest, TapsChooseTheKeyAndItsLevel) {
  Start();
  const struct {
    const char* name;
    // 0 means no key chosen. 0x5B is 5 unshifted: one f tap gives f 5, two give 5 again. 0x9B is
    // on the g level, which the tap on 3 keeps.
    uint8_t start;
    std::vector<uint8_t> taps;
    uint16_t button;
    bool chosen;
    const char16_t* text;  // of the position returned
  } cases[] = {
      {"OK keeps the shown position", 0x92, {}, kOk, true, u"g 7"},
      {"f once on 5", 0x5B, {kF}, kOk, true, u"f 5"},
      {"f twice on 5: back to unshifted", 0x5B, {kF, kF}, kOk, true, u"5"},
      {"g with no key chosen chooses 5", 0, {kG}, kOk, true, u"g 5"},
      {"f then g: g-shifted", 0x5B, {kF, kG}, kOk, true, u"g 5"},
      {"another key keeps the level", 0x9B, {3}, kOk, true, u"g 3"},
      {"a level the key has no label for falls back", 0x1B, {10}, kOk, true, u"A"},
      {"ENTER", 0, {21}, kOk, true, u"ENTER"},
      {"No Button", 0x92, {4}, kNoButton, true, u"no button"},
      {"Cancel", 0x92, {4}, kCancel, false, u""},
  };
  for (const auto& c : cases) {
    g_script = Script{c.taps, c.button};
    // A marker value, by which Cancel is seen to leave the byte unwritten.
    uint8_t chosen = 0xEE;
    EXPECT_EQ(AssignButton(AppMainWindow(), c.start, &chosen), c.chosen) << c.name;
    EXPECT_TRUE(g_script.ok) << c.name;
    if (c.chosen)
      EXPECT_EQ(PositionText(chosen), c.text) << c.name << ": byte " << int(chosen);
    else
      EXPECT_EQ(chosen, 0xEE) << c.name << ": untouched";
  }
  // The byte of g 7, exactly.
  g_script = Script{{7, kG}, kOk};
  uint8_t chosen = 0;
  ASSERT_TRUE(AssignButton(AppMainWindow(), 0, &chosen));
  // The same byte that the first case starts from and reads as g 7.
  EXPECT_EQ(chosen, 0x92);
}
