// The store's folders and database files: create, find, enumerate, header
// information, rename and delete.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/platform/store_fixture.h"

namespace fs = std::filesystem;
using namespace pdbtest;

namespace {

// The folder list is checked in three states, each following a start of the store: two built-in
// folders, two more volumes, then a documents folder that cannot hold the app folder. Code that
// keeps a folder index across StartStore has to allow for these shifts.
TEST_F(StoreTest, FolderListHoldsTheAppFolderDocumentsAndVolumes) {
  ASSERT_EQ(StoreFolderCount(), 2);
  EXPECT_EQ(StoreFolderPath(0), AppFolder());
  EXPECT_TRUE(fs::is_directory(AppFolder()));  // created on first start
  EXPECT_EQ(StoreFolderPath(1), Home() + "/Documents");
  EXPECT_EQ(StoreFolderPath(2), "");

  // With true, the volume also contributes its /PALM/Launcher folder, listed right after its root;
  // with false it contributes the root alone. That makes 2 + 2 + 1 = 5 entries, in the order the
  // volumes were added.
  std::string card = AddVolume("CARD", true);
  std::string stick = AddVolume("STICK", false);
  StartStore();
  ASSERT_EQ(StoreFolderCount(), 5);
  EXPECT_EQ(StoreFolderPath(2), card);
  EXPECT_EQ(StoreFolderPath(3), card + "/PALM/Launcher");
  EXPECT_EQ(StoreFolderPath(4), stick);

  // A documents folder where no folder can be made: only it is listed.
  std::ofstream(Home() + "/blocker") << "x";
  // The setting points documents at a plain file, beneath which no folder can be made. The app
  // folder then drops out of the list and documents moves from index 1 to index 0.
  fs::create_directories(Home() + "/.config");
  std::ofstream(Home() + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/blocker\"\n";
  // Emptying the mount table takes both volumes away, so the count of 1 below comes from the
  // documents folder alone.
  std::ofstream(MountTable(), std::ios::trunc);
  StartStore();
  ASSERT_EQ(StoreFolderCount(), 1);
  EXPECT_EQ(StoreFolderPath(0), Home() + "/blocker");
}

TEST_F(StoreTest, CreateWritesAnEmptyDatabaseAndRefusesBadNames) {
  // The dot in the name is not taken for an extension: ".pdb" is added to the whole name, giving
  // "Interest.v2.pdb".
  ASSERT_EQ(DbCreate(0, u"Interest.v2", kCreatorNbrq, kTypeFuns, false), ERR_NONE);
  std::vector<uint8_t> file = ReadFile(PathOf("Interest.v2.pdb"));
  // An empty database is the 78-byte PDB header, whose last two bytes count the records, followed
  // by two bytes of padding.
  ASSERT_EQ(file.size(), 80u);
  // Reading the name as a C string works only because the 32-byte name field ends in a NUL.
  // Attributes follow at byte 32, the type at 60 and the creator at 64, all big-endian.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file.data())), "Interest.v2");
  EXPECT_EQ(bytes::GetBE16(file.data() + 32), 0);
  EXPECT_EQ(bytes::GetBE32(file.data() + 60), kTypeFuns);
  EXPECT_EQ(bytes::GetBE32(file.data() + 64), kCreatorNbrq);

  // The last argument selects a resource database, which changes both the extension, to ".prc",
  // and the attribute word in the header.
  ASSERT_EQ(DbCreate(1, u"Tools", kCreatorNbrq, kTypeFuns, true), ERR_NONE);
  file = ReadFile(PathOf("Tools.prc", 1));
  ASSERT_EQ(file.size(), 80u);
  EXPECT_EQ(bytes::GetBE16(file.data() + 32), kDbAttrResource);

  EXPECT_EQ(DbCreate(0, u"Interest.v2", kCreatorNbrq, kTypeFuns, false), ERR_DB_EXISTS);
  // 31 units is the longest name accepted, as the 32-byte header field needs one byte for its NUL.
  // The 32-unit name further down is the first that is too long.
  EXPECT_EQ(DbCreate(0, std::u16string(31, u'n'), 0, 0, false), ERR_NONE);
  // Only folders 0 and 1 exist here, so index 2 is the first one out of range.
  EXPECT_EQ(DbCreate(2, u"Nowhere", 0, 0, false), ERR_DB_NOT_FOUND);

  // Taken after the successful creations, so that comparing it at the end shows that no refused
  // name left a file behind.
  const std::vector<std::string> before = AllFiles();
  EXPECT_EQ(DbCreate(0, std::u16string(32, u'n'), 0, 0, false), ERR_DB_BAD_NAME);
  // The NUL case passes its length of 5, because without it the string would stop at "nul" and be
  // a good name. The last case holds half of a surrogate pair, which has no valid UTF-8 form and
  // so cannot become a file name.
  const std::u16string bad[] = {
      u"", u".", u"..", u"../escape", u"a/b", u"/abs", u"back\\slash",
      std::u16string(u"nul\0x", 5), u"lone\xD800surrogate",
  };
  for (const std::u16string& name : bad) {
    EXPECT_EQ(DbCreate(0, name, 0, 0, false), ERR_DB_BAD_NAME);
    EXPECT_EQ(DbCreate(0, name, 0, 0, true), ERR_DB_BAD_NAME);
    // DbFind returns an id and not a status, so 0 means failure and the reason has to be read from
    // StoreLastError.
    EXPECT_EQ(DbFind(0, name), 0u);
    EXPECT_EQ(StoreLastError(), ERR_DB_BAD_NAME);
  }
  EXPECT_EQ(AllFiles(), before);
}

// A name given to a database (created, renamed, set in its header, taking
// another's place) becomes a file name, so it may not hold a control
// character of either set, C0, DEL or C1; a file of such a name that exists
// already is still found.
TEST_F(StoreTest, NamesGivenHoldNoControlCharacters) {
  const uint32_t id = MakeDatabase(u"Plain", {});
  const uint32_t other = MakeDatabase(u"Other", {});
  const std::vector<std::string> before = AllFiles();
  // The values sit on the edges of the refused ranges: 0x01 and 0x1F for C0, 0x7F for DEL, 0x80
  // and 0x9F for C1, with the two line breaks 0x0A and 0x85 from inside them.
  for (const char16_t c : {u'\x01', u'\n', u'\x1F', u'\x7F', u'\x80', u'\x85', u'\x9F'}) {
    const std::u16string name = u"Bad" + std::u16string(1, c) + u"Name";
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_FALSE(DbNameUsable(name));
    EXPECT_EQ(DbCreate(0, name, kCreatorNbrq, kTypeFuns, false), ERR_DB_BAD_NAME);
    // DbRename and DbReplace take the id by pointer, so each gets a fresh copy and the original
    // ids stay good for the next character.
    uint32_t renamed = id;
    EXPECT_EQ(DbRename(&renamed, name), ERR_DB_BAD_NAME);
    // Only the name is given and the other fields are null, so the refusal can come from nothing
    // but the name check.
    EXPECT_EQ(DbSetInfo(0, id, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr),
              ERR_DB_BAD_NAME);
    uint32_t placed = other;
    EXPECT_EQ(DbReplace(&placed, id, name), ERR_DB_BAD_NAME);
  }
  EXPECT_EQ(AllFiles(), before);
  // These are the nearest neighbours on the allowed side: U+00A0 comes right after the last C1
  // character, and "~" (0x7E) right before DEL.
  for (const std::u16string& good : {std::u16string(u"No\u00A0break"), std::u16string(u"Caf\u00E9 \u00B0C~")}) {
    EXPECT_TRUE(DbNameUsable(good));
    EXPECT_EQ(DbCreate(0, good, kCreatorNbrq, kTypeFuns, false), ERR_NONE);
  }
  // Made by hand: found, so it can be opened and renamed to something else.
  std::ofstream(PathOf("Hand\x7Fmade.pdb"), std::ios::binary) << std::string(ReadFile(PathOf("Plain.pdb")).size(), '\0');
  // The file holds only zero bytes, so the match rests on its file name. DbFind is thus more
  // lenient than DbNameUsable on control characters, though it still refuses separators, as the
  // creation test shows.
  EXPECT_NE(DbFind(0, u"Hand\x7Fmade"), 0u);
}

TEST_F(StoreTest, FindPrefersPdbAndGivesOneIdPerFile) {
  // Both.pdb and Both.prc now share one database name, so the lookup below has to choose between
  // them.
  MakeDatabase(u"Both", {});
  ASSERT_EQ(DbCreate(0, u"Both", kCreatorNbrq, kTypeFuns, true), ERR_NONE);
  MakeDatabase(u"Other", {});
  DbCreate(0, u"OnlyResources", 0, 0, true);

  uint32_t both = DbFind(0, u"Both");
  ASSERT_NE(both, 0u);
  EXPECT_EQ(StoreLastError(), ERR_NONE);
  // Starts as true so that the check for false passes only if DbOpenInfo really wrote the flag.
  bool resource = true;
  OpenDatabase* db = DbOpen(0, both, kDbModeReadOnly);
  ASSERT_NE(db, nullptr);
  DbOpenInfo(db, nullptr, nullptr, nullptr, nullptr, &resource);
  EXPECT_FALSE(resource);
  DbClose(db);

  // Asking again must give the same id, since callers keep ids and compare them.
  EXPECT_EQ(DbFind(0, u"Both"), both);
  EXPECT_NE(DbFind(0, u"Other"), both);
  // With no ".pdb" of this name, the lookup goes on to ".prc".
  uint32_t prc = DbFind(0, u"OnlyResources");
  ASSERT_NE(prc, 0u);
  std::u16string name;
  uint16_t attributes = 0;
  // Each output of DbInfo is optional; a null pointer skips that field.
  EXPECT_EQ(DbInfo(0, prc, &name, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr),
            ERR_NONE);
  EXPECT_EQ(name, u"OnlyResources");
  EXPECT_EQ(attributes, kDbAttrResource);

  EXPECT_EQ(DbFind(0, u"Missing"), 0u);
  EXPECT_EQ(StoreLastError(), ERR_DB_NOT_FOUND);
  // A folder index outside the list is reported just like a missing database, not as an error of
  // its own.
  EXPECT_EQ(DbFind(7, u"Both"), 0u);
  EXPECT_EQ(StoreLastError(), ERR_DB_NOT_FOUND);
  // Only the file name counts, not a folder of the same name.
  fs::create_directories(PathOf("Folder.pdb"));
  EXPECT_EQ(DbFind(0, u"Folder"), 0u);
}

TEST_F(StoreTest, NamesThatDifferInCaseShareAnIdOnlyWhenTheyNameOneFile) {
  MakeDatabase(u"Loan", {});
  MakeDatabase(u"LOAN", {});  // a second file on a case-sensitive file system
  // The two spellings are separate files here, so folding case when ids are handed out would merge
  // two databases into one.
  uint32_t lower = DbFind(0, u"Loan");
  uint32_t upper = DbFind(0, u"LOAN");
  EXPECT_NE(lower, upper);

  // Another spelling of the same file (as a case-insensitive volume shows it).
  ASSERT_EQ(::link(PathOf("Loan.pdb").c_str(), PathOf("loan.pdb").c_str()), 0);
  // A hard link makes both names lead to the same inode. The equal ids show that a file is
  // recognised by what it is on disk and not by how its path is spelled; otherwise one file could
  // be open under two ids.
  EXPECT_EQ(DbFind(0, u"loan"), lower);
}

TEST_F(StoreTest, EnumerationVisitsEveryDatabaseFolderByFolder) {
  std::string card = AddVolume("CARD", true);
  StartStore();
  // Two built-in folders plus two from the card: index 0 is the app folder, 1 documents, 2 the
  // card's root and 3 its Launcher folder.
  ASSERT_EQ(StoreFolderCount(), 4);
  // B is made before A, so the expected order A, B cannot come from the order of creation.
  MakeDatabase(u"B", {});
  MakeDatabase(u"A", {});
  ASSERT_EQ(DbCreate(1, u"Docs", kCreatorNbrq, 0x4F544852, false), ERR_NONE);
  ASSERT_EQ(DbCreate(3, u"Launcher", 0x61626364, kTypeFuns, true), ERR_NONE);
  // Candidates that are skipped: other extensions, a damaged header, a folder.
  std::ofstream(PathOf("notes.txt")) << "hello";
  std::ofstream(PathOf("Short.pdb")) << "too short for a header";
  fs::create_directories(PathOf("Dir.pdb"));
  // An upper-case extension still marks a database.
  fs::copy_file(PathOf("A.pdb"), card + "/UPPER.PDB");

  // Collects folder and name of each match. The first call passes true to begin the search, later
  // ones pass false and go on from the state, and any status but ERR_NONE ends the loop. A type or
  // creator of 0 matches everything.
  auto all = [&](uint32_t type, uint32_t creator) {
    std::vector<std::pair<uint16_t, std::string>> found;
    DbSearchState state;
    uint16_t folder;
    uint32_t id;
    for (bool first = true; DbNextByTypeCreator(first, &state, type, creator, false, &folder, &id) == ERR_NONE;
         first = false) {
      std::u16string name;
      DbInfo(folder, id, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr);
      found.emplace_back(folder, std::string(name.begin(), name.end()));
    }
    return found;
  };
  using Found = std::vector<std::pair<uint16_t, std::string>>;
  // Matches come in folder order and by name within a folder. The text file, the short file and
  // the directory are missing, and none of them ends the search early.
  EXPECT_EQ(all(0, 0), (Found{{0, "A"}, {0, "B"}, {1, "Docs"}, {2, "UPPER"}, {3, "Launcher"}}));
  // Docs was made with another type and drops out here; in the next check Launcher drops out,
  // having another creator.
  EXPECT_EQ(all(kTypeFuns, 0), (Found{{0, "A"}, {0, "B"}, {2, "UPPER"}, {3, "Launcher"}}));
  EXPECT_EQ(all(0, kCreatorNbrq), (Found{{0, "A"}, {0, "B"}, {1, "Docs"}, {2, "UPPER"}}));
  EXPECT_EQ(all(kTypeFuns, 0x61626364), (Found{{3, "Launcher"}}));
  EXPECT_TRUE(all(0x7A7A7A7A, 0).empty());

  // The ids handed out are those DbFind gives.
  DbSearchState state;
  uint16_t folder;
  uint32_t id;
  ASSERT_EQ(DbNextByTypeCreator(true, &state, 0, 0, false, &folder, &id), ERR_NONE);
  // An id from a search can therefore be kept and used wherever one from DbFind is expected.
  EXPECT_EQ(id, DbFind(0, u"A"));
}

TEST_F(StoreTest, InfoReadsTheHeaderAndSetInfoRewritesOnlyIt) {
  uint32_t id = MakeDatabase(u"Header", {{1, 2, 3, 4}, {5, 6}});
  const std::string path = PathOf("Header.pdb");
  const std::vector<uint8_t> before = ReadFile(path);

  std::u16string name = u"Renamed.in.header";
  uint16_t attributes = 0x0008, version = 3;
  // The dates include zero and a negative number, which must come back unchanged.
  int64_t created = 0, modified = 86400, backup = -kPdbEpochOffset;
  // The value 4 is passed for both block offsets. Both read back as 0 below, which shows that
  // offsets given by a caller are not stored: a made-up one would point into the middle of the
  // header.
  uint32_t modNumber = 12, bogusOffset = 4, type = 0x54595045, creator = 0x43524541;
  ASSERT_EQ(DbSetInfo(0, id, &name, &attributes, &version, &created, &modified, &backup, &modNumber,
                      &bogusOffset, &bogusOffset, &type, &creator),
            ERR_NONE);
  const std::vector<uint8_t> after = ReadFile(path);
  ASSERT_EQ(after.size(), before.size());
  // The fields being set lie in the first 72 bytes. From there on come the record count, the
  // record list and the records, which must stay identical byte for byte.
  EXPECT_TRUE(std::equal(before.begin() + 72, before.end(), after.begin() + 72));
  // The offset at byte 52 lies inside the rewritten part, so the comparison above does not cover
  // it.
  EXPECT_EQ(bytes::GetBE32(after.data() + 52), bytes::GetBE32(before.data() + 52));

  std::u16string gotName;
  uint16_t gotAttributes, gotVersion;
  int64_t gotCreated, gotModified, gotBackup;
  uint32_t gotModNumber, gotApp, gotSort, gotType, gotCreator;
  ASSERT_EQ(DbInfo(0, id, &gotName, &gotAttributes, &gotVersion, &gotCreated, &gotModified, &gotBackup,
                   &gotModNumber, &gotApp, &gotSort, &gotType, &gotCreator),
            ERR_NONE);
  // The name given does reach the header, although DbInfo goes on answering with the file's name.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data())), "Renamed.in.header");
  EXPECT_EQ(gotName, u"Header") << "a database is known by its file's name";
  EXPECT_EQ(gotAttributes, 0x0008);
  EXPECT_EQ(gotVersion, 3);
  EXPECT_EQ(gotCreated, 0);
  EXPECT_EQ(gotModified, 86400);
  EXPECT_EQ(gotBackup, -kPdbEpochOffset);
  EXPECT_EQ(gotModNumber, 12u);
  EXPECT_EQ(gotApp, 0u);
  EXPECT_EQ(gotSort, 0u);
  EXPECT_EQ(gotType, type);
  EXPECT_EQ(gotCreator, creator);

  // Only the fields given change.
  uint16_t newVersion = 9;
  // A null argument leaves its field alone, so a caller can change the version without reading the
  // rest first.
  ASSERT_EQ(DbSetInfo(0, id, nullptr, nullptr, &newVersion, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr),
            ERR_NONE);
  DbInfo(0, id, &gotName, nullptr, &gotVersion, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         &gotType, nullptr);
  EXPECT_EQ(gotName, u"Header");
  EXPECT_EQ(gotVersion, 9);
  EXPECT_EQ(gotType, type);
}

// A database is known by its file's name, which is what finds it: a name
// reads back whole, with its dots (which earlier versions cut from the
// header) and characters beyond 8 bits, and a copy under another file name
// is a database of its own name. Only a file whose name could be no
// database's is known by its header's name.
TEST_F(StoreTest, NamesReadBackWholeFromTheFileName) {
  auto nameOf = [](uint32_t id) {
    std::u16string name;
    EXPECT_EQ(DbInfo(0, id, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr),
              ERR_NONE);
    return name;
  };
  // The last name ends in a dot, so its file is "v1.2.3..pdb"; cutting more than the final ".pdb"
  // would lose part of it. The euro sign does not fit in 8 bits, so it could not survive a
  // one-byte header field.
  for (const std::u16string& name : {std::u16string(u"Loan 2.1"), std::u16string(u"a.b.c"),
                                     std::u16string(u"Prog \u20ac"), std::u16string(u"v1.2.3.")}) {
    const uint32_t id = MakeDatabase(name, {});
    EXPECT_EQ(nameOf(id), name);
  }

  // A header written by an earlier version: "Loan 3" in "Loan 3.5.pdb".
  const uint32_t earlier = MakeDatabase(u"Loan 3.5", {{1}});
  std::vector<uint8_t> bytes = ReadFile(PathOf("Loan 3.5.pdb"));
  // The whole field is cleared first, since "Loan 3" alone would leave the tail of the longer name
  // standing behind it.
  std::fill(bytes.begin(), bytes.begin() + 32, 0);
  std::memcpy(bytes.data(), "Loan 3", 6);
  WriteFile(PathOf("Loan 3.5.pdb"), bytes);
  EXPECT_EQ(nameOf(earlier), u"Loan 3.5");
  // The name that DbInfo reports must lead DbFind back to the same id, or callers that store names
  // would lose the database.
  EXPECT_EQ(DbFind(0, nameOf(earlier)), earlier);
  OpenDatabase* db = DbOpen(0, earlier, kDbModeReadOnly);
  ASSERT_NE(db, nullptr) << "it still opens";
  EXPECT_EQ(DbNumRecords(db), 1);
  DbClose(db);

  fs::copy_file(PathOf("Loan 3.5.pdb"), PathOf("Loan 3.5 (copy).pdb"));
  // The copy has the same header bytes as its source, so only the file name can tell the two
  // apart.
  EXPECT_EQ(nameOf(DbFind(0, u"Loan 3.5 (copy)")), u"Loan 3.5 (copy)");
  fs::copy_file(PathOf("Loan 3.5.pdb"), PathOf("Loan 3\xE9.pdb"));  // not UTF-8
  // 32 letters is one more than a database name may have, so this file needs the header's name
  // too.
  fs::copy_file(PathOf("Loan 3.5.pdb"), PathOf(std::string(32, 'L') + ".pdb"));
  DbSearchState search;
  uint16_t folder = 0;
  uint32_t id = 0;
  std::vector<std::u16string> names;
  for (bool first = true; DbNextByTypeCreator(first, &search, 0, 0, false, &folder, &id) == ERR_NONE; first = false)
    names.push_back(nameOf(id));
  // The invalid UTF-8 name and the overlong one both fall back to the header's "Loan 3". "Loan
  // 3.5" and its copy carry that header as well but are not counted, because their file names are
  // usable.
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Loan 3"), 2) << "the two whose names are no database's";
}

TEST_F(StoreTest, SetInfoAndRenameNeverCreateAMissingFile) {
  uint32_t id = MakeDatabase(u"Vanishing", {});
  const std::string path = PathOf("Vanishing.pdb");
  // The file is removed without the store's help, so the id is still known while nothing stands
  // behind it.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  uint16_t version = 2;
  EXPECT_EQ(DbSetInfo(0, id, nullptr, nullptr, &version, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr),
            ERR_DB_NO_FILE);
  EXPECT_EQ(DbInfo(0, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr),
            ERR_DB_NO_FILE);
  // For a known id, rename passes on the system's own error number. For the unknown id at the end
  // it returns ERR_DB_NO_FILE, so callers must expect both kinds.
  EXPECT_EQ(DbRename(&id, u"Elsewhere"), static_cast<Status>(ENOENT));
  EXPECT_TRUE(AllFiles().empty());
  EXPECT_EQ(DbOpen(0, id, kDbModeReadOnly), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_NO_FILE);
  EXPECT_EQ(DbDelete(0, id), ERR_DB_DELETE);
  uint32_t unknown = 999;
  EXPECT_EQ(DbSetInfo(0, unknown, nullptr, nullptr, &version, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr),
            ERR_DB_NO_FILE);
  EXPECT_EQ(DbRename(&unknown, u"X"), ERR_DB_NO_FILE);
}

TEST_F(StoreTest, RenameKeepsIdExtensionAndContentAndNeverReplacesAnotherFile) {
  uint32_t id = MakeDatabase(u"Old", {{1, 2}, {3, 4}});
  uint32_t other = MakeDatabase(u"Taken", {{9}});
  const std::vector<uint8_t> oldBytes = ReadFile(PathOf("Old.pdb"));
  const std::vector<uint8_t> takenBytes = ReadFile(PathOf("Taken.pdb"));

  // The target belongs to another database, so the rename must fail and leave both files as they
  // were, byte for byte.
  EXPECT_EQ(DbRename(&id, u"Taken"), static_cast<Status>(EEXIST));
  EXPECT_EQ(ReadFile(PathOf("Taken.pdb")), takenBytes);
  EXPECT_EQ(ReadFile(PathOf("Old.pdb")), oldBytes);
  for (const std::u16string& bad : {std::u16string(u"../Out"), std::u16string(u".."), std::u16string(u"")}) {
    EXPECT_EQ(DbRename(&id, bad), ERR_DB_BAD_NAME);
  }

  ASSERT_EQ(DbRename(&id, u"New.v3"), ERR_NONE);
  EXPECT_FALSE(fs::exists(PathOf("Old.pdb")));
  const std::vector<uint8_t> newBytes = ReadFile(PathOf("New.v3.pdb"));
  ASSERT_EQ(newBytes.size(), oldBytes.size());
  // Only the 32-byte name field at the start may differ after a rename.
  EXPECT_TRUE(std::equal(oldBytes.begin() + 32, oldBytes.end(), newBytes.begin() + 32));
  std::u16string name;
  ASSERT_EQ(DbInfo(0, id, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr),
            ERR_NONE);
  EXPECT_EQ(name, u"New.v3");  // the same id now reads the renamed file
  EXPECT_EQ(DbFind(0, u"New.v3"), id);
  // The earlier clash must not have tied the other database's name to this id.
  EXPECT_NE(DbFind(0, u"Taken"), id);
  (void)other;

  // Renaming a resource database keeps ".prc".
  uint32_t prc = MakeDatabase(u"Res", {}, true);
  ASSERT_EQ(DbRename(&prc, u"Res2"), ERR_NONE);
  EXPECT_TRUE(fs::exists(PathOf("Res2.prc")));

  EXPECT_EQ(DbDelete(0, id), ERR_NONE);
  EXPECT_FALSE(fs::exists(PathOf("New.v3.pdb")));
  // The file is already gone, so a second delete is an error and not a silent success.
  EXPECT_EQ(DbDelete(0, id), ERR_DB_DELETE);
}

TEST_F(StoreTest, HeaderRewritesThatFailLeaveTheFileAsItWas) {
  uint32_t id = MakeDatabase(u"Fragile", {std::vector<uint8_t>(5000, 7)});
  const std::vector<uint8_t> before = ReadFile(PathOf("Fragile.pdb"));
  const std::vector<std::string> files = AllFiles();

  static size_t room;
  // Stands in for a disk that fills up: each write takes at most what room allows, then the next
  // fails with ENOSPC. With room at 40, the first 40 bytes are written and the rest is refused.
  // The variable is static so that the lambda can use it without a capture.
  host::AtomicFileSetWriteHook([](int fd, const void* data, size_t n) -> ssize_t {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    n = std::min(n, room);
    room -= n;
    return ::write(fd, data, n);
  });
  uint16_t version = 5;
  // The limits fail at the first byte, inside the header fields, right behind them, and in the
  // middle of the 5000-byte record.
  for (size_t limit : {size_t{0}, size_t{40}, size_t{72}, size_t{3000}}) {
    SCOPED_TRACE(limit);
    room = limit;
    EXPECT_EQ(DbSetInfo(0, id, nullptr, nullptr, &version, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr),
              ERR_DB_FILE_WRITE);
    EXPECT_EQ(ReadFile(PathOf("Fragile.pdb")), before);
    EXPECT_EQ(AllFiles(), files);  // no temporary file left behind
  }
  // Renaming a database to its present name is no clash, but it still writes the file, so ten
  // bytes of room end in a write error and not in EEXIST.
  room = 10;
  EXPECT_EQ(DbRename(&id, u"Fragile"), ERR_DB_FILE_WRITE);
  EXPECT_EQ(ReadFile(PathOf("Fragile.pdb")), before);
}

TEST_F(StoreTest, AFileThatCannotBeWrittenIsOnlyOpenedReadOnly) {
  uint32_t id = MakeDatabase(u"Locked", {{1, 2, 3, 4}});
  const std::string path = PathOf("Locked.pdb");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::vector<uint8_t> before = ReadFile(path);

  // Opening for writing fails at once, not at the first change, so a caller can fall back to
  // read-only before any edits are made.
  EXPECT_EQ(DbOpen(0, id, kDbModeReadWrite), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_READ_ONLY);
  uint16_t version = 1;
  EXPECT_EQ(DbSetInfo(0, id, nullptr, nullptr, &version, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr),
            ERR_DB_READ_ONLY);

  OpenDatabase* db = DbOpen(0, id, kDbModeReadOnly);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(DbNumRecords(db), 1);
  EXPECT_EQ(DbClose(db), ERR_NONE);
  // Opening, counting and closing must not touch the file; the check after this one shows that its
  // mode is kept too.
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
