// The help viewer: which command lines open which page, and that nothing
// outside the help folder is ever handed to the desktop.
#include <QClipboard>
#include <QCoreApplication>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/help_viewer.h"
#include "tests/support/gui_test.h"
#include "tests/support/message_box_answer.h"
#include "tests/support/temp_folder.h"

namespace {

// The URLs the test launchers were handed, in call order. Being static, the list can be reached
// from Record and from a lambda without captures, but it also outlives each test, so SetUp empties
// it.
std::vector<std::string>& Opened() {
  static std::vector<std::string> opened;
  return opened;
}

// Stands in for a browser that opened the page. Returning true lets HostStartHelp and HostShowHelp
// report success, so a refused line shows up both as false and as no new entry in the list.
bool Record(const std::string& url) {
  Opened().push_back(url);
  return true;
}

// The parent folders come first because an ofstream does not create them and would fail without a
// word. The temporary stream closes at the end of its statement, so the file is complete on
// return.
void Touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "<html></html>\n";
}

class HelpViewerTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    ASSERT_FALSE(root_.path().empty());
    help_ = root_.path() + "/help";
    // One page that may be opened, then near misses that do exist: a wrong extension, a page in a
    // subfolder, a dot-file, and a page one level above the help folder.
    Touch(help_ + "/Numbrel Pro help.htm");
    Touch(help_ + "/notes.txt");
    Touch(help_ + "/sub/page.htm");
    Touch(help_ + "/.hidden.htm");
    Touch(root_.path() + "/outside.htm");
    HostHelpSetFolderForTesting(help_);
    HostHelpSetLauncherForTesting(&Record);
    Opened().clear();
  }
  void TearDown() override {
    // Folder and launcher are set through free functions and so outlast the fixture; they are put
    // back before the next test.
    HostHelpSetFolderForTesting("");
    HostHelpSetLauncherForTesting(nullptr);
    GuiTest::TearDown();
  }
  // The name must come already percent-encoded, as "Numbrel%20Pro%20help.htm". The folder goes in
  // as it is, so the comparison needs a temporary path without characters that call for encoding.
  std::string Url(const std::string& encodedName) const { return "file://" + help_ + "/" + encodedName; }

  TempFolder root_;
  std::string help_;
};

TEST_F(HelpViewerTest, TheShellsCommandLineOpensTheBundledPageAtItsAnchor) {
  // The "file:" prefix is dropped and the spaces become %20, while the '#' stays bare, so that the
  // anchor remains a fragment instead of becoming part of the file name.
  EXPECT_TRUE(HostStartHelp(u"file:Numbrel Pro help.htm#Main_Contents"));
  EXPECT_TRUE(HostStartHelp(u"file:Numbrel Pro help.htm"));
  EXPECT_EQ(Opened(), (std::vector<std::string>{Url("Numbrel%20Pro%20help.htm#Main_Contents"),
                                                Url("Numbrel%20Pro%20help.htm")}));
}

TEST_F(HelpViewerTest, NothingButAPageOfTheHelpFolderIsOpened) {
  // Several of these name files that SetUp created, so being there is not enough: the name must
  // also be a visible .htm page directly in the folder, given without any path.
  for (const char16_t* line : {u"", u"Numbrel Pro help.htm", u"file:", u"file:#Main_Contents",
                               u"file:Missing.htm#Main_Contents", u"file:../outside.htm", u"file:sub/page.htm",
                               u"file:sub\\page.htm", u"file:notes.txt", u"file:.hidden.htm",
                               u"http://example.com/x.htm", u"file:/etc/passwd", u"file:///etc/hosts.htm"}) {
    EXPECT_FALSE(HostStartHelp(line)) << std::string(line, line + std::char_traits<char16_t>::length(line));
  }
  // Null stands apart from the loop, whose failure message measures the line's length and needs a
  // real string.
  EXPECT_FALSE(HostStartHelp(nullptr));
  EXPECT_TRUE(Opened().empty());
}

TEST_F(HelpViewerTest, ByDefaultPagesAreLookedForInHelpBesideTheExecutable) {
  HostHelpSetFolderForTesting("");
  const std::filesystem::path beside =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "help";
  // The first lookup below must find nothing, and remove_all later deletes the whole folder, so
  // the test stops here if one is already there.
  ASSERT_FALSE(std::filesystem::exists(beside)) << "left over: " << beside;
  EXPECT_FALSE(HostStartHelp(u"file:Numbrel Pro help.htm#Main_Contents"));
  Touch(beside / "Numbrel Pro help.htm");
  EXPECT_TRUE(HostStartHelp(u"file:Numbrel Pro help.htm#Main_Contents"));
  // The expectations above do not end the test when they fail, so the folder is removed either
  // way.
  std::filesystem::remove_all(beside);
  const std::string url = "file://" + beside.string() + "/Numbrel%20Pro%20help.htm#Main_Contents";
  EXPECT_EQ(Opened(), std::vector<std::string>{url});
}

TEST_F(HelpViewerTest, WithoutABrowserAMessageBoxNamesTheGuidesFileAndCopiesItsPath) {
  HostHelpSetLauncherForTesting([](const std::string& url) {
    Opened().push_back(url);
    return false;  // as on a desktop with nothing to open web pages
  });
  const QString page = QString::fromStdString(help_ + "/Numbrel Pro help.htm");
  struct Case {
    const char16_t* answer;
    bool copied;
  } const cases[] = {{u"Copy Path", true}, {u"OK", false}};
  for (const Case& c : cases) {
    // A known text to start from: after "OK" it must still be there, which shows that only "Copy
    // Path" writes to the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The box is answered while HostShowHelp is still running, so the answerer has to exist before
    // the call. The result is false for both buttons, since no page was opened.
    MessageBoxAnswerer answer(c.answer);
    EXPECT_FALSE(HostShowHelp(u"file:Numbrel Pro help.htm#Main_Contents"));
    const MessageBoxSeen& seen = answer.seen();
    ASSERT_TRUE(seen.shown) << c.copied;
    EXPECT_NE(seen.text.find(u"No web browser"), std::u16string::npos);
    EXPECT_EQ(QString::fromStdU16String(seen.detail), page);
    EXPECT_NE(std::find(seen.buttons.begin(), seen.buttons.end(), u"Copy Path"), seen.buttons.end());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied ? page : QStringLiteral("before")) << c.copied;
  }
  EXPECT_EQ(Opened().size(), 2u);  // the browser was asked each time
}

// The box gives way to a close, as a termination signal asks every open box
// to (and to Escape): with its two buttons and no rejecting one it used to
// refuse both, and kept the calculator from quitting until it was answered.
TEST_F(HelpViewerTest, TheNoBrowserBoxClosesOnRequestAndOnEscape) {
  HostHelpSetLauncherForTesting([](const std::string&) { return false; });
  for (bool escape : {false, true}) {
    // Static so that the watchdog's lambda can set it without a capture; it keeps its value
    // between rounds and is therefore reset by hand.
    static bool closedByWatchdog;
    closedByWatchdog = false;
    // HostShowHelp does not return while the box is open, so the closing is scheduled beforehand
    // and runs from the box's own event loop.
    QTimer::singleShot(50, [escape] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      if (escape) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &key);
      } else
        box->close();
    });
    // Keeps a box that refuses to close from hanging the test run: after three seconds it is ended
    // by force, and the flag turns that into a failure.
    QTimer::singleShot(3000, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        closedByWatchdog = true;
        box->done(0);
      }
    });
    EXPECT_FALSE(HostShowHelp(u"file:Numbrel Pro help.htm#Main_Contents"));
    EXPECT_FALSE(closedByWatchdog) << (escape ? "Escape" : "a close request") << " left the box open";
  }
}

TEST_F(HelpViewerTest, AMissingGuideIsNamedWhereItShouldBeAndARefusedLineShowsNothing) {
  std::filesystem::remove(help_ + "/Numbrel Pro help.htm");
  MessageBoxAnswerer answer(u"OK");
  // The launcher is still Record, which would report success, so false here means the missing file
  // was noticed before any launch.
  EXPECT_FALSE(HostShowHelp(u"file:Numbrel Pro help.htm#Main_Contents"));
  const MessageBoxSeen& seen = answer.seen();
  ASSERT_TRUE(seen.shown);
  EXPECT_NE(seen.text.find(u"missing"), std::u16string::npos);
  EXPECT_EQ(QString::fromStdU16String(seen.detail), QString::fromStdString(help_ + "/Numbrel Pro help.htm"));
  EXPECT_TRUE(Opened().empty());

  // A command line the viewer refuses is a mistake of the program, not a
  // missing guide: nothing is shown.
  MessageBoxAnswerer none(u"OK");
  EXPECT_FALSE(HostShowHelp(u"file:../outside.htm"));
  // Pending events run first, so that a box shown late would be seen by the check.
  ProcessDesktopEvents();
  EXPECT_FALSE(none.seen().shown);
}

TEST_F(HelpViewerTest, WhenTheBrowserOpensThePageNoBoxShows) {
  MessageBoxAnswerer answer(u"OK");
  EXPECT_TRUE(HostShowHelp(u"file:Numbrel Pro help.htm#Main_Contents"));
  ProcessDesktopEvents();
  EXPECT_FALSE(answer.seen().shown);
  EXPECT_EQ(Opened(), std::vector<std::string>{Url("Numbrel%20Pro%20help.htm#Main_Contents")});
}

}  // namespace

namespace {

// A build tree has the pages in "help" beside the executable; an installed
// program (bin/ under a prefix) has them in share/doc/numbrel-pro.
TEST(HelpFolderTest, BesideTheExecutableInABuildElseUnderTheInstallPrefix) {
  TempFolder root;
  std::filesystem::create_directories(root.path() + "/build/app/help");
  std::filesystem::create_directories(root.path() + "/usr/bin");
  std::filesystem::create_directories(root.path() + "/usr/share/doc/numbrel-pro");
  // A file named "help" is not the help folder.
  std::filesystem::create_directories(root.path() + "/opt/bin");
  Touch(root.path() + "/opt/bin/help");
  const struct {
    std::string executableFolder, folder;
  } cases[] = {
      {root.path() + "/build/app", root.path() + "/build/app/help"},
      {root.path() + "/usr/bin", root.path() + "/usr/share/doc/numbrel-pro"},
      {root.path() + "/opt/bin", root.path() + "/opt/share/doc/numbrel-pro"},
  };
  // The last case also shows that the install folder is worked out from the path and not looked
  // for: /opt/share/doc/numbrel-pro was never created, yet it is the answer.
  for (const auto& c : cases) EXPECT_EQ(HostHelpFolderBeside(c.executableFolder), c.folder) << c.executableFolder;
}

}  // namespace
