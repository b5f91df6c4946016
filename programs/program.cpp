#include "programs/program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "host/sys/atomic_file.h"
#include "host/sys/byte_order.h"
#include "host/sys/file_lock.h"
#include "platform/alerts.h"
#include "platform/pdb_file.h"
#include "programs/step_codec.h"

struct Program {
  OpenDatabase* db = nullptr;
  uint16_t mode = kDbModeReadOnly;
  Handle record = nullptr;
  uint8_t* data = nullptr;
  uint32_t size = 0;

  // Parsed header.
  uint16_t flags = 0, version = 0, codeLength = 0;
  int symbolCount = 0, stringCount = 0;
  uint32_t codeAt = 0;
  // Text i runs from entry i up to, but not including, the zero just before entry i + 1.
  std::vector<uint32_t> symbolAt, stringAt;  // each with one position past the last text
  // Holds codeLength + 1 flags; the last one stands for the end marker.
  std::vector<bool> stepStart;                // by offset from codeAt
  // The position of every step by index, then the end marker's: listings,
  // the editor and the text writer ask for steps by index all the time.
  std::vector<uint32_t> stepAt;

  bool modified = false;
  // Record 0 as the file holds it (read-write programs only), and whether the
  // variables or breakpoints changed since: what a save would write.
  std::vector<uint8_t> stored;
  bool otherChanges = false;
  bool breakpointsSaved = false;  // the list has been written since it last changed
  // What a run changed since the file was read or last saved, which is all
  // ProgramCloseRun writes back: the variables stored (by number), whether
  // CLRVARS cleared them before those stores, and whether the breakpoints
  // were toggled, cleared or moved.
  std::vector<bool> variablesStored;
  bool variablesCleared = false;
  bool breakpointsChanged = false;
  // Moves whenever the step code may have changed, so the interpreter knows
  // when what it decoded is stale.
  uint32_t generation = 0;

  bool hasBreakpoints = false;
  std::vector<uint16_t> breakpoints;  // step indexes, descending
  std::vector<uint32_t> breakpointPositions;
  std::vector<BreakpointCondition> breakpointConditions;  // beside each breakpoint

  // Indexed by symbol; empty until ProgramBuildLabelTable runs, and not refreshed by a reparse.
  std::vector<uint32_t> labels;

  // Where each variable's value sits in record 1, read from its bitmap once
  // and kept while record 1 is the record it was read from (the same handle
  // and size): a running program reads and stores its variables on
  // almost every step.
  struct VariableTable {
    bool known = false;
    Handle record = nullptr;
    uint32_t size = 0;
    std::vector<uint32_t> at;     // by variable number: the value's offset, 0 when absent
    std::vector<double> value;    // by variable number: what the record holds there, 0 when absent
  } variables;
};

namespace {

constexpr uint16_t kKnownVersions[] = {0x1000, 0x1100, 0x1200, 0x1400, 0x2000,
                                       0x2090, 0x2100, 0x2300, 0x2310, 0x2500};

bool KnownVersion(uint16_t v) {
  return std::find(std::begin(kKnownVersions), std::end(kKnownVersions), v) != std::end(kKnownVersions);
}

// The position just past the zero that ends the text starting at p, or 0 when
// the record ends first.
uint32_t PastText(const Program* p, uint32_t at) {
  // The bounds test comes first so that size - at cannot wrap. Returning 0 for failure is
  // unambiguous, since a position past a zero is at least 1.
  const void* zero = at < p->size ? std::memchr(p->data + at, 0, p->size - at) : nullptr;
  return zero ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - p->data) + 1 : 0;
}

// Undoes what ProgramOpen took: RecordGet in a writable mode needs a matching RecordRelease, while
// a record from RecordQuery is just unlocked.
void ReleaseRecord(Program* p, bool dirty) {
  if (p->record) {
    HandleUnlock(p->record);
    if (p->mode != kDbModeReadOnly) RecordRelease(p->db, 0, dirty);
  }
  p->record = nullptr;
  p->data = nullptr;
}

std::u16string Widen(const uint8_t* text, size_t length) {
  std::u16string out;
  for (size_t i = 0; i < length; ++i) out += static_cast<char16_t>(text[i]);
  return out;
}

// Record 1: W, the presence bitmap, the values in ascending variable order.
struct VariableView {
  uint32_t words = 0;
  bool valid = false;
};

// A bit count the compiler keeps inline on every x86-64, where the builtin
// becomes a library call unless the build may assume the POPCNT instruction.
constexpr uint32_t CountBits(uint32_t v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// Valid when the bitmap and one value per set bit fit inside the record.
VariableView ReadVariableHeader(const uint8_t* data, uint32_t size) {
  VariableView v;
  if (size < 2) return v;
  v.words = bytes::GetBE16(data);
  if (2 + 4 * v.words > size) return v;
  uint32_t present = 0;
  for (uint32_t w = 0; w < v.words; ++w) present += CountBits(bytes::GetBE32(data + 2 + 4 * w));
  v.valid = 2 + 4 * v.words + 8 * present <= size;
  return v;
}

// Variable n is bit n % 32, counted from the lowest, of word n / 32: variable 37 is bit 5 of word
// 1. The caller must first check that this word exists.
bool BitSet(const uint8_t* data, int n) {
  return (bytes::GetBE32(data + 2 + 4 * (n / 32)) >> (n % 32)) & 1;
}

// How many variables below n are present: the value's slot.
uint32_t SlotOf(const uint8_t* data, int n) {
  uint32_t slot = 0;
  for (int w = 0; w < n / 32; ++w) slot += CountBits(bytes::GetBE32(data + 2 + 4 * w));
  uint32_t word = bytes::GetBE32(data + 2 + 4 * (n / 32));
  uint32_t below = (n % 32) ? word & ((1u << (n % 32)) - 1) : 0;
  return slot + CountBits(below);
}

constexpr int kMaxVariable = 1003;

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing

namespace {

// The header's fields; false when a count is beyond what a record may hold.
bool ReadHeader(Program* p) {
  // The two bytes beyond the fixed header are the least a program can have: the zero of an empty
  // name and the end marker.
  if (p->size < kProgramHeaderSize + 2) return false;
  p->flags = bytes::GetBE16(p->data);
  p->version = bytes::GetBE16(p->data + 2);
  const uint16_t length = bytes::GetBE16(p->data + 4);
  const uint16_t symbols = bytes::GetBE16(p->data + 6), strings = bytes::GetBE16(p->data + 8);
  // Checked on local copies, so a refused header leaves the old length and counts in place,
  // although flags and version have already been replaced.
  if (length > kProgramMaxCode || symbols > kProgramMaxTexts || strings > kProgramMaxTexts) return false;
  p->codeLength = length;
  p->symbolCount = symbols;
  p->stringCount = strings;
  return true;
}

// The symbol and string tables, read from just past the end marker.
Status ReadTexts(Program* p) {
  // Skips the end marker. The strings start where the symbols stop, so both tables come from one
  // pass, and with no symbols both begin at this position.
  uint32_t at = p->codeAt + p->codeLength + 1;
  p->symbolAt.assign(1, at);
  for (int i = 0; i < p->symbolCount; ++i) {
    if (!(at = PastText(p, at))) return ERR_DB_CORRUPT;
    p->symbolAt.push_back(at);
  }
  p->stringAt.assign(1, at);
  for (int i = 0; i < p->stringCount; ++i) {
    if (!(at = PastText(p, at))) return ERR_DB_CORRUPT;
    p->stringAt.push_back(at);
  }
  return ERR_NONE;
}

// Walks the steps in [from, to) into the tables; false when one is the end
// marker or does not end by `to`.
bool WalkSteps(const Program* p, uint32_t from, uint32_t to, std::vector<uint32_t>* starts) {
  for (uint32_t at = from; at < to;) {
    const uint8_t code = p->data[at];
    const int length = ProgramStepLength(code);
    // An end marker before `to` would cut the code short, and a step crossing `to` would swallow
    // the real marker. The starts found before the failure stay in the list.
    if (code == kStepEndMarker || at + static_cast<uint32_t>(length) > to) return false;
    starts->push_back(at);
    at += static_cast<uint32_t>(length);
  }
  return true;
}

}  // namespace

// Rebuilds everything except the label table and the breakpoints. The generation moves even when
// parsing then fails, because the old decoding is stale either way.
Status ProgramReparse(Program* p) {
  ++p->generation;
  if (!ReadHeader(p)) return ERR_DB_CORRUPT;

  const uint32_t nameEnd = PastText(p, kProgramHeaderSize);
  if (!nameEnd) return ERR_DB_CORRUPT;
  // The code starts right after the name's zero: an empty name puts it at 12 + 1 = 13.
  p->codeAt = nameEnd;
  const uint32_t end = p->codeAt + p->codeLength;
  // The size test must precede the read of the marker byte.
  if (end >= p->size || p->data[end] != kStepEndMarker) return ERR_DB_CORRUPT;

  // Every step must fit: the code is walked by lengths, so a step running past
  // the end marker would make every later lookup read out of place.
  p->stepAt.clear();
  // The result is held back until the tables below are complete, so that they are usable even for
  // damaged code.
  const bool whole = WalkSteps(p, p->codeAt, end, &p->stepAt);
  p->stepStart.assign(p->codeLength + 1u, false);
  for (uint32_t at : p->stepAt) p->stepStart[at - p->codeAt] = true;
  p->stepStart[p->codeLength] = true;  // the end marker is a place to jump to
  p->stepAt.push_back(end);            // lookups by index stay inside the code even when it is damaged
  if (!whole) return ERR_DB_CORRUPT;
  return ReadTexts(p);
}

// Expects the bytes and header to be changed already while the tables still describe the old code.
// Whenever the change does not match that picture it falls back to ProgramReparse, which needs
// nothing from the old tables.
Status ProgramReparseSplice(Program* p, uint32_t at, uint32_t removed, uint32_t inserted) {
  ++p->generation;
  // Both old values must be taken before ReadHeader overwrites codeLength; the step-start tests
  // below likewise rely on the old length.
  const uint32_t oldEnd = p->codeAt + p->codeLength;
  const uint16_t oldLength = p->codeLength;
  // Whole steps replaced inside the code (or the end marker's place), or a
  // change among the texts: anything else is re-read from the start.
  const bool inCode = at + removed <= oldEnd && ProgramIsStepStart(p, at) && ProgramIsStepStart(p, at + removed);
  // Strictly greater, because a position equal to the old end marker is an insertion after the
  // last step and belongs to the code case.
  const bool inTexts = at > oldEnd;
  if ((!inCode && !inTexts) || !ReadHeader(p)) return ProgramReparse(p);
  // Signed, since an edit may shrink the code: 3 bytes replaced by 1 gives -2.
  const int64_t delta = static_cast<int64_t>(inserted) - static_cast<int64_t>(removed);
  // The new header length must agree with the splice; an edit among the texts must leave it
  // unchanged.
  if (p->codeLength != (inCode ? oldLength + delta : oldLength)) return ProgramReparse(p);
  const uint32_t end = p->codeAt + p->codeLength;
  if (end >= p->size || p->data[end] != kStepEndMarker) return ProgramReparse(p);
  // The code and its step tables did not move, so re-reading the texts is enough.
  if (inTexts) return ReadTexts(p);

  std::vector<uint32_t> added;
  if (!WalkSteps(p, at, at + inserted, &added)) return ProgramReparse(p);
  // Swaps the starts in [at, at + removed) for the new ones and shifts the rest. With starts 20,
  // 21, 24 and marker 25, replacing the 3 bytes at 21 by a single one-byte step gives 20, 21, 24,
  // 25 after the insert, then 20, 21, 22, 23 after shifting the last two by -2.
  const auto first = std::lower_bound(p->stepAt.begin(), p->stepAt.end(), at);
  const auto last = std::lower_bound(first, p->stepAt.end(), at + removed);
  const auto next = p->stepAt.insert(p->stepAt.erase(first, last), added.begin(), added.end()) +
                    static_cast<std::ptrdiff_t>(added.size());
  for (auto it = next; it != p->stepAt.end(); ++it) *it = static_cast<uint32_t>(*it + delta);

  // The same splice on the per-byte flags: one flag leaves for each removed byte, one false flag
  // enters for each inserted byte, and the new starts are then set.
  const auto bit = p->stepStart.begin() + (at - p->codeAt);
  const auto kept = p->stepStart.insert(p->stepStart.erase(bit, bit + removed), inserted, false);
  for (uint32_t start : added) kept[static_cast<std::ptrdiff_t>(start - at)] = true;

  // The texts lie behind the code and kept their contents, so shifting their positions replaces a
  // new scan.
  for (uint32_t& text : p->symbolAt) text = static_cast<uint32_t>(text + delta);
  for (uint32_t& text : p->stringAt) text = static_cast<uint32_t>(text + delta);
  return ERR_NONE;
}

Status ProgramOpen(OpenDatabase* db, uint16_t mode, Program** out) {
  *out = nullptr;
  Program* p = new (std::nothrow) Program;
  if (!p) return ERR_DB_MEMORY;
  p->db = db;
  p->mode = (mode & 0xF) == kDbModeReadOnly ? kDbModeReadOnly : kDbModeReadWrite;
  p->record = p->mode == kDbModeReadOnly ? RecordQuery(db, 0) : RecordGet(db, 0);
  if (!p->record) {
    Status status = StoreLastError();
    delete p;
    return status ? status : ERR_DB_INDEX;
  }
  p->data = static_cast<uint8_t*>(HandleLock(p->record));
  p->size = HandleSize(p->record);
  Status status = ERR_NONE;
  if (!p->data || p->size < 4)
    status = ERR_DB_CORRUPT;
  else if (!KnownVersion(bytes::GetBE16(p->data + 2)))
    status = ERR_PROG_INCOMPATIBLE;
  else
    status = ProgramReparse(p);
  if (status) {
    ReleaseRecord(p, false);
    delete p;
    return status;
  }
  if (p->mode != kDbModeReadOnly) p->stored.assign(p->data, p->data + p->size);
  *out = p;
  return ERR_NONE;
}

namespace {

bool IsFunctionSet(uint16_t folder, uint32_t id, std::u16string* name) {
  uint32_t type = 0, creator = 0;
  return DbInfo(folder, id, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type,
                &creator) == ERR_NONE &&
         type == kFunctionSetType && creator == kFunctionSetCreator;
}

}  // namespace

Status ProgramOpenByName(const std::u16string& name, uint16_t mode, Program** out) {
  *out = nullptr;
  uint16_t folder = 0;
  uint32_t id = DbFind(0, name);
  std::u16string found;
  if (id && !IsFunctionSet(0, id, &found)) id = 0;
  if (!id) {
    DbSearchState search;
    bool first = true;
    uint16_t f;
    uint32_t candidate;
    while (DbNextByTypeCreator(first, &search, kFunctionSetType, kFunctionSetCreator, true, &f, &candidate) ==
           ERR_NONE) {
      first = false;
      std::u16string listed;
      if (IsFunctionSet(f, candidate, &listed) && listed == name) {
        folder = f;
        id = candidate;
        break;
      }
    }
  }
  if (!id) return ERR_DB_NOT_FOUND;
  OpenDatabase* db = DbOpen(folder, id, mode);
  if (!db) return StoreLastError();
  Status status = ProgramOpen(db, mode, out);
  if (status) DbClose(db);
  return status;
}

namespace {

// The breakpoint list as the database's application-info block: the count
// and the step indexes as they always were, then, only when some breakpoint
// has a condition, the tag "bcnd", a count and for each such breakpoint its
// step index and condition. Readers of the list alone read the count's
// entries and never look past them. When the block cannot be made, the
// database gets none rather than a stale one.
constexpr uint32_t kConditionsTag = FourCC("bcnd");
constexpr uint32_t kConditionEntryBytes = 2 + kBreakpointConditionBytes;

void PutBreakpointBlock(OpenDatabase* db, const std::vector<uint16_t>& list,
                        const std::vector<BreakpointCondition>& conditions) {
  uint32_t conditional = 0;
  for (const BreakpointCondition& c : conditions)
    if (c.subject != BreakOn::kAlways) ++conditional;
  uint32_t size = 2 + 2 * static_cast<uint32_t>(list.size());
  if (conditional) size += 4 + 2 + conditional * kConditionEntryBytes;
  Handle block = DbNewHandle(db, size);
  uint8_t* b = block ? static_cast<uint8_t*>(HandleLock(block)) : nullptr;
  if (b) {
    bytes::PutBE16(b, static_cast<uint16_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) bytes::PutBE16(b + 2 + 2 * i, list[i]);
    if (conditional) {
      uint8_t* at = b + 2 + 2 * list.size();
      bytes::PutBE32(at, kConditionsTag);
      bytes::PutBE16(at + 4, static_cast<uint16_t>(conditional));
      at += 6;
      for (size_t i = 0; i < list.size() && i < conditions.size(); ++i) {
        if (conditions[i].subject == BreakOn::kAlways) continue;
        bytes::PutBE16(at, list[i]);
        BreakpointConditionPut(at + 2, conditions[i]);
        at += kConditionEntryBytes;
      }
    }
    HandleUnlock(block);
  }
  if (!b || DbSetAppInfo(db, block) != ERR_NONE) {
    if (block) HandleFree(block);
    DbSetAppInfo(db, nullptr);
  }
}

// What goes into the image before it is written: a changed program of an
// older format is stored in the current one, and the breakpoints in the
// application-info block.
void PrepareWrite(Program* p) {
  const bool writable = p->mode != kDbModeReadOnly;
  if (p->modified && writable && p->data) {
    uint16_t version = p->version;
    uint16_t flags = ProgramFlags(p);
    if (version < 0x2000) flags |= kProgUpgraded;
    if (version < kProgramVersion) {
      bytes::PutBE16(p->data, flags);
      bytes::PutBE16(p->data + 2, kProgramVersion);
    }
  }
  if (p->hasBreakpoints && writable && !p->breakpointsSaved) PutBreakpointBlock(p->db, p->breakpoints, p->breakpointConditions);
}

}  // namespace

Status ProgramClose(Program* p) {
  if (!p) return ERR_BAD_HANDLE;
  PrepareWrite(p);
  ReleaseRecord(p, p->modified);
  Status status = DbClose(p->db);
  delete p;
  return status;
}

namespace {

Status Save(Program* p, const std::u16string* name) {
  if (!p) return ERR_BAD_HANDLE;
  if (p->mode == kDbModeReadOnly) return name ? ERR_DB_READ_ONLY : ERR_NONE;
  PrepareWrite(p);
  // The record is given back for the write (a taken record would be stored
  // as taken) and taken again whatever happened.
  HandleUnlock(p->record);
  RecordRelease(p->db, 0, p->modified);
  const Status status = name ? DbSaveAs(p->db, *name) : DbSave(p->db);
  p->record = RecordGet(p->db, 0);
  p->data = p->record ? static_cast<uint8_t*>(HandleLock(p->record)) : nullptr;
  if (!p->data) return StoreLastError() ? StoreLastError() : ERR_DB_MEMORY;
  if (status) return status;
  p->stored.assign(p->data, p->data + p->size);
  p->modified = false;
  p->otherChanges = false;
  if (p->hasBreakpoints) p->breakpointsSaved = true;
  p->variablesStored.clear();
  p->variablesCleared = p->breakpointsChanged = false;
  return ERR_NONE;
}

}  // namespace

Status ProgramSave(Program* p) { return Save(p, nullptr); }
Status ProgramSaveAs(Program* p, const std::u16string& name) { return Save(p, &name); }

void ProgramDiscard(Program* p) {
  if (!p) return;
  ReleaseRecord(p, false);
  DbDiscard(p->db);
  delete p;
}

bool ProgramHasChanges(const Program* p) {
  if (p->mode == kDbModeReadOnly) return false;
  if (p->otherChanges) return true;
  return p->size != p->stored.size() || (p->size && std::memcmp(p->data, p->stored.data(), p->size) != 0);
}

ProgramInfoResult ProgramInfo(const Program* p) {
  ProgramInfoResult r{p->db->folder, p->db->id, {}};
  if (DbInfo(r.folder, r.id, &r.name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr) != ERR_NONE) {
    // The file went away under the open program: the name it was read with.
    for (size_t i = 0; i < sizeof p->db->header.name && p->db->header.name[i]; ++i)
      r.name += static_cast<char16_t>(p->db->header.name[i]);
  }
  return r;
}

OpenDatabase* ProgramDatabase(const Program* p) { return p->db; }
bool ProgramIsReadOnly(const Program* p) { return p->mode == kDbModeReadOnly; }
bool ProgramIsModified(const Program* p) { return p->modified; }

std::u16string ProgramOwnName(const Program* p) {
  const std::u16string file = ProgramInfo(p).name;
  const bool eightBit = std::all_of(file.begin(), file.end(), [](char16_t c) { return c <= 0xFF; });
  if (eightBit && PdbNameAgrees(p->db->header, file)) return ProgramDisplayName(file);
  std::u16string held;
  for (char c : PdbName(p->db->header)) held.push_back(static_cast<uint8_t>(c));
  return ProgramDisplayName(held);
}

// The test accepts the mark anywhere in the name, but the cut is always the first four characters:
// "nbrQNumbrel Pro" becomes "Numbrel Pro".
std::u16string ProgramDisplayName(const std::u16string& name) {
  return name.find(u"nbrQ") != std::u16string::npos ? name.substr(std::min<size_t>(4, name.size())) : name;
}

// ---------------------------------------------------------------------------
// Reading

const uint8_t* ProgramRecordBytes(const Program* p) { return p->data; }
uint32_t ProgramRecordSize(const Program* p) { return p->size; }
uint32_t ProgramCodeStart(const Program* p) { return p->codeAt; }
uint32_t ProgramEndMarker(const Program* p) { return p->codeAt + p->codeLength; }
uint16_t ProgramCodeLength(const Program* p) { return p->codeLength; }
int ProgramSymbolCount(const Program* p) { return p->symbolCount; }
int ProgramStringCount(const Program* p) { return p->stringCount; }
uint16_t ProgramVersion(const Program* p) { return p->version; }

// Expects a step start. Capping at the end marker makes a loop that walks the code this way stop
// exactly there.
uint32_t ProgramNextStep(const Program* p, uint32_t position) {
  const uint32_t end = ProgramEndMarker(p);
  if (position >= end) return end;
  return std::min(end, position + static_cast<uint32_t>(ProgramStepLength(p->data[position])));
}

// The range tests guard the table lookup. The end marker counts as a start; a byte inside a step
// does not.
bool ProgramIsStepStart(const Program* p, uint32_t position) {
  return position >= p->codeAt && position <= ProgramEndMarker(p) && p->stepStart[position - p->codeAt];
}

// Clamps at both ends: a negative index gives the first entry and one past the last step gives the
// end marker. The marker's entry keeps the table from being empty after the steps are parsed.
uint32_t ProgramStepAt(Program* p, int index) {
  return p->stepAt[std::min(static_cast<size_t>(std::max(index, 0)), p->stepAt.size() - 1)];
}

// The marker's entry is left out of the search, so a position at or past it gives the step count.
// A position inside a step gives the following step: with starts 20, 21, 24 and marker 25,
// position 22 gives 2.
int ProgramStepIndex(Program* p, uint32_t position) {
  // The steps that start before position.
  return static_cast<int>(std::lower_bound(p->stepAt.begin(), p->stepAt.end() - 1, position) - p->stepAt.begin());
}

int ProgramStepCount(Program* p) { return static_cast<int>(p->stepAt.size()) - 1; }

// The embedded IF is no step start of its own, so it is recognised from the ELSEIF that contains
// it.
bool ProgramIsRunPosition(const Program* p, uint32_t position) {
  if (ProgramIsStepStart(p, position)) return true;
  // The IF embedded four bytes into an ELSEIF is where a false IF continues.
  return position >= p->codeAt + kEmbeddedIfAt && ProgramIsStepStart(p, position - kEmbeddedIfAt) &&
         p->data[position - kEmbeddedIfAt] == step::kElseIf;
}

uint32_t ProgramJumpTarget(const Program* p, uint32_t position) {
  if (!ProgramIsRunPosition(p, position) || position >= ProgramEndMarker(p)) return kNoPosition;
  const int at = JumpOffsetAt(p->data[position]);
  if (at < 0) return kNoPosition;
  // The offset counts from the step's own first byte, or the embedded IF's. Signed 64-bit
  // arithmetic lets a jump to before the record show up as negative instead of wrapping: position
  // 40 with offset -15 gives 25.
  const int64_t target = static_cast<int64_t>(position) + ReadOffset(p->data + position + static_cast<uint32_t>(at));
  if (target < 0 || target > ProgramEndMarker(p) || !ProgramIsRunPosition(p, static_cast<uint32_t>(target)))
    return kNoPosition;
  return static_cast<uint32_t>(target);
}

// Before version 0x2300, a value of 16 or more keeps just bits 0, 2 and 3, so 0x0013 reads as
// 0x0001; smaller values pass unchanged.
uint16_t ProgramFlags(const Program* p) {
  if (p->version < 0x2300 && p->flags >= 16) return p->flags & 0x000D;
  return p->flags;
}

// Does nothing on a read-only program and reports nothing. The record and the parsed copy are
// changed together so they cannot disagree.
void ProgramSetFlags(Program* p, uint16_t flags) {
  if (ProgramIsReadOnly(p)) return;
  bytes::PutBE16(p->data, flags);
  p->flags = flags;
  p->modified = true;
}

std::u16string ProgramSymbolText(const Program* p, int index) {
  if (index < 0 || index >= p->symbolCount) return u"";
  // The extra last table position makes index + 1 valid for the final text too; the - 1 drops the
  // terminating zero.
  return Widen(p->data + p->symbolAt[index], p->symbolAt[index + 1] - p->symbolAt[index] - 1);
}

std::u16string ProgramStringText(const Program* p, int index) {
  if (index < 0 || index >= p->stringCount) return u"";
  return Widen(p->data + p->stringAt[index], p->stringAt[index + 1] - p->stringAt[index] - 1);
}

std::vector<std::u16string> ProgramLabelNames(const Program* p) {
  std::vector<std::u16string> names;
  for (int i = 0; i < p->symbolCount; ++i) names.push_back(ProgramSymbolText(p, i));
  names.push_back(u"<not set>");
  return names;
}

// ---------------------------------------------------------------------------
// Variables

namespace {

// Brings the variable table up to date with record 1 as it is now. Every
// change this module makes to record 1 other than replacing a value forgets
// the table; the record's handle and size are compared besides, so that one
// removed, made or resized through the store directly is read again.
const Program::VariableTable& Variables(Program* p) {
  Handle h = DbNumRecords(p->db) >= 2 ? RecordQuery(p->db, 1) : nullptr;
  Program::VariableTable& t = p->variables;
  if (t.known && t.record == h && t.size == HandleSize(h)) return t;
  const uint8_t* data = h ? static_cast<const uint8_t*>(HandleLock(h)) : nullptr;
  if (data) HandleUnlock(h);
  const uint32_t size = data ? HandleSize(h) : 0;
  t.known = true;
  t.record = h;
  t.size = size;
  t.at.clear();
  t.value.clear();
  const VariableView view = data ? ReadVariableHeader(data, size) : VariableView{};
  if (!view.valid) return t;  // reads as no variables, as a record that cannot hold its values
  const uint32_t count = std::min<uint32_t>(32 * view.words, kMaxVariable + 1);
  t.at.assign(count, 0);
  t.value.assign(count, 0.0);
  uint32_t at = 2 + 4 * view.words;
  for (uint32_t n = 0; n < count; ++n) {
    if (!BitSet(data, static_cast<int>(n))) continue;
    t.at[n] = at;
    t.value[n] = bytes::GetBEDouble(data + at);
    at += 8;
  }
  return t;
}

}  // namespace

double ProgramGetVariable(Program* p, int n) {
  if (n < 0 || n > kMaxVariable) return 0;
  const Program::VariableTable& t = Variables(p);
  const size_t i = static_cast<size_t>(n);
  return i < t.value.size() ? t.value[i] : 0;
}

namespace {

// Stores variable n into record 1 of db, making the record when there is
// none. 0, the store's status (ERR_DB_READ_ONLY for a read-only database), or
// a failed resize's (after alert 5000).
Status PutVariable(OpenDatabase* db, int n, double value) {
  const uint32_t word = static_cast<uint32_t>(n / 32);
  if (DbNumRecords(db) < 2) {
    uint16_t index = 1;
    const uint32_t size = 4 * word + 14;
    Handle h = RecordNew(db, &index, size);
    if (!h) return StoreLastError();
    uint8_t* data = static_cast<uint8_t*>(HandleLock(h));
    std::memset(data, 0, size);
    bytes::PutBE16(data, static_cast<uint16_t>(word + 1));
    bytes::PutBE32(data + 2 + 4 * word, 1u << (n % 32));
    bytes::PutBEDouble(data + 2 + 4 * (word + 1), value);
    HandleUnlock(h);
    RecordRelease(db, index, true);
    return ERR_NONE;
  }
  Handle h = RecordGet(db, 1);
  if (!h) return StoreLastError();
  uint8_t* data = static_cast<uint8_t*>(HandleLock(h));
  uint32_t size = HandleSize(h);
  VariableView view = ReadVariableHeader(data, size);
  Status status = ERR_NONE;
  // A record made elsewhere that does not hold its own bitmap and values is
  // rebuilt from what it can still say: nothing.
  if (!view.valid) {
    HandleUnlock(h);
    status = RecordResize(db, 1, 2);
    data = static_cast<uint8_t*>(HandleLock(h));
    if (!status) {
      bytes::PutBE16(data, 0);
      size = 2;
      view = ReadVariableHeader(data, size);
    }
  }
  if (!status && word < view.words && BitSet(data, n)) {
    bytes::PutBEDouble(data + 2 + 4 * view.words + 8 * SlotOf(data, n), value);
  } else if (!status) {
    const uint32_t addWords = word < view.words ? 0 : word + 1 - view.words;
    const uint32_t newSize = size + 4 * addWords + 8;
    HandleUnlock(h);
    status = RecordResize(db, 1, newSize);
    data = static_cast<uint8_t*>(HandleLock(h));
    if (status) {
      ErrorAlert(5000, status);
    } else {
      if (addWords) {
        // New zero words after the bitmap; the values move along.
        const uint32_t bitmapEnd = 2 + 4 * view.words;
        std::memmove(data + bitmapEnd + 4 * addWords, data + bitmapEnd, size - bitmapEnd);
        std::memset(data + bitmapEnd, 0, 4 * addWords);
        view.words += addWords;
        bytes::PutBE16(data, static_cast<uint16_t>(view.words));
        size += 4 * addWords;
      }
      const uint32_t at = 2 + 4 * view.words + 8 * SlotOf(data, n);
      std::memmove(data + at + 8, data + at, size - at);
      bytes::PutBEDouble(data + at, value);
      const uint32_t bits = bytes::GetBE32(data + 2 + 4 * word) | (1u << (n % 32));
      bytes::PutBE32(data + 2 + 4 * word, bits);
    }
  }
  HandleUnlock(h);
  RecordRelease(db, 1, status == ERR_NONE);
  return status;
}

}  // namespace

Status ProgramSetVariable(Program* p, int n, double value) {
  if (n < 0 || n > kMaxVariable) return ERR_DB_INDEX;
  if (DbNumRecords(p->db) >= 2 && ProgramIsReadOnly(p)) return ERR_DB_READ_ONLY;
  const Program::VariableTable& t = Variables(p);
  const size_t i = static_cast<size_t>(n);
  if (i < t.at.size() && t.at[i]) {
    // Present already: the value is replaced where the table says it is.
    Handle h = RecordGet(p->db, 1);
    uint8_t* data = h ? static_cast<uint8_t*>(HandleLock(h)) : nullptr;
    if (!data) {
      if (h) RecordRelease(p->db, 1, false);
      return h ? ERR_DB_MEMORY : StoreLastError();
    }
    bytes::PutBEDouble(data + t.at[i], value);
    p->variables.value[i] = value;
    HandleUnlock(h);
    RecordRelease(p->db, 1, true);
  } else {
    const Status status = PutVariable(p->db, n, value);
    p->variables.known = false;  // the record grew, or was made or rebuilt
    if (status) return status;
  }
  p->modified = true;
  p->otherChanges = true;
  if (p->variablesStored.size() <= static_cast<size_t>(n)) p->variablesStored.resize(static_cast<size_t>(n) + 1);
  p->variablesStored[static_cast<size_t>(n)] = true;
  NotifyPost(kChannelVariable, static_cast<uint32_t>(n));
  return ERR_NONE;
}

Status ProgramClearVariables(Program* p) {
  Status status = ERR_NONE;
  if (DbNumRecords(p->db) >= 2) {
    status = RecordRemove(p->db, 1);
    p->variables.known = false;
    if (!status) p->modified = p->otherChanges = true;
  }
  // Cleared also when this image held none: the file may have some by now.
  if (!status && !ProgramIsReadOnly(p)) {
    p->variablesCleared = true;
    p->variablesStored.clear();
  }
  return status;
}

// ---------------------------------------------------------------------------
// Closing after a run

Status ProgramCloseRun(Program* p) {
  if (!p) return ERR_BAD_HANDLE;
  const bool variables =
      p->variablesCleared || std::find(p->variablesStored.begin(), p->variablesStored.end(), true) !=
                                 p->variablesStored.end();
  if ((!variables && !p->breakpointsChanged) || p->mode == kDbModeReadOnly || (p->db->mode & kDbModeScratch)) {
    ProgramDiscard(p);
    return ERR_NONE;
  }
  const uint16_t folder = p->db->folder;
  const uint32_t id = p->db->id;
  // The file as it is now, read and written back in one turn at it, so that
  // nothing another process writes can fall in between.
  host::FileLock turn;
  Status status = ERR_NONE;
  if (const int why = turn.Take(DbFilePath(id)))
    status = why == ECANCELED ? ERR_DB_IN_USE : why == ENOENT ? ERR_DB_NO_FILE : static_cast<Status>(why);
  OpenDatabase* now = status ? nullptr : DbOpen(folder, id, kDbModeReadWrite);
  if (!status && !now) status = StoreLastError();
  if (now && (now->header.type != kFunctionSetType || now->header.creator != kFunctionSetCreator ||
              DbNumRecords(now) < 1))
    status = ERR_DB_CHANGED;  // no longer a program: nothing of this one belongs there
  if (!status && p->variablesCleared && DbNumRecords(now) >= 2) status = RecordRemove(now, 1);
  for (size_t n = 0; !status && n < p->variablesStored.size(); ++n)
    if (p->variablesStored[n]) status = PutVariable(now, static_cast<int>(n), ProgramGetVariable(p, static_cast<int>(n)));
  if (!status && p->breakpointsChanged) {
    // Breakpoints name steps by index: they belong to the program they were
    // set in, and are dropped when the file holds another one now.
    Handle record = RecordQuery(now, 0);
    const uint8_t* bytes = record ? static_cast<const uint8_t*>(HandleLock(record)) : nullptr;
    const bool same = bytes && HandleSize(record) == p->stored.size() &&
                      std::equal(p->stored.begin(), p->stored.end(), bytes);
    if (record) HandleUnlock(record);
    if (same) PutBreakpointBlock(now, p->breakpoints, p->breakpointConditions);
  }
  // The system's reason, for messages: the write-back's own, or why the
  // file could not be had as it is now.
  int error = status == ERR_DB_NO_FILE ? ENOENT : status == ERR_DB_READ_ONLY ? host::CheckReplaceable(DbFilePath(id))
              : status == ERR_DB_IN_USE ? EBUSY
              : status > 0 && status < 0x10000 ? static_cast<int>(status)
                                               : 0;
  if (now && status) {
    DbDiscard(now);
  } else if (now) {
    errno = 0;
    status = DbClose(now);
    error = errno;
  }
  ProgramDiscard(p);
  errno = error;
  return status;
}

// ---------------------------------------------------------------------------
// Breakpoints

namespace {

void PlaceBreakpoints(Program* p) {
  p->breakpointPositions.clear();
  for (uint16_t index : p->breakpoints) p->breakpointPositions.push_back(ProgramStepAt(p, index));
}

// The list stored in the application-info block; false when there is none.
bool ReadStoredBreakpoints(Program* p) {
  Handle block = DbGetAppInfo(p->db);
  if (!block) return false;
  const uint8_t* data = static_cast<const uint8_t*>(HandleLock(block));
  const uint32_t size = HandleSize(block);
  std::vector<uint16_t> list;
  std::vector<BreakpointCondition> conditions;
  if (data && size >= 2) {
    const uint32_t count = std::min<uint32_t>(bytes::GetBE16(data), (size - 2) / 2);
    for (uint32_t i = 0; i < count; ++i) list.push_back(bytes::GetBE16(data + 2 + 2 * i));
    conditions.assign(list.size(), BreakpointCondition{});
    // The conditions, when the block has them; a damaged entry leaves its
    // breakpoint plain, one for a step the list lacks is dropped.
    uint32_t at = 2 + 2 * count;
    if (size >= at + 6 && bytes::GetBE32(data + at) == kConditionsTag) {
      const uint32_t entries = std::min<uint32_t>(bytes::GetBE16(data + at + 4), (size - at - 6) / kConditionEntryBytes);
      at += 6;
      for (uint32_t e = 0; e < entries; ++e, at += kConditionEntryBytes) {
        const auto it = std::find(list.begin(), list.end(), bytes::GetBE16(data + at));
        if (it != list.end()) BreakpointConditionGet(data + at + 2, &conditions[it - list.begin()]);
      }
    }
  }
  HandleUnlock(block);
  p->breakpoints = list;
  p->breakpointConditions = conditions;
  PlaceBreakpoints(p);
  p->hasBreakpoints = true;
  p->breakpointsSaved = false;
  return true;
}

}  // namespace

Status ProgramLoadBreakpoints(Program* p) {
  if (p->hasBreakpoints || !ReadStoredBreakpoints(p)) return ERR_NONE;
  NotifyPost(kChannelSteps, 0);
  return ERR_NONE;
}

void ProgramBreakpointsFollowSteps(Program* p, int index, int count) {
  if (count == 0 || (!p->hasBreakpoints && !ReadStoredBreakpoints(p))) return;
  std::vector<uint16_t> kept;
  std::vector<BreakpointCondition> keptConditions;
  p->breakpointConditions.resize(p->breakpoints.size());
  for (size_t i = 0; i < p->breakpoints.size(); ++i) {
    const uint16_t b = p->breakpoints[i];
    if (b < index) {
      kept.push_back(b);
    } else if (count > 0) {
      kept.push_back(static_cast<uint16_t>(std::min(b + count, 0xFFFF)));
    } else if (b >= index - count) {
      kept.push_back(static_cast<uint16_t>(b + count));
    } else {
      continue;
    }
    keptConditions.push_back(p->breakpointConditions[i]);
  }
  if (kept != p->breakpoints) {
    p->modified = p->otherChanges = p->breakpointsChanged = true;
    p->breakpointsSaved = false;
  }
  p->breakpoints = std::move(kept);
  p->breakpointConditions = std::move(keptConditions);
  PlaceBreakpoints(p);
}

Status ProgramToggleBreakpoint(Program* p, int index) {
  if (index < 0 || index > 0xFFFF) return ERR_DB_INDEX;
  p->hasBreakpoints = true;
  auto& list = p->breakpoints;
  p->breakpointConditions.resize(list.size());
  auto it = std::find(list.begin(), list.end(), index);
  if (it != list.end()) {
    p->breakpointPositions.erase(p->breakpointPositions.begin() + (it - list.begin()));
    p->breakpointConditions.erase(p->breakpointConditions.begin() + (it - list.begin()));
    list.erase(it);
  } else {
    auto at = std::find_if(list.begin(), list.end(), [&](uint16_t v) { return v <= index; });
    const auto offset = at - list.begin();
    list.insert(at, static_cast<uint16_t>(index));
    p->breakpointPositions.insert(p->breakpointPositions.begin() + offset, ProgramStepAt(p, index));
    p->breakpointConditions.insert(p->breakpointConditions.begin() + offset, BreakpointCondition{});
  }
  p->modified = p->otherChanges = p->breakpointsChanged = true;
  p->breakpointsSaved = false;
  NotifyPost(kChannelStep, static_cast<uint32_t>(index));
  return ERR_NONE;
}

void ProgramClearBreakpoints(Program* p) {
  p->breakpoints.clear();
  p->breakpointPositions.clear();
  p->breakpointConditions.clear();
  p->hasBreakpoints = true;
  p->modified = p->otherChanges = p->breakpointsChanged = true;
  p->breakpointsSaved = false;
  NotifyPost(kChannelSteps, 0);
}

namespace {

// Where in the list the breakpoint at position is, -1 when there is none.
int BreakpointSlot(const Program* p, uint32_t position) {
  const auto& at = p->breakpointPositions;
  if (at.empty()) return -1;
  auto it = std::find(at.begin(), at.end(), position);
  if (it != at.end()) return static_cast<int>(it - at.begin());
  // An ELSEIF's breakpoint also stops where a false IF enters its embedded IF.
  if (position < p->codeAt + kEmbeddedIfAt || p->data[position - kEmbeddedIfAt] != step::kElseIf) return -1;
  it = std::find(at.begin(), at.end(), position - kEmbeddedIfAt);
  return it != at.end() ? static_cast<int>(it - at.begin()) : -1;
}

}  // namespace

bool ProgramIsBreakpoint(const Program* p, uint32_t position) { return BreakpointSlot(p, position) >= 0; }

std::vector<uint16_t> ProgramBreakpoints(const Program* p) { return p->breakpoints; }

BreakpointCondition ProgramBreakpointCondition(const Program* p, int index) {
  const auto it = std::find(p->breakpoints.begin(), p->breakpoints.end(), index);
  const size_t slot = static_cast<size_t>(it - p->breakpoints.begin());
  return it != p->breakpoints.end() && slot < p->breakpointConditions.size() ? p->breakpointConditions[slot]
                                                                             : BreakpointCondition{};
}

Status ProgramSetBreakpoint(Program* p, int index, const BreakpointCondition& condition) {
  if (index < 0 || index >= ProgramStepCount(p) || !BreakpointConditionValid(condition)) return ERR_DB_INDEX;
  ProgramLoadBreakpoints(p);
  if (std::find(p->breakpoints.begin(), p->breakpoints.end(), index) == p->breakpoints.end()) {
    const Status status = ProgramToggleBreakpoint(p, index);
    if (status) return status;
  }
  p->breakpointConditions.resize(p->breakpoints.size());
  const size_t slot = static_cast<size_t>(std::find(p->breakpoints.begin(), p->breakpoints.end(), index) -
                                          p->breakpoints.begin());
  if (p->breakpointConditions[slot] == condition) return ERR_NONE;
  p->breakpointConditions[slot] = condition;
  p->modified = p->otherChanges = p->breakpointsChanged = true;
  p->breakpointsSaved = false;
  NotifyPost(kChannelStep, static_cast<uint32_t>(index));
  return ERR_NONE;
}

bool ProgramBreakpointStops(Program* p, uint32_t position) {
  const int slot = BreakpointSlot(p, position);
  if (slot < 0) return false;
  if (static_cast<size_t>(slot) >= p->breakpointConditions.size()) return true;
  return BreakpointConditionHolds(p->breakpointConditions[static_cast<size_t>(slot)], p);
}

// ---------------------------------------------------------------------------
// Label table

Status ProgramBuildLabelTable(Program* p) {
  try {
    // Symbols that no LABEL step carries keep kNoPosition. Build the table again after the step
    // code changes, since a reparse leaves it alone.
    p->labels.assign(static_cast<size_t>(p->symbolCount), kNoPosition);
  } catch (const std::bad_alloc&) {
    return ERR_DB_MEMORY;
  }
  for (uint32_t at = p->codeAt; at < ProgramEndMarker(p); at = ProgramNextStep(p, at)) {
    if (p->data[at] != step::kLabel) continue;
    const uint8_t symbol = p->data[at + 1];
    // A symbol number beyond the table is skipped. When several LABEL steps carry the same symbol,
    // the last one wins.
    if (symbol < p->symbolCount) p->labels[symbol] = at;
  }
  return ERR_NONE;
}

uint32_t ProgramLabelTarget(const Program* p, int symbol) {
  // Before the table is built it is empty, so every symbol gives kNoPosition.
  if (symbol < 0 || static_cast<size_t>(symbol) >= p->labels.size()) return kNoPosition;
  return p->labels[static_cast<size_t>(symbol)];
}

// ---------------------------------------------------------------------------
// For the editing operations

uint8_t* ProgramMutableBytes(Program* p) {
  // Counted when the pointer is handed out, not when bytes are written, so fetch it anew for each
  // edit. The caller also has to reparse and mark the program modified.
  ++p->generation;
  return p->data;
}

uint32_t ProgramGeneration(const Program* p) { return p->generation; }

// Invalidates pointers obtained earlier and leaves the parsed tables as they were, so the caller
// must complete the edit and reparse before using positions.
Status ProgramResizeRecord(Program* p, uint32_t size) {
  if (ProgramIsReadOnly(p)) return ERR_DB_READ_ONLY;
  ++p->generation;
  HandleUnlock(p->record);
  RecordRelease(p->db, 0, true);
  Status status = RecordResize(p->db, 0, size);
  // Taken again whether or not the resize worked, so that after a failed resize the program can
  // still hold its record and be closed normally.
  p->record = RecordGet(p->db, 0);
  p->data = p->record ? static_cast<uint8_t*>(HandleLock(p->record)) : nullptr;
  p->size = p->record ? HandleSize(p->record) : 0;
  // The resize's own error takes precedence; a failed relock gets the store's error or, if there
  // is none, a memory error.
  if (!status && !p->data) status = StoreLastError() ? StoreLastError() : ERR_DB_MEMORY;
  return status;
}

// Without this mark, ProgramClose neither updates an older version stamp nor releases the record
// as changed.
void ProgramMarkModified(Program* p) { p->modified = true; }
