#include "host/sys/runtime_folder.h"

#include <cerrno>
#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/sys/atomic_file.h"  // MakeFolders

namespace host {
namespace {

std::string Absolute(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? value : "";
}

std::string HomeFolder() {
  if (std::string home = Absolute("HOME"); !home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

// A folder made here for the user, or one made on an earlier start; refused
// when the name is somebody else's or anything else than such a folder.
std::string OwnFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return CheckPrivateFolder(path) == 0 ? path : "";
}

}  // namespace

int CheckPrivateFolder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != ::geteuid()) return EPERM;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return EACCES;
  return 0;
}

std::string UserRuntimeFolder(const std::string& name) {
  if (std::string runtime = Absolute("XDG_RUNTIME_DIR"); !runtime.empty() && CheckPrivateFolder(runtime) == 0)
    return runtime;
  std::string temp = Absolute("TMPDIR");
  if (temp.empty()) temp = "/tmp";
  if (std::string own = OwnFolder(temp + "/" + name + "-" + std::to_string(::geteuid())); !own.empty()) return own;
  // The shared folder's name was taken: the user's cache folder, where nobody
  // else can make anything.
  std::string cache = Absolute("XDG_CACHE_HOME");
  if (cache.empty()) {
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    cache = home + "/.cache";
  }
  if (!MakeFolders(cache)) return "";
  return OwnFolder(cache + "/" + name);
}

}  // namespace host
