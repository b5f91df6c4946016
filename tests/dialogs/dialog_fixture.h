// Dialog tests: a dialog runs its own loop, so each test says beforehand what
// the user does once it opens (OnOpen), usually by posting pen, key and
// character messages to its controls; the loop then takes them in order.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "host/draw_surface.h"
#include "host/message_loop.h"
#include "platform/alerts.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "tests/support/gui_test.h"
#include "ui/dialogs/control_ops.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/dialog_pane.h"
#include "ui/widgets/class_registry.h"
#include "ui/widgets/geometry.h"
#include "ui/widgets/pen_tracker.h"
#include "ui/widgets/widget_factory.h"

class DialogTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    GeometryReset();
    penTrackerReset();
    ClassRegistryReset();
    WidgetFactoryReset();
    MemStop();
    ASSERT_EQ(MemStart(), ERR_NONE);
    NotifyReset();
    CalcReset();
    OperationsReset();
    AlertReset();
    SoundReset();
    DialogSetShellHooks({});
    opened_.clear();
    DialogSetOpenHookForTesting(
        [](HostWindow dialog, void* self) {
          auto* test = static_cast<DialogTest*>(self);
          test->opened_.push_back(dialog);
          if (test->onOpen_) {
            // A nested dialog opened by this script gets no script of its own
            // unless the script sets one.
            auto script = std::move(test->onOpen_);
            test->onOpen_ = nullptr;
            script(dialog);
          }
        },
        this);
  }
  void TearDown() override {
    DialogSetOpenHookForTesting(nullptr, nullptr);
    AlertReset();
    SoundReset();
    GuiTest::TearDown();
    MemStop();
  }

  // What the user does when the next dialog opens.
  void OnOpen(std::function<void(HostWindow dialog)> script) { onOpen_ = std::move(script); }

  // A tap (pen down and up) at a point of a window, or at a control's centre.
  static void TapAt(HostWindow window, int32_t x, int32_t y) {
    HostPostMessage(window, kMsgPenDown, 0, HostPackPoint(x, y));
    HostPostMessage(window, kMsgPenUp, 0, HostPackPoint(x, y));
  }
  static void Tap(HostWindow control) {
    HostRect r{};
    HostClientRect(control, &r);
    TapAt(control, r.right / 2, r.bottom / 2);
  }
  static void TapControl(HostWindow dialog, uint16_t id) {
    HostWindow control = CtlGet(dialog, id);
    ASSERT_NE(control, nullptr) << "control " << id;
    Tap(control);
  }
  static void Type(HostWindow window, std::u16string_view text) {
    for (char16_t c : text) HostPostMessage(window, kMsgChar, c, 0);
  }
  static void PressKey(HostWindow window, uint32_t key) {
    HostPostMessage(window, kMsgKeyDown, key, 0);
    HostPostMessage(window, kMsgKeyUp, key, 0);
  }

  static std::u16string Text(HostWindow window) {
    char16_t buffer[512];
    HostGetText(window, buffer, 512);
    return buffer;
  }
  static std::u16string ClassOf(HostWindow window) {
    char16_t buffer[64];
    HostClassName(window, buffer, 64);
    return buffer;
  }

  // Writes the dialog as the desktop shows it to build/dialogs/<name>.png.
  static void SavePng(HostWindow dialog, const std::string& name) {
    std::filesystem::create_directories(NUMBREL_PNG_DIR);
    HostForEachChild(dialog, [](HostWindow child, void*) { HostUpdateWindow(child); }, nullptr);
    HostUpdateWindow(dialog);
    HostUpdateWindow(DialogFrame(dialog));
    EXPECT_TRUE(HostSaveWindowPng(DialogFrame(dialog), (std::string(NUMBREL_PNG_DIR) + "/" + name + ".png").c_str()));
  }

  std::function<void(HostWindow)> onOpen_;
  std::vector<HostWindow> opened_;
};

// Runs a callback from inside a running loop, in queue order: Post(f) between
// the messages a script posts to look at the dialog at that point. What
// those messages make handlers post comes after it: AfterThat(f) waits one
// round more.
class LaterWindow {
 public:
  LaterWindow() {
    static bool registered = false;
    if (!registered) {
      HostRegisterClass(u"TestLater", Proc, 0, true);
      registered = true;
    }
    window_ = HostCreateWindow(u"TestLater", u"", 0, 0, 0, 1, 1, nullptr, 0, nullptr);
  }
  ~LaterWindow() { HostDestroyWindow(window_); }
  void AfterThat(std::function<void()> f) {
    Post([this, f] { Post(f); });
  }
  void Post(std::function<void()> f) {
    calls_.push_back(std::move(f));
    HostPostMessage(window_, kMsgUser, static_cast<uint32_t>(calls_.size() - 1), reinterpret_cast<uintptr_t>(this));
  }

 private:
  static uintptr_t Proc(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
    if (type == kMsgUser && lparam) {
      reinterpret_cast<LaterWindow*>(lparam)->calls_[word]();
      return 0;
    }
    return HostDefaultProc(w, type, word, lparam);
  }
  HostWindow window_ = nullptr;
  std::deque<std::function<void()>> calls_;  // a call may post another
};
