// The whole application on the offscreen platform: started with AppStart in a
// private home (settings store and documents), driven by pen and key messages
// at its real windows, with alerts and sounds recorded instead of shown.
#pragma once

#include <string>
#include <vector>

#include "app/app_shell.h"
#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "host/message_loop.h"
#include "host/sys/folders.h"
#include "host/sys/settings_store.h"
#include "platform/alerts.h"
#include "platform/sound.h"
#include "resources/records.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_folder.h"
#include "ui/display/display.h"
#include "ui/keypad/keypad.h"
#include "ui/panes/calc_pane.h"
#include "ui/skin/colour_scheme.h"
#include "ui/widgets/geometry.h"

struct Heard {
  std::vector<std::u16string> alerts;  // "title: text"
  std::vector<int> sounds;
  int answer = kAlertOk;
};
inline Heard& Recorded() {
  static Heard h;
  return h;
}
inline int RecordAlert(void*, const AlertMessage& m) {
  Recorded().alerts.push_back(std::u16string(m.title) + u": " + std::u16string(m.text));
  return Recorded().answer;
}
inline void RecordSound(void*, int kind) { Recorded().sounds.push_back(kind); }

class AppTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    host::SettingsSetRootForTesting(home_.path() + "/config");
    folders_.home = home_.path();
    folders_.mountTable = home_.path() + "/no-mounts";
    host::FoldersSetForTesting(&folders_);
    Recorded() = Heard{};
    CalcReset();  // what an earlier test left in the volatile state
    AppInstallHooks();
    Quiet();
  }
  void TearDown() override {
    Quit();
    AlertReset();
    SoundReset();
    host::FoldersSetForTesting(nullptr);
    host::SettingsSetRootForTesting("");
    GuiTest::TearDown();
  }
  // The recorders replace what would block or make noise.
  static void Quiet() {
    AlertSetPresenter(RecordAlert, nullptr);
    SoundSetPlayer(RecordSound, nullptr);
  }

  void Start() {
    Quiet();
    ASSERT_EQ(AppStart(), ERR_NONE);
    started_ = true;
    HostPumpMessages();
  }
  // Ctrl+Q's command, the loop until the quit message, then the shutdown.
  void Quit() {
    if (!started_) return;
    started_ = false;
    if (AppMainWindow()) {
      NotifyDispatch(8, kCmdQuit);
      HostPumpMessages();
    }
    HostMessage m;
    while (HostPeekMessage(&m, true) && m.type != kMsgQuit) HostProcessMessage(m);
    AppStop();
  }

  Pane* CalcPane() {
    Widget* form = CurrentForm();
    return form && form->id == kCalcPaneId ? static_cast<Pane*>(form) : nullptr;
  }
  Display* TheDisplay() { return static_cast<Display*>(calcPaneDisplay(CalcPane())); }
  Keypad* TheKeypad() { return static_cast<Keypad*>(calcPaneKeypad(CalcPane())); }
  std::u16string XText() { return CalcXLineText(CalcPane()); }
  uint32_t Lit() { return TheDisplay()->lit; }

  // A tap on the key at the centre of its rectangle, as the pen gives it.
  static void Tap(Key* key) {
    HostWindow window = static_cast<Keypad*>(key->parent)->window;
    const int32_t x = LogicalToDevice((key->bounds.left + key->bounds.right) / 2);
    const int32_t y = LogicalToDevice((key->bounds.top + key->bounds.bottom) / 2);
    HostPostMessage(window, kMsgPenDown, 0, HostPackPoint(x, y));
    HostPostMessage(window, kMsgPenUp, 0, HostPackPoint(x, y));
    HostPumpMessages();
  }
  // The key of the main keypad that carries op in shift slot (0, f 1, g 2).
  Key* KeyFor(uint16_t op, int* slot) {
    Keypad* k = TheKeypad();
    for (int s = 0; s < 3; ++s)
      for (uint32_t i = 0; i < keypadKeyCount(k); ++i)
        if (keypadKey(k, i)->ops[s] == op) {
          *slot = s;
          return keypadKey(k, i);
        }
    return nullptr;
  }
  // Presses whatever it takes: the shift key first when op is shifted.
  void Press(uint16_t op) {
    int slot = 0;
    Key* key = KeyFor(op, &slot);
    ASSERT_NE(key, nullptr) << "no key for operation " << op;
    if (slot > 0) {
      int unused = 0;
      Key* shift = KeyFor(slot == 1 ? 91 : 92, &unused);
      ASSERT_NE(shift, nullptr);
      Tap(shift);
    }
    Tap(key);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) HostPostMessage(CalcPane()->window, kMsgChar, c, 0);
    HostPumpMessages();
  }

  TempFolder home_;
  host::FoldersForTesting folders_;
  bool started_ = false;
};
