/*
 * Checks how the documents folder and the removable volumes are found: first the two parsers on
 * literal text, then the lookups against a temporary home. FoldersSetForTesting points the lookups
 * at that home, its mount table and its media folders. Passing nullptr at the end of a case puts
 * the real folders back, so later cases do not see a home that has been removed.
 */
#include "host/sys/folders.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/fifo_watch.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

TEST(FoldersParseTest, DocumentsSettingFollowsTheUserDirsRules) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // $HOME counts only when a slash or the end of the value follows, so "$HOMEBOY" gives nothing
  // rather than "/home/uBOY". Leading blanks, a trailing slash and a missing final newline do no
  // harm.
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/u/Docs"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"$HOME/My Files/\"\n",
       "/home/u/My Files"},
      {"XDG_DOCUMENTS_DIR=\"/srv/shared docs\"", "/srv/shared docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/u"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"", "/home/u/a\"b"},
      // The last valid line wins; relative, unquoted or unterminated values do not count.
      {"XDG_DOCUMENTS_DIR=\"$HOME/one\"\nXDG_DOCUMENTS_DIR=\"$HOME/two\"", "/home/u/two"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/one\"\nXDG_DOCUMENTS_DIR=\"relative\"", "/home/u/one"},
      {"XDG_DOCUMENTS_DIR=$HOME/unquoted", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/open", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOMEBOY\"", ""},
      {"#XDG_DOCUMENTS_DIR=\"$HOME/x\"", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDocumentsSetting(c.text, "/home/u"), c.expected);
  }
}

TEST(FoldersParseTest, VolumesAreMountPointsDirectlyUnderTheMediaFolders) {
  // The fifth field is the mount point, with a space written as \040. BACKUP/inner lies one level
  // too deep, THEIRS is in another user's folder, and /media/u is a media folder itself, not
  // something in it.
  const char* mountInfo =
      "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/u/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
      "41 22 8:33 / /run/media/u/CARD rw - exfat /dev/sdc1 rw\n"
      "42 22 8:49 / /media/u/BACKUP/inner rw - ext4 /dev/sdd1 rw\n"
      "43 22 8:50 / /media/other/THEIRS rw - ext4 /dev/sdd2 rw\n"
      "44 22 8:51 / /media/u rw - tmpfs tmpfs rw\n"
      "garbage\n"
      "45 22 8:52 / /media/u/A rw - ext4 /dev/sde1 rw\n";
  // The result is ordered by path, not by table position: A is mounted last yet comes first. A
  // media folder matches with or without its trailing slash.
  EXPECT_EQ(ParseVolumeMounts(mountInfo, {"/media/u", "/run/media/u/"}),
            (std::vector<std::string>{"/media/u/A", "/media/u/USB STICK", "/run/media/u/CARD"}));
  EXPECT_TRUE(ParseVolumeMounts(mountInfo, {}).empty());
}

TEST(FoldersTest, OverrideKeepsTestsAwayFromTheUsersFolders) {
  TempFolder home;
  fs::create_directories(home.path() + "/.config");
  fs::create_directories(home.path() + "/media/CARD");
  FoldersForTesting setup{home.path(), home.path() + "/mounts",
                          {home.path() + "/media", home.path() + "/run"}};
  // The unnamed stream closes at the end of the statement, so the whole table is on disk before a
  // lookup reads it.
  std::ofstream(setup.mountTable) << "50 1 8:1 / " << home.path() << "/media/CARD rw - vfat x rw\n"
                                  << "51 1 8:2 / " << home.path() << "/media/GONE rw - vfat x rw\n";
  FoldersSetForTesting(&setup);

  // Without a settings file the usual name under home is given, even though that folder was never
  // created.
  EXPECT_EQ(DocumentsFolder(), home.path() + "/Documents");
  std::ofstream(home.path() + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  EXPECT_EQ(DocumentsFolder(), home.path() + "/Papers");
  // A mount point whose folder is missing is not offered.
  EXPECT_EQ(RemovableVolumes(), std::vector<std::string>{home.path() + "/media/CARD"});

  FoldersSetForTesting(nullptr);
  // rfind with position 0 gives 0 only for a path that starts with the temporary home, so anything
  // else shows the override is gone.
  EXPECT_NE(DocumentsFolder().rfind(home.path(), 0), 0u);
}

// user-dirs.dirs is read only from a regular file: a FIFO in its place is
// never opened (nothing would write to it: the caller would wait for ever)
// and the documents folder is the usual one.
TEST(FoldersTest, AUserDirsFileThatIsAFifoIsNeverOpened) {
  TempFolder home;
  fs::create_directories(home.path() + "/.config");
  std::ofstream(home.path() + "/mounts");
  FoldersForTesting setup{home.path(), home.path() + "/mounts", {}};
  FoldersSetForTesting(&setup);
  const std::string fifo = home.path() + "/.config/user-dirs.dirs";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The watch has to be in place before the lookup, or an open of the FIFO would go unnoticed.
  FifoWatch watch(fifo);
  EXPECT_EQ(DocumentsFolder(), home.path() + "/Documents");
  EXPECT_FALSE(watch.Stop()) << "user-dirs.dirs was opened";
  FoldersSetForTesting(nullptr);
}

}  // namespace
