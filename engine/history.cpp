/*
 * Records what each operation changed as whole-state snapshots for undo and redo, along with a
 * readable tape. HistoryBegin and HistoryEnd bracket an operation and must be paired: the first
 * captures the state, the second compares it with the result and, if they differ, adds an undo
 * level and a tape entry under one id. Undo and redo move a level between two stacks, exchanging
 * its snapshot for the current state, and mark the tape entry rather than removing it. One History
 * object holds all this except the enabled flag, and is written to and read from a checksummed
 * preference record.
 */
#include "engine/history.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

#include "engine/entry.h"
#include "engine/number_format.h"
#include "engine/operations.h"
#include "host/sys/byte_order.h"
#include "host/sys/crc32.h"
#include "platform/prefs.h"

namespace {

using Snapshot = std::array<uint8_t, kHistorySnapshotSize>;
// These two flags affect what the next key does to the stack, so they belong to the state that
// undo brings back.
constexpr uint16_t kKeptStatus = kStatusOverwrite | kStatusFreshX;

struct Level {
  // Shared with the tape entry, and kept as the level moves between undo and redo.
  uint64_t id;
  Snapshot state;  // before the operation (undo) or after it (redo)
};

// Both stacks have their next level at the back: ids rise towards the back of undo and fall
// towards the back of redo. HistoryGoBackTo depends on this order.
struct History {
  std::deque<Level> undo;
  std::vector<Level> redo;
  std::vector<TapeEntry> tape;
  uint64_t nextId = 1;
  // Counts nested HistoryBegin calls, so that an operation run inside another adds no level of its
  // own.
  int depth = 0;
  // The operation under way: the state before it, the number keyed (whose
  // first digit began it) and the names of its keys so far.
  bool pending = false;
  Snapshot before{};
  std::u16string number;
  double numberValue = 0;
  std::u16string words;
  double xBefore = 0;
  bool changedSinceSave = false;
};
bool g_enabled = true;

History& H() {
  static History h;
  return h;
}

// Other status bits are masked out, since HistoryEnd compares snapshots byte by byte and would
// take a difference in them for a change.
Snapshot Capture() {
  Snapshot s;
  CalcStateRecord(s.data());
  bytes::PutLE16(s.data() + kCalcStateSize, CalcTestStatus(kStatusWholeWord) & kKeptStatus);
  return s;
}

// The bytes are parsed before anything is touched, so a snapshot that does not parse changes
// nothing. Entry, error and key states are cleared because the snapshot stands for a moment
// between operations; the two kept flags are set after the state so that their saved values are
// the ones that stand.
void Restore(const Snapshot& s) {
  CalcState state;
  if (!CalcStateFromBytes(s.data(), kCalcStateSize, &state)) return;
  const uint16_t status = bytes::GetLE16(s.data() + kCalcStateSize);
  CalcSetStatus(kStatusEntry | kStatusError, false);
  CalcSetKeyState(0);
  CalcSetSavedKeyState(0);
  CalcSetState(state);
  CalcSetStatus(kStatusOverwrite, status & kStatusOverwrite);
  CalcSetStatus(kStatusFreshX, status & kStatusFreshX);
  CalcSetAnnunciator(u"");
}

// Undoing starts from the newest operation, so the undone entries sit together at the end of the
// tape.
void DropUndone() {
  auto& tape = H().tape;
  while (!tape.empty() && tape.back().undone) tape.pop_back();
}

void AddWord(std::u16string& words, const std::u16string& word) {
  if (word.empty()) return;
  if (!words.empty()) words += u' ';
  words += word;
}

// Codes that only choose what the next key does, or edit the number keyed.
bool SaysNothing(int code) {
  return code == op::kShiftF || code == op::kShiftG || code == op::kCancelShift || code == op::kNop ||
         code == kOperationNone;
}

// Keys that type or edit the number being keyed.
bool EditsTheNumber(int code) { return code <= op::kChs || code == op::kUndo; }

// A half-keyed number is taken back by restoring the state before its first digit. A waiting
// prefix has changed no snapshot yet, so its words are just forgotten.
void CancelPending() {
  History& h = H();
  if (h.pending && CalcTestStatus(kStatusEntry)) Restore(h.before);
  h.pending = false;
  h.number.clear();
  h.words.clear();
}

// Null when the entry was cleared or trimmed from the tape while its level lives on; callers must
// test for it.
TapeEntry* EntryWithId(uint64_t id) {
  for (auto it = H().tape.rbegin(); it != H().tape.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}

// The operations that leave X as the user already sees it in the words.
bool SameX(double a, double b) { return a == b || (a != a && b != b); }

}  // namespace

size_t HistoryBytesPerLevel() { return sizeof(Level); }

void HistoryReset() { H() = History(); }

// HistoryBegin and HistoryEnd both test this flag before counting depth, so it must not change
// between the two calls of a pair.
void HistorySetEnabled(bool enabled) { g_enabled = enabled; }

void HistoryBegin() {
  History& h = H();
  if (!g_enabled || h.depth++ > 0) return;
  if (h.pending && CalcTestStatus(kStatusEntry)) {
    // A key that may finish the number: the number as keyed names it.
    h.number = EntryText();
    h.numberValue = EntryValue();
    return;
  }
  // An operation still waiting for its last key keeps its first snapshot, so STO and the digit
  // after it undo as one step.
  if (!h.pending) {
    h.before = Capture();
    h.pending = true;
    h.words.clear();
    h.number.clear();
  }
  h.xBefore = CalcGetX();
}

// Keys gather into one operation until no number is being keyed and no prefix is pending. Keying
// 1, 2 and then an operation that ends the number gives a single level, whose snapshot dates from
// before the 1, and a tape text that starts with the number.
void HistoryEnd(int code, const std::u16string& words) {
  History& h = H();
  // An end without a beginning is ignored, and a nested one only counts down.
  if (!g_enabled || h.depth == 0 || --h.depth > 0) return;
  if (!h.pending) return;
  const bool keying = CalcTestStatus(kStatusEntry);
  if (!keying && !h.number.empty()) {
    // The number ended: its text leads, and X is compared with it.
    std::u16string led = h.number;
    AddWord(led, h.words);
    h.words = std::move(led);
    // Comparing with the typed value keeps the tape from repeating it: 12 followed by ENTER leaves
    // X at 12, so showsX stays false.
    h.xBefore = h.numberValue;
    h.number.clear();
  }
  // Keys that edit a number still being keyed add no word, as the number's own text will stand for
  // them. Otherwise the caller's words win over the operation's name.
  if (!keying || !EditsTheNumber(code))
    AddWord(h.words, !words.empty() ? words : SaysNothing(code) ? std::u16string() : HistoryOperationName(code));
  if (keying) return;  // the number's first digit holds the state before it
  if (CalcGetKeyState() != 0) return;  // a shift or prefix waits for its key
  const Snapshot after = Capture();
  // An operation that left the snapshot the same adds no level, and redo stays available.
  if (std::memcmp(after.data(), h.before.data(), after.size()) != 0) {
    // A new change starts from a state the redo levels do not follow from, so they go, together
    // with their entries on the tape.
    h.redo.clear();
    DropUndone();
    const uint64_t id = h.nextId++;
    h.undo.push_back({id, h.before});
    if (h.undo.size() > kHistoryMaxLevels) h.undo.pop_front();
    TapeEntry entry;
    entry.id = id;
    entry.text = h.words;
    entry.x = CalcGetX();
    entry.showsX = !SameX(entry.x, h.xBefore);
    h.tape.push_back(std::move(entry));
    // The tape has its own limit, so an entry can outlive its level; HistoryCanGoBackTo checks for
    // that.
    if (h.tape.size() > kTapeMaxEntries) h.tape.erase(h.tape.begin());
    h.changedSinceSave = true;
  }
  h.pending = false;
  h.words.clear();
}

bool HistoryUndo() {
  History& h = H();
  // A number being keyed is the first thing undone. It has no level yet, so it cannot be redone.
  if (h.pending && CalcTestStatus(kStatusEntry)) {
    CancelPending();
    return true;
  }
  CancelPending();
  if (h.undo.empty()) return false;
  Level level = h.undo.back();
  h.undo.pop_back();
  // The current state must be captured before Restore replaces it, or redo would have nothing to
  // return to.
  h.redo.push_back({level.id, Capture()});
  Restore(level.state);
  if (TapeEntry* e = EntryWithId(level.id)) e->undone = true;
  h.changedSinceSave = true;
  return true;
}

bool HistoryRedo() {
  History& h = H();
  // Dropping a half-keyed number first keeps it out of the snapshot captured below; this happens
  // even when there is nothing to redo.
  CancelPending();
  if (h.redo.empty()) return false;
  Level level = h.redo.back();
  h.redo.pop_back();
  h.undo.push_back({level.id, Capture()});
  if (h.undo.size() > kHistoryMaxLevels) h.undo.pop_front();
  Restore(level.state);
  if (TapeEntry* e = EntryWithId(level.id)) e->undone = false;
  h.changedSinceSave = true;
  return true;
}

bool HistoryCanUndo() { return !H().undo.empty() || (H().pending && CalcTestStatus(kStatusEntry)); }
bool HistoryCanRedo() { return !H().redo.empty(); }
size_t HistoryUndoCount() { return H().undo.size(); }
size_t HistoryRedoCount() { return H().redo.size(); }

const std::vector<TapeEntry>& HistoryTape() { return H().tape; }

// The undo and redo levels stay, so undo still works with an empty tape.
void HistoryClearTape() {
  H().tape.clear();
  H().changedSinceSave = true;
}

bool HistoryCanGoBackTo(size_t index) {
  const History& h = H();
  if (index >= h.tape.size()) return false;
  const uint64_t id = h.tape[index].id;
  if (h.tape[index].undone) {
    for (const Level& l : h.redo)
      if (l.id == id) return true;
    return false;
  }
  // Every level after it must still be kept.
  if (h.undo.empty() || h.undo.back().id <= id) return true;
  // Going back to an entry means undoing the one after it. With levels 5 to 9 kept, entry 4 can be
  // reached by undoing 5, but entry 3 cannot.
  return h.undo.front().id <= id + 1;
}

// The chosen entry ends up as the last operation done. With 1 to 5 done, going to 3 undoes 5 and
// 4; going to 4 from there redoes only 4.
bool HistoryGoBackTo(size_t index) {
  if (!HistoryCanGoBackTo(index)) return false;
  History& h = H();
  const uint64_t id = h.tape[index].id;
  if (h.tape[index].undone) {
    while (!h.redo.empty() && h.redo.back().id <= id) HistoryRedo();
  } else {
    while (!h.undo.empty() && h.undo.back().id > id) HistoryUndo();
  }
  // When neither loop had anything to do, a number being keyed is still there and is dropped here.
  CancelPending();
  return true;
}

// ---- Kept across restarts ----
//
// The record (big-endian): "NBRH", version 1, the next level number (8), the
// counts of undo levels, redo levels and tape entries (4 each); each level its
// number (8) and its 986-byte snapshot; each tape entry its number (8), X (8,
// the double's bits), flags (1: bit 0 shows X, bit 1 undone), the text's
// length in UTF-16 units (2) and the units; then the CRC-32 of all before it.

namespace {

constexpr uint8_t kMagic[4] = {'N', 'B', 'R', 'H'};
// The reader refuses longer texts, so the writer cuts at the same limit; the length also has to
// fit its 16-bit field.
constexpr size_t kMaxTextUnits = 4096;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  uint8_t b[2];
  bytes::PutBE16(b, v);
  out.insert(out.end(), b, b + 2);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4];
  bytes::PutBE32(b, v);
  out.insert(out.end(), b, b + 4);
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v >> 32));
  Put32(out, static_cast<uint32_t>(v));
}

// A failed read is remembered in ok: later reads then return 0 without moving, so callers may read
// several fields before checking once.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool ok = true;
  bool Take(size_t n) {
    if (!ok || left < n) return ok = false;
    return true;
  }
  uint16_t Get16() {
    if (!Take(2)) return 0;
    const uint16_t v = bytes::GetBE16(p);
    p += 2, left -= 2;
    return v;
  }
  uint32_t Get32() {
    if (!Take(4)) return 0;
    const uint32_t v = bytes::GetBE32(p);
    p += 4, left -= 4;
    return v;
  }
  uint64_t Get64() {
    // Reading the high half in its own statement fixes the order, which the operands of a single
    // expression would not guarantee.
    const uint64_t high = Get32();
    return high << 32 | Get32();
  }
  uint8_t Get8() {
    if (!Take(1)) return 0;
    --left;
    return *p++;
  }
  bool GetSnapshot(Snapshot* s) {
    if (!Take(s->size())) return false;
    std::memcpy(s->data(), p, s->size());
    p += s->size(), left -= s->size();
    // Parsed only as a check, so that a snapshot Restore could not use is refused at load time.
    CalcState state;
    return ok = CalcStateFromBytes(s->data(), kCalcStateSize, &state);
  }
};

void PutLevel(std::vector<uint8_t>& out, const Level& l) {
  Put64(out, l.id);
  out.insert(out.end(), l.state.begin(), l.state.end());
}

}  // namespace

std::vector<uint8_t> HistoryToBytes() {
  const History& h = H();
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  Put16(out, kHistoryVersion);
  Put64(out, h.nextId);
  Put32(out, static_cast<uint32_t>(h.undo.size()));
  Put32(out, static_cast<uint32_t>(h.redo.size()));
  Put32(out, static_cast<uint32_t>(h.tape.size()));
  // Levels are written from front to back, so reading them with push_back puts the same level on
  // top again.
  for (const Level& l : h.undo) PutLevel(out, l);
  for (const Level& l : h.redo) PutLevel(out, l);
  for (const TapeEntry& e : h.tape) {
    Put64(out, e.id);
    // Copying the bits brings X back exactly, infinities and NaN included.
    uint64_t bits;
    std::memcpy(&bits, &e.x, sizeof bits);
    Put64(out, bits);
    out.push_back(static_cast<uint8_t>((e.showsX ? 1 : 0) | (e.undone ? 2 : 0)));
    const size_t units = std::min(e.text.size(), kMaxTextUnits);
    Put16(out, static_cast<uint16_t>(units));
    for (size_t i = 0; i < units; ++i) Put16(out, e.text[i]);
  }
  Put32(out, host::Crc32(out.data(), out.size()));
  return out;
}

bool HistoryFromBytes(const uint8_t* data, size_t size) {
  // 30 bytes is the record of an empty history: 4 for the mark, 2 for the version, 8 for the next
  // id, 12 for the counts and 4 for the CRC. The check also keeps the subtractions below from
  // wrapping.
  if (size < 30 || std::memcmp(data, kMagic, 4) != 0) return false;
  if (host::Crc32(data, size - 4) != bytes::GetBE32(data + size - 4)) return false;
  Reader r{data + 4, size - 8};
  if (r.Get16() != kHistoryVersion) return false;
  // Filled apart from the live history, which is replaced only once the entire record has been
  // accepted.
  History h;
  h.nextId = r.Get64();
  const uint32_t undoCount = r.Get32(), redoCount = r.Get32(), tapeCount = r.Get32();
  if (undoCount > kHistoryMaxLevels || redoCount > kHistoryMaxLevels || tapeCount > kTapeMaxEntries) return false;
  for (uint32_t i = 0; i < undoCount + redoCount && r.ok; ++i) {
    Level l{r.Get64(), {}};
    // Ids at or above nextId are refused, because a later operation would be given the same id.
    if (!r.GetSnapshot(&l.state) || l.id >= h.nextId) return false;
    if (i < undoCount)
      h.undo.push_back(l);
    else
      h.redo.push_back(l);
  }
  for (uint32_t i = 0; i < tapeCount && r.ok; ++i) {
    TapeEntry e;
    e.id = r.Get64();
    const uint64_t bits = r.Get64();
    std::memcpy(&e.x, &bits, sizeof bits);
    const uint8_t flags = r.Get8();
    e.showsX = flags & 1;
    e.undone = flags & 2;
    const uint16_t units = r.Get16();
    if (units > kMaxTextUnits || flags > 3 || e.id >= h.nextId) return false;
    for (uint16_t k = 0; k < units; ++k) e.text += static_cast<char16_t>(r.Get16());
    h.tape.push_back(std::move(e));
  }
  // Bytes left over mean that the counts and the contents disagree.
  if (!r.ok || r.left != 0) return false;
  H() = std::move(h);
  return true;
}

bool HistoryLoad() {
  uint32_t size = 0;
  // The first call asks only for the size; the second must report the same size and version for
  // the data to be used.
  if (PrefGet(kCalcCreator, kHistoryPrefId, nullptr, &size) != kHistoryVersion || size == 0) return false;
  std::vector<uint8_t> data(size);
  if (PrefGet(kCalcCreator, kHistoryPrefId, data.data(), &size) != kHistoryVersion || size != data.size())
    return false;
  return HistoryFromBytes(data.data(), data.size());
}

bool HistorySave() {
  if (!H().changedSinceSave) return true;
  const std::vector<uint8_t> data = HistoryToBytes();
  if (!PrefSet(kCalcCreator, kHistoryPrefId, kHistoryVersion, data.data(), static_cast<uint32_t>(data.size())))
    return false;
  // Cleared only after the write succeeded, so a failed save is tried again on the next call.
  H().changedSinceSave = false;
  return true;
}
