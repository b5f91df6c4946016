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

#include "app/view_settings.h"
#include "host/sys/settings_store.h"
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
    if (!env.count("QT_QPA_PLATFORM")) entries.push_back("QT_QPA_PLATFORM=offscreen");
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

// The first start on screens of the sizes desktops have, and later starts
// with a place kept on a screen that is there or gone: the offscreen
// platform plays the screens (its free areas are the whole screens), the
// records the quit leaves say what the calculator chose.
class ScreensTest : public ProcessTest {
 protected:
  struct Screen {
    int x, y, width, height;
  };
  // Starts the calculator on these screens, lets it settle, quits it.
  void RunOn(std::initializer_list<Screen> screens) {
    const std::string config = home_.path() + "/screens.json";
    std::ofstream json(config);
    json << "{\"windowFrameMargins\": true, \"screens\": [";
    int n = 0;
    for (const Screen& s : screens) {
      json << (n ? "," : "") << "{\"name\": \"s" << n << "\", \"x\": " << s.x << ", \"y\": " << s.y
           << ", \"width\": " << s.width << ", \"height\": " << s.height
           << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}";
      ++n;
    }
    json << "]}";
    json.close();
    std::map<std::string, std::string> env = env_;
    env["QT_QPA_PLATFORM"] = "offscreen:configfile=" + config;
    App app(env, home_.path() + "/app.log");
    ASSERT_TRUE(WaitForSocket(Socket(), app)) << Read(home_.path() + "/app.log");
    // The window settles once the desktop has been still a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    app.Signal(SIGTERM);
    ASSERT_EQ(app.Wait(), 0) << Read(home_.path() + "/app.log");
  }
  // What the quit left: the zoom and where the window was.
  int32_t Zoom() {
    host::SettingsSetRootForTesting(home_.path() + "/config");
    const int32_t zoom = zoomPreference();
    host::SettingsSetRootForTesting("");
    return zoom;
  }
  HostRect Place() {
    host::SettingsSetRootForTesting(home_.path() + "/config");
    HostRect r{};
    EXPECT_TRUE(placementPreference(&r));
    host::SettingsSetRootForTesting("");
    return r;
  }
  static bool Within(const HostRect& r, const Screen& s) {
    return r.left >= s.x && r.top >= s.y && r.right <= s.x + s.width && r.bottom <= s.y + s.height;
  }
};

// The largest zoom whose window (240 x 271 device pixels, the bar and the
// frame above and round it) fits the screen's height: zoom 1 made a 240 x 302
// window with 5-pixel labels on a laptop's 1366 x 768.
TEST_F(ScreensTest, TheFirstStartTakesTheLargestZoomThatFitsTheScreen) {
  struct Case {
    Screen screen;
    int32_t zoom;
  } const cases[] = {
      {{0, 0, 1366, 768}, 2},    // 3 would be 813 pixels tall before its bar
      {{0, 0, 1600, 1200}, 4},   // 5 would be 1355
      {{0, 0, 1024, 640}, 2},
      {{0, 0, 800, 480}, 1},     // 2 would be 542
      {{0, 0, 3840, 2160}, 6},   // the largest there is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height);
    fs::remove_all(home_.path() + "/config");
    RunOn({c.screen});
    EXPECT_EQ(Zoom(), c.zoom);
    const HostRect at = Place();
    EXPECT_TRUE(Within(at, c.screen)) << at.left << "," << at.top << " - " << at.right << "," << at.bottom;
  }
}

TEST_F(ScreensTest, TheWindowOpensWhereItWasWhileItsScreenIsThere) {
  const Screen laptop{0, 0, 1366, 768}, monitor{1366, 0, 1600, 1200};
  RunOn({laptop, monitor});
  ASSERT_EQ(Zoom(), 2);  // the primary screen's, the first
  // Moved to the monitor and zoomed to fit it at the last quit.
  host::SettingsSetRootForTesting(home_.path() + "/config");
  setZoomPreference(4);
  setPlacementPreference({1500, 30, 1500 + 962, 30 + 1150});
  host::SettingsSetRootForTesting("");

  RunOn({laptop, monitor});
  EXPECT_EQ(Zoom(), 4);
  HostRect at = Place();
  EXPECT_EQ(at.left, 1500);
  EXPECT_EQ(at.top, 30);
  EXPECT_TRUE(Within(at, monitor));

  // The monitor is gone: the laptop's screen takes the window at a zoom that
  // fits it, not at the monitor's place.
  RunOn({laptop});
  EXPECT_EQ(Zoom(), 2);
  at = Place();
  EXPECT_TRUE(Within(at, laptop)) << at.left << "," << at.top << " - " << at.right << "," << at.bottom;
}

}  // namespace
