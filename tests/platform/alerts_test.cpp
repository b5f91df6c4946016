#include "platform/alerts.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sound.h"

namespace {

// Records what each call asks for, in order: alerts as "show", sounds as
// "sound <kind>".
struct Recorder {
  std::vector<std::string> events;
  std::vector<AlertMessage> messages;
  std::vector<std::u16string> texts, titles;  // copies: the views die with the call
  std::vector<std::vector<std::u16string>> buttons;
  int answer = kAlertOk;

  static int Present(void* context, const AlertMessage& m) {
    auto* r = static_cast<Recorder*>(context);
    r->events.push_back("show");
    r->messages.push_back(m);
    r->texts.emplace_back(m.text);
    r->titles.emplace_back(m.title);
    r->buttons.emplace_back(m.buttons, m.buttons + m.buttonCount);
    return r->answer;
  }
  static void Play(void* context, int kind) {
    static_cast<Recorder*>(context)->events.push_back("sound " + std::to_string(kind));
  }
};

class AlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AlertReset();
    SoundReset();
    AlertSetPresenter(&Recorder::Present, &recorder_);
    SoundSetPlayer(&Recorder::Play, &recorder_);
  }
  void TearDown() override {
    AlertReset();
    SoundReset();
  }
  Recorder recorder_;
  int window_ = 0;  // stands for a window handle
};

TEST_F(AlertsTest, ShowPresentsTheAlertsStyleTitleAndMessageAndReturnsTheAnswer) {
  recorder_.answer = kAlertCancel;
  EXPECT_EQ(AlertShow(&window_, 3005), kAlertCancel);
  ASSERT_EQ(recorder_.messages.size(), 1u);
  EXPECT_EQ(recorder_.messages[0].owner, &window_);
  EXPECT_EQ(recorder_.messages[0].style, 0x31u);
  EXPECT_EQ(recorder_.titles[0], u"Problem");
  EXPECT_EQ(recorder_.texts[0],
            u"Out of place ELSE.  You will not be able to run this program until this is resolved.");

  // A marker is shown as it stands when no parameters are given.
  recorder_.answer = kAlertOk;
  EXPECT_EQ(AlertShow(nullptr, 3169), kAlertOk);
  EXPECT_EQ(recorder_.texts[1], u"Do you wish to permanently remove ^1?");
  EXPECT_EQ(recorder_.messages[1].owner, nullptr);
}

TEST_F(AlertsTest, AnAlertThatIsNotBuiltInShowsNothingAndAnswersZero) {
  EXPECT_EQ(AlertShow(nullptr, 3199), 0);
  EXPECT_EQ(AlertShowWith(nullptr, 3198, u"Loan", u" ", u" "), 0);
  EXPECT_TRUE(recorder_.events.empty());
}

TEST_F(AlertsTest, WithoutAPresenterNothingIsShownAndTheAnswerIsZero) {
  AlertSetPresenter(nullptr, &recorder_);
  EXPECT_EQ(AlertShow(nullptr, 5000), 0);
  EXPECT_EQ(AlertShowWith(nullptr, 3169, u"Loan", u" ", u" "), 0);
  EXPECT_TRUE(recorder_.events.empty());
}

TEST_F(AlertsTest, ShowWithReplacesTheFirstOfEachMarkerInTurn) {
  struct Case {
    uint16_t alert;
    std::u16string text1, text2, text3;
    std::u16string shown;
  };
  const Case cases[] = {
      {3169, u"Loan", u" ", u" ", u"Do you wish to permanently remove Loan?"},
      {3010, u"P1", u" ", u" ",
       u"The program 'P1' cannot run: its steps have not passed the structure check (a block left open, a step out "
       u"of place or a GOTO not set). Click OK to correct it in the editor."},
      {3011, u"the file cannot be read to its end", u" ", u" ",
       u"The selected function set cannot be opened: the file cannot be read to its end."},
      // No markers: the message as it stands, whatever the parameters.
      {5000, u"^1", u"x", u"y", u"Out of memory."},
      // An empty parameter removes the marker.
      {3169, u"", u" ", u" ", u"Do you wish to permanently remove ?"},
      // Markers that a parameter brings in are replaced by the later steps.
      {3169, u"^2", u"Loan", u" ", u"Do you wish to permanently remove Loan?"},
      {3169, u"^2 and ^3", u"A", u"B", u"Do you wish to permanently remove A and B?"},
      {3169, u"^3", u"unused", u"Z", u"Do you wish to permanently remove Z?"},
      {3169, u"^2", u"^3", u"end", u"Do you wish to permanently remove end?"},
      // But never by an earlier one, and each marker is replaced once.
      {3169, u"^2", u"^1", u" ", u"Do you wish to permanently remove ^1?"},
      {3169, u"^1^1", u" ", u" ", u"Do you wish to permanently remove ^1^1?"},
      {3169, u"^2^2", u"x", u" ", u"Do you wish to permanently remove x^2?"},
  };
  for (const Case& c : cases) {
    recorder_.texts.clear();
    AlertShowWith(nullptr, c.alert, c.text1, c.text2, c.text3);
    ASSERT_EQ(recorder_.texts.size(), 1u);
    EXPECT_EQ(recorder_.texts[0], c.shown) << "alert " << c.alert;
  }
}

TEST_F(AlertsTest, ShowWithAnswersWithTheButtonPressed) {
  recorder_.answer = kAlertCancel;
  EXPECT_EQ(AlertShowWith(&window_, 3169, u"Loan", u" ", u" "), kAlertCancel);
  EXPECT_EQ(recorder_.messages.back().style, 0x31u);
  EXPECT_EQ(recorder_.titles.back(), u"Delete Program");
  EXPECT_EQ(recorder_.messages.back().owner, &window_);
  recorder_.answer = kAlertOk;
  EXPECT_EQ(AlertShowWith(&window_, 3010, u"P1", u" ", u" "), kAlertOk);
}

void* CurrentForm() {
  static int form;
  return &form;
}

TEST_F(AlertsTest, ErrorAlertSoundsTheExclamationShowsTheAlertAndReturnsTheStatus) {
  AlertSetOwnerQuery(&CurrentForm);
  EXPECT_EQ(ErrorAlert(5000, ERR_NO_MEMORY), ERR_NO_MEMORY);
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"sound 3", "show"}));
  EXPECT_EQ(recorder_.texts[0], u"Out of memory.");
  EXPECT_EQ(recorder_.titles[0], u"Error");
  EXPECT_EQ(recorder_.messages[0].style, 0x10u);
  EXPECT_EQ(recorder_.messages[0].owner, CurrentForm());

  // The status comes back whatever the answer, and with no form there is no owner.
  AlertSetOwnerQuery(nullptr);
  recorder_.answer = kAlertCancel;
  EXPECT_EQ(ErrorAlert(3003, 0x20000038), 0x20000038u);
  EXPECT_EQ(recorder_.messages[1].owner, nullptr);
}

// The box names the buttons as the guide does where the alert names them
// itself; their answers stay OK's and Cancel's.
TEST_F(AlertsTest, AlertsThatNameTheirButtonsShowThoseNamesAndAnswerAsOkAndCancel) {
  struct Case {
    uint16_t alert;
    std::vector<std::u16string> buttons;
  };
  const Case cases[] = {
      {3003, {u"OK", u"Edit"}},       // a structure problem: OK leaves the editor, Edit stays
      {3009, {u"OK", u"Edit"}},       // "GOTO not set"
      {3101, {u"Stop", u"Continue"}}, // "Program Running"
      {3169, {}},                     // OK and Cancel: the box's own
      {3010, {}},                     // its message says "Click OK"
      {5000, {}},                     // OK alone
  };
  for (const Case& c : cases) {
    for (int answer : {kAlertOk, kAlertCancel}) {
      recorder_.answer = answer;
      EXPECT_EQ(AlertShowWith(&window_, c.alert, u"P1", u" ", u" "), answer) << "alert " << c.alert;
      EXPECT_EQ(recorder_.buttons.back(), c.buttons) << "alert " << c.alert;
    }
  }
}

// Headless code raises some alerts without knowing any window (the structure
// check): they belong to the form in front, never to the desktop's corner.
TEST_F(AlertsTest, AnAlertWithoutAnOwnerBelongsToTheCurrentForm) {
  AlertSetOwnerQuery(&CurrentForm);
  AlertShow(nullptr, 3009);
  AlertShowWith(nullptr, 3101, u"P1", u" ", u" ");
  AlertShow(&window_, 3009);
  ASSERT_EQ(recorder_.messages.size(), 3u);
  EXPECT_EQ(recorder_.messages[0].owner, CurrentForm());
  EXPECT_EQ(recorder_.messages[1].owner, CurrentForm());
  EXPECT_EQ(recorder_.messages[2].owner, &window_);
}

TEST_F(AlertsTest, ErrorAlertWorksWithNothingInstalled) {
  AlertReset();
  SoundReset();
  EXPECT_EQ(ErrorAlert(5000, ERR_NO_MEMORY), ERR_NO_MEMORY);
  EXPECT_EQ(ErrorAlert(3199, 0x20000002), 0x20000002u);  // no such alert: still reported back
  EXPECT_TRUE(recorder_.events.empty());
}

}  // namespace
