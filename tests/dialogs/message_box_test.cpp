// Alerts shown in the desktop message box, answered by tapping its buttons.
#include <QLabel>

#include "host/controls.h"
#include "host/qt/host_internal.h"
#include "tests/dialogs/dialog_fixture.h"
#include "ui/dialogs/message_box.h"

namespace {

// The message as one line again: the box breaks it where it must.
std::u16string Unwrapped(std::u16string text) {
  // Gives back the original wording only if a break stands in place of one space, so comparing the
  // result also shows that no word was cut.
  std::replace(text.begin(), text.end(), u'\n', u' ');
  return text;
}

// Answer arms a callback first, then the test shows the box; the call that shows it returns once
// the callback has answered, and Seen holds what was on screen.
class MessageBoxTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Alerts go to the desktop message box from here on, which is what lets OnOpen catch them.
    InstallDesktopAlerts();
  }

  // What the box showed, then a tap on one of its buttons (0: a key instead).
  struct Seen {
    // The text is kept as displayed, with its line breaks.
    std::u16string caption, text;
    bool ok = false, cancel = false, icon = false;
    // The outer frame, borders included, for the checks of size and centring.
    HostRect frame{};
  };
  // Must be called before the alert is shown. The callback copies its arguments, but seen is a
  // pointer, so the Seen object has to live until the box has closed.
  void Answer(Seen* seen, uint16_t button, uint32_t key = 0, const std::string& png = "") {
    OnOpen([=](HostWindow box) {
      seen->caption = Text(DialogFrame(box));
      seen->text = Text(CtlGet(box, kMessageBoxTextId));
      // Ids 1 and 2 are the OK and Cancel buttons, and the same numbers are what the box returns.
      seen->ok = CtlGet(box, 1) != nullptr;
      seen->cancel = CtlGet(box, 2) != nullptr;
      // The icon has no id of its own, so its style is checked too: another unnamed control would
      // not count as an icon.
      HostWindow icon = CtlGet(box, kDialogUnnamed);
      seen->icon = icon && (HostStyle(icon) & kStaticTypeMask) == kStaticIcon;
      HostWindowRect(DialogFrame(box), &seen->frame);
      if (!png.empty()) SavePng(box, png);
      // With button 0 the key goes to the focused window, or to the box itself when nothing has
      // the focus.
      if (button)
        TapControl(box, button);
      else
        PressKey(HostFocus() ? HostFocus() : box, key);
    });
  }
};

}  // namespace

TEST_F(MessageBoxTest, TheRemoveQuestionNamesTheProgramAndCancelAnswersTwo) {
  Seen seen;
  Answer(&seen, 2, 0, "messagebox-3169");
  // The name fills the message's place for it; the result 2 is the id of the tapped Cancel button.
  EXPECT_EQ(AlertShowWith(nullptr, 3169, u"Loan", u" ", u" "), 2);
  EXPECT_EQ(Unwrapped(seen.text), u"Do you wish to permanently remove Loan?");
  EXPECT_TRUE(seen.ok);
  EXPECT_TRUE(seen.cancel);
  EXPECT_TRUE(seen.icon);
}

TEST_F(MessageBoxTest, TheStructureCheckQuestionQuotesTheNameAndOkAnswersOne) {
  Seen seen;
  Answer(&seen, 1, 0, "messagebox-3010");
  EXPECT_EQ(AlertShowWith(nullptr, 3010, u"P1", u" ", u" "), 1);
  EXPECT_EQ(Unwrapped(seen.text),
            u"The program 'P1' cannot run: its steps have not passed the structure check (a block left open, a step "
            u"out of place or a GOTO not set). Click OK to correct it in the editor.");
  EXPECT_EQ(seen.caption, u"Error");
}

TEST_F(MessageBoxTest, AMessageWithoutMarkersIsShownUnchanged) {
  Seen seen;
  Answer(&seen, 1);
  EXPECT_EQ(AlertShowWith(nullptr, 5000, u"a", u"b", u"c"), 1);
  // Compared without Unwrapped: this message is short enough to stay on one line, and none of the
  // three arguments may appear in it.
  EXPECT_EQ(seen.text, u"Out of memory.");
  EXPECT_TRUE(seen.ok);
  EXPECT_FALSE(seen.cancel);  // a stop alert has OK alone
}

TEST_F(MessageBoxTest, ErrorAlertSoundsTheExclamationShowsOverTheFormAndReturnsTheStatus) {
  // Static, as are the form below, because the lambdas passed to the host capture nothing. It must
  // be emptied by hand for a repeated run.
  static std::vector<int> sounds;
  sounds.clear();
  SoundSetPlayer([](void*, int kind) { sounds.push_back(kind); }, nullptr);
  static HostWindow form = nullptr;
  form = Keep(HostCreateWindow(u"TestLater", u"", kStyleVisible, 0, 0, kScreenWidth, kScreenHeight, nullptr, 0, nullptr));
  // Creation fails while the window class is not registered; building a LaterWindow registers it,
  // and the second try then succeeds.
  if (!form) {
    LaterWindow registers;
    form = Keep(HostCreateWindow(u"TestLater", u"", kStyleVisible, 0, 0, kScreenWidth, kScreenHeight, nullptr, 0,
                                 nullptr));
  }
  AlertSetOwnerQuery([]() -> void* { return form; });
  Seen seen;
  Answer(&seen, 1, 0, "messagebox-5000");
  EXPECT_EQ(ErrorAlert(5000, ERR_NO_MEMORY), ERR_NO_MEMORY);
  EXPECT_EQ(ERR_NO_MEMORY, 0x20000001u);
  EXPECT_EQ(sounds, std::vector<int>{kSoundExclamation});
  EXPECT_EQ(seen.text, u"Out of memory.");
  // Centred over the form.
  EXPECT_EQ(seen.frame.left + seen.frame.right, kScreenWidth);
  // For a centred box top plus bottom equals the screen height, give or take one for rounding: a
  // box 101 high on a 320 screen runs from 109 to 210, which adds up to 319.
  EXPECT_LE(std::abs(seen.frame.top + seen.frame.bottom - kScreenHeight), 1);
}

TEST_F(MessageBoxTest, ReturnAnswersOkAndEscapeCancelOrOkWhenThereIsNoCancel) {
  struct Case {
    uint16_t alert;
    uint32_t key;
    int answer;
  };
  // Alert 3169 has a Cancel button, so Escape answers 2; alert 5000 has OK alone, so Escape
  // answers 1 like Return.
  for (Case c : {Case{3169, kKeyReturn, 1}, Case{3169, kKeyEscape, 2}, Case{5000, kKeyEscape, 1},
                 Case{5000, kKeyReturn, 1}}) {
    SCOPED_TRACE(testing::Message() << c.alert << " " << c.key);
    Seen seen;
    Answer(&seen, 0, c.key);
    EXPECT_EQ(AlertShowWith(nullptr, c.alert, u"Loan", u" ", u" "), c.answer);
  }
}

TEST_F(MessageBoxTest, ALongMessageIsWrappedInsideABoxThatFitsTheScreen) {
  Seen seen;
  Answer(&seen, 1, 0, "messagebox-3151");
  EXPECT_EQ(AlertShow(nullptr, 3151), 1);
  const std::u16string words =
      u"The selected function set is incompatible with this version of Numbrel Pro and cannot be opened.";
  EXPECT_EQ(Unwrapped(seen.text), words);
  // Two breaks mean at least three lines.
  EXPECT_GE(std::count(seen.text.begin(), seen.text.end(), u'\n'), 2);
  EXPECT_GE(seen.frame.left, 0);
  EXPECT_LE(seen.frame.right, kScreenWidth);
  // The limit applies to the inside of the box; the frame adds one border on either side.
  EXPECT_LE(seen.frame.right - seen.frame.left, kMessageBoxMaxWidth + 2 * kDialogBorder);
}

// A message of many lines shows every one whole: the text's control is as
// tall as its label lays the lines out, at every zoom.
TEST_F(MessageBoxTest, EveryLineOfALongMessageShowsWhole) {
  for (int32_t zoom : {1, 2, 3}) {
    HostSetZoom(zoom);
    static int lines, tall, needed;
    lines = tall = needed = 0;
    OnOpen([](HostWindow box) {
      HostWindow text = CtlGet(box, kMessageBoxTextId);
      const std::u16string shown = Text(text);
      lines = 1 + static_cast<int>(std::count(shown.begin(), shown.end(), u'\n'));
      auto* label = qobject_cast<QLabel*>(hostqt::Find(text)->widget.data());
      ASSERT_NE(label, nullptr);
      tall = label->height();
      needed = label->heightForWidth(label->width());
      TapControl(box, 1);
    });
    EXPECT_EQ(AlertShow(nullptr, 3006), 1);
    EXPECT_GE(lines, 4) << zoom;
    EXPECT_GE(tall, needed) << "zoom " << zoom << ": the last line is cut";
  }
  HostSetZoom(2);
}

TEST_F(MessageBoxTest, TheStyleChoosesTheIconAndButtons) {
  struct Case {
    uint32_t style;
    bool icon, cancel;
  };
  // The low digit chooses the buttons and the high digit the icon, independently: 0x01 adds Cancel
  // without an icon, 0x10 an icon without Cancel, and 0x21 both.
  for (Case c : {Case{0x00, false, false}, Case{0x01, false, true}, Case{0x10, true, false}, Case{0x21, true, true},
                 Case{0x30, true, false}, Case{0x40, true, false}}) {
    SCOPED_TRACE(c.style);
    Seen seen;
    // Taps Cancel where the style should provide it, so a missing button fails the case as well.
    Answer(&seen, c.cancel ? 2 : 1);
    EXPECT_EQ(MessageBoxShow(nullptr, u"Title", u"Text", c.style), c.cancel ? 2 : 1);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.cancel, c.cancel);
    EXPECT_EQ(seen.caption, u"Title");
  }
}

// A question with buttons of its own words: each answers its number, Return
// the first, Escape the last (going back is never the destructive choice),
// and all three fit in the box side by side.
TEST_F(MessageBoxTest, NamedButtonsAnswerTheirNumberAndEscapeTheLast) {
  const struct {
    uint16_t button;  // 0: the key instead
    uint32_t key;
    int answer;
  } cases[] = {{kMessageBoxFirstNamed, 0, 1},
               {kMessageBoxFirstNamed + 1, 0, 2},
               {kMessageBoxFirstNamed + 2, 0, 3},
               {0, kKeyReturn, 1},
               {0, kKeyEscape, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.key);
    static std::vector<std::u16string> labels;
    static HostRect last, box;
    OnOpen([c](HostWindow window) {
      labels.clear();
      for (uint16_t i = 0; i < 3; ++i) labels.push_back(Text(CtlGet(window, kMessageBoxFirstNamed + i)));
      HostWindowRect(CtlGet(window, kMessageBoxFirstNamed + 2), &last);
      HostWindowRect(window, &box);
      if (c.button == kMessageBoxFirstNamed) SavePng(window, "messagebox-named-buttons");
      if (c.button)
        TapControl(window, c.button);
      else
        PressKey(HostFocus() ? HostFocus() : window, c.key);
    });
    EXPECT_EQ(AlertShowText(nullptr, 0x30, u"Program Changed", u"Save the editor's version?",
                            {u"Save", u"Discard", u"Cancel"}),
              c.answer);
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"Save", u"Discard", u"Cancel"}));
    EXPECT_LE(last.right, box.right) << "the last button is inside the box";
  }
}

namespace {

// An owner window of the size of the calculator, at a corner of the screen.
HostWindow OwnerAt(int32_t x, int32_t y) {
  HostWindow w = HostCreateWindow(u"TestLater", u"", kStyleVisible, x, y, kScreenWidth, 271, nullptr, 0, nullptr);
  if (!w) {
    LaterWindow registers;
    w = HostCreateWindow(u"TestLater", u"", kStyleVisible, x, y, kScreenWidth, 271, nullptr, 0, nullptr);
  }
  return w;
}

// A message far taller than any screen: an import's list of wrong lines.
std::u16string ManyLines(int count) {
  std::u16string text = u"The text has mistakes:";
  for (int i = 1; i <= count; ++i)
    text += u"\nline " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
            u": \u201Cgoto\u201D needs a label that the program has, and this one is missing";
  return text;
}

}  // namespace

// Wherever the owner stands and whatever the zoom, the box opens centred over
// it as far as the desktop's free area allows, and lies whole inside that area.
TEST_F(MessageBoxTest, TheBoxOpensCentredOverItsOwnerAndWholeOnTheFreeArea) {
  for (int32_t zoom : {1, 2, 3}) {
    HostSetZoom(zoom);
    HostRect area{};
    ASSERT_TRUE(HostAvailableArea(nullptr, &area));
    const struct {
      int32_t x, y;
      bool centred;  // room around the owner for a centred box
    } places[] = {{area.left + 10, area.top + 10, true},
                  {area.right - kScreenWidth, area.bottom - 271, true},
                  {area.right - 40, area.bottom - 30, false}};
    for (const auto& p : places) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " at " << p.x << "," << p.y);
      HostWindow owner = Keep(OwnerAt(p.x, p.y));
      ASSERT_NE(owner, nullptr);
      HostRect over{};
      ASSERT_TRUE(HostWindowRect(owner, &over));
      Seen seen;
      Answer(&seen, 1);
      EXPECT_EQ(AlertShowWith(owner, 3009, u" ", u" ", u" "), 1);
      EXPECT_GE(seen.frame.left, area.left);
      EXPECT_GE(seen.frame.top, area.top);
      EXPECT_LE(seen.frame.right, area.right);
      EXPECT_LE(seen.frame.bottom, area.bottom);
      if (p.centred) {
        EXPECT_LE(std::abs(seen.frame.left + seen.frame.right - over.left - over.right), 1);
        EXPECT_LE(std::abs(seen.frame.top + seen.frame.bottom - over.top - over.bottom), 1);
      }
      HostDestroyWindow(owner);
    }
  }
  HostSetZoom(2);
}

// A text taller than the box may be scrolls in a field of its own: the whole
// text is there, the box stays inside the free area and the buttons in it.
TEST_F(MessageBoxTest, ATextTallerThanTheFreeAreaScrollsAboveButtonsThatShow) {
  for (int32_t zoom : {1, 2, 3}) {
    HostSetZoom(zoom);
    HostWindow owner = Keep(OwnerAt(0, 0));
    ASSERT_NE(owner, nullptr);
    HostRect area{};
    ASSERT_TRUE(HostAvailableArea(owner, &area));
    for (int count : {3, 14, 60}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", " << count << " lines");
      const std::u16string text = ManyLines(count);
      static std::u16string shown, kind;
      static HostRect frame, ok, field;
      OnOpen([](HostWindow box) {
        HostWindow t = CtlGet(box, kMessageBoxTextId);
        shown = Text(t);
        kind = ClassOf(t);
        HostWindowRect(DialogFrame(box), &frame);
        HostWindowRect(CtlGet(box, 1), &ok);
        HostWindowRect(t, &field);
        TapControl(box, 1);
      });
      EXPECT_EQ(AlertShowText(owner, 0x10, u"Import Program", text), 1);
      EXPECT_EQ(count > 3 ? u"EDIT" : u"STATIC", kind);
      // The field holds the text as it is (Text reads 511 units of it); the
      // label the lines it was broken into.
      if (kind == u"EDIT") {
        EXPECT_EQ(shown, text.substr(0, shown.size()));
        EXPECT_EQ(shown.size(), std::min<size_t>(text.size(), 511));
      } else {
        EXPECT_EQ(Unwrapped(shown), Unwrapped(text));
      }
      EXPECT_LE(frame.bottom - frame.top, std::min(kScreenHeight, area.bottom - area.top));
      EXPECT_GE(frame.top, area.top);
      EXPECT_LE(frame.bottom, area.bottom);
      EXPECT_GT(ok.top, field.bottom) << "OK below the text";
      EXPECT_LE(ok.bottom, frame.bottom) << "OK inside the box";
    }
    HostDestroyWindow(owner);
  }
  HostSetZoom(2);
}

// The structure check and the running program's question name their buttons
// as the guide does; the buttons keep OK's and Cancel's answers and ids.
TEST_F(MessageBoxTest, AlertsNameTheirButtonsAsTheGuideDoes) {
  InstallDesktopAlerts();
  const struct {
    uint16_t alert;
    const char16_t* ok;
    const char16_t* cancel;
  } cases[] = {{3003, u"OK", u"Edit"}, {3009, u"OK", u"Edit"}, {3101, u"Stop", u"Continue"}, {3169, u"OK", u"Cancel"}};
  for (const auto& c : cases) {
    for (uint16_t button : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.alert << " button " << button);
      static std::u16string ok, cancel;
      OnOpen([button](HostWindow box) {
        ok = Text(CtlGet(box, 1));
        cancel = Text(CtlGet(box, 2));
        TapControl(box, button);
      });
      EXPECT_EQ(AlertShowWith(nullptr, c.alert, u"P1", u" ", u" "), button);
      EXPECT_EQ(ok, c.ok);
      EXPECT_EQ(cancel, c.cancel);
    }
  }
}
