// The program commands of numbrel-cli on long programs: list, export and
// import of a 5,000- and a 32,000-step program, run in-process as the tool
// runs them, with how much longer the long one takes (6.4 x is linear).
// Beside them, validate: one pass over the program, the linear baseline.
// The programs mix labels, constants, texts, jumps and nested blocks among
// one-byte steps, the long one with its code near the size limit. Then two
// texts that cannot be programs, as large as a text may be (4 MiB): one
// wrong line after another, and 2 M one-byte steps; their refusals beside the
// 32,000-step import. Works in a temporary folder; the user's folders are
// never touched.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_main.h"
#include "host/sys/folders.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The text of a program of `count` steps: 105 pieces (40 labels, 20
// constants, 10 texts, 20 jumps, 10 IF blocks and 5 LOOP blocks nested two
// deep) spread evenly, one-byte steps between them.
std::string ProgramText(int count) {
  std::vector<std::vector<std::string>> pieces;
  for (int k = 0; k < 40; ++k) {
    const std::string n = std::to_string(k);
    pieces.push_back({"label  L" + n});
    if (k < 20) pieces.push_back({"=" + n + ".5"});
    if (k < 10) pieces.push_back({"show T" + n});
    if (k < 10) pieces.push_back({"if x>0", "1", "if x<0", "2", "else", "3", "endif", "elseif x=0", "4", "endif"});
    if (k < 5) pieces.push_back({"loop", "decr 3 exit", "rcl 1", "loop", "exit if x=0", "end loop", "end loop"});
    if (k < 20) pieces.push_back({"goto L" + std::to_string(39 - k)});
  }
  const char* const fill[] = {"1", "+", "enter", "x<>y", "-"};
  size_t fixed = 0;
  for (const auto& piece : pieces) fixed += piece.size();
  const size_t gap = (static_cast<size_t>(count) - fixed) / pieces.size();
  std::string text = "program Long " + std::to_string(count) + "\nstack 16\n\n";
  size_t steps = 0;
  for (const auto& piece : pieces) {
    for (const std::string& step : piece) text += step + "\n";
    for (size_t j = 0; j < gap; ++j) text += std::string(fill[j % 5]) + "\n";
    steps += piece.size() + gap;
  }
  for (; steps < static_cast<size_t>(count); ++steps) text += "+\n";
  return text;
}

size_t LineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

struct Run {
  double seconds = 0;
  std::string out;
  bool ok = false;
};

// The fastest of `repeats` runs of the command.
Run Best(const std::vector<std::string>& args, int repeats) {
  Run best;
  for (int r = 0; r < repeats; ++r) {
    std::ostringstream out, err;
    const auto start = Clock::now();
    const int status = CliMain(args, out, err);
    const double seconds = Seconds(start);
    if (status != 0) {
      std::fprintf(stderr, "%s failed: %s", args[0].c_str(), err.str().c_str());
      return best;
    }
    if (r == 0 || seconds < best.seconds) best.seconds = seconds;
    best.out = out.str();
    best.ok = true;
  }
  return best;
}

// The fastest of `repeats` refusals of an import, and how many lines of
// messages it printed.
Run BestRefusal(const std::vector<std::string>& args, int repeats, size_t* lines) {
  Run best;
  for (int r = 0; r < repeats; ++r) {
    std::ostringstream out, err;
    const auto start = Clock::now();
    const int status = CliMain(args, out, err);
    const double seconds = Seconds(start);
    if (status != 1) {
      std::fprintf(stderr, "%s was not refused\n", args[1].c_str());
      return best;
    }
    if (r == 0 || seconds < best.seconds) best.seconds = seconds;
    *lines = LineCount(err.str());
    best.ok = true;
  }
  return best;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("numbrel-bench-" + std::to_string(::getpid()));
  fs::create_directories(home);
  std::ofstream{(home / "mountinfo").string()};
  host::FoldersForTesting folders{home.string(), (home / "mountinfo").string(), {}};
  host::FoldersSetForTesting(&folders);
  const int repeats = getenv("BENCH_REPEATS") ? std::max(1, atoi(getenv("BENCH_REPEATS"))) : 3;

  constexpr int kSizes[] = {5000, 32000};
  const char* const kCommands[] = {"list", "export", "import", "validate"};
  double seconds[2][4] = {};
  bool ok = true;
  for (int s = 0; s < 2; ++s) {
    const int count = kSizes[s];
    const std::string text = (home / ("long" + std::to_string(count) + ".nbr")).string();
    const std::string file = (home / ("long" + std::to_string(count) + ".pdb")).string();
    std::ofstream(text) << ProgramText(count);
    // Import first: it makes the file the others read.
    const Run import = Best({"import", text, "-o", file, "--force"}, repeats);
    const Run list = Best({"list", file}, repeats);
    const Run exported = Best({"export", file}, repeats);
    const Run validate = Best({"validate", file}, repeats);
    ok = ok && import.ok && list.ok && exported.ok && validate.ok && LineCount(list.out) == static_cast<size_t>(count) &&
         LineCount(exported.out) == 3 + static_cast<size_t>(count);
    seconds[s][0] = list.seconds;
    seconds[s][1] = exported.seconds;
    seconds[s][2] = import.seconds;
    seconds[s][3] = validate.seconds;
  }
  for (int c = 0; c < 4; ++c) {
    const bool baseline = c == 3;
    for (int s = 0; s < 2; ++s)
      std::printf("program_%s_%d_steps%s: %.1f ms\n", kCommands[c], kSizes[s], baseline ? " (baseline)" : "",
                  seconds[s][c] * 1000);
    std::printf("program_%s_growth_%d_to_%d: %.1f x (linear: %.1f x)\n", kCommands[c], kSizes[0], kSizes[1],
                seconds[1][c] / seconds[0][c], static_cast<double>(kSizes[1]) / kSizes[0]);
  }
  const std::pair<const char*, std::string> refused[] = {{"wrong_lines", "frob\n"}, {"one_byte_steps", "+\n"}};
  for (const auto& [name, line] : refused) {
    const std::string text = (home / (std::string(name) + ".nbr")).string();
    std::string body = "program Refused\nlabel  A\n";
    while (body.size() + line.size() <= 4u << 20) body += line;
    std::ofstream(text) << body;
    size_t lines = 0;
    const Run refusal = BestRefusal({"import", text, "-o", (home / "refused.pdb").string()}, repeats, &lines);
    ok = ok && refusal.ok;
    std::printf("program_import_refused_4MiB_%s: %.1f ms (the 32000-step import: %.1f ms)\n", name,
                refusal.seconds * 1000, seconds[1][2] * 1000);
    std::printf("program_import_refused_4MiB_%s_message_lines: %zu lines\n", name, lines);
  }
  std::printf("program_text_check: %s\n", ok ? "ok" : "MISMATCH");

  host::FoldersSetForTesting(nullptr);
  fs::remove_all(home);
  return ok ? 0 : 1;
}
