// Leaving the program editor through the whole application: the name given
// in Program Details on every way in and out, names that cannot be a file's,
// saves and renames that fail, and files that another program deleted or
// changed while the editor had them open. What the store, the catalogue and
// the open function set hold afterwards, and what the user was told.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/operations.h"
#include "host/sys/atomic_file.h"
#include "platform/db_store.h"
#include "programs/function_set_catalog.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/program_text.h"
#include "programs/step_codec.h"
#include "tests/app/app_fixture.h"
#include "ui/dialogs/control_ops.h"
#include "ui/dialogs/dialog.h"
#include "ui/editor/editor_entry.h"
#include "ui/editor/editor_form.h"
#include "ui/editor/editor_leaving.h"
#include "ui/program_list/program_files.h"
#include "ui/program_list/program_list.h"
#include "ui/tables/scroll_table.h"

namespace fs = std::filesystem;

namespace {

// Program Details, answered once it shows: the name typed over the field's,
// then OK; Cancel after it, so a dialog that refuses the name still closes.
struct DetailsAnswer {
  std::u16string name;
  std::u16string field;  // what the field held when OK was pressed
};
DetailsAnswer g_details;
void AnswerDetails(HostWindow dialog, void*) {
  CtlSetText(dialog, 5603, g_details.name.c_str());
  char16_t text[64] = {};
  CtlGetText(dialog, 5603, text, 64);
  g_details.field = text;
  for (int id : {1, 2})
    HostPostMessage(dialog, kMsgCommand, static_cast<uint32_t>(id), reinterpret_cast<uintptr_t>(CtlGet(dialog, id)));
}

constexpr char16_t kDeletedQuestion[] =
    u"Program Deleted: \u201CEdited\u201D was deleted by another program while it was open here. Save the "
    u"editor\u2019s version of it, or discard it?";
constexpr char16_t kChangedQuestion[] =
    u"Program Changed: \u201CEdited\u201D was changed by another program while it was open here. Save the "
    u"editor\u2019s version over it, or discard the editor\u2019s version and keep the other?";
constexpr int kSave = 1, kDiscard = 2, kCancel = 3;

class EditorLeavingTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ProgramCreateReset();
    g_details = DetailsAnswer{};
    DialogSetOpenHookForTesting(AnswerDetails, nullptr);
  }
  void TearDown() override {
    host::AtomicFileSetWriteHook(nullptr);
    DialogSetOpenHookForTesting(nullptr, nullptr);
    AppTest::TearDown();
  }
  void Import(const std::string& name) {
    const std::string path = home_.path() + "/in.nbr";
    std::ofstream(path) << "program " + name + "\nstack 16\nlabel  A\nreturn\n";
    int32_t row = -1;
    std::string message;
    ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  }
  // The application with the program "Edited" (two steps) open in the editor.
  void Edit() {
    Start();
    Import("Edited");
    ASSERT_EQ(EditorOpen(u"nbrQEdited", kFormCalculator), ERR_NONE);
    HostPumpMessages();
    ASSERT_NE(EditorForm(), nullptr);
  }
  void Command(uint32_t command) {
    NotifyDispatch(8, command);
    HostPumpMessages();
  }
  void Details(const std::u16string& name) {
    g_details.name = name;
    Command(kCmdEditorDetails);
  }
  // A step the user adds: BEEP after the first.
  void AddStep() {
    select(EditorStepTable(), 0);
    for (int i = 0; i < CategoryCount(0); ++i)
      if (CategoryMember(0, i) == step::kBeep) select(EditorCatalogueTable(), i);
    Command(kCmdEditorInsert);
  }
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    for (int i = 0; EditorProgram() && i < ProgramStepCount(EditorProgram()); ++i) rows.push_back(EditorStepRowText(i));
    return rows;
  }
  uint16_t FormId() { return CurrentForm() ? CurrentForm()->id : 0; }
  static std::string PathOf(const std::string& name) { return StoreFolderPath(0) + "/nbrQ" + name + ".pdb"; }
  // The steps of a program as its file holds them; -1 for no such program.
  static int StepsOnDisk(const std::string& name) {
    Program* p = nullptr;
    if (ProgramOpenByName(u"nbrQ" + std::u16string(name.begin(), name.end()), kDbModeReadOnly, &p) != ERR_NONE)
      return -1;
    const int steps = ProgramStepCount(p);
    ProgramClose(p);
    return steps;
  }
  static std::vector<std::u16string> ListedNames() {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < CatalogCount(); ++i) names.push_back(ProgramListCellText(i, 0));
    return names;
  }
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  // Another program puts a copy of the file in its place: the same bytes, but
  // not the file the editor read.
  static void ReplaceBehindTheEditorsBack(const std::string& path) {
    fs::copy_file(path, path + ".other");
    fs::rename(path + ".other", path);
  }
};

}  // namespace

// However the editor was opened and left, the name given in Details is the
// program's name afterwards: its file's, the list's and the open set's.
TEST_F(EditorLeavingTest, ANameGivenInDetailsIsTheProgramsNameOnEveryPath) {
  Start();
  const struct {
    const char* how;
    const char16_t* name;
    uint32_t leave;
  } cases[] = {
      // The user guide's example: the program list was looked at first.
      {"new program, the list shown before", u"Squares", kCmdEditorOk},
      {"new program, the list never built", u"Cubes", kCmdEditorOk},
      {"new program from inside the editor", u"Roots", kCmdEditorProgramList},
      {"an existing program", u"Renamed", kCmdEditorOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string how = c.how;
    Recorded().alerts.clear();
    if (how == "new program, the list shown before") {
      Command(kCmdProgramList);
      ASSERT_EQ(FormId(), kFormProgramList);
      Command(kCmdListOk);
      ASSERT_EQ(FormId(), kCalcPaneId);
      Command(kCmdListNew);
    } else if (how == "new program, the list never built") {
      CatalogDrop();
      Command(kCmdListNew);
    } else if (how == "new program from inside the editor") {
      ASSERT_EQ(EditorOpen(u"nbrQSquares", kFormCalculator), ERR_NONE);
      HostPumpMessages();
      Command(kCmdEditorNew);
    } else {
      ASSERT_EQ(EditorOpen(u"nbrQCubes", kFormCalculator), ERR_NONE);
      HostPumpMessages();
    }
    ASSERT_NE(EditorProgram(), nullptr);
    const std::u16string before = ProgramInfo(EditorProgram()).name;
    Details(c.name);
    Command(c.leave);
    EXPECT_EQ(EditorProgram(), nullptr) << "the editor was left";
    const std::u16string wanted = u"nbrQ" + std::u16string(c.name);
    EXPECT_NE(DbFind(0, wanted), 0u);
    EXPECT_EQ(DbFind(0, before), 0u) << "no file keeps the old name";
    uint16_t folder = 0;
    EXPECT_GE(CatalogFind(wanted, &folder), 0);
    EXPECT_LT(CatalogFind(before, &folder), 0);
    if (c.leave == kCmdEditorOk) {
      EXPECT_EQ(CalcGetFunctionSetName(), wanted);
    }
    EXPECT_TRUE(Recorded().alerts.empty());
    if (FormId() != kCalcPaneId) Command(kCmdListOk);
  }
  EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"Numbrel Pro", u"Renamed", u"Roots", u"Squares"}));
}

// Details refuses at once what cannot become a file's name, and takes no more
// characters than a program's name can have, so nothing is cut later.
TEST_F(EditorLeavingTest, DetailsRefusesANameThatCannotBeAFileName) {
  Edit();
  for (const char16_t* bad : {u"Sums/Products", u"Back\\slash"}) {
    SCOPED_TRACE(std::string(bad, bad + std::char_traits<char16_t>::length(bad)));
    Recorded().alerts.clear();
    Details(bad);
    EXPECT_EQ(Recorded().alerts,
              std::vector<std::u16string>{u"Program Name: A program\u2019s name cannot contain \u201C/\u201D or "
                                          u"\u201C\\\u201D."});
    EXPECT_FALSE(EditorRenamePending(nullptr));
    EXPECT_EQ(EditorShownName(), u"Edited");
  }
  Details(u"A name of thirty characters!!");
  EXPECT_EQ(g_details.field, u"A name of thirty characters") << "27 characters at most";
  Command(kCmdEditorOk);
  EXPECT_EQ(FormId(), kCalcPaneId);
  EXPECT_EQ(StepsOnDisk("A name of thirty characters"), 2);
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQA name of thirty characters");
}

// A program gets its name in Program Details or from the header of a
// program text (import); both become the file's name, so both take the same
// characters: none of the control characters (C0, DEL, C1), no "/" or "\\".
TEST(ProgramNameTest, DetailsAndProgramTextsTakeTheSameCharacters) {
  for (char16_t c = 1; c <= 0xFF; ++c) {
    const std::u16string name = u"N" + std::u16string(1, c);
    bool refused = false;
    const bool details = StepEntryAcceptedText(name, &refused) == name && !refused && EditorNameProblem(name).empty();
    char header[32];
    std::snprintf(header, sizeof header, "program \"N\\x%02X\"\n", static_cast<unsigned>(c));
    ProgramSource source;
    std::vector<ProgramTextError> errors;
    const bool text = ProgramTextParse(header, &source, &errors) && source.name == name;
    EXPECT_EQ(details, text) << "U+" << std::hex << static_cast<int>(c) << ": Details " << details << ", text " << text;
  }
}

TEST_F(EditorLeavingTest, AFailedSaveKeepsTheEditorOpenOnTheIntactProgram) {
  Edit();
  AddStep();
  const std::vector<std::u16string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  host::AtomicFileSetWriteHook([](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  });
  // Every way out of the editor.
  for (uint32_t leave : {kCmdEditorOk, kCmdEditorProgramList, kCmdEditorNew}) {
    SCOPED_TRACE(leave);
    Recorded().alerts.clear();
    Command(leave);
    EXPECT_EQ(Recorded().alerts,
              std::vector<std::u16string>{u"Not Saved: \u201CEdited\u201D could not be saved: no space left on "
                                          u"device. Your changes stay in the editor."});
    EXPECT_EQ(FormId(), kFormProgramEditor);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(StepsOnDisk("Edited"), 2);
  }

  host::AtomicFileSetWriteHook(nullptr);
  Command(kCmdEditorOk);
  EXPECT_EQ(FormId(), kCalcPaneId);
  EXPECT_EQ(StepsOnDisk("Edited"), 3);
}

TEST_F(EditorLeavingTest, AFailedRenameKeepsTheEditorOpenAndSaysWhy) {
  Edit();
  AddStep();
  Details(u"Squares");
  // Another program takes the name meanwhile.
  std::ofstream(PathOf("Squares")) << "not a program";
  Command(kCmdEditorOk);
  EXPECT_EQ(Recorded().alerts,
            std::vector<std::u16string>{u"Not Renamed: \u201CEdited\u201D is saved but could not be renamed "
                                        u"\u201CSquares\u201D: a file of that name already exists. Choose another "
                                        u"name in Details."});
  EXPECT_EQ(FormId(), kFormProgramEditor);
  EXPECT_EQ(Rows().size(), 3u) << "the steps stay";
  EXPECT_EQ(StepsOnDisk("Edited"), 3) << "saved under its old name";
  std::u16string pending;
  EXPECT_TRUE(EditorRenamePending(&pending));
  EXPECT_EQ(pending, u"Squares");

  Details(u"Cubes");
  Command(kCmdEditorOk);
  EXPECT_EQ(FormId(), kCalcPaneId);
  EXPECT_EQ(StepsOnDisk("Cubes"), 3);
  EXPECT_EQ(StepsOnDisk("Edited"), -1);
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQCubes");
}

// The check rewrites flags and jump offsets it finds right: leaving must not
// write the file for that.
TEST_F(EditorLeavingTest, LeavingWithoutAChangeWritesNothing) {
  Start();
  const std::string path = home_.path() + "/in.nbr";
  std::ofstream(path) << "program Edited\nstack 16\nlabel  A\nif x>0\nbeep\nelse\nloop\nexit if x=0\nend loop\n"
                         "endif\nreturn\n";
  int32_t row = -1;
  std::string message;
  ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  const ino_t before = Inode(PathOf("Edited"));
  ASSERT_EQ(EditorOpen(u"nbrQEdited", kFormCalculator), ERR_NONE);
  HostPumpMessages();
  Command(kCmdEditorOk);
  EXPECT_EQ(FormId(), kCalcPaneId);
  EXPECT_EQ(Inode(PathOf("Edited")), before) << "the file was not written again";
  EXPECT_TRUE(Recorded().alerts.empty());
  EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQEdited");
}

// A file another program deleted or replaced while the editor had it open:
// the user chooses to save the editor's version, to discard it, or to go back.
TEST_F(EditorLeavingTest, AFileGoneOrChangedBehindTheEditorIsReportedAndTheUserChooses) {
  const struct {
    bool deleted;
    int answer;
    uint16_t form;     // where the user is afterwards
    int stepsOnDisk;   // -1: no file
    bool listed;
  } cases[] = {
      {true, kSave, kCalcPaneId, 3, true},       {true, kDiscard, kCalcPaneId, -1, false},
      {true, kCancel, kFormProgramEditor, -1, true}, {false, kSave, kCalcPaneId, 3, true},
      {false, kDiscard, kCalcPaneId, 2, true},   {false, kCancel, kFormProgramEditor, 2, true},
  };
  Edit();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.deleted ? "deleted, " : "replaced, ") + std::to_string(c.answer));
    if (!EditorProgram()) {
      Import("Edited");
      ASSERT_EQ(EditorOpen(u"nbrQEdited", kFormCalculator), ERR_NONE);
      HostPumpMessages();
    }
    AddStep();
    if (c.deleted)
      fs::remove(PathOf("Edited"));
    else
      ReplaceBehindTheEditorsBack(PathOf("Edited"));
    Recorded().alerts.clear();
    Recorded().answer = c.answer;
    Command(kCmdEditorOk);
    EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{c.deleted ? kDeletedQuestion : kChangedQuestion});
    EXPECT_EQ(FormId(), c.form);
    EXPECT_EQ(StepsOnDisk("Edited"), c.stepsOnDisk);
    uint16_t folder = 0;
    EXPECT_EQ(CatalogFind(u"nbrQEdited", &folder) >= 0, c.listed);
    if (c.form == kFormProgramEditor) {
      EXPECT_EQ(Rows().size(), 3u) << "nothing lost by going back";
      Recorded().answer = kDiscard;
      Command(kCmdEditorOk);
      ASSERT_EQ(FormId(), kCalcPaneId);
    } else if (c.answer == kDiscard && c.deleted) {
      EXPECT_TRUE(IsBuiltInSetName(CalcGetFunctionSetName())) << "nothing left to open";
    } else {
      EXPECT_EQ(CalcGetFunctionSetName(), u"nbrQEdited");
    }
    fs::remove(PathOf("Edited"));
    CatalogDrop();
  }
}

// The application ending with the editor open asks nothing: the editor's
// changes are kept, beside the other program's file when that one changed.
TEST_F(EditorLeavingTest, TheApplicationEndingKeepsTheEditorsChangesWhateverHappenedToTheFile) {
  for (bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "deleted" : "replaced");
    Edit();
    Recorded().alerts.clear();  // the second start misses the first one's program
    AddStep();
    if (deleted)
      fs::remove(PathOf("Edited"));
    else
      ReplaceBehindTheEditorsBack(PathOf("Edited"));
    Quit();
    EXPECT_EQ(Recorded().alerts, std::vector<std::u16string>{});
    StoreInit();
    if (deleted) {
      EXPECT_EQ(StepsOnDisk("Edited"), 3) << "written anew";
    } else {
      EXPECT_EQ(StepsOnDisk("Edited"), 2) << "the other program's file is left alone";
      EXPECT_EQ(StepsOnDisk("Edited cpy"), 3);
    }
    const std::string folder = StoreFolderPath(0);
    StoreShutdown();
    fs::remove_all(folder);
  }
}
