// The program list, the function-set chooser and programs on the keys,
// through the whole application: sets made by importing program texts, the
// list driven by its commands, context menus and the title-bar OK.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/controls.h"
#include "host/file_dialog.h"
#include "host/sys/atomic_file.h"
#include "host/menu_bar.h"
#include "host/sys/utf8.h"
#include "ui/debugger/debugger_form.h"
#include "platform/db_store.h"
#include "programs/function_set_catalog.h"
#include "programs/runner.h"
#include "tests/app/app_fixture.h"
#include "tests/support/message_box_answer.h"
#include "ui/shell/menu_bar_builder.h"
#include "ui/editor/editor_form.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_files.h"
#include "ui/program_list/program_list.h"
#include "ui/tables/scroll_table.h"

namespace {

// A program that squares X, on g 7.
constexpr char kSquare[] =
    "program Prog 1\n"
    "stack 16\n"
    "label  SQ  [key g 7]\n"
    "sq\n"
    "return\n";

// Builds a short valid program with no key assigned. The list counts it as 3 steps: the label, sq
// and return, but not the program and stack lines.
std::string ProgramText(const std::string& name, const std::string& label = "MAIN") {
  return "program " + name + "\nstack 16\nlabel  " + label + "\nsq\nreturn\n";
}

uint16_t g_popupChoice = 0;
std::vector<std::u16string> g_popupItems;
// Stands in for the user at a popup menu: it notes the items offered and answers with the command
// set beforehand. The list is emptied each time, so it describes the latest popup and no earlier
// one.
uint16_t AnswerPopup(const HostMenuItem* items, size_t count) {
  g_popupItems.clear();
  for (size_t i = 0; i < count; ++i) g_popupItems.push_back(items[i].text);
  return g_popupChoice;
}

int32_t g_chooserPick = -1;
// Starts at -2, which is no row, so a chooser that did not open cannot pass for one with row 0
// selected.
int32_t g_chooserSelected = -2;
void PickInChooser(ScrollTable* t) {
  g_chooserSelected = selection(t, nullptr);
  // A negative pick means a tap outside: the point (-20, -20) lies beyond the table's top left
  // corner, and the chooser should close with nothing picked.
  if (g_chooserPick < 0) {
    HostPostMessage(t->window, kMsgPenDown, 0, HostPackPoint(-20, -20));
    return;
  }
  // The row's rectangle is in logical units and pen messages carry device ones, so its centre is
  // converted before the tap is posted.
  const Rect row = rowRect(t, g_chooserPick);
  const int32_t x = LogicalToDevice((row.left + row.right) / 2), y = LogicalToDevice((row.top + row.bottom) / 2);
  HostPostMessage(t->window, kMsgPenDown, 0, HostPackPoint(x, y));
  HostPostMessage(t->window, kMsgPenUp, 0, HostPackPoint(x, y));
}

class ProgramListTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    HostPopupMenuSetAnswerForTesting(AnswerPopup);
    ScrollTableSetModalHookForTesting(PickInChooser);
    // These globals outlive the fixture object, so each test starts again with no popup command
    // and no row to pick.
    g_popupChoice = 0;
    g_chooserPick = -1;
  }
  // Also clears the file dialog answer, which SetUp does not install; the test that needs one sets
  // it itself and relies on this to remove it.
  void TearDown() override {
    HostPopupMenuSetAnswerForTesting(nullptr);
    ScrollTableSetModalHookForTesting(nullptr);
    HostFileDialogSetAnswerForTesting(nullptr);
    AppTest::TearDown();
  }
  // Writes a text and imports it as the desktop's Import does.
  int32_t Import(const std::string& text) {
    const std::string path = home_.path() + "/in.nbr";
    // The stream is a temporary, destroyed at the end of the statement, so the text is written out
    // and the file closed before the import reads it. Each call overwrites the same file.
    std::ofstream(path) << text;
    int32_t row = -1;
    std::string message;
    EXPECT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
    return row;
  }
  void Command(uint32_t command) {
    NotifyDispatch(8, command);
    HostPumpMessages();
  }
  // Null unless the program list is the current form, so it serves both to reach the list and to
  // check that it is still open. The id is checked before the cast.
  Pane* List() {
    Widget* form = CurrentForm();
    return form && form->id == kFormProgramList ? static_cast<Pane*>(form) : nullptr;
  }
  HostWindow ListView() {
    auto* v = static_cast<NativeWidget*>(findChild(List(), FourCC("LVue"), kProgramListView));
    return v ? v->window : nullptr;
  }
  void OpenList() {
    Command(kCmdProgramList);
    ASSERT_NE(List(), nullptr);
  }
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    for (int32_t i = 0; i < HostListCount(ListView()); ++i)
      rows.push_back(ProgramListCellText(i, 0) + u" | " + ProgramListCellText(i, 1) + u" | " +
                     ProgramListCellText(i, 2));
    return rows;
  }
  // Looked up by display name at each use, because imports, copies and deletions shift the rows.
  // Gives -1 when the name is absent.
  int32_t RowOf(const std::u16string& display) {
    for (int32_t i = 0; i < HostListCount(ListView()); ++i)
      if (ProgramListCellText(i, 0) == display) return i;
    return -1;
  }
  // The pen held on a row: the right button's hold, at the row's middle.
  void Hold(int32_t row) {
    HostWindow v = ListView();
    HostRect r{};
    HostClientRect(v, &r);
    // Walks down the column at x = 20 until the list reports the wanted row, then holds 2 pixels
    // below that first hit. If row 1 begins at y 18, the hold is at y 20. A row scrolled out of
    // view is reported as a failure.
    for (int32_t y = 0; y < r.bottom; ++y)
      if (HostListItemAt(v, 20, y) == row) {
        HostPostMessage(v, kMsgPenHold, 0, HostPackPoint(20, y + 2));
        HostPumpMessages();
        return;
      }
    ADD_FAILURE() << "row " << row << " is not shown";
  }
  void Ok() {
    ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kHostCommandDone));
    HostPumpMessages();
  }
  Key* KeyWithIdentity(uint8_t identity) {
    for (uint32_t i = 0; i < keypadKeyCount(TheKeypad()); ++i)
      if (keypadKey(TheKeypad(), i)->identity == identity) return keypadKey(TheKeypad(), i);
    return nullptr;
  }
};

}  // namespace

TEST_F(ProgramListTest, RowsShowTheBuiltInSetThenProgramsInNaturalOrder) {
  Start();
  OpenList();
  EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Numbrel Pro | v2.5 | built-in"});
  EXPECT_EQ(HostListSelection(ListView()), 0) << "the open set's row";
  EXPECT_EQ(MenuBarCurrent(AppMainWindow()), kProgramListMenuBar);
  EXPECT_TRUE(HostMenuBarDoneShown(AppMainWindow()));
  Ok();
  // Imported as 10, 9, 1, so the order below cannot be the order of arrival. Plain text comparison
  // would put Prog 10 ahead of Prog 9; natural order compares the numbers.
  for (const char* name : {"Prog 10", "Prog 9", "Prog 1"}) Import(ProgramText(name));
  OpenList();
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Numbrel Pro | v2.5 | built-in", u"Prog 1 | v2.5 | 3 steps",
                                                 u"Prog 9 | v2.5 | 3 steps", u"Prog 10 | v2.5 | 3 steps"}));
}

TEST_F(ProgramListTest, ContextMenusDuplicateAndDeleteWithTheirQuestions) {
  Start();
  Import(ProgramText("Prog 1"));
  OpenList();
  // The built-in row's context menu is the Tools menu.
  Hold(0);
  EXPECT_EQ(g_popupItems.front(), u"New Program");
  // From here each hold on a program row also duplicates it. The first hold makes Prog 1 cpy and
  // the second, finding that name taken, makes Prog 1 cpy1.
  g_popupChoice = kCmdListDuplicate;
  Hold(RowOf(u"Prog 1"));
  EXPECT_EQ(g_popupItems, (std::vector<std::u16string>{u"Edit", u"Duplicate", u"Delete", u"Debug"}));
  Hold(RowOf(u"Prog 1"));
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Numbrel Pro | v2.5 | built-in", u"Prog 1 | v2.5 | 3 steps",
                                                 u"Prog 1 cpy | v2.5 | 3 steps", u"Prog 1 cpy1 | v2.5 | 3 steps"}));
  // A program is stored under its display name with nbrQ in front, and DbFind gives 0 when there
  // is no such database.
  EXPECT_EQ(DbFind(0, u"nbrQProg 1 cpy1") != 0, true);

  // Delete asks with the display name; Cancel keeps the row, OK removes it.
  g_popupChoice = kCmdListDelete;
  Recorded().answer = kAlertCancel;
  Hold(RowOf(u"Prog 1 cpy"));
  ASSERT_EQ(Recorded().alerts.size(), 1u);
  EXPECT_EQ(Recorded().alerts[0], u"Delete Program: Do you wish to permanently remove Prog 1 cpy?");
  EXPECT_NE(RowOf(u"Prog 1 cpy"), -1);
  Recorded().answer = kAlertOk;
  Hold(RowOf(u"Prog 1 cpy"));
  EXPECT_EQ(RowOf(u"Prog 1 cpy"), -1);
  EXPECT_EQ(DbFind(0, u"nbrQProg 1 cpy"), 0u);
}

TEST_F(ProgramListTest, TheBuiltInRowRefusesEditDuplicateDeleteAndDebug) {
  Start();
  OpenList();
  ASSERT_TRUE(HostListSelect(ListView(), 0));
  const struct {
    uint32_t command;
    const char16_t* alert;
  } cases[] = {{kCmdListEdit, u"Program built-in: Function set built-in and cannot be edited."},
               {kCmdListDuplicate, u"Program built-in: Function set built-in and cannot be duplicated."},
               {kCmdListDelete, u"Program built-in: Function set built-in and cannot be deleted."},
               {kCmdListDebug, u"Program built-in: Function set built-in and cannot be debugged."}};
  for (const auto& c : cases) {
    Recorded().alerts.clear();
    Command(c.command);
    ASSERT_EQ(Recorded().alerts.size(), 1u) << c.command;
    EXPECT_EQ(Recorded().alerts[0], c.alert);
    EXPECT_NE(List(), nullptr) << "the list stays";
  }
  // Still the single built-in row, so the refused Duplicate added nothing and the refused Delete
  // took nothing away.
  EXPECT_EQ(HostListCount(ListView()), 1);
  // The calculator's own Edit and Debug on the built-in set say the same.
  Ok();
  Recorded().alerts.clear();
  Command(kCmdListEdit);
  Command(kCmdListDebug);
  EXPECT_EQ(Recorded().alerts, (std::vector<std::u16string>{cases[0].alert, cases[3].alert}));
  EXPECT_NE(CalcPane(), nullptr);
}

TEST_F(ProgramListTest, AProgramOnTheKeysRunsFromThemUntilItsFileGoes) {
  Start();
  Import(kSquare);
  OpenList();
  ASSERT_TRUE(HostListSelect(ListView(), RowOf(u"Prog 1")));
  Ok();  // closing with a row selected opens that set
  ASSERT_NE(CalcPane(), nullptr);
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQProg 1");
  // The program asks for g 7, so its label belongs to the key with identity 7 at index 2, the g
  // level. SQ is its first label and therefore gets operation kUserKeyBase + 0.
  Key* seven = KeyWithIdentity(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(std::u16string(seven->labels[2]), u"SQ");
  EXPECT_EQ(seven->ops[2], kUserKeyBase + 0);
  Press(9);
  Press(kUserKeyBase + 0);  // g, then 7
  EXPECT_EQ(XText(), u"81");

  // The file taken away behind the application's back: reported, and the
  // built-in keys return.
  const std::string file = StoreFolderPath(0) + "/nbrQProg 1.pdb";
  // Checked first, because removing a file that is not there would go unnoticed and leave the
  // program loadable.
  ASSERT_TRUE(std::filesystem::exists(file));
  OpenList();  // the list unloads the program
  std::filesystem::remove(file);
  Ok();
  EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{u"Program not found: Function set not found."});
  EXPECT_TRUE(IsBuiltInSetName(CalcGetFunctionSetName()));
  EXPECT_NE(std::u16string(KeyWithIdentity(7)->labels[2]), u"SQ");
}

TEST_F(ProgramListTest, TheChooserListsEverySetAndMakesThePickedOneOpen) {
  Start();
  Import(ProgramText("Prog 1"));
  Import(ProgramText("Prog 2"));
  Display* d = TheDisplay();
  const DisplayElement* name = nullptr;
  for (uint16_t i = 0; i < d->elementCount; ++i)
    if (d->elements[i].id == kElementName) name = &d->elements[i];
  ASSERT_NE(name, nullptr);
  const Rect r = ResourceRect(name->x, name->y, name->width, name->height, d->scaleClass);
  // Asks for the display again at each tap, so no window handle is kept across a change of
  // function set.
  auto tapName = [&] {
    HostPostMessage(TheDisplay()->window, kMsgPenDown, 0,
                    HostPackPoint(LogicalToDevice(r.right) - 3, LogicalToDevice((r.top + r.bottom) / 2)));
    HostPumpMessages();
  };
  g_chooserPick = -1;
  tapName();
  EXPECT_EQ(g_chooserSelected, 0) << "the built-in set is open";
  EXPECT_TRUE(IsBuiltInSetName(CalcGetFunctionSetName())) << "a tap outside changes nothing";
  // Row 0 is the built-in set and Prog 1 is row 1, so row 2 is Prog 2.
  g_chooserPick = 2;
  tapName();
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQProg 2");
  EXPECT_NE(CalcPane(), nullptr);
  g_chooserPick = -1;
  tapName();
  EXPECT_EQ(g_chooserSelected, 2);
}

TEST_F(ProgramListTest, ImportRefusesBadTextsAndAsksBeforeReplacing) {
  Start();
  const std::string path = home_.path() + "/bad.nbr";
  std::ofstream(path) << "program Bad\nstack 16\nlabel  A\nfrobnicate\nreturn\n";
  int32_t row = -1;
  std::string message;
  EXPECT_FALSE(ImportProgramText(path, nullptr, &row, &message));
  EXPECT_NE(message.find("line 4"), std::string::npos) << message;
  EXPECT_EQ(CatalogCount(), 1) << "nothing written";
  EXPECT_EQ(DbFind(0, u"nbrQBad"), 0u);

  // A large wrong text gives a message of some lines, not one per line; a
  // text past a program's room one line, and no alert before it.
  std::string many = "program Bad\n", labels = "program Bad\n";
  for (int i = 0; i < 5000; ++i) many += "frobnicate\n";
  for (int i = 0; i < 300; ++i) labels += "label  L" + std::to_string(i) + "\n";
  std::ofstream(path) << many;
  EXPECT_FALSE(ImportProgramText(path, nullptr, &row, &message));
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 21) << message.substr(0, 300);
  EXPECT_NE(message.find("line 21: unknown step 'frobnicate'"), std::string::npos) << message.substr(0, 300);
  EXPECT_NE(message.find("\n... and 4980 more errors\n"), std::string::npos) << message.substr(0, 300);
  std::ofstream(path) << labels;
  Recorded().alerts.clear();
  EXPECT_FALSE(ImportProgramText(path, nullptr, &row, &message));
  EXPECT_EQ(message.rfind("line 256: too many labels", 0), 0u) << message;
  EXPECT_TRUE(Recorded().alerts.empty());
  EXPECT_EQ(CatalogCount(), 1) << "nothing written";

  Import(ProgramText("Prog 1", "OLD"));
  std::ofstream(path) << ProgramText("Prog 1", "NEW");
  static bool agree = false;
  auto answer = [](const std::u16string& name) { return agree && name == u"Prog 1"; };
  EXPECT_FALSE(ImportProgramText(path, answer, &row, &message));
  // Export shows which program is there: still OLD.
  const std::string out = home_.path() + "/out.nbr";
  uint16_t folder = 0;
  ASSERT_TRUE(ExportProgramText(CatalogFind(u"nbrQProg 1", &folder), out, &message)) << message;
  std::ifstream first(out);
  std::string text((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("label  OLD"), std::string::npos) << text;
  agree = true;
  EXPECT_TRUE(ImportProgramText(path, answer, &row, &message)) << message;
  ASSERT_TRUE(ExportProgramText(CatalogFind(u"nbrQProg 1", &folder), out, &message)) << message;
  std::ifstream again(out);
  text.assign(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("label  NEW"), std::string::npos) << text;
  EXPECT_EQ(CatalogCount(), 2);
}

// A disk that fills up at any moment of a replacing import: until the new
// program is whole in the old one's place, the old one is there, byte for
// byte, and nothing else is left behind.
TEST_F(ProgramListTest, ReplacingAProgramKeepsTheOldOneWholeUntilTheNewOneIsInPlace) {
  Start();
  Import(ProgramText("Prog 1", "OLD"));
  const std::string folder = StoreFolderPath(0);
  const std::string file = folder + "/nbrQProg 1.pdb";
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto files = [&folder] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
  };
  const std::string old = bytes(file);
  const std::string path = home_.path() + "/new.nbr";
  std::ofstream(path) << ProgramText("Prog 1", "NEW");
  static int allowed;  // write calls that succeed before the disk is full
  host::AtomicFileSetWriteHook([](int fd, const void* data, size_t n) -> ssize_t {
    if (allowed-- <= 0) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, n);
  });
  int failures = 0;
  for (int writes = 0;; ++writes) {
    ASSERT_LT(writes, 500) << "the import never got through";
    allowed = writes;
    int32_t row = -1;
    std::string message;
    if (ImportProgramText(path, [](const std::u16string&) { return true; }, &row, &message)) break;
    ++failures;
    SCOPED_TRACE(writes);
    EXPECT_EQ(bytes(file), old) << message;
    EXPECT_EQ(files(), std::vector<std::string>{"nbrQProg 1.pdb"});
    EXPECT_EQ(CatalogCount(), 2);
  }
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_GT(failures, 3);
  EXPECT_EQ(files(), std::vector<std::string>{"nbrQProg 1.pdb"});
  uint16_t at = 0;
  const std::string out = home_.path() + "/out.nbr";
  std::string message;
  ASSERT_TRUE(ExportProgramText(CatalogFind(u"nbrQProg 1", &at), out, &message)) << message;
  EXPECT_NE(bytes(out).find("label  NEW"), std::string::npos);
  EXPECT_EQ(CatalogCount(), 2);
}

TEST_F(ProgramListTest, ImportAndExportFromTheListGoThroughTheFileDialogs) {
  Start();
  static std::string dir;
  dir = home_.path();
  std::ofstream(dir + "/g.nbr") << ProgramText("Prog 5");
  // Opening gives the prepared g.nbr; saving takes the suggested name into the same folder, so the
  // exported file's name shows what the application suggested.
  HostFileDialogSetAnswerForTesting([](bool save, const std::string& suggested, std::string* path) {
    *path = save ? dir + "/" + suggested : dir + "/g.nbr";
    return true;
  });
  OpenList();
  Command(kCmdListImport);
  ASSERT_NE(RowOf(u"Prog 5"), -1);
  // Import leaves the new row selected, and the Export that follows acts on that selection.
  EXPECT_EQ(HostListSelection(ListView()), RowOf(u"Prog 5"));
  Command(kCmdListExport);
  EXPECT_TRUE(std::filesystem::exists(dir + "/Prog 5.nbr"));
}

TEST(PositionTextTest, NamesTheKeyAndItsShiftLevel) {
  // The top two bits give the shift level: 0x00 for f, 0x40 for none, 0x80 for g. The middle three
  // and low three bits pick the key, so 0x92, which is 0x80 | 2 << 3 | 2, reads as g 7. The cases
  // with 0 or 7 in the middle bits name no button.
  const struct {
    uint8_t position;
    const char16_t* text;
  } cases[] = {{0x92, u"g 7"},           {0x71, u"<\u2013"},   {0x40 | 3 << 3 | 4, u"2"}, {0x00 | 2 << 3 | 6, u"f B"},
               {0x40 | 6 << 3 | 5, u"not set"}, {0, u"no button"}, {0x80 | 3, u"no button"}, {0x40 | 7 << 3 | 1, u"no button"}};
  // Cast to int because a uint8_t would be printed as a character.
  for (const auto& c : cases) EXPECT_EQ(PositionText(c.position), c.text) << int(c.position);
}

// A set that cannot be loaded is reported and the built-in keys come back;
// an unchecked program offers the editor instead.
TEST_F(ProgramListTest, ASetThatCannotBeLoadedIsReportedAndFallsBack) {
  Start();
  Import(kSquare);
  Program* program = nullptr;
  ASSERT_EQ(ProgramOpenByName(u"nbrQProg 1", kDbModeReadWrite, &program), ERR_NONE);
  ProgramSetFlags(program, ProgramFlags(program) | kProgUnvalidated);
  ASSERT_EQ(ProgramClose(program), ERR_NONE);
  // Named as the list names it, and saying why it cannot run.
  const std::u16string question =
      u"Error: The program 'Prog 1' cannot run: its steps have not passed the structure check (a block left open, a "
      u"step out of place or a GOTO not set). Click OK to correct it in the editor.";

  Recorded().answer = kAlertCancel;
  CalcSetFunctionSet(0, u"nbrQProg 1");
  HostPumpMessages();
  EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{question});
  EXPECT_TRUE(IsBuiltInSetName(CalcGetFunctionSetName()));
  EXPECT_FALSE(RunnerIsLoaded());

  Recorded().alerts.clear();
  Recorded().answer = kAlertOk;
  CalcSetFunctionSet(0, u"nbrQProg 1");
  HostPumpMessages();
  EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{question});
  EXPECT_EQ(CurrentForm()->id, kFormEditor) << "the editor opens on it";
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQProg 1");

  // A set whose record no longer reads says so in words, not as a number.
  NotifyDispatch(8, kCmdEditorOk);
  HostPumpMessages();
  CalcSetFunctionSet(0, kBuiltInFunctionSet);
  HostPumpMessages();
  ASSERT_FALSE(RunnerIsLoaded());
  ASSERT_EQ(ProgramOpenByName(u"nbrQProg 1", kDbModeReadWrite, &program), ERR_NONE);
  uint8_t* bytes = ProgramMutableBytes(program);
  bytes[4] = 0x7F;  // the code length, past the record
  bytes[5] = 0xFF;
  ProgramMarkModified(program);
  ASSERT_EQ(ProgramClose(program), ERR_NONE);
  Recorded().alerts.clear();
  CalcSetFunctionSet(0, u"nbrQProg 1");
  HostPumpMessages();
  EXPECT_EQ(Recorded().alerts,
            std::vector<std::u16string>{u"Error: The selected function set cannot be opened: the file's structure is damaged."});
  EXPECT_TRUE(IsBuiltInSetName(CalcGetFunctionSetName()));
  uint16_t folder = 0;
  std::string message;
  EXPECT_FALSE(ExportProgramText(CatalogFind(u"nbrQProg 1", &folder), home_.path() + "/out.nbr", &message));
  EXPECT_EQ(message, "The program could not be opened: the file's structure is damaged.");
}

// A name with a dot reads back whole after a refresh or a restart, also from
// a file whose header an earlier version cut before the dot, and a set of
// the cut name beside it stays a set of its own.
TEST_F(ProgramListTest, NamesWithADotStayWholeAndApartFromTheNameBeforeTheDot) {
  Start();
  Import("program Loan 2\nstack 16\nlabel  TWO  [key g 7]\nsq\nreturn\n");
  Import("program Loan 2.1\nstack 16\nlabel  ONE  [key g 7]\nsqrt\nreturn\n");
  const std::string file = StoreFolderPath(0) + "/nbrQLoan 2.1.pdb";
  {  // the header as earlier versions wrote it
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const char cut[32] = "nbrQLoan 2";
    f.write(cut, sizeof cut);
  }
  CalcSetFunctionSet(0, u"nbrQLoan 2.1");
  HostPumpMessages();
  OpenList();
  Command(kCmdListRefresh);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Loan 2 | v2.5 | 3 steps", u"Loan 2.1 | v2.5 | 3 steps",
                                                 u"Numbrel Pro | v2.5 | built-in"}));
  EXPECT_EQ(HostListSelection(ListView()), RowOf(u"Loan 2.1")) << "the open set's row";

  // Each row reaches its own set: the keys, and an export.
  Ok();
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQLoan 2.1");
  EXPECT_EQ(std::u16string(KeyWithIdentity(7)->labels[2]), u"ONE");
  const std::string out = home_.path() + "/out.nbr";
  std::string message;
  for (const char* name : {"Loan 2", "Loan 2.1"}) {
    uint16_t folder = 0;
    const std::u16string setName = u"nbrQ" + Utf8ToUtf16(name);
    ASSERT_TRUE(ExportProgramText(CatalogFind(setName, &folder), out, &message)) << message;
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, std::string("program ") + name);
  }

  // After a restart the open set is still the one with the dot.
  Quit();
  Start();
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQLoan 2.1");
  EXPECT_EQ(std::u16string(KeyWithIdentity(7)->labels[2]), u"ONE");
  OpenList();
  EXPECT_EQ(HostListSelection(ListView()), RowOf(u"Loan 2.1"));

  // A copy made beside it by hand is a set of its own, named as its file.
  std::filesystem::copy_file(file, StoreFolderPath(0) + "/nbrQLoan 2.1 old.pdb");
  Command(kCmdListRefresh);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Loan 2 | v2.5 | 3 steps", u"Loan 2.1 | v2.5 | 3 steps",
                                                 u"Loan 2.1 old | v2.5 | 3 steps", u"Numbrel Pro | v2.5 | built-in"}));
}

// A program's message belongs to it: the key that clears the error it came
// with clears it too, and so does opening another set.
TEST_F(ProgramListTest, AProgramsMessageGoesWithItsErrorAndWithItsSet) {
  Start();
  Import("program Prog 1\nstack 16\nlabel  BAD  [key g 7]\nshow No rate\n=0\ninv\nreturn\n"
         "label  SAY  [key g 8]\nshow Done\nreturn\n");
  Import(ProgramText("Prog 2"));
  CalcSetFunctionSet(0, u"nbrQProg 1");
  HostPumpMessages();
  Press(kUserKeyBase + 0);  // BAD: the message, then 1/0
  EXPECT_EQ(XText(), u"-e-");
  EXPECT_EQ(CalcGetAnnunciator(), u"No rate");
  Press(5);  // clears the error, and only that
  EXPECT_EQ(XText(), u"0");
  EXPECT_EQ(CalcGetAnnunciator(), u"");

  Press(kUserKeyBase + 1);  // SAY: a message and no error
  EXPECT_EQ(CalcGetAnnunciator(), u"Done");
  CalcSetFunctionSet(0, u"nbrQProg 2");
  HostPumpMessages();
  EXPECT_EQ(CalcGetAnnunciator(), u"") << "another set is open";
}

// A set whose file is read-only (or held by another process) cannot be edited,
// and the user is told why and what to do, not that it was not found.
TEST_F(ProgramListTest, EditingASetWhoseFileIsReadOnlySaysSo) {
  Start();
  Import(kSquare);
  const std::string file = StoreFolderPath(0) + "/nbrQProg 1.pdb";
  ASSERT_TRUE(std::filesystem::exists(file));
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  OpenList();
  ASSERT_TRUE(HostListSelect(ListView(), RowOf(u"Prog 1")));
  Recorded().alerts.clear();
  Command(kCmdListEdit);
  ASSERT_EQ(Recorded().alerts.size(), 1u);
  EXPECT_NE(Recorded().alerts[0].find(u"read-only"), std::u16string::npos) << Utf16ToUtf8(Recorded().alerts[0]);
  EXPECT_NE(Recorded().alerts[0].find(u"Duplicate"), std::u16string::npos) << Utf16ToUtf8(Recorded().alerts[0]);
  EXPECT_NE(List(), nullptr) << "the list stays";
  // Debugging reads the set: it opens, read-only or not.
  Recorded().alerts.clear();
  Command(kCmdListDebug);
  EXPECT_TRUE(Recorded().alerts.empty()) << Utf16ToUtf8(Recorded().alerts.empty() ? u"" : Recorded().alerts[0]);
  ASSERT_NE(CurrentForm(), nullptr);
  EXPECT_EQ(CurrentForm()->id, kFormProgramDebugger);
}

// The open set found damaged at the start is reported over the calculator,
// once its window shows, and the built-in set takes its place.
TEST_F(ProgramListTest, ASetDamagedBeforeTheStartIsToldOnceTheWindowShows) {
  Start();
  Import(kSquare);
  CalcSetFunctionSet(0, u"nbrQProg 1");
  HostPumpMessages();
  ASSERT_EQ(CalcGetFunctionSetName(), u"nbrQProg 1");
  const std::string file = StoreFolderPath(0) + "/nbrQProg 1.pdb";
  Quit();
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // The record's tail: its code and texts no longer hold together.
    f.seekp(-40, std::ios::end);
    const std::string damage(40, '\xFF');
    f.write(damage.data(), static_cast<std::streamsize>(damage.size()));
  }
  static std::vector<bool> shownOver;
  shownOver.clear();
  void* context = nullptr;
  const AlertPresenter before = AlertGetPresenter(&context);
  AlertSetPresenter(
      [](void*, const AlertMessage&) {
        shownOver.push_back(AppMainWindow() && HostIsVisible(AppMainWindow()));
        return kAlertOk;
      },
      nullptr);
  CalcReset();
  ASSERT_EQ(AppStart(), ERR_NONE);  // Start() would put the recorder back
  started_ = true;
  HostPumpMessages();
  AlertSetPresenter(before, context);
  EXPECT_EQ(shownOver, std::vector<bool>{true}) << "one report, with the calculator on the screen";
  EXPECT_TRUE(IsBuiltInSetName(CalcGetFunctionSetName()));
}
