/*
 * Changes a program record in memory and creates new programs. Changes to steps, operands and
 * texts come down to ProgramEdit, which checks the limits, splices the bytes, adjusts the header
 * count and has the tables re-read; only ProgramReplaceRecord swaps the record whole. The step
 * functions above it keep the index bytes inside steps in line with the text tables and post a
 * notification once the record is consistent again. An edit can move both the record and the steps
 * in it, so positions and pointers are looked up afresh from the step index after each one.
 */
#include "programs/program_edit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "host/sys/byte_order.h"
#include "platform/alerts.h"
#include "programs/constant_text.h"
#include "programs/step_codec.h"

namespace {

// Numbers the names tried by ProgramCreate; it counts calls, including those that fail.
int g_created = 0;

// An index equal to the count gives the place just past the last text, which is where an append
// goes. Strings lie behind all symbols: with 2 symbols, string 1 is reached by skipping 3 texts.
uint32_t TextStart(const Program* p, bool symbols, int index) {
  // Texts follow one another: find the start by walking from the first.
  const uint8_t* data = ProgramRecordBytes(p);
  uint32_t at = ProgramEndMarker(p) + 1;
  const int skip = symbols ? index : ProgramSymbolCount(p) + index;
  for (int i = 0; i < skip; ++i) at += static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(data + at))) + 1;
  return at;
}

// Counts the terminating zero, so "FUN1" gives 5 and an empty text gives 1.
uint32_t TextLength(const Program* p, uint32_t at) {
  return static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(ProgramRecordBytes(p) + at))) + 1;
}

// Replaces removeLength bytes at `at` by the given bytes, resizing the record.
Status Splice(Program* p, uint32_t at, uint32_t removeLength, const uint8_t* insert, uint32_t insertLength) {
  const uint32_t oldSize = ProgramRecordSize(p);
  const uint32_t newSize = oldSize - removeLength + insertLength;
  std::vector<uint8_t> copy(insert, insert + insertLength);  // the source may live in the record
  // A growing record is resized before the tail moves, so that there is room for it. A shrinking
  // one is resized last, or the tail would be cut off before it had moved down. If growing fails,
  // the record is still as it was.
  if (newSize > oldSize) {
    if (Status s = ProgramResizeRecord(p, newSize)) {
      ErrorAlert(5000, s);
      return s;
    }
  }
  uint8_t* data = ProgramMutableBytes(p);
  // The tail's old and new places can overlap, hence memmove. Inserting 2 bytes at 13 into a
  // 14-byte record moves the single byte at 13 to 15.
  std::memmove(data + at + insertLength, data + at + removeLength, oldSize - at - removeLength);
  if (insertLength) std::memcpy(data + at, copy.data(), insertLength);
  if (newSize < oldSize) {
    if (Status s = ProgramResizeRecord(p, newSize)) return s;
  }
  return ERR_NONE;
}

// The sum is cut to 16 bits, so a negative delta works as a subtraction: 3 with -1 gives 2. The
// data pointer is fetched here because Splice may have moved the record.
void AddToField(Program* p, uint32_t offset, int delta) {
  uint8_t* data = ProgramMutableBytes(p);
  bytes::PutBE16(data + offset, static_cast<uint16_t>(bytes::GetBE16(data + offset) + delta));
}

// Does no range check: for an index past the last step it would read from the end marker on, so
// callers test StepExists first.
uint8_t StepByte(Program* p, int index, int offset) { return ProgramRecordBytes(p)[ProgramStepAt(p, index) + offset]; }

bool StepExists(Program* p, int index) { return index >= 0 && index < ProgramStepCount(p); }

// For this edit kind the last argument is a byte offset into the record, not a step index.
Status Overwrite(Program* p, uint32_t position, const uint8_t* bytes, uint32_t length) {
  return ProgramEdit(p, EditKind::kOverwrite, bytes, length, position);
}

// The value is stored unchecked, and the step must be long enough to have a byte at this offset.
// Listeners hear of the one step, and only when the write succeeded.
Status SetStepByte(Program* p, int index, int offset, uint8_t value) {
  if (!StepExists(p, index)) return ERR_DB_INDEX;
  Status s = Overwrite(p, ProgramStepAt(p, index) + static_cast<uint32_t>(offset), &value, 1);
  if (!s) NotifyPost(kChannelStep, static_cast<uint32_t>(index));
  return s;
}

std::vector<uint8_t> WithTerminator(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Removes a string no step names any more, renumbering the later ones.
Status DropString(Program* p, uint8_t removed) {
  // The first pass changes nothing, so ERR_PROG_IN_USE leaves the table and all indexes as they
  // were. This covers steps that share one string.
  for (int i = 0, n = ProgramStepCount(p); i < n; ++i) {
    uint32_t at = ProgramStepAt(p, i);
    uint8_t code = ProgramRecordBytes(p)[at];
    if (HasStringIndex(code) && ProgramRecordBytes(p)[at + 1] == removed) return ERR_PROG_IN_USE;
  }
  for (int i = 0, n = ProgramStepCount(p); i < n; ++i) {
    uint32_t at = ProgramStepAt(p, i);
    uint8_t code = ProgramRecordBytes(p)[at];
    // In a one-byte step this is already the next step's code or the end marker. The read stays
    // inside the record, and the value counts only after HasStringIndex.
    uint8_t index = ProgramRecordBytes(p)[at + 1];
    if (HasStringIndex(code) && index != kNoIndex && index > removed) {
      uint8_t lowered = static_cast<uint8_t>(index - 1);
      // Indexes are lowered before the text itself goes, so between here and the delete below they
      // run one ahead of the table. Operand writes leave the step count alone, so n stays right.
      Overwrite(p, at + 1, &lowered, 1);
    }
  }
  return ProgramEdit(p, EditKind::kDeleteString, nullptr, 0, removed);
}

// Removes a symbol: every step naming it loses its label, later ones move down.
Status DropSymbol(Program* p, uint8_t removed) {
  for (int i = 0, n = ProgramStepCount(p); i < n; ++i) {
    uint32_t at = ProgramStepAt(p, i);
    uint8_t code = ProgramRecordBytes(p)[at];
    uint8_t index = ProgramRecordBytes(p)[at + 1];
    if (!HasSymbolIndex(code) || index == kNoIndex) continue;
    // With symbol 2 removed, a step naming 2 gets kNoIndex, one naming 3 now names 2, and one
    // naming 1 is left alone.
    uint8_t changed = index == removed ? kNoIndex : index > removed ? static_cast<uint8_t>(index - 1) : index;
    if (changed != index) Overwrite(p, at + 1, &changed, 1);
  }
  return ProgramEdit(p, EditKind::kDeleteSymbol, nullptr, 0, removed);
}

// A text in its table: a new one appended when the step has none, else
// replaced in place.
Status SetText(Program* p, int index, bool symbol, const std::u16string& text) {
  const uint8_t current = StepByte(p, index, 1);
  std::vector<uint8_t> bytes = WithTerminator(ProgramNarrow(text));
  const int count = symbol ? ProgramSymbolCount(p) : ProgramStringCount(p);
  // An index beyond the table counts as no text. Replacing in place keeps the index, so other
  // steps naming the same text show the new one too; this is how a renamed label keeps its
  // references.
  if (current != kNoIndex && current < count)
    return ProgramEdit(p, symbol ? EditKind::kReplaceSymbol : EditKind::kReplaceString, bytes.data(),
                       static_cast<uint32_t>(bytes.size()), current);
  if (Status s = ProgramEdit(p, symbol ? EditKind::kAppendSymbol : EditKind::kAppendString, bytes.data(),
                             static_cast<uint32_t>(bytes.size()), 0))
    return s;
  // The appended text is last in its table, so its index is the count from before. The append is
  // refused at 254 texts, so this is at most 253 and fits the byte.
  const uint8_t added = static_cast<uint8_t>(count);
  return Overwrite(p, ProgramStepAt(p, index) + 1, &added, 1);
}

// A constant's value and its text in stored form ("." the point, "," the
// grouping), whatever the calculator's separators are.
Status SetStoredConstant(Program* p, int index, double value, const std::u16string& stored) {
  // Text goes first and value second, so a refused text leaves the old value in place. In the
  // step, byte 1 is the string index and bytes 2 to 9 are the value.
  if (!StepExists(p, index) || StepByte(p, index, 0) != step::kConstant) return ERR_DB_INDEX;
  if (Status s = SetText(p, index, false, stored)) return s;
  uint8_t bytes[8];
  WriteStepDouble(bytes, value);
  Status s = Overwrite(p, ProgramStepAt(p, index) + 2, bytes, 8);
  if (!s) NotifyPost(kChannelStep, static_cast<uint32_t>(index));
  return s;
}

// On return start is the index of the first trailing digit, or the name's length when there is
// none.
bool EndsInDigits(const std::u16string& name, size_t* start) {
  size_t i = name.size();
  while (i > 0 && name[i - 1] >= u'0' && name[i - 1] <= u'9') --i;
  *start = i;
  return i < name.size();
}

// The next name to try after a clash: trailing digits count up (65,535 wraps
// to 1), otherwise " 1" is appended; the ending is kept whole within 19.
std::u16string NextName(const std::u16string& name) {
  size_t start;
  std::u16string front, ending;
  // At most 9 digits keeps stoul within range; a longer run is treated as plain text and gets "
  // 1". Leading zeros are lost: "A007" becomes "A8".
  if (EndsInDigits(name, &start) && name.size() - start <= 9) {
    unsigned long value = std::stoul(std::string(name.begin() + static_cast<long>(start), name.end())) + 1;
    if (value > 65535) value = 1;
    std::string digits = std::to_string(value);
    front = name.substr(0, start);
    ending.assign(digits.begin(), digits.end());
  } else {
    front = name;
    ending = u" 1";
  }
  // Only the front is shortened: 18 characters followed by "9" become the first 17 followed by
  // "10", which is 19 again.
  if (front.size() + ending.size() > 19) front.resize(19 - ending.size());
  return front + ending;
}

}  // namespace

// Keeps the low byte of each character, at most 30 of them: U+0141 is stored as 0x41, and U+0100,
// whose low byte is zero, as "?".
std::string ProgramNarrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (out.size() == static_cast<size_t>(kProgramTextMax)) break;
    uint8_t low = static_cast<uint8_t>(c & 0xFF);
    out += static_cast<char>(low ? low : '?');  // a zero byte would end the text early
  }
  return out;
}

// The meaning of where depends on the kind: a step index for inserting and deleting steps, a byte
// offset for overwriting, a text index for deleting and replacing texts, the new value for flags
// and version; appending ignores it. The bytes may point into the record itself. No notification
// is posted here, that is left to the callers.
Status ProgramEdit(Program* p, EditKind kind, const uint8_t* bytes, uint32_t length, uint32_t where) {
  if (ProgramIsReadOnly(p)) return ERR_DB_READ_ONLY;
  ProgramMarkModified(p);
  const uint32_t size = ProgramRecordSize(p);
  uint32_t at = 0, remove = 0, insert = 0;
  uint32_t field = 0;  // header field to adjust
  int delta = 0;
  switch (kind) {
    case EditKind::kSetFlags:
    case EditKind::kSetVersion: {
      uint8_t value[2];
      // The parameter named bytes does not hide the namespace: a name before :: is looked up only
      // among namespaces and types.
      bytes::PutBE16(value, static_cast<uint16_t>(where));
      std::memcpy(ProgramMutableBytes(p) + (kind == EditKind::kSetFlags ? 0 : 2), value, 2);
      return ProgramReparse(p);
    }
    case EditKind::kInsertStep:
      if (ProgramCodeLength(p) + length > kProgramMaxCode) return ErrorAlert(3000, ERR_DB_MEMORY);
      at = ProgramStepAt(p, static_cast<int>(where));
      insert = length;
      field = 4, delta = static_cast<int>(length);
      break;
    case EditKind::kDeleteStep:
      at = ProgramStepAt(p, static_cast<int>(where));
      // The length comes from the caller and must cover whole steps. An index past the last step
      // yields the end marker, so any length above zero is refused here.
      if (at + length > ProgramEndMarker(p)) return ERR_DB_INDEX;
      remove = length;
      field = 4, delta = -static_cast<int>(length);
      break;
    case EditKind::kOverwrite: {
      if (where + length > size) return ERR_DB_INDEX;
      // Only a write over the header, the name or a step's code byte can
      // change the record's shape; operand writes (offsets, registers) cannot.
      bool shape = where < ProgramCodeStart(p) || where + length > ProgramEndMarker(p);
      // Step starts are tested before the write, while the step table still matches the bytes.
      // Writing 8 bytes of a constant's value touches no step start, so the costly re-read is
      // skipped.
      for (uint32_t i = 0; i < length && !shape; ++i) shape = ProgramIsStepStart(p, where + i);
      std::memmove(ProgramMutableBytes(p) + where, bytes, length);
      return shape ? ProgramReparse(p) : ERR_NONE;
    }
    case EditKind::kAppendSymbol:
      if (ProgramSymbolCount(p) >= kProgramMaxTexts) return ErrorAlert(3001, ERR_DB_MEMORY);
      // This is also where the first string begins, so a new symbol pushes the strings back and
      // the order symbols, then strings, holds.
      at = TextStart(p, true, ProgramSymbolCount(p));
      insert = length;
      field = 6, delta = 1;
      break;
    case EditKind::kAppendString:
      if (ProgramStringCount(p) >= kProgramMaxTexts) return ErrorAlert(3002, ERR_DB_MEMORY);
      at = TextStart(p, false, ProgramStringCount(p));
      insert = length;
      field = 8, delta = 1;
      break;
    case EditKind::kDeleteSymbol:
    case EditKind::kReplaceSymbol:
    case EditKind::kDeleteString:
    case EditKind::kReplaceString: {
      const bool symbol = kind == EditKind::kDeleteSymbol || kind == EditKind::kReplaceSymbol;
      if (static_cast<int>(where) >= (symbol ? ProgramSymbolCount(p) : ProgramStringCount(p))) return ERR_DB_INDEX;
      at = TextStart(p, symbol, static_cast<int>(where));
      remove = TextLength(p, at);
      const bool replace = kind == EditKind::kReplaceSymbol || kind == EditKind::kReplaceString;
      insert = replace ? length : 0;
      // Both assignments belong to the if. A replaced text leaves the count alone, and field 0
      // then means that no header field needs adjusting.
      if (!replace) field = symbol ? 6 : 8, delta = -1;
      break;
    }
  }
  if (size - remove + insert > kProgramMaxRecord) return ErrorAlert(3000, ERR_DB_MEMORY);
  // Taken before the splice: the difference afterwards tells the breakpoints how many steps came
  // or went, +1 for one inserted step, -1 for one deleted.
  const int stepsBefore = ProgramStepCount(p);
  if (Status s = Splice(p, at, remove, bytes, insert)) return s;
  // The header count must be right before ProgramReparseSplice, which reads the record by it.
  if (field) AddToField(p, field, delta);
  const Status s = ProgramReparseSplice(p, at, remove, insert);
  if (kind == EditKind::kInsertStep || kind == EditKind::kDeleteStep)
    ProgramBreakpointsFollowSteps(p, static_cast<int>(where), ProgramStepCount(p) - stepsBefore);
  return s;
}

namespace {

// A new step of the code with its operands at their defaults; IF and LOOP
// bring their closers when asked.
Status InsertNew(Program* p, int index, uint8_t code, bool closers) {
  if (code >= kOperationCount) return ERR_DB_INDEX;
  std::vector<uint8_t> bytes(static_cast<size_t>(ProgramStepLength(code)), 0);
  bytes[0] = code;
  // Zero would name the first text of the table, so a step without a text or label needs kNoIndex.
  if (HasStringIndex(code) || HasSymbolIndex(code)) bytes[1] = kNoIndex;
  if (code == step::kElseIf) bytes[kEmbeddedIfAt] = step::kIf;
  // An index out of range is moved to the nearest end instead of being refused.
  index = std::clamp(index, 0, ProgramStepCount(p));
  if (Status s = ProgramEdit(p, EditKind::kInsertStep, bytes.data(), static_cast<uint32_t>(bytes.size()),
                             static_cast<uint32_t>(index)))
    return s;
  if (code == step::kConstant) {
    // Stored as is: read as a text typed with the user's separators, "0.0"
    // would be stored as "0,0" where the point is a comma.
    if (Status s = SetStoredConstant(p, index, 0.0, u"0.0")) {
      // A constant without its text is not left behind: the step inserted above is taken out
      // again.
      ProgramEdit(p, EditKind::kDeleteStep, nullptr, static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(index));
      return s;
    }
  }
  // The closer lands directly behind its opener. The nested call goes no deeper, since closers
  // bring no closers of their own.
  if (closers && code == step::kIf) ProgramInsertStep(p, index + 1, step::kEndIf);
  if (closers && code == step::kLoop) ProgramInsertStep(p, index + 1, step::kEndLoop);
  NotifyPost(kChannelSteps, static_cast<uint32_t>(index));
  return ERR_NONE;
}

// The operands a step shares with others of its family.
enum class Family { kNone, kRegister, kCondition, kText, kLabelRef, kFlag };
// Steps not listed, LABEL and constants among them, are kNone, and nothing is carried over between
// them.
Family FamilyOf(uint8_t code) {
  switch (code) {
    case step::kSto: case step::kRcl: case step::kDecr: case step::kIncr: return Family::kRegister;
    case step::kIf: case step::kElseIf: case step::kExitIf: case step::kContinueIf: case step::kSkipIf:
      return Family::kCondition;
    case step::kShow: case step::kPromptOld: case step::kPrompt: return Family::kText;
    case step::kGosub: case step::kGoto: case step::kOnError: return Family::kLabelRef;
    case step::kSetFlag: case step::kClearFlag: return Family::kFlag;
    default: return Family::kNone;
  }
}

// STO keeps its operation in byte 1 and the register in byte 2; the other register steps have the
// register in byte 1.
uint8_t RegisterOf(const uint8_t* s) { return s[0] == step::kSto ? s[2] : s[1]; }

// The old step's operands onto the new one at index.
Status CarryOperands(Program* p, int index, const std::vector<uint8_t>& old, const std::u16string& text) {
  const uint8_t code = StepByte(p, index, 0);
  if (FamilyOf(code) != FamilyOf(old[0])) return ERR_NONE;
  switch (FamilyOf(code)) {
    case Family::kRegister: {
      if (Status s = ProgramSetRegister(p, index, RegisterOf(old.data()))) return s;
      if (code == step::kSto && old[0] == step::kSto) return ProgramSetStoreOp(p, index, old[1]);
      const bool counters = (code == step::kDecr || code == step::kIncr) &&
                            (old[0] == step::kDecr || old[0] == step::kIncr);
      return counters ? ProgramSetAction(p, index, old[2]) : ERR_NONE;
    }
    case Family::kCondition:
      // The condition's offset differs between step kinds, so it is read at the old step's offset
      // and ProgramSetCondition writes it at the new step's.
      return ProgramSetCondition(p, index, old[static_cast<size_t>(ConditionAt(old[0]))]);
    // The text is handed over, not the index: the new step gets a string of its own, so deleting
    // the old step can drop the old string.
    case Family::kText: return old[1] == kNoIndex ? ERR_NONE : ProgramSetString(p, index, text);
    // Label references share the symbol, so here the index itself is enough.
    case Family::kLabelRef: return ProgramSetLabelRef(p, index, old[1]);
    case Family::kFlag: return ProgramSetFlagOperand(p, index, old[1]);
    case Family::kNone: return ERR_NONE;
  }
  return ERR_NONE;
}

}  // namespace

Status ProgramInsertStep(Program* p, int index, uint8_t code) { return InsertNew(p, index, code, true); }

Status ProgramDeleteSteps(Program* p, int first, int count) {
  if (count <= 0 || !StepExists(p, first) || !StepExists(p, first + count - 1)) return ERR_DB_INDEX;
  // Runs from the back so that the indexes still to be deleted stay valid: first 2 and count 3
  // deletes 4, 3, 2. ERR_PROG_IN_USE is passed over because the step is gone by then and only its
  // string stays, for another step. Any other failure stops the loop with the later steps already
  // deleted.
  for (int i = first + count; i-- > first;)
    if (Status s = ProgramDeleteStep(p, i); s && s != ERR_PROG_IN_USE) return s;
  return ERR_NONE;
}

// The target is a gap in the numbering before the move. In ABCDE, moving 2 steps from 3 to 1 gives
// ADBCE, then ADEBC; moving 2 steps from 0 to 4 gives BCDAE, then CDABE.
Status ProgramMoveSteps(Program* p, int first, int count, int to) {
  if (count <= 0 || !StepExists(p, first) || !StepExists(p, first + count - 1)) return ERR_DB_INDEX;
  to = std::clamp(to, 0, ProgramStepCount(p));
  // A gap at either edge of the block or inside it would leave the order as it is.
  if (to >= first && to <= first + count) return ERR_NONE;
  for (int k = 0; k < count; ++k) {
    // Up: each step in turn goes below the one moved before it. Down: the
    // block's first step goes before `to` each time, after the ones before.
    const Status s = to < first ? ProgramMoveStep(p, first + k, to + k) : ProgramMoveStep(p, first, to);
    if (s) return s;
  }
  return ERR_NONE;
}

Status ProgramReplaceStep(Program* p, int index, uint8_t code) {
  if (!StepExists(p, index) || code >= kOperationCount) return ERR_DB_INDEX;
  const uint32_t at = ProgramStepAt(p, index);
  const uint8_t* s = ProgramRecordBytes(p) + at;
  if (s[0] == code) return ERR_NONE;
  // Copied out because the insertion below may move the record and leave s pointing at stale
  // memory.
  const std::vector<uint8_t> old(s, s + ProgramStepLength(s[0]));
  const std::u16string text = HasStringIndex(old[0]) ? ProgramStringText(p, old[1]) : std::u16string();
  // The new step goes in before the old one, takes its operands, and the old
  // one goes: a failure on the way takes the new one out again.
  if (Status st = InsertNew(p, index, code, false)) return st;
  if (Status st = CarryOperands(p, index, old, text)) {
    ProgramDeleteStep(p, index);
    return st;
  }
  // The insertion pushed the old step to index + 1. Deleting it also drops the text it owned, and
  // replacing a LABEL takes the label from the steps that named it.
  return ProgramDeleteStep(p, index + 1);
}

Status ProgramReplaceRecord(Program* p, const uint8_t* bytes, uint32_t size) {
  if (ProgramIsReadOnly(p)) return ERR_DB_READ_ONLY;
  if (size < kProgramHeaderSize || size > kProgramMaxRecord) return ERR_DB_INDEX;
  // Identical bytes neither mark the program modified nor notify anyone.
  if (size == ProgramRecordSize(p) && std::memcmp(bytes, ProgramRecordBytes(p), size) == 0) return ERR_NONE;
  // Kept so that a record the reparse refuses can be undone; the caller gets the first error, not
  // the outcome of the restore. The new bytes must lie outside the record, since the resize may
  // move it before they are copied.
  const std::vector<uint8_t> before(ProgramRecordBytes(p), ProgramRecordBytes(p) + ProgramRecordSize(p));
  auto put = [p](const uint8_t* from, uint32_t length) {
    if (Status s = ProgramResizeRecord(p, length)) return s;
    std::memcpy(ProgramMutableBytes(p), from, length);
    return ProgramReparse(p);
  };
  ProgramMarkModified(p);
  Status s = put(bytes, size);
  if (s) put(before.data(), static_cast<uint32_t>(before.size()));
  NotifyPost(kChannelSteps, 0);
  return s;
}

Status ProgramInsertUnknownStep(Program* p, int index, uint8_t code) {
  // Takes just the codes InsertNew refuses, except the end marker, which would end the code early.
  // Such a step is one byte long, without operands.
  if (code < kOperationCount || code == kStepEndMarker) return ERR_DB_INDEX;
  index = std::clamp(index, 0, ProgramStepCount(p));
  if (Status s = ProgramEdit(p, EditKind::kInsertStep, &code, 1, static_cast<uint32_t>(index))) return s;
  NotifyPost(kChannelSteps, static_cast<uint32_t>(index));
  return ERR_NONE;
}

Status ProgramDuplicateStep(Program* p, int index) {
  if (!StepExists(p, index)) return ERR_DB_INDEX;
  const uint32_t at = ProgramStepAt(p, index);
  const uint8_t code = ProgramRecordBytes(p)[at];
  std::vector<uint8_t> bytes(ProgramRecordBytes(p) + at, ProgramRecordBytes(p) + at + ProgramStepLength(code));
  const bool ownText = code == step::kConstant || code == step::kShow || code == step::kLabel ||
                       code == step::kPromptOld || code == step::kPrompt;
  // A copied index would make both steps share one text, so that editing one changed the other,
  // and a label would exist twice. The copy starts without a text, and only a constant gets its
  // own below. References such as GOTO keep their symbol.
  if (ownText) bytes[1] = kNoIndex;
  if (Status s = ProgramEdit(p, EditKind::kInsertStep, bytes.data(), static_cast<uint32_t>(bytes.size()),
                             static_cast<uint32_t>(index + 1)))
    return s;
  if (code == step::kConstant) {
    // The copy went in behind the original, so index is still right, but the record may have moved
    // and the position is looked up again.
    const uint32_t original = ProgramStepAt(p, index);
    const double value = ReadStepDouble(ProgramRecordBytes(p) + original + 2);
    const std::u16string text = ProgramStringText(p, ProgramRecordBytes(p)[original + 1]);
    if (Status s = SetStoredConstant(p, index + 1, value, text)) {
      ProgramEdit(p, EditKind::kDeleteStep, nullptr, static_cast<uint32_t>(bytes.size()),
                  static_cast<uint32_t>(index + 1));
      return s;
    }
  }
  NotifyPost(kChannelSteps, static_cast<uint32_t>(index + 1));
  return ERR_NONE;
}

Status ProgramDeleteStep(Program* p, int index) {
  if (!StepExists(p, index)) return ERR_DB_INDEX;
  const uint32_t at = ProgramStepAt(p, index);
  const uint8_t code = ProgramRecordBytes(p)[at];
  // Read before the edit, while the step is still there, and used only for codes that have an
  // index byte.
  const uint8_t text = ProgramRecordBytes(p)[at + 1];
  if (Status s = ProgramEdit(p, EditKind::kDeleteStep, nullptr, static_cast<uint32_t>(ProgramStepLength(code)),
                             static_cast<uint32_t>(index)))
    return s;
  Status result = ERR_NONE;
  // The step is already gone, so DropString finds only other users of the string. ERR_PROG_IN_USE
  // from here therefore means that the step was deleted and its shared string kept.
  if (HasStringIndex(code) && text != kNoIndex && text < ProgramStringCount(p)) result = DropString(p, text);
  // Only a LABEL takes its symbol with it; deleting a GOTO or GOSUB leaves the label alone.
  if (code == step::kLabel && text != kNoIndex && text < ProgramSymbolCount(p)) result = DropSymbol(p, text);
  NotifyPost(kChannelSteps, static_cast<uint32_t>(index));
  return result;
}

Status ProgramMoveStep(Program* p, int from, int to) {
  if (!StepExists(p, from)) return ERR_DB_INDEX;
  to = std::clamp(to, 0, ProgramStepCount(p));
  const uint32_t at = ProgramStepAt(p, from);
  const uint8_t code = ProgramRecordBytes(p)[at];
  const uint32_t length = static_cast<uint32_t>(ProgramStepLength(code));
  std::vector<uint8_t> bytes(ProgramRecordBytes(p) + at, ProgramRecordBytes(p) + at + length);
  // The copy is a new step and the original goes: a breakpoint moves along.
  ProgramLoadBreakpoints(p);
  const std::vector<uint16_t> marked = ProgramBreakpoints(p);
  const bool breakpoint = std::find(marked.begin(), marked.end(), from) != marked.end();
  const BreakpointCondition condition = ProgramBreakpointCondition(p, from);
  // For a moment both copies exist, so a move needs room for the step's length and can fail in a
  // program near the code limit.
  if (Status s = ProgramEdit(p, EditKind::kInsertStep, bytes.data(), length, static_cast<uint32_t>(to))) return s;
  // In ABCD, moving 3 to 1 puts the copy at 1 and pushes the original to 4. Moving 0 to 3 leaves
  // the original at 0, and once it is deleted the copy stands at 2, which is to - 1.
  const int source = to < from ? from + 1 : from;
  // Deletes through ProgramEdit, not ProgramDeleteStep, which would drop the string or symbol that
  // the copy still names.
  Status s = ProgramEdit(p, EditKind::kDeleteStep, nullptr, length, static_cast<uint32_t>(source));
  if (s == ERR_NONE && breakpoint) {
    const int moved = to <= from ? to : to - 1;
    const std::vector<uint16_t> now = ProgramBreakpoints(p);
    // When from and to are equal, the copy is the one deleted and the original keeps its
    // breakpoint, so there is nothing to set.
    if (std::find(now.begin(), now.end(), moved) == now.end()) ProgramSetBreakpoint(p, moved, condition);
  }
  NotifyPost(kChannelSteps, static_cast<uint32_t>(std::min(from, to)));
  return s;
}

Status ProgramSetRegister(Program* p, int index, uint8_t operand) {
  if (!StepExists(p, index)) return ERR_DB_INDEX;
  // A step without a register is left unchanged and counts as success.
  switch (StepByte(p, index, 0)) {
    case step::kSto: return SetStepByte(p, index, 2, operand);
    case step::kRcl: case step::kDecr: case step::kIncr: return SetStepByte(p, index, 1, operand);
    default: return ERR_NONE;
  }
}

Status ProgramSetStoreOp(Program* p, int index, uint8_t op) { return SetStepByte(p, index, 1, op); }

Status ProgramSetCondition(Program* p, int index, uint8_t condition) {
  if (!StepExists(p, index)) return ERR_DB_INDEX;
  const int at = ConditionAt(StepByte(p, index, 0));
  // A negative offset means that the step has no condition; that is no error.
  return at < 0 ? ERR_NONE : SetStepByte(p, index, at, condition);
}

// These setters check that the step exists but not its kind. The caller must know that it has the
// operand, since in a shorter step the byte belongs to whatever follows.
Status ProgramSetAction(Program* p, int index, uint8_t action) { return SetStepByte(p, index, 2, action); }
Status ProgramSetFlagOperand(Program* p, int index, uint8_t flag) { return SetStepByte(p, index, 1, flag); }
Status ProgramSetLabelRef(Program* p, int index, uint8_t symbol) { return SetStepByte(p, index, 1, symbol); }
Status ProgramSetLabelButton(Program* p, int index, uint8_t position) { return SetStepByte(p, index, 2, position); }

Status ProgramSetLabelName(Program* p, int index, const std::u16string& text) {
  if (!StepExists(p, index) || StepByte(p, index, 0) != step::kLabel) return ERR_DB_INDEX;
  const uint8_t symbol = StepByte(p, index, 1);
  Status s = ERR_NONE;
  if (text.empty()) {
    // An empty name removes the symbol altogether, and the steps that referred to it lose their
    // label.
    if (symbol != kNoIndex && symbol < ProgramSymbolCount(p)) s = DropSymbol(p, symbol);
  } else {
    s = SetText(p, index, true, text);
  }
  if (!s) NotifyPost(kChannelStep, static_cast<uint32_t>(index));
  return s;
}

Status ProgramSetString(Program* p, int index, const std::u16string& text) {
  if (!StepExists(p, index)) return ERR_DB_INDEX;
  const uint8_t code = StepByte(p, index, 0);
  // Constants are refused although they have a string: their text and value must change together,
  // as SetStoredConstant does it. Unlike a label's name, an empty text here is stored as an empty
  // string.
  if (code != step::kShow && code != step::kPrompt && code != step::kPromptOld) return ERR_DB_INDEX;
  Status s = SetText(p, index, false, text);
  if (!s) NotifyPost(kChannelStep, static_cast<uint32_t>(index));
  return s;
}

Status ProgramSetConstant(Program* p, int index, double value, const std::u16string& text) {
  return SetStoredConstant(p, index, value, ConstantStoredText(text));
}

Status ProgramCreate(Program** out) {
  *out = nullptr;
  ++g_created;
  std::string base = "nbrQProg " + std::to_string(g_created);
  std::u16string name(base.begin(), base.end());
  if (name.size() > 19) name.resize(19);
  // Free in every folder, not only in folder 0 where it is made: a set is
  // found by name, so a second one of the name would be out of reach.
  auto create = [&] {
    return DbNameTakenInAnyFolder(name) ? ERR_DB_EXISTS
                                        : DbCreate(0, name, kFunctionSetCreator, kFunctionSetType, false);
  };
  Status status = create();
  // Only a name clash is retried; any other failure ends the search at once.
  for (int tries = 0; status == ERR_DB_EXISTS && tries < 10000; ++tries) {
    name = NextName(name);
    status = create();
  }
  if (status) return status;

  const uint32_t id = DbFind(0, name);
  OpenDatabase* db = id ? DbOpen(0, id, kDbModeReadWrite) : nullptr;
  if (!db) return id ? StoreLastError() : ERR_DB_NOT_FOUND;

  // The new record: flags, version, three zero counts, FF 00, empty name, end marker.
  static const uint8_t kNewRecord[14] = {0x00, 0x04, 0x25, 0x00, 0, 0, 0, 0, 0, 0, 0xFF, 0x00, 0x00, 0xFF};
  // 14 bytes are the smallest complete record: the 12-byte header, the empty name's zero and the
  // end marker. The flags are kProgFullStack and the version is kProgramVersion.
  Handle record = DbNewHandle(db, sizeof kNewRecord);
  uint8_t* data = record ? static_cast<uint8_t*>(HandleLock(record)) : nullptr;
  uint16_t index = 0;
  if (data) {
    std::memcpy(data, kNewRecord, sizeof kNewRecord);
    HandleUnlock(record);
    status = RecordAttach(db, &index, record, nullptr);
  } else {
    status = ERR_DB_MEMORY;
  }
  if (status) {
    // The record was not attached, so it is still ours to free, before its database is closed and
    // deleted.
    if (record) HandleFree(record);
    ErrorAlert(5000, status);
    DbClose(db);
    DbDelete(0, id);
    return status;
  }

  Program* p = nullptr;
  status = ProgramOpen(db, kDbModeReadWrite, &p);
  if (!status) {
    status = ProgramInsertStep(p, 0, step::kLabel);
    if (!status) status = ProgramSetLabelName(p, 0, u"FUN1");
    if (!status) status = ProgramSetLabelButton(p, 0, 0);
    if (!status) status = ProgramInsertStep(p, 1, step::kReturn);
    // Closes even when a step above failed, because the program owns the database by now; the
    // earlier error wins over the close status.
    Status closed = ProgramClose(p);
    if (!status) status = closed;
  } else {
    // A failed ProgramOpen leaves the database with the caller.
    DbClose(db);
  }
  if (!status) {
    // The close wrote the starting steps to the file, and the caller gets a program freshly opened
    // from it.
    db = DbOpen(0, id, kDbModeReadWrite);
    status = db ? ProgramOpen(db, kDbModeReadWrite, out) : StoreLastError();
    if (status && db) DbClose(db);
  }
  // Whatever failed, no half-made function set stays behind under the name.
  if (status) DbDelete(0, id);
  return status;
}

// The next name tried is "nbrQProg 1" again; if it is still taken, ProgramCreate counts on from
// there.
void ProgramCreateReset() { g_created = 0; }
