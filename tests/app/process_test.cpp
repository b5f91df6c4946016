// The built application as the desktop starts it: separate processes in a
// private home on the offscreen platform, started together, sent real
// termination signals, kept from starting by somebody else's socket.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Only a hang reaches it.
constexpr auto kBound = std::chrono::seconds(30);

// One start of the calculator.
class App {
 public:
  App(const std::map<std::string, std::string>& env, const std::string& log) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (!env.count(name)) entries.push_back(entry);
    }
    for (const auto& [name, value] : env)
      if (!value.empty()) entries.push_back(name + "=" + value);  // empty: unset
    entries.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      char* argv[] = {const_cast<char*>(NUMBREL_APP_PATH), nullptr};
      ::execve(NUMBREL_APP_PATH, argv, envp.data());
      ::_exit(127);
    }
  }
  ~App() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  bool running() {
    if (pid_ <= 0 || ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    ended_ = true;
    status_ = status;
    return false;
  }
  // The exit status once it has ended (-1 for a signal or a hang).
  int Wait() {
    const auto until = Clock::now() + kBound;
    while (running() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (running()) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  int Signal(int signal) { return ::kill(pid_, signal); }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.path().empty());
    ASSERT_FALSE(runtime_.path().empty());
    env_ = {{"HOME", home_.path()},
            {"XDG_CONFIG_HOME", home_.path() + "/config"},
            {"XDG_CACHE_HOME", home_.path() + "/cache"},
            {"XDG_RUNTIME_DIR", runtime_.path()},
            {"TMPDIR", home_.path()}};
  }
  std::string Socket() const { return runtime_.path() + "/numbrel-pro-" + std::to_string(::getuid()) + ".socket"; }
  std::string Record() const { return home_.path() + "/config/numbrel-pro/nbrQ/0.key"; }
  // Waits until the running copy listens (its start is over), or the copy
  // ended first.
  static bool WaitForSocket(const std::string& path, App& app) {
    const auto until = Clock::now() + kBound;
    while (!Exists(path)) {
      if (!app.running() || Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  TempFolder home_;
  TempFolder runtime_;
  std::map<std::string, std::string> env_;
};

// Two starts at one moment (a double click on the launcher): one calculator
// runs, the other start hands over and ends. Both used to run, and the last
// to quit decided the saved state.
TEST_F(ProcessTest, TwoStartsAtTheSameMomentRunOneCalculator) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    App first(env_, home_.path() + "/first.log");
    App second(env_, home_.path() + "/second.log");
    const auto until = Clock::now() + kBound;
    while (first.running() && second.running() && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool firstRuns = first.running();
    const bool secondRuns = second.running();
    ASSERT_NE(firstRuns, secondRuns) << "both still run, or neither does";
    App& runs = firstRuns ? first : second;
    App& ended = firstRuns ? second : first;
    EXPECT_EQ(ended.Wait(), 0);
    ASSERT_TRUE(WaitForSocket(Socket(), runs));
    EXPECT_TRUE(runs.running());
    runs.Signal(SIGTERM);
    EXPECT_EQ(runs.Wait(), 0);
  }
}

// Each termination signal quits the way Ctrl+Q does: exit status 0, the
// state saved. With the state unsavable (the settings folder is a file)
// nobody is there to ask: the quit goes on, standard error says why, and the
// exit status is 1. It used to exit 0 as if all was well.
TEST_F(ProcessTest, ATerminationSignalSavesAndQuitsOrSaysWhatWasNotSaved) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(testing::Message() << "signal " << signal);
    fs::remove_all(home_.path() + "/config");
    App app(env_, home_.path() + "/app.log");
    ASSERT_TRUE(WaitForSocket(Socket(), app));
    app.Signal(signal);
    EXPECT_EQ(app.Wait(), 0);
    EXPECT_TRUE(Exists(Record()));
    EXPECT_FALSE(Exists(Socket())) << "the socket outlived the calculator";
  }

  fs::remove_all(home_.path() + "/config");
  fs::create_directories(home_.path() + "/config");
  std::ofstream(home_.path() + "/config/numbrel-pro") << "not a folder";
  App app(env_, home_.path() + "/app.log");
  ASSERT_TRUE(WaitForSocket(Socket(), app));
  app.Signal(SIGTERM);
  EXPECT_EQ(app.Wait(), 1);
  const std::string said = Read(home_.path() + "/app.log");
  EXPECT_NE(said.find("state could not be saved to " + Record() + ": not a directory"), std::string::npos) << said;
}

// Without XDG_RUNTIME_DIR the socket used to go into the shared temporary
// folder (when Qt's own fallback there was taken), where another user's
// socket made every start hand over to it and end. Now it goes into a folder
// of the user's own, and a socket somebody else put in the shared folder is
// never asked.
TEST_F(ProcessTest, WithoutARuntimeFolderSomebodyElsesSocketCannotKeepItFromStarting) {
  const std::string shared = home_.path() + "/shared-tmp";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  // Qt's runtime folder in the temporary folder, taken by somebody else.
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  std::ofstream(shared + "/runtime-" + pw->pw_name) << "taken";
  // The socket a bare name gives there, answered by the intruder.
  const std::string intruder = shared + "/numbrel-pro-" + std::to_string(::getuid()) + ".socket";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(intruder.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, intruder.c_str(), intruder.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);

  auto env = env_;
  env["XDG_RUNTIME_DIR"] = "";
  env["TMPDIR"] = shared;
  const std::string own = shared + "/numbrel-pro-" + std::to_string(::getuid());
  App app(env, home_.path() + "/app.log");
  ASSERT_TRUE(WaitForSocket(own + "/numbrel-pro-" + std::to_string(::getuid()) + ".socket", app))
      << "it did not start: " << Read(home_.path() + "/app.log");
  struct stat st;
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "the intruder's socket was asked";
  ::close(listener);
  app.Signal(SIGTERM);
  EXPECT_EQ(app.Wait(), 0);
}

}  // namespace
