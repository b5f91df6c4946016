// The folder for the single-instance socket and lock: the runtime folder when
// it is the user's own and closed to others, else a folder of the user's own,
// never one somebody else made or could write in.
#include "host/sys/runtime_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Gives each case its own temporary, cache and home folders by pointing the environment at a
// temporary root, with no runtime folder set. The environment belongs to the whole process, so
// TearDown puts the earlier values back.
class RuntimeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A variable that was not set gets no entry, which lets TearDown tell unset from empty. The
    // value is copied into a string because a later setenv may invalidate the pointer from getenv.
    for (const char* name : kVariables)
      if (const char* value = std::getenv(name)) saved_[name] = value;
    root_ = folder_.path();
    ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::create_directories(root_ + "/tmp");
    // Mode 1777, as a shared temporary folder usually has: everybody may create entries, but only
    // an owner may remove or rename them. The cache folder is not created here, so the code under
    // test has to make it.
    fs::permissions(root_ + "/tmp", fs::perms::all | fs::perms::sticky_bit);
  }
  void TearDown() override {
    for (const char* name : kVariables) {
      auto it = saved_.find(name);
      if (it == saved_.end())
        ::unsetenv(name);
      else
        ::setenv(name, it->second.c_str(), 1);
    }
  }
  // The chmod is needed because the mode create_directories gives depends on the umask.
  std::string Private(const std::string& name) {
    const std::string path = root_ + "/" + name;
    fs::create_directories(path);
    ::chmod(path.c_str(), 0700);
    return path;
  }
  // The effective user id keeps users who share a temporary folder apart: id 1000 gives
  // tmp/numbrel-pro-1000. The cache folder is the user's own already and needs no id.
  std::string InTemp() const { return root_ + "/tmp/numbrel-pro-" + std::to_string(::geteuid()); }
  std::string InCache() const { return root_ + "/cache/numbrel-pro"; }

  // SetUp saves and TearDown restores just these names, so a case that changes another variable
  // must add it here.
  static constexpr const char* kVariables[] = {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME", "HOME"};
  TempFolder folder_;
  std::string root_;
  std::map<std::string, std::string> saved_;
};

TEST_F(RuntimeFolderTest, OnlyAFolderOfTheUsersOwnClosedToOthersIsPrivate) {
  const std::string own = Private("own");
  EXPECT_EQ(host::CheckPrivateFolder(own), 0);
  const std::string open = Private("open");
  ::chmod(open.c_str(), 0777);
  EXPECT_EQ(host::CheckPrivateFolder(open), EACCES);
  ::chmod(open.c_str(), 0770);
  // Write permission for the group alone is enough to refuse the folder.
  EXPECT_EQ(host::CheckPrivateFolder(open), EACCES);
  ::chmod(open.c_str(), 0755);  // others may look, not write
  EXPECT_EQ(host::CheckPrivateFolder(open), 0);
  fs::create_directory_symlink(own, root_ + "/link");
  // The link leads to a folder that passed above, so it is the link itself that is judged and
  // refused.
  EXPECT_EQ(host::CheckPrivateFolder(root_ + "/link"), ENOTDIR);
  std::ofstream(root_ + "/file") << "x";
  EXPECT_EQ(host::CheckPrivateFolder(root_ + "/file"), ENOTDIR);
  EXPECT_EQ(host::CheckPrivateFolder(root_ + "/missing"), ENOENT);
  // Only root can give a folder to another user. Its mode is still 0700, so EPERM comes from the
  // owner alone.
  if (::geteuid() == 0) {
    const std::string theirs = Private("theirs");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_EQ(host::CheckPrivateFolder(theirs), EPERM);
  }
}

TEST_F(RuntimeFolderTest, TheRuntimeFolderIsUsedOnlyWhenItIsPrivate) {
  const std::string runtime = Private("runtime");
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(host::UserRuntimeFolder("numbrel-pro"), runtime);

  const struct {
    const char* what;
    void (*make)(const std::string& runtime);
  } unfit[] = {
      {"writable by others", [](const std::string& r) { ::chmod(r.c_str(), 0777); }},
      {"a link to a private folder",
       [](const std::string& r) {
         // The real folder keeps its private mode under the new name, so only the link in its
         // place can be the reason for refusal.
         fs::rename(r, r + "-real");
         fs::create_directory_symlink(r + "-real", r);
       }},
      {"a file",
       [](const std::string& r) {
         fs::remove_all(r);
         std::ofstream(r) << "x";
       }},
  };
  for (const auto& u : unfit) {
    SCOPED_TRACE(u.what);
    // u is a reference into the array, so the subtraction gives its index: runtime-0, runtime-1,
    // runtime-2. With a copy in the loop the address would mean nothing. Separate names keep one
    // case's leftovers from the next.
    const std::string path = Private(std::string("runtime-") + std::to_string(&u - unfit));
    u.make(path);
    ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    // The first round creates this folder and the later ones must accept it again.
    EXPECT_EQ(host::UserRuntimeFolder("numbrel-pro"), InTemp());
  }
  ::setenv("XDG_RUNTIME_DIR", "relative/runtime", 1);
  EXPECT_EQ(host::UserRuntimeFolder("numbrel-pro"), InTemp());
}

TEST_F(RuntimeFolderTest, WithoutARuntimeFolderAFolderOfTheUsersOwnIsMadeAndNeverOneTakenByOthers) {
  // Made in the temporary folder, closed to others.
  EXPECT_EQ(host::UserRuntimeFolder("numbrel-pro"), InTemp());
  struct stat st;
  // lstat looks at the name itself, so a link to a suitable folder could not pass for one.
  ASSERT_EQ(::lstat(InTemp().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(host::UserRuntimeFolder("numbrel-pro"), InTemp()) << "found again at the next start";

  // Its name taken beforehand: the user's cache folder instead, and what is
  // in the temporary folder is left as it was.
  const struct {
    const char* what;
    void (*take)(const std::string& path);
    bool needsRoot;
  } taken[] = {
      {"by a file", [](const std::string& p) { std::ofstream(p) << "x"; }, false},
      {"by a folder others may write in",
       [](const std::string& p) {
         fs::create_directory(p);
         ::chmod(p.c_str(), 0777);
       },
       false},
      {"by a link to a folder of the user's",
       [](const std::string& p) { fs::create_directory_symlink(fs::path(p).parent_path(), p); }, false},
      {"by another user's folder",
       [](const std::string& p) {
         fs::create_directory(p);
         ::chmod(p.c_str(), 0700);
         if (::chown(p.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
       },
       true},
  };
  for (const auto& t : taken) {
    SCOPED_TRACE(t.what);
    if (t.needsRoot && ::geteuid() != 0) continue;
    // Each case starts with both names free. remove_all deletes a link and not what it leads to,
    // which matters because the link case points at the tmp folder itself.
    fs::remove_all(InTemp());
    fs::remove_all(InCache());
    t.take(InTemp());
    EXPECT_EQ(host::UserRuntimeFolder("numbrel-pro"), InCache());
    ASSERT_EQ(::lstat(InCache().c_str(), &st), 0);
    // The cache folder was removed above, so this mode is that of a folder made anew, closed like
    // the one in the temporary folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // An open folder is not repaired: what others put in it is still there.
  fs::remove_all(InTemp());
  fs::create_directory(InTemp());
  ::chmod(InTemp().c_str(), 0777);
  EXPECT_EQ(host::UserRuntimeFolder("numbrel-pro"), InCache());
  ASSERT_EQ(::lstat(InTemp().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0777u);

  // Both taken: none.
  fs::remove_all(InTemp());
  fs::remove_all(InCache());
  std::ofstream(InTemp()) << "x";
  fs::create_directories(root_ + "/cache");
  std::ofstream(InCache()) << "x";
  EXPECT_EQ(host::UserRuntimeFolder("numbrel-pro"), "");
}

}  // namespace
