#include "cli/cli_common.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/calc_state.h"
#include "engine/history.h"
#include "engine/notifier.h"
#include "engine/number_format.h"
#include "host/sys/atomic_file.h"
#include "host/sys/error_words.h"
#include "host/sys/locale_separators.h"
#include "host/sys/utf8.h"
#include "platform/console_alerts.h"

namespace cli {

bool ParseSeparators(const std::string& text, char16_t* decimal, char16_t* thousands) {
  std::u16string units = Utf8ToUtf16(text);
  if (units.size() != 2 || units[0] == units[1]) return false;
  for (char16_t c : units) {
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E' || c == u'\uFFFD' ||
        (c >= 0xD800 && c < 0xE000))
      return false;
  }
  *decimal = units[0];
  *thousands = units[1];
  return true;
}

void StartEngine(char16_t decimal, char16_t thousands, bool answerNo) {
  static ConsoleAlertSettings alerts;
  alerts = ConsoleAlertSettings();
  alerts.answerNo = answerNo;
  NotifyReset();
  CalcReset();
  HistoryReset();
  CalcSetSeparators(decimal, thousands);
  AlertSetPresenter(ConsoleAlertPresent, &alerts);
}

void DefaultSeparators(char16_t* decimal, char16_t* thousands) {
  HostLocaleSeparators(decimal, thousands);
}

std::string LevelText(int level) { return Utf16ToUtf8(FormatLevel(level, 2)); }

void WriteJson(std::ostream& out, const std::function<void(JsonWriter&)>& extra) {
  const CalcState& s = CalcGetState();
  JsonWriter j;
  j.BeginObject();
  j.Key("x_text");
  j.String(LevelText(0));
  j.Key("y_text");
  j.String(LevelText(1));
  j.BeginArray("stack");
  for (int i = 0; i < kStackLevels; ++i) j.Number(CalcGetLevel(i));
  j.EndArray();
  j.Key("lastx");
  j.Number(CalcGetLevel(kLastXLevel));
  j.BeginArray("registers");
  for (int i = 0; i < kRegisterCount; ++i) j.Number(CalcGetRegister(i));
  j.EndArray();
  j.Key("keystate");
  j.BeginObject();
  j.Key("shift");
  j.Integer(CalcGetShift());
  j.Key("prefix");
  j.Integer(CalcGetPrefix());
  j.Key("operator");
  j.Integer(CalcGetStorageOperator());
  j.EndObject();
  j.Key("status");
  j.BeginObject();
  const std::pair<const char*, uint16_t> flags[] = {{"error", kStatusError},
                                                   {"input", kStatusInput},
                                                   {"overwrite", kStatusOverwrite},
                                                   {"entry", kStatusEntry},
                                                   {"freshx", kStatusFreshX}};
  for (const auto& [name, bit] : flags) {
    j.Key(name);
    j.Bool(CalcTestStatus(bit) != 0);
  }
  j.EndObject();
  j.Key("annunciator");
  j.String(Utf16ToUtf8(CalcGetAnnunciator()));
  j.Key("modes");
  j.BeginObject();
  static const char* kFormats[] = {"fixed", "sci", "eng"};
  static const char* kAngles[] = {"rad", "deg", "grad"};
  static const char* kBases[] = {"hex", "dec", "oct", "bin"};
  j.Key("format");
  j.String(kFormats[s.displayFormat]);
  j.Key("digits");
  if (s.digits == kDigitsAll)
    j.String("all");
  else
    j.Integer(s.digits);
  j.Key("angle");
  j.String(kAngles[s.angleMode]);
  j.Key("base");
  j.String(kBases[s.base]);
  j.Key("wordsize");
  j.Integer(s.wordSize);
  j.Key("payment");
  j.String(s.payment == kPaymentBegin ? "begin" : "end");
  j.Key("stack_depth");
  j.Integer(CalcStackDepth());
  j.EndObject();
  j.BeginArray("user_flags");
  for (int i = 0; i < 5; ++i) j.Bool(CalcTestUserFlag(i));
  j.EndArray();
  if (extra) extra(j);
  j.EndObject();
  out << j.Text() << "\n";
}

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

namespace {

// What a path is or leads to when that is not a file or a folder, for ENOTSUP.
std::string NotRegularWords(const std::string& path) {
  struct stat st;
  const char* what = nullptr;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) what = "a device";
    else if (S_ISFIFO(st.st_mode)) what = "a named pipe (FIFO)";
    else if (S_ISSOCK(st.st_mode)) what = "a socket";
  }
  if (!what) return "it is not a regular file";
  std::string target;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && !host::ReplacementTarget(path, &target) &&
      errno == ENOTSUP)
    return "it leads to " + target + ", " + what + ", not to a regular file";
  return "it is " + std::string(what) + ", not a regular file";
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string FileProblem(const std::string& path, int error, bool writing) {
  switch (error) {
    case ENOENT: {
      struct stat st;
      std::string missing;
      if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && !host::ReplacementTarget(path, &missing) &&
          errno == ENOENT)
        return "it is a dangling link (" + missing + " does not exist)";
      if (!Exists(FolderOf(path))) return "its folder " + FolderOf(path) + " does not exist";
      return "it does not exist";
    }
    case EISDIR: return "it is a folder";
    case EACCES:
    case EPERM: {
      if (!writing) return "permission denied";
      // Which permission: the file's own, or its folder's (for a new file,
      // its temporary file or its lock).
      std::string target = path;
      struct stat st;
      if (host::ReplacementTarget(path, &target) && ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (!(st.st_mode & 0222)) return "it is read-only";
        if (::access(target.c_str(), W_OK) != 0) return "permission denied";
      }
      if (::access(FolderOf(target).c_str(), W_OK | X_OK) != 0)
        return "permission denied (its folder " + FolderOf(target) + " cannot be written)";
      return "permission denied";
    }
    case EROFS: return "the file system is read-only";
    case EFBIG: return "it is too big";
    case EMLINK: return "it has other hard links";
    case ELOOP: {
      // A path opened without following a link, or one whose links never end.
      struct stat st;
      std::string ignored;
      if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
          (host::ReplacementTarget(path, &ignored) || errno != ELOOP))
        return "it is a symbolic link, which is not followed here";
      return "its symbolic links go round in a loop";
    }
    case ENOTSUP: return NotRegularWords(path);
    case ENOTDIR: return "a part of its path is not a folder";
    case ENAMETOOLONG: {
      const long limit = ::pathconf(FolderOf(path).c_str(), _PC_NAME_MAX);
      const size_t room = limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
      if (LastComponent(path).size() > room)
        return "its name is too long (a file name here has at most " + std::to_string(room) + " bytes)";
      return "its path is too long";
    }
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case 0: return "the reason is unknown";
    default: return host::ErrorWords(error);
  }
}

std::string ReadFailure(const std::string& path, int error) {
  return "cannot read " + path + ": " + FileProblem(path, error);
}

std::string WriteFailure(const std::string& path, int error) {
  std::string text = "cannot write " + path + ": " + FileProblem(path, error, true);
  if (Exists(path)) text += "; it is left unchanged";
  return text;
}

namespace {

volatile std::sig_atomic_t g_waitInterrupted = 0;
void OnWaitInterrupt(int) { g_waitInterrupted = 1; }

// A wait shorter than this goes unmentioned: runs of one file queue up for
// a few milliseconds each all the time.
constexpr int kWaitWorthTelling = 500;

struct WaitReport {
  Context* c;
  std::string shown;  // the file the user named
  bool told = false;
};

bool ReportWait(void* context, const std::string&, int waitedMs) {
  auto* report = static_cast<WaitReport*>(context);
  if (waitedMs >= kWaitWorthTelling && !report->told) {
    report->told = true;
    report->c->err << ("numbrel-cli: " + report->shown +
                       " is in use by another program; waiting for it (Ctrl-C stops the wait)\n")
                   << std::flush;
  }
  return !g_waitInterrupted;
}

// For the length of a wait for a lock: the wait is reported, and Ctrl-C
// (which would otherwise end the process) ends the wait instead.
class LockWait {
 public:
  LockWait(Context& c, const std::string& shown) : report_{&c, shown} {
    g_waitInterrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnWaitInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previous_);
    host::FileLockSetWaitHook(ReportWait, &report_);
  }
  ~LockWait() {
    host::FileLockSetWaitHook(nullptr, nullptr);
    ::sigaction(SIGINT, &previous_, nullptr);
  }
  int Stopped() {
    report_.c->err << ("numbrel-cli: stopped waiting for " + report_.shown + "; nothing was changed\n");
    return kStopped;
  }

 private:
  WaitReport report_;
  struct sigaction previous_ {};
};

}  // namespace

int TakeTurn(Context& c, host::FileLock& lock, const std::string& path) {
  LockWait wait(c, path);
  const int why = lock.Take(path);
  if (why == 0 || why == ENOENT || why == ENOTDIR) return kOk;
  if (why == ECANCELED) return wait.Stopped();
  return c.Fail("cannot lock " + path + " to take turns with other programs using it: " + FileProblem(path, why));
}

StateFileLock::~StateFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

// The file itself cannot carry the lock: each save renames a new file over it,
// so a process that opened the old one would lock a file nobody uses any more.
// The lock is on a companion, FILE.lock beside the file a link leads to (every
// name of one state file shares it), which is never replaced nor removed:
// removing it would let a waiting process hold a lock on a deleted file while
// the next one made a new file and locked that. flock, not fcntl: an fcntl
// lock is dropped when any descriptor of the file is closed in the process.
int StateFileLock::Take(Context& c, const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Refused now, before any key is pressed, whatever the save would refuse:
  // the run's result would be lost at the end.
  std::string target;
  if (!host::ReplacementTarget(path, &target)) return c.Fail(WriteFailure(path, errno));
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) {
    if (const int why = host::CheckReplaceable(path)) return c.Fail(WriteFailure(path, why));
  } else {
    // A state file is never given folders made for it: a mistyped path
    // would leave the state where nobody looks.
    const std::string folder = FolderOf(target);
    if (::stat(folder.c_str(), &st) != 0) return c.Fail(WriteFailure(path, errno));
    if (!S_ISDIR(st.st_mode)) return c.Fail(WriteFailure(path, ENOTDIR));
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return c.Fail(WriteFailure(path, errno));
  }

  const std::string lockPath = host::SiblingPath(target, ".lock");
  auto refuse = [&](int error) {
    std::string why;
    if (error == ELOOP) {
      why = "it is a symbolic link; a lock file is never followed (remove it: the next run makes a new one)";
    } else if (error == ENOTSUP) {
      why = FileProblem(lockPath, error) + "; remove it: the next run makes a new one";
    } else {
      why = FileProblem(lockPath, error, true);
    }
    return c.Fail("cannot lock " + path + " with " + lockPath + ": " + why);
  };
  // O_NONBLOCK: a FIFO or a device in the lock's place is refused below,
  // not waited on.
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd;
  do {
    fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | flags, 0600);
  } while (fd < 0 && errno == EINTR);
  // Another user's lock file: flock needs only a descriptor, not write access.
  if (fd < 0 && errno == EACCES) {
    fd = ::open(lockPath.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == ENOENT) errno = EACCES;  // there is none, and none may be made
  }
  if (fd < 0) return refuse(errno);
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
  if (error) {
    ::close(fd);
    return refuse(error);
  }
  LockWait wait(c, path);
  if ((error = host::LockDescriptor(fd, lockPath)) != 0) {
    ::close(fd);
    if (error == ECANCELED) return wait.Stopped();
    return refuse(error);
  }
  fd_ = fd;
  return kOk;
}

int LoadStateFile(Context& c, const std::string& path) {
  auto notAState = [&](const std::string& size) {
    return c.Fail(path + ": not a saved calculator state (" + size + ", expected " +
                   std::to_string(kCalcStateSize) + "); left untouched");
  };
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // Missing: a fresh start. A dangling link is no such thing: its file is
    // somewhere else, and the save would be refused anyway.
    if (errno == ENOENT && ::lstat(path.c_str(), &st) != 0) return kOk;
    return c.Fail(ReadFailure(path, errno));
  }
  if (S_ISDIR(st.st_mode)) return c.Fail(path + ": it is a folder; left untouched");
  if (!S_ISREG(st.st_mode)) return c.Fail(path + ": not a regular file; left untouched");
  if (st.st_size != static_cast<off_t>(kCalcStateSize)) return notAState(std::to_string(st.st_size) + " bytes");
  std::vector<uint8_t> bytes;
  if (!host::ReadRegularFile(path, &bytes, kCalcStateSize)) {
    if (errno == EFBIG) return notAState("more bytes");  // it grew after the check
    return c.Fail(ReadFailure(path, errno));
  }
  if (bytes.size() != kCalcStateSize) return notAState(std::to_string(bytes.size()) + " bytes");
  CalcState state;
  if (!CalcStateFromBytes(bytes.data(), bytes.size(), &state))
    return c.Fail(path + ": the saved calculator state is damaged (a mode is out of range); left untouched");
  CalcSetState(state);
  return kOk;
}

int SaveStateFile(Context& c, const std::string& path) {
  // A number still being keyed is part of what the user sees as X.
  CalcFinishEntry();
  uint8_t record[kCalcStateSize];
  CalcStateToBytes(CalcGetState(), record);
  // Nothing to write when the file holds this state already (it is the one
  // loaded, under the lock): a full disk or a read-only file then costs
  // nothing.
  std::vector<uint8_t> held;
  if (host::ReadWholeFile(path, &held, kCalcStateSize) && held.size() == sizeof record &&
      std::equal(held.begin(), held.end(), record))
    return kOk;
  if (!host::AtomicWriteFile(path, record, sizeof record)) return c.Fail(WriteFailure(path, errno));
  return kOk;
}

}  // namespace cli
