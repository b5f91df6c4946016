#include "programs/program_text_notes.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "programs/program.h"

namespace {

// Larger middles than this (steps changed since, times steps remembered) are
// paired by position rather than aligned.
constexpr size_t kAlignCells = 4'000'000;

std::vector<std::string> SplitLines(const std::string& text, bool* finalNewline) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  if (finalNewline) *finalNewline = !text.empty() && text.back() == '\n';
  return lines;
}

std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : line.substr(first);
}

bool StartsWithWord(const std::string& line, const char* word) {
  const std::string t = Trimmed(line);
  const size_t n = std::strlen(word);
  return t.compare(0, n, word) == 0 && (t.size() == n || t[n] == ' ' || t[n] == '\t');
}

// Export's text split: its header (name and stack lines) and its steps, each
// as written (indented) and as compared (without the indent).
struct Exported {
  std::vector<std::string> header, steps, compared;
};
Exported Export(Program* program, const std::u16string& name) {
  Exported e;
  const std::vector<std::string> lines = SplitLines(ProgramToText(program, name), nullptr);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i < 2) {
      e.header.push_back(lines[i]);
    } else if (i > 2) {
      e.steps.push_back(lines[i]);
      e.compared.push_back(Trimmed(lines[i]));
    }
  }
  return e;
}

enum class Pair : uint8_t { kSame, kChanged, kGone, kNew };
struct Step {
  Pair pair;
  size_t before, now;  // indexes into the remembered steps and the steps now
};

// How the steps now follow from the steps remembered: an alignment with the
// fewest steps changed, new or gone.
std::vector<Step> Align(const std::vector<std::string>& was, const std::vector<std::string>& is) {
  std::vector<Step> out;
  size_t head = 0;
  while (head < was.size() && head < is.size() && was[head] == is[head]) ++head;
  size_t tail = 0;
  while (tail < was.size() - head && tail < is.size() - head && was[was.size() - 1 - tail] == is[is.size() - 1 - tail])
    ++tail;
  for (size_t i = 0; i < head; ++i) out.push_back({Pair::kSame, i, i});
  const size_t n = was.size() - head - tail, m = is.size() - head - tail;
  if (n * m > kAlignCells) {
    for (size_t k = 0; k < std::max(n, m); ++k) {
      if (k < n && k < m)
        out.push_back({was[head + k] == is[head + k] ? Pair::kSame : Pair::kChanged, head + k, head + k});
      else if (k < n)
        out.push_back({Pair::kGone, head + k, 0});
      else
        out.push_back({Pair::kNew, 0, head + k});
    }
  } else {
    // cost[i][j]: the middles' first i remembered steps against their first j now.
    std::vector<std::vector<uint32_t>> cost(n + 1, std::vector<uint32_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) cost[i][0] = static_cast<uint32_t>(i);
    for (size_t j = 0; j <= m; ++j) cost[0][j] = static_cast<uint32_t>(j);
    for (size_t i = 1; i <= n; ++i)
      for (size_t j = 1; j <= m; ++j)
        cost[i][j] = std::min({cost[i - 1][j - 1] + (was[head + i - 1] == is[head + j - 1] ? 0u : 1u),
                               cost[i - 1][j] + 1u, cost[i][j - 1] + 1u});
    std::vector<Step> middle;
    for (size_t i = n, j = m; i > 0 || j > 0;) {
      const bool same = i > 0 && j > 0 && was[head + i - 1] == is[head + j - 1];
      if (i > 0 && j > 0 && cost[i][j] == cost[i - 1][j - 1] + (same ? 0u : 1u)) {
        middle.push_back({same ? Pair::kSame : Pair::kChanged, head + i - 1, head + j - 1});
        --i, --j;
      } else if (i > 0 && cost[i][j] == cost[i - 1][j] + 1) {
        middle.push_back({Pair::kGone, head + i - 1, 0});
        --i;
      } else {
        middle.push_back({Pair::kNew, 0, head + j - 1});
        --j;
      }
    }
    out.insert(out.end(), middle.rbegin(), middle.rend());
  }
  for (size_t k = 0; k < tail; ++k) out.push_back({Pair::kSame, was.size() - tail + k, is.size() - tail + k});
  return out;
}

}  // namespace

bool ProgramApplySource(Program* program, const ProgramSource& source, ProgramTextError* error) {
  const std::vector<uint8_t> record(ProgramRecordBytes(program), ProgramRecordBytes(program) + ProgramRecordSize(program));
  ProgramLoadBreakpoints(program);
  const std::vector<uint16_t> breakpoints = ProgramBreakpoints(program);
  if (ProgramTextBuild(program, source, error)) return true;
  // Back as it was: the record's bytes, then the breakpoints on their steps.
  if (ProgramResizeRecord(program, static_cast<uint32_t>(record.size())) == ERR_NONE) {
    std::memcpy(ProgramMutableBytes(program), record.data(), record.size());
    ProgramReparse(program);
  }
  if (ProgramBreakpoints(program) != breakpoints) {
    ProgramClearBreakpoints(program);
    for (uint16_t index : breakpoints) ProgramToggleBreakpoint(program, index);
  }
  NotifyPost(kChannelSteps, 0);
  return false;
}

void ProgramTextNotes::Remember(Program* program, const std::u16string& name, const std::string& text,
                                const ProgramSource& source) {
  Forget();
  const Exported now = Export(program, name);
  if (now.steps.size() != source.steps.size()) return;  // not the program this text made
  lines_ = SplitLines(text, &finalNewline_);
  for (const ProgramTextStep& step : source.steps) stepLines_.push_back(step.line);
  canonical_ = now.compared;
  header_ = now.header;
}

void ProgramTextNotes::Forget() {
  lines_.clear();
  stepLines_.clear();
  canonical_.clear();
  header_.clear();
  finalNewline_ = false;
}

std::string ProgramTextNotes::TextFor(Program* program, const std::u16string& name) const {
  if (lines_.empty()) return ProgramToText(program, name);
  const Exported now = Export(program, name);
  std::vector<std::string> out;
  const size_t firstStep = stepLines_.empty() ? lines_.size() : static_cast<size_t>(stepLines_.front() - 1);
  // The header: the user's lines, but a name or stack setting changed since
  // as export writes it.
  bool stackGiven = false;
  for (size_t k = 0; k < firstStep; ++k) stackGiven = stackGiven || StartsWithWord(lines_[k], "stack");
  for (size_t k = 0; k < firstStep; ++k) {
    const std::string& line = lines_[k];
    if (StartsWithWord(line, "program")) {
      out.push_back(now.header[0] == header_[0] ? line : now.header[0]);
      if (!stackGiven && now.header[1] != header_[1]) out.push_back(now.header[1]);
    } else if (StartsWithWord(line, "stack")) {
      out.push_back(now.header[1] == header_[1] ? line : now.header[1]);
    } else {
      out.push_back(line);
    }
  }
  // The steps: each kept one as the user wrote it, with the comments and
  // blank lines before it; the others as export writes them.
  const std::set<size_t> stepAt = [&] {
    std::set<size_t> s;
    for (int line : stepLines_) s.insert(static_cast<size_t>(line - 1));
    return s;
  }();
  size_t next = firstStep;  // the first remembered line not yet looked at
  auto notesUpTo = [&](size_t end) {
    for (; next < end && next < lines_.size(); ++next)
      if (!stepAt.count(next)) out.push_back(lines_[next]);
  };
  for (const Step& s : Align(canonical_, now.compared)) {
    if (s.pair == Pair::kNew) {
      out.push_back(now.steps[s.now]);
      continue;
    }
    if (s.pair == Pair::kGone) continue;
    const size_t at = static_cast<size_t>(stepLines_[s.before] - 1);
    notesUpTo(at);
    out.push_back(s.pair == Pair::kSame ? lines_[at] : now.steps[s.now]);
    next = at + 1;
  }
  notesUpTo(lines_.size());
  std::string text;
  for (size_t k = 0; k < out.size(); ++k) {
    text += out[k];
    if (k + 1 < out.size() || finalNewline_) text += '\n';
  }
  return text;
}
