#include "programs/validator.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/alerts.h"
#include "programs/program_edit.h"
#include "programs/step_codec.h"

namespace {

// Entries stay in program order, which Target relies on when it searches forwards or backwards.
// Positions count from the start of the record, not of the code.
struct Entry {
  int step;           // step index (an ELSEIF's embedded IF shares the ELSEIF's)
  uint32_t position;  // for an embedded IF: four bytes into the ELSEIF
  int level;
  uint8_t code;       // the embedded IF is recorded as IF
  bool embedded;
};

struct Failure {
  Status status;
  int step;
};

}  // namespace

uint16_t ValidationAlert(Status status) {
  switch (status) {
    case ERR_PROG_MISSING_ELSE: return 3003;
    case ERR_PROG_MISSING_END: return 3004;
    case ERR_PROG_ELSE_PLACE: return 3005;
    case ERR_PROG_CONTINUE_PLACE: return 3006;
    case ERR_PROG_EXIT_PLACE: return 3007;
    case ERR_PROG_TOO_MANY_ENDS: return 3008;
    case ERR_PROG_GOTO_NOT_SET: return 3009;
    default: return 0;
  }
}

namespace {

// A range test, so these codes must stay contiguous, with kIf lowest and kIncr highest.
bool IsStructured(uint8_t code) {
  return (code >= step::kIf && code <= step::kIncr);  // IF, ELSEIF, ELSE, ENDIF, LOOP, EXIT IF, CONTINUE IF, END LOOP, DECR, INCR
}

// First pass: the table of structured steps with their nesting levels.
Failure Collect(Program* p, std::vector<Entry>* table, int* finalLevel) {
  const uint8_t* data = ProgramRecordBytes(p);
  const uint32_t end = ProgramEndMarker(p);
  int level = 0, index = 0;
  for (uint32_t at = ProgramCodeStart(p); at < end;) {
    const uint8_t code = data[at];
    if (code == step::kIf || code == step::kLoop) {
      ++level;
      table->push_back({index, at, level, code, false});
    } else if (code == step::kEndIf || code == step::kEndLoop) {
      table->push_back({index, at, level, code, false});
      // The END is recorded before the level drops, so it shares the level of the step that opened
      // the block. IF, ENDIF, ENDIF takes the level to 1, 0, -1 and fails at step 2.
      if (--level < 0) return {ERR_PROG_TOO_MANY_ENDS, index};
    } else if (code == step::kElseIf) {
      // Recorded as an ELSE, then as an IF at the same level and index.
      table->push_back({index, at, level, code, false});
      table->push_back({index, at + kEmbeddedIfAt, level, step::kIf, true});
    } else if (IsStructured(code)) {
      table->push_back({index, at, level, code, false});
    } else if ((code == step::kGoto || code == step::kGosub) && data[at + 1] == kNoIndex) {
      // ON ERROR is absent from this test, so it may carry kNoIndex, while GOTO and GOSUB may not.
      return {ERR_PROG_GOTO_NOT_SET, index};
    } else if ((code == step::kGoto || code == step::kGosub || code == step::kOnError) && data[at + 1] != kNoIndex &&
               data[at + 1] >= ProgramSymbolCount(p)) {
      return {ERR_PROG_GOTO_NOT_SET, index};  // names a label text the record does not hold
    }
    at += static_cast<uint32_t>(ProgramStepLength(code));
    ++index;
  }
  *finalLevel = level;
  return {ERR_NONE, -1};
}

// Where the entry's jump goes, or a failure.
Failure Target(const Program* p, const std::vector<Entry>& t, size_t i, uint32_t* target) {
  const Entry& e = t[i];
  const uint8_t* data = ProgramRecordBytes(p);
  auto sameLevelAfter = [&](auto accept) -> int {
    for (size_t j = i + 1; j < t.size(); ++j)
      if (t[j].level == e.level && !t[j].embedded && accept(t[j].code)) return static_cast<int>(j);
    return -1;
  };
  const uint8_t action = (e.code == step::kDecr || e.code == step::kIncr) ? data[e.position + 2] : 0;
  switch (e.code) {
    case step::kIf: {
      int j = sameLevelAfter([](uint8_t c) { return c == step::kElse || c == step::kEndIf || c == step::kElseIf; });
      if (j < 0) return {ERR_PROG_MISSING_ELSE, e.step};
      // An IF at 10 with an ELSEIF at 30 gets target 34, the embedded IF, so the chain continues
      // there. An ELSE or ENDIF is stepped over.
      const Entry& f = t[static_cast<size_t>(j)];
      *target = f.code == step::kElseIf ? f.position + kEmbeddedIfAt
                                        : f.position + static_cast<uint32_t>(ProgramStepLength(f.code));
      return {ERR_NONE, -1};
    }
    case step::kElseIf: {
      int j = sameLevelAfter([](uint8_t c) { return c == step::kEndIf; });
      if (j < 0) return {ERR_PROG_MISSING_END, e.step};
      *target = t[static_cast<size_t>(j)].position;
      return {ERR_NONE, -1};
    }
    case step::kElse: {
      int j = sameLevelAfter([](uint8_t c) { return c == step::kEndIf || c == step::kElse || c == step::kElseIf; });
      if (j < 0) return {ERR_PROG_MISSING_END, e.step};
      // A second ELSE, or an ELSEIF, ahead of the ENDIF fails here, and the step reported is the
      // earlier ELSE.
      if (t[static_cast<size_t>(j)].code != step::kEndIf) return {ERR_PROG_ELSE_PLACE, e.step};
      *target = t[static_cast<size_t>(j)].position;
      return {ERR_NONE, -1};
    }
    case step::kExitIf:
    case step::kDecr:
    case step::kIncr:
      // Action 1 shares the search of EXIT IF; action 2 falls through to that of CONTINUE IF.
      if (e.code == step::kExitIf || action == 1) {
        int j = sameLevelAfter([](uint8_t c) { return c == step::kEndLoop; });
        if (j < 0) return {ERR_PROG_EXIT_PLACE, e.step};
        *target = t[static_cast<size_t>(j)].position + static_cast<uint32_t>(ProgramStepLength(step::kEndLoop));
        return {ERR_NONE, -1};
      }
      if (action != 2) {  // no action, or skip: the offset names the step itself
        *target = e.position;
        return {ERR_NONE, -1};
      }
      [[fallthrough]];
    case step::kEndLoop:
    case step::kContinueIf:
      // The test runs before the decrement, so the unsigned index starts at i - 1 and stops after
      // 0 without wrapping.
      for (size_t j = i; j-- > 0;) {
        if (t[j].level == e.level && t[j].code == step::kLoop) {
          *target = t[j].position;
          return {ERR_NONE, -1};
        }
      }
      return {ERR_PROG_CONTINUE_PLACE, e.step};
    default:
      return {ERR_NONE, -1};
  }
}

}  // namespace

ValidationResult ProgramValidate(Program* p, bool showAlerts) {
  if (ProgramIsReadOnly(p)) return {ERR_NONE, -1};
  // Only what differs is written: a program that was right already leaves the
  // editor unchanged, and its file is not written again.
  const auto setUnvalidated = [p](bool on) {
    const uint16_t flags = ProgramFlags(p);
    const uint16_t wanted = on ? flags | kProgUnvalidated : flags & ~kProgUnvalidated;
    if (wanted != flags) ProgramSetFlags(p, wanted);
  };

  std::vector<Entry> table;
  try {
    table.reserve(ProgramCodeLength(p) / 6 + 25);
  } catch (const std::bad_alloc&) {
    setUnvalidated(true);
    if (showAlerts) AlertShow(nullptr, 5000);
    return {ERR_DB_MEMORY, -1};
  }

  int finalLevel = 0;
  Failure failure = Collect(p, &table, &finalLevel);
  if (!failure.status) {
    for (size_t i = 0; i < table.size() && !failure.status; ++i) {
      const Entry& e = table[i];
      if (e.code == step::kEndIf || e.code == step::kLoop) continue;
      uint32_t target = 0;
      failure = Target(p, table, i, &target);
      if (failure.status) break;
      // The embedded IF's offset sits in its own bytes 4-5 (the ELSEIF's 8-9).
      const uint32_t at = e.position + static_cast<uint32_t>(e.embedded ? 4 : JumpOffsetAt(e.code));
      uint8_t offset[2];
      WriteOffset(offset, static_cast<int16_t>(static_cast<int64_t>(target) - e.position));
      if (std::memcmp(ProgramRecordBytes(p) + at, offset, 2) != 0) ProgramEdit(p, EditKind::kOverwrite, offset, 2, at);
    }
  }
  if (!failure.status && finalLevel > 0) failure = {ERR_PROG_MISSING_END, -1};
  setUnvalidated(failure.status != ERR_NONE);
  if (!failure.status) return {ERR_NONE, -1};
  if (showAlerts && AlertShow(nullptr, ValidationAlert(failure.status)) == kAlertOk)
    return {ERR_PROG_ACCEPTED_INVALID, failure.step};
  return {failure.status, failure.step};
}
