#include "platform/console_alerts.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// A temporary stream the presenter writes to, read back as bytes.
class Capture {
 public:
  Capture() : file_(std::tmpfile()) {}
  ~Capture() {
    if (file_) std::fclose(file_);
  }
  std::FILE* file() { return file_; }
  // Writing leaves the position at the end, hence the rewind. The character is kept in an int so
  // that a 0xFF byte is not mistaken for EOF.
  std::string Text() {
    std::string out;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) out += static_cast<char>(c);
    return out;
  }

 private:
  std::FILE* file_;
};

class ConsoleAlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(capture_.file(), nullptr);
    settings_.out = capture_.file();
    AlertReset();
    AlertSetPresenter(&ConsoleAlertPresent, &settings_);
  }
  // Uninstalls the presenter, which holds a pointer to this fixture's settings_.
  void TearDown() override { AlertReset(); }
  Capture capture_;
  ConsoleAlertSettings settings_;
};

TEST_F(ConsoleAlertsTest, PrintsTitleAndMessageAndAnswersOk) {
  EXPECT_EQ(AlertShow(nullptr, 5000), kAlertOk);
  EXPECT_EQ(AlertShowWith(nullptr, 3169, u"Loan", u" ", u" "), kAlertOk);
  EXPECT_EQ(capture_.Text(),
            "Error: Out of memory.\n"
            "Delete Program: Do you wish to permanently remove Loan?\n");
}

TEST_F(ConsoleAlertsTest, AnsweringNoCancelsWhereTheAlertOffersCancel) {
  settings_.answerNo = true;
  EXPECT_EQ(AlertShowWith(nullptr, 3169, u"Loan", u" ", u" "), kAlertCancel);
  EXPECT_EQ(AlertShow(nullptr, 3004), kAlertCancel);
  // An alert with only OK can only be answered OK.
  EXPECT_EQ(AlertShow(nullptr, 3160), kAlertOk);
  EXPECT_EQ(ErrorAlert(5000, ERR_NO_MEMORY), ERR_NO_MEMORY);
  EXPECT_EQ(capture_.Text(),
            "Delete Program: Do you wish to permanently remove Loan?\n"
            "Problem: Missing ENDIF or ENDLOOP.  You will not be able to run this program until this is resolved.\n"
            "  [OK / Edit]\n"  // the alert's own names for OK and Cancel
            "Program not found: Function set not found.\n"
            "Error: Out of memory.\n");
}

TEST_F(ConsoleAlertsTest, WritesUtf8) {
  // e-acute, the euro sign, a character outside the basic plane, and an
  // unpaired surrogate, which is shown as the replacement character.
  AlertShowWith(nullptr, 3169, u"Caf\u00e9 \u20ac \U0001F600 \xD800!", u" ", u" ");
  EXPECT_EQ(capture_.Text(),
            "Delete Program: Do you wish to permanently remove Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 "
            "\xEF\xBF\xBD!?\n");
}

// Alerts name programs, whose names come from file names: a name cannot
// drive the terminal, nor can the buttons a caller names.
TEST_F(ConsoleAlertsTest, EscapesControlCharacters) {
  AlertShowWith(nullptr, 3169, u"\x1B]0;owned\x07\x9B" u"2J\x7F\n", u" ", u" ");
  AlertShowText(nullptr, 0, u"Ti\x1Btle", u"Te\rxt", {u"Sa\x1B[2Jve", u"Cancel"});
  EXPECT_EQ(capture_.Text(),
            "Delete Program: Do you wish to permanently remove \\x1B]0;owned\\x07\\x9B2J\\x7F\\n?\n"
            "Ti\\x1Btle: Te\\rxt\n  [Sa\\x1B[2Jve / Cancel]\n");
}

TEST(ConsoleAlertsDefaults, WithoutSettingsItPrintsOnStandardErrorAndAnswersOk) {
  AlertReset();
  AlertSetPresenter(&ConsoleAlertPresent, nullptr);
  ::testing::internal::CaptureStderr();
  int answer = AlertShow(nullptr, 3169);
  std::string printed = ::testing::internal::GetCapturedStderr();
  AlertReset();
  EXPECT_EQ(answer, kAlertOk);
  EXPECT_EQ(printed, "Delete Program: Do you wish to permanently remove ^1?\n");
}

}  // namespace
