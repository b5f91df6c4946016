// The history tape on the desktop: opened from the Display menu and Ctrl+T,
// it lists the tape with X after each operation in the display's format and
// X whole in each entry's tip; Back to here gives the exact state after that
// entry, Clear, Copy and Save do what they say, and a failed save is told.
#include "tests/app/app_fixture.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/history.h"
#include "host/clipboard.h"
#include "host/controls.h"
#include "host/file_dialog.h"
#include "host/menu_bar.h"
#include "host/sys/error_words.h"
#include "host/sys/utf8.h"
#include "ui/tape/tape_form.h"

namespace {

class TapeFormTest : public AppTest {
 protected:
  void TearDown() override {
    HostFileDialogSetAnswerForTesting(nullptr);
    AppTest::TearDown();
  }
  static std::vector<uint8_t> State() {
    std::vector<uint8_t> bytes(kCalcStateSize);
    CalcStateRecord(bytes.data());
    return bytes;
  }
  static void Choose(uint32_t command) {
    ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), static_cast<uint16_t>(command))) << command;
    HostPumpMessages();
  }
  static Pane* Tape() {
    Widget* form = CurrentForm();
    return form && form->id == kFormTape ? static_cast<Pane*>(form) : nullptr;
  }
  static HostWindow List() {
    auto* list = static_cast<NativeWidget*>(Tape() ? findChild(Tape(), FourCC("LVue"), kTapeList) : nullptr);
    return list ? list->window : nullptr;
  }
  void Open() {
    Choose(kCmdHistoryTape);
    ASSERT_NE(Tape(), nullptr);
    ASSERT_NE(List(), nullptr);
  }
  // A click on one of the form's buttons, as the button reports it.
  static void Click(uint16_t id) {
    const HostWindow form = Tape()->window;
    const HostWindow button = HostChildById(form, id);
    ASSERT_NE(button, nullptr) << id;
    HostPostMessage(form, kMsgCommand, id, reinterpret_cast<uintptr_t>(button));
    HostPumpMessages();
  }
  static void Ok() {
    NotifyDispatch(8, 1);
    HostPumpMessages();
  }
  static std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    for (int32_t i = 0; i < HostListCount(List()); ++i) rows.push_back(TapeRowText(i));
    return rows;
  }
  // Keys to the window the accelerators serve, as the desktop sends them.
  static void Key(uint32_t key, uint32_t modifiers) {
    HostProcessMessage(HostMessage{CurrentFormWindow(), kMsgKeyDown, key, modifiers, modifiers, 0, 0});
    HostPumpMessages();
  }
};

// Operations typed on the calculator and the rows they leave, in the
// current format; a change of the format reads again.
TEST_F(TapeFormTest, ListsTheTapeNewestLastInTheCurrentFormat) {
  Start();
  struct Step {
    const char16_t* typed;
    const char16_t* row;
  } const steps[] = {
      {u"12\r", u"12 ENTER"},
      {u"3/", u"3 \u00F7 \u2192 4"},
      {u"s1", u"STO 1"},
      {u"5-", u"5 \u2212 \u2192 \u22121"},
      {u"x", u"x\u21C4y \u2192 0"},  // Y fell to 0 at the division
  };
  std::vector<std::u16string> expected;
  for (const Step& s : steps) {
    Type(s.typed);
    expected.push_back(s.row);
  }
  Open();
  EXPECT_EQ(Rows(), expected);
  // It opens on the newest entry.
  EXPECT_EQ(HostListSelection(List()), static_cast<int32_t>(expected.size()) - 1);
  CalcSetDisplayFormat(kFormatFixed);
  CalcSetDigits(2);
  EXPECT_EQ(TapeRowText(1), u"3 \u00F7 \u2192 4.00");
  EXPECT_EQ(TapeRowText(3), u"5 \u2212 \u2192 \u22121.00");
}

// The tip of an entry holds X whole, as Copy on the calculator writes it.
TEST_F(TapeFormTest, AnEntrysTipHoldsXWhole) {
  Start();
  Type(u"1\r3/");
  std::u16string copied;
  ASSERT_TRUE(CalcCopyText(&copied));
  EXPECT_EQ(copied, u"0.3333333333333333");
  Open();
  HostRect row{};
  ASSERT_TRUE(HostListItemRect(List(), 1, &row));
  const std::u16string tip = HostToolTipForTesting(List(), (row.left + row.right) / 2, (row.top + row.bottom) / 2);
  EXPECT_EQ(tip, TapeRowText(1) + u"\nX = " + copied);
  // Away from every row, no tip.
  EXPECT_EQ(HostToolTipForTesting(List(), 5, row.bottom + 100), u"");
}

TEST_F(TapeFormTest, CopySavesAndClearGoThroughTheClipboardTheFileAndTheTape) {
  Start();
  Type(u"12\r3/");
  Open();
  const std::u16string text = u"12 ENTER\n3 \u00F7 \u2192 4\n";
  ASSERT_EQ(HistoryTapeText(), text);
  HostClipboardClear();
  Click(kTapeCopy);
  std::u16string clipboard;
  ASSERT_TRUE(HostClipboardText(&clipboard));
  EXPECT_EQ(clipboard, text);

  static std::string target;
  target = home_.path() + "/tape.txt";
  HostFileDialogSetAnswerForTesting([](bool save, const std::string&, std::string* path) {
    *path = target;
    return save;
  });
  Click(kTapeSave);
  std::ifstream in(target, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  EXPECT_EQ(read.str(), Utf16ToUtf8(text));
  EXPECT_TRUE(Recorded().alerts.empty());

  // A folder that is not there: nothing written, and the reason told.
  target = home_.path() + "/no-such-folder/tape.txt";
  Click(kTapeSave);
  EXPECT_EQ(Recorded().alerts,
            std::vector<std::u16string>{u"History Tape: " + Utf8ToUtf16(target + ": " + host::ErrorWords(ENOENT))});
  std::string message;
  EXPECT_FALSE(SaveTapeText(target, &message));
  EXPECT_EQ(message, target + ": " + host::ErrorWords(ENOENT));

  // Clear empties the tape and the list; the undo levels stay.
  Click(kTapeClear);
  EXPECT_EQ(HostListCount(List()), 0);
  EXPECT_TRUE(HistoryTape().empty());
  EXPECT_TRUE(HistoryCanUndo());
}

// Back to here on each entry gives the state as it was after it, byte for
// byte, undoing or redoing; the calculator shows it once the tape closes.
TEST_F(TapeFormTest, BackToHereRestoresTheExactStateAfterThatEntry) {
  Start();
  std::vector<std::vector<uint8_t>> after;
  for (const char16_t* typed : {u"7\r", u"2*", u"s3", u"9+", u"r3"}) {
    Type(typed);
    after.push_back(State());
  }
  Open();
  ASSERT_EQ(HostListCount(List()), 5);
  for (int32_t row : {1, 3, 0, 4, 2}) {
    ASSERT_TRUE(HostListSelect(List(), row));
    Click(kTapeBackToHere);
    EXPECT_EQ(State(), after[static_cast<size_t>(row)]) << "row " << row;
    // The entries after it are undone, still listed so that they can be redone.
    for (int32_t i = 0; i < 5; ++i)
      EXPECT_EQ(TapeRowText(i).find(u"(undone)") != std::u16string::npos, i > row) << "row " << row << " entry " << i;
  }
  EXPECT_EQ(HistoryTapeText(), u"7 ENTER\n2 \u00D7 \u2192 14\nSTO 3\n");
  Ok();
  ASSERT_NE(CalcPane(), nullptr);
  EXPECT_EQ(XText(), u"14");
  EXPECT_TRUE(HostMenuBarIsEnabled(AppMainWindow(), static_cast<uint16_t>(kCmdRedo)));
  EXPECT_TRUE(Recorded().alerts.empty());
}

// With every entry undone the tape opens with none selected.
TEST_F(TapeFormTest, BackToHereWithNoEntrySelectedSaysSoAndChangesNothing) {
  Start();
  Type(u"7\r2*");
  for (int i = 0; i < 2; ++i) HostPostMessage(CalcPane()->window, kMsgChar, kCharUndo, kModControl);
  HostPumpMessages();
  Open();
  const auto before = State();
  ASSERT_EQ(HostListCount(List()), 2);
  ASSERT_EQ(HostListSelection(List()), -1);
  Click(kTapeBackToHere);
  EXPECT_EQ(State(), before);
  ASSERT_EQ(Recorded().alerts.size(), 1u);
  EXPECT_EQ(Recorded().alerts[0], u"History Tape: Select the entry to go back to first.");
}

// The Display menu's item and Ctrl+T open it; OK, Escape, Enter and Ctrl+T
// go back to the calculator.
TEST_F(TapeFormTest, TheMenuAndCtrlTOpenItAndTheUsualKeysCloseIt) {
  Start();
  size_t count = 0;
  const HostAccelerator* keys = AppAccelerators(&count);
  HostSetAccelerators(AppMainWindow(), keys, count);
  Type(u"4\r");
  struct Way {
    bool byKey;
    uint32_t close;  // 0: the OK
  } const ways[] = {{false, 0}, {true, kKeyEscape}, {false, kKeyReturn}, {true, 'T'}};
  for (const Way& w : ways) {
    if (w.byKey)
      Key('T', kModControl);
    else
      Choose(kCmdHistoryTape);
    ASSERT_NE(Tape(), nullptr) << w.close;
    EXPECT_EQ(HostListCount(List()), 1);
    if (w.close == 0) {
      Ok();
    } else if (w.close == 'T') {
      Key('T', kModControl);
    } else {
      HostProcessMessage(HostMessage{List(), kMsgKeyDown, w.close, 0, 0, 0, 0});
      HostPumpMessages();
    }
    EXPECT_NE(CalcPane(), nullptr) << w.close;
  }
  HostSetAccelerators(AppMainWindow(), nullptr, 0);
}

}  // namespace
