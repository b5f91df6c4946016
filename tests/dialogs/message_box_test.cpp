// Alerts shown in the desktop message box, answered by tapping its buttons.
#include <QLabel>

#include "host/controls.h"
#include "host/qt/host_internal.h"
#include "tests/dialogs/dialog_fixture.h"
#include "ui/dialogs/message_box.h"

namespace {

// The message as one line again: the box breaks it where it must.
std::u16string Unwrapped(std::u16string text) {
  std::replace(text.begin(), text.end(), u'\n', u' ');
  return text;
}

class MessageBoxTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    InstallDesktopAlerts();
  }

  // What the box showed, then a tap on one of its buttons (0: a key instead).
  struct Seen {
    std::u16string caption, text;
    bool ok = false, cancel = false, icon = false;
    HostRect frame{};
  };
  void Answer(Seen* seen, uint16_t button, uint32_t key = 0, const std::string& png = "") {
    OnOpen([=](HostWindow box) {
      seen->caption = Text(DialogFrame(box));
      seen->text = Text(CtlGet(box, kMessageBoxTextId));
      seen->ok = CtlGet(box, 1) != nullptr;
      seen->cancel = CtlGet(box, 2) != nullptr;
      HostWindow icon = CtlGet(box, kDialogUnnamed);
      seen->icon = icon && (HostStyle(icon) & kStaticTypeMask) == kStaticIcon;
      HostWindowRect(DialogFrame(box), &seen->frame);
      if (!png.empty()) SavePng(box, png);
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
  EXPECT_EQ(seen.text, u"Out of memory.");
  EXPECT_TRUE(seen.ok);
  EXPECT_FALSE(seen.cancel);  // a stop alert has OK alone
}

TEST_F(MessageBoxTest, ErrorAlertSoundsTheExclamationShowsOverTheFormAndReturnsTheStatus) {
  static std::vector<int> sounds;
  sounds.clear();
  SoundSetPlayer([](void*, int kind) { sounds.push_back(kind); }, nullptr);
  static HostWindow form = nullptr;
  form = Keep(HostCreateWindow(u"TestLater", u"", kStyleVisible, 0, 0, kScreenWidth, kScreenHeight, nullptr, 0, nullptr));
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
  EXPECT_LE(std::abs(seen.frame.top + seen.frame.bottom - kScreenHeight), 1);
}

TEST_F(MessageBoxTest, ReturnAnswersOkAndEscapeCancelOrOkWhenThereIsNoCancel) {
  struct Case {
    uint16_t alert;
    uint32_t key;
    int answer;
  };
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
  EXPECT_GE(std::count(seen.text.begin(), seen.text.end(), u'\n'), 2);
  EXPECT_GE(seen.frame.left, 0);
  EXPECT_LE(seen.frame.right, kScreenWidth);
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
  for (Case c : {Case{0x00, false, false}, Case{0x01, false, true}, Case{0x10, true, false}, Case{0x21, true, true},
                 Case{0x30, true, false}, Case{0x40, true, false}}) {
    SCOPED_TRACE(c.style);
    Seen seen;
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
