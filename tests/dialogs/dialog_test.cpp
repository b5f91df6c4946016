// Running dialog templates: what they build, how they end, how the pane
// hears them, where they appear and that they keep input to themselves.
#include <vector>

#include "host/controls.h"
#include "platform/resources.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

// A pane that logs what it hears and, when asked, handles clicks of one id.
struct ProbePane : Widget {
  // Points at the log in the Probe that holds this pane, as handled does for its counter, so a
  // Probe has to stay where it was built: a copy's pane would still write to the original.
  std::vector<WidgetEvent>* log;
  uint16_t handles;  // a button id it handles itself; 0 for none
  int* handled;
};

// Logs each event before deciding, so clicks the pane handles appear in the log too. Returning 1
// tells the dialog the event is dealt with; 0 leaves it to the dialog's own handling.
uint32_t ProbeHandle(Widget* w, const WidgetEvent& event, uintptr_t*) {
  auto* p = static_cast<ProbePane*>(w);
  p->log->push_back(event);
  if (p->handles && event.type == kEvButtonClicked && event.word == p->handles) {
    ++*p->handled;
    return 1;
  }
  return 0;
}

struct Probe {
  ProbePane pane{};
  std::vector<WidgetEvent> log;
  int handled = 0;
  explicit Probe(uint16_t handles = 0) {
    // One table shared by all probes: the plain widget's operations with only handleEvent
    // replaced, built when the first Probe is made.
    static const WidgetOps ops = [] {
      WidgetOps o = kWidgetOps;
      o.handleEvent = ProbeHandle;
      return o;
    }();
    initWidget(&pane, &ops, nullptr, FourCC("Prob"), 0, nullptr);
    pane.log = &log;
    pane.handles = handles;
    pane.handled = &handled;
  }
};

// A top-level window standing for the form a dialog belongs to; it logs the
// message types it gets.
struct Owner {
  HostWindow window = nullptr;
  // Static because Proc is a plain function with no Owner at hand. All owners therefore share one
  // log.
  static std::vector<uint32_t>& Log() {
    static std::vector<uint32_t> log;
    return log;
  }
  Owner(int32_t x, int32_t y) {
    static bool registered = false;
    if (!registered) {
      HostRegisterClass(u"TestOwner", Proc, 0, true);
      registered = true;
    }
    // Emptied before the window is made, so entries from an earlier test go while those of this
    // window's creation stay.
    Log().clear();
    window = HostCreateWindow(u"TestOwner", u"Owner", kStyleVisible, x, y, kScreenWidth, kScreenHeight, nullptr, 0,
                              nullptr);
  }
  ~Owner() { HostDestroyWindow(window); }
  static uintptr_t Proc(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
    // Paint messages are left out of the log but still get the default handling, like the rest.
    if (type != kMsgPaint) Log().push_back(type);
    return HostDefaultProc(w, type, word, lparam);
  }
};

struct Expected {
  uint16_t id;
  const char16_t* nativeClass;
  const char16_t* text;
};

// Sizes are the client area in pixels, without the frame. defaultButton is the button drawn as
// default, which need not be OK: for Program Details it is Cancel.
struct TemplateCase {
  uint16_t dialog;
  const char16_t* caption;
  int32_t clientWidth, clientHeight;
  uint16_t defaultButton;
  std::vector<Expected> controls;
};

const std::vector<TemplateCase>& Templates() {
  static const std::vector<TemplateCase> cases = {
      {1500, u"About", 233, 239, 1,
       {{1, u"BUTTON", u"OK"},
        {401, u"STATIC", u"Numbrel Pro"},
        {402, u"STATIC", u"2.5.2"},
        {400, u"STATIC", u"https://numbrel.pro"}}},
      {3501, u"Input", 201, 124, 3519,
       {{3502, u"EDIT", u""},
        {3503, u"EDIT", u""},
        {3525, u"ImageMap", u""},
        {3518, u"BUTTON", u"Enter"},
        {3519, u"BUTTON", u"Cancel"}}},
      // 240 units across are wider than the screen: the screen's width it is.
      {5401, u"Editor Entry", 238, 98, 1,
       {{5402, u"STATIC", u"Label:"}, {5403, u"EDIT", u""}, {1, u"BUTTON", u"OK"}, {2, u"BUTTON", u"Cancel"}}},
      {5600, u"Program Details", 201, 98, 2,
       {{5602, u"STATIC", u"Name:"},
        {5603, u"EDIT", u""},
        {5604, u"BUTTON", u"Emulate 4 element stack"},
        {1, u"BUTTON", u"OK"},
        {2, u"BUTTON", u"Cancel"}}},
  };
  return cases;
}

}  // namespace

TEST(DialogUnits, AreAnEighthOfTheFontsLineDownAndAQuarterOfItsAverageCharacterAcross) {
  EXPECT_EQ(DialogUnitsToPixelsX(4), 6);
  EXPECT_EQ(DialogUnitsToPixelsX(134), 201);
  EXPECT_EQ(DialogUnitsToPixelsX(155), 233);  // 232.5 rounds up
  EXPECT_EQ(DialogUnitsToPixelsY(8), 13);
  EXPECT_EQ(DialogUnitsToPixelsY(15), 24);
  EXPECT_EQ(DialogUnitsToPixelsY(76), 124);  // 123.5 rounds up
}

TEST_F(DialogTest, EveryTemplateBuildsItsControlsInsideTheDialog) {
  for (const TemplateCase& c : Templates()) {
    SCOPED_TRACE(c.dialog);
    // Runs inside DialogRun below, so what it captures by reference is still alive. The table
    // entries are static in any case.
    OnOpen([&c](HostWindow dialog) {
      EXPECT_EQ(Text(DialogFrame(dialog)), c.caption);
      HostRect client{};
      HostClientRect(dialog, &client);
      EXPECT_EQ(client.right, c.clientWidth);
      EXPECT_EQ(client.bottom, c.clientHeight);
      for (const Expected& e : c.controls) {
        HostWindow control = CtlGet(dialog, e.id);
        ASSERT_NE(control, nullptr) << e.id;
        EXPECT_EQ(ClassOf(control), e.nativeClass) << e.id;
        EXPECT_EQ(Text(control), e.text) << e.id;
      }
      // The type is only part of the style word, so the other bits are masked off before
      // comparing.
      EXPECT_EQ(HostStyle(CtlGet(dialog, c.defaultButton)) & kButtonTypeMask, kButtonDefault);
      // Nothing sticks out of the dialog.
      HostForEachChild(
          dialog,
          [](HostWindow child, void* d) {
            // The child's rectangle is in screen coordinates and the dialog's client area starts
            // at 0, 0. The child's corner is converted first, and its far edges are then that
            // corner plus its width and height. Right and bottom are exclusive, so touching the
            // client edge is allowed.
            HostRect r{}, area{};
            HostClientRect(static_cast<HostWindow>(d), &area);
            HostWindowRect(child, &r);
            HostPoint at{r.left, r.top};
            HostScreenToClient(static_cast<HostWindow>(d), &at);
            EXPECT_GE(at.x, 0) << HostControlId(child);
            EXPECT_GE(at.y, 0) << HostControlId(child);
            EXPECT_LE(at.x + r.right - r.left, area.right) << HostControlId(child);
            EXPECT_LE(at.y + r.bottom - r.top, area.bottom) << HostControlId(child);
          },
          dialog);
      CtlCancel(dialog);
    });
    // Cancelling gives 2 for each template, even for Input, whose Cancel button has the id 3519.
    EXPECT_EQ(DialogRun(c.dialog, nullptr, nullptr), 2);
  }
  EXPECT_EQ(HostFindWindow(u"DialogFrame", nullptr), nullptr);  // every dialog is gone again
}

TEST_F(DialogTest, TheAboutBoxShowsItsIconAndCornerPictureAtTheirOwnSizes) {
  OnOpen([](HostWindow dialog) {
    struct Found {
      int icons = 0, pictures = 0;
    } found;
    HostForEachChild(
        dialog,
        [](HostWindow child, void* context) {
          auto* f = static_cast<Found*>(context);
          HostRect r{};
          HostClientRect(child, &r);
          // The mask is applied to every child, buttons included, where the same bits have another
          // meaning. A match on type alone is therefore not enough, and the size has to fit as
          // well.
          switch (HostStyle(child) & kStaticTypeMask) {
            case kStaticIcon:
              if (ClassOf(child) == u"STATIC" && r.right == 32 && r.bottom == 32) ++f->icons;
              break;
            case kStaticBitmap:
              if (r.right == 36 && r.bottom == 36) ++f->pictures;
              break;
            default:
              break;
          }
        },
        &found);
    EXPECT_EQ(found.icons, 1);
    EXPECT_EQ(found.pictures, 1);
    TapControl(dialog, 1);
  });
  EXPECT_EQ(DialogRun(1500, nullptr, nullptr), 1);  // without its pane, OK is OK
}

TEST_F(DialogTest, TappingOkOrCancelEndsTheDialogWithThatId) {
  struct Case {
    uint16_t dialog, button;
  };
  for (Case c : {Case{5401, 1}, Case{5401, 2}, Case{5600, 1}, Case{5600, 2}}) {
    SCOPED_TRACE(testing::Message() << c.dialog << " " << c.button);
    OnOpen([c](HostWindow dialog) { TapControl(dialog, c.button); });
    EXPECT_EQ(DialogRun(c.dialog, nullptr, nullptr), c.button);
  }
}

TEST_F(DialogTest, ThePaneHearsDialogInitialisationFirstAndCommandsReclassified) {
  Probe probe;
  HostWindow seen = nullptr;
  // Neither tap is handled by this probe. The one on 5604 leaves the dialog open, so the second
  // still finds it running and ends it with 2.
  OnOpen([&](HostWindow dialog) {
    seen = dialog;
    TapControl(dialog, 5604);
    TapControl(dialog, 2);
  });
  EXPECT_EQ(DialogRun(5600, nullptr, &probe.pane), 2);
  ASSERT_FALSE(probe.log.empty());
  EXPECT_EQ(probe.log.front().type, kEvDialogInit);
  EXPECT_EQ(probe.log.front().window, seen);
  std::vector<uint32_t> clicks;
  for (const WidgetEvent& e : probe.log)
    if (e.type == kEvButtonClicked) clicks.push_back(e.word);
  EXPECT_EQ(clicks, (std::vector<uint32_t>{5604, 2}));
  EXPECT_EQ(probe.log.back().type, kEvDestroyed);  // the dialog window went away last
}

TEST_F(DialogTest, APaneThatHandlesOkKeepsTheDialogOpen) {
  // The pane claims id 1, so neither tap on OK ends the dialog. Cancel is not claimed and does. A
  // count of 2 shows that the second OK was still heard after the first.
  Probe probe(1);
  OnOpen([](HostWindow dialog) {
    TapControl(dialog, 1);
    TapControl(dialog, 1);
    TapControl(dialog, 2);
  });
  EXPECT_EQ(DialogRun(5401, nullptr, &probe.pane), 2);
  EXPECT_EQ(probe.handled, 2);
}

TEST_F(DialogTest, AMissingTemplateFailsWithoutAWindow) {
  OnOpen([](HostWindow) { ADD_FAILURE() << "nothing should open"; });
  EXPECT_EQ(DialogRun(4242, nullptr, nullptr), kDialogFailed);
  // A failed start must not look like OK, whose result is 1.
  EXPECT_NE(kDialogFailed, 1);
  EXPECT_EQ(HostFindWindow(u"DialogFrame", nullptr), nullptr);
}

TEST_F(DialogTest, ReturnPressesTheDefaultButtonAndEscapeCancels) {
  struct Case {
    uint16_t dialog;
    int32_t focus;  // control given the focus first; -1: as opened
    uint32_t key;
    int32_t code;
  };
  const Case cases[] = {
      {5401, -1, kKeyReturn, 1},    // OK is the default button
      {5600, -1, kKeyReturn, 2},    // Cancel is
      {5600, 1, kKeyReturn, 1},     // a focused push button wins
      {5401, 5403, kKeyEscape, 2},
      {5600, -1, kKeyEscape, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dialog << " " << c.focus << " " << c.key);
    OnOpen([c](HostWindow dialog) {
      // The focus is set before the target is read, so the key goes to the chosen control. With OK
      // focused in Program Details, Return gives 1 although Cancel is the default.
      if (c.focus >= 0) CtlSetFocus(dialog, c.focus);
      // No control may have the focus yet while the script runs; the key is then posted to the
      // dialog itself.
      HostWindow target = HostFocus() ? HostFocus() : dialog;
      PressKey(target, c.key);
    });
    EXPECT_EQ(DialogRun(c.dialog, nullptr, nullptr), c.code);
  }
}

TEST_F(DialogTest, InputForOtherWindowsIsDroppedWhileTheDialogRuns) {
  Owner owner(0, 0);
  // Messages left from creating the owner are delivered and forgotten first, so the log below
  // holds only what came while the dialog ran.
  HostPumpMessages();
  Owner::Log().clear();
  OnOpen([&](HostWindow dialog) {
    TapAt(owner.window, 100, 100);
    Type(owner.window, u"7");
    // Posted last, so the dialog's loop has to take the owner's tap and character off the queue
    // before it ends. Were they still queued, the check after the loop would prove nothing.
    TapControl(dialog, 2);
  });
  EXPECT_EQ(DialogRun(5401, owner.window, nullptr), 2);
  for (uint32_t type : Owner::Log()) {
    EXPECT_NE(type, kMsgPenDown);
    EXPECT_NE(type, kMsgPenUp);
    EXPECT_NE(type, kMsgChar);
  }
  // Afterwards the owner hears taps again.
  TapAt(owner.window, 100, 100);
  // The log is not cleared again: the loop above found no pen-down in it, so one found now comes
  // from this second tap.
  HostPumpMessages();
  EXPECT_NE(std::find(Owner::Log().begin(), Owner::Log().end(), kMsgPenDown), Owner::Log().end());
}

TEST_F(DialogTest, TheQuitMessageEndsTheDialogAndIsQueuedAgain) {
  OnOpen([](HostWindow) { HostPostQuit(5); });
  EXPECT_EQ(DialogRun(5600, nullptr, nullptr), kDialogQuit);
  HostMessage m{};
  // Takes messages off until the quit message turns up. An empty queue or a paint message stops it
  // too, and the type check below then fails instead of the loop running on.
  while (HostPeekMessage(&m, true) && m.type != kMsgQuit && m.type != kMsgPaint) {
  }
  EXPECT_EQ(m.type, kMsgQuit);
  // The exit code given to HostPostQuit survives, so an outer loop sees the same quit message.
  EXPECT_EQ(m.word, 5u);
}

TEST_F(DialogTest, AClosedFrameCancels) {
  // The close message goes to the outer frame, not to the dialog inside it, and gives the same
  // result as Cancel.
  OnOpen([](HostWindow dialog) { HostPostMessage(DialogFrame(dialog), kMsgClose, 0, 0); });
  EXPECT_EQ(DialogRun(5401, nullptr, nullptr), 2);
}

TEST_F(DialogTest, DialogsOpenCentredOverTheirOwnerAndKeptOnTheScreen) {
  Owner owner(10, 20);
  struct Case {
    uint16_t dialog;
    // In screen coordinates, right and bottom exclusive. A frame is 2 pixels wider and 18 higher
    // than the client area listed in Templates(): Input's 201 by 124 becomes 203 by 142.
    HostRect frame;
  };
  // Every one centred over the owner, whatever corner its template names
  // (Input (0, 15) units, Program Details (0, 20)); Editor Entry cut to the
  // screen's width.
  const Case cases[] = {
      {3501, {28, 109, 28 + 203, 109 + 142}},
      {5600, {28, 122, 28 + 203, 122 + 116}},
      {1500, {12, 51, 12 + 235, 51 + 257}},
      {5401, {10, 122, 10 + 240, 122 + 116}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    HostRect frame{};
    OnOpen([&frame](HostWindow dialog) {
      // Read while the dialog is open, since the frame is gone once DialogRun returns.
      HostWindowRect(DialogFrame(dialog), &frame);
      CtlCancel(dialog);
    });
    DialogRun(c.dialog, owner.window, nullptr);
    // Half the spare room is added to the owner's corner, fractions dropped. For Program Details
    // over an owner 240 by 320 at 10, 20: left is 10 + (240 - 203) / 2 = 28, top is 20 + (320 -
    // 116) / 2 = 122.
    EXPECT_EQ(frame.left, c.frame.left);
    EXPECT_EQ(frame.top, c.frame.top);
    EXPECT_EQ(frame.right, c.frame.right);
    EXPECT_EQ(frame.bottom, c.frame.bottom);
  }
}

TEST_F(DialogTest, TheAboutPaneTurnsOkIntoCancelAndCallsTheShellWhenActive) {
  // Static so that the hooks can reach it without capturing anything; cleared because it outlives
  // a run of the test.
  static std::vector<std::string> calls;
  calls.clear();
  DialogShellHooks hooks;
  hooks.setMenuBar = [](uint16_t id) { calls.push_back("menu " + std::to_string(id)); };
  hooks.setDoneButton = [](bool shown) { calls.push_back(shown ? "done shown" : "done hidden"); };
  DialogSetShellHooks(hooks);
  Status status = ERR_NONE;
  const Rect screen{0, 0, 960, 1280};
  DialogPane* pane = newDialogPane(1500, &screen, &status);
  ASSERT_EQ(status, ERR_NONE);
  EXPECT_EQ(pane->tag, FourCC("dLog"));
  EXPECT_EQ(pane->form, FormFind(1500));
  EXPECT_EQ(pane->window, nullptr);  // no window of its own
  HostWindow bound = nullptr;
  OnOpen([&](HostWindow dialog) {
    // Asked during the run, the pane answers with the dialog's window, which it has only from
    // opening to closing.
    bound = pane->ops->nativeWindow(pane);
    EXPECT_EQ(bound, dialog);
    TapControl(dialog, 1);
  });
  // The same tap on OK gives 1 when the About box runs without a pane.
  EXPECT_EQ(DialogRun(1500, nullptr, pane), 2);
  EXPECT_NE(bound, nullptr);
  EXPECT_EQ(pane->window, nullptr);  // let go with the dialog
  // Guards the two lookups below. Only the first two calls and their order are fixed; closing the
  // dialog may add more.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "done shown");
  EXPECT_EQ(calls[1], "menu 129");
  // DialogRun does not destroy the pane it was given, so whoever made it does, after the last look
  // at its fields.
  pane->ops->destroy(pane, 1);
}
