// Every change to a program record: one edit primitive that keeps the header
// counts, the text tables and the record size right, and the step operations
// the editor offers on top of it.
#pragma once

#include <cstdint>
#include <string>

#include "programs/program.h"

enum class EditKind {
  kSetFlags,       // where: the 16-bit value
  kSetVersion,     // where: the 16-bit value
  kInsertStep,     // bytes, length; where: step index (past the end appends)
  kDeleteStep,     // length; where: step index
  kOverwrite,      // bytes, length; where: record position
  kAppendSymbol,   // bytes: text with its terminator
  kDeleteSymbol,   // where: symbol index
  kReplaceSymbol,  // bytes: text with terminator; where: symbol index
  kAppendString,
  kDeleteString,
  kReplaceString,
};

// Refuses, leaving the record as it was: alert 3000 and ERR_DB_MEMORY when
// the record would pass 65,535 bytes or the code 32,767; alert 3001 (3002)
// and ERR_DB_MEMORY for a 255th symbol (string); ERR_DB_READ_ONLY on a
// read-only program; ERR_DB_INDEX for a place that does not exist.
Status ProgramEdit(Program* program, EditKind kind, const uint8_t* bytes, uint32_t length, uint32_t where);

Status ProgramInsertStep(Program* program, int index, uint8_t code);
// A one-byte step whose code names no operation (from 164 up to 254), as
// files made elsewhere hold them; a text keeps it as "#N" so that it reads
// back to the same byte. ERR_DB_INDEX for any other code.
Status ProgramInsertUnknownStep(Program* program, int index, uint8_t code);
Status ProgramDuplicateStep(Program* program, int index);
Status ProgramDeleteStep(Program* program, int index);
Status ProgramMoveStep(Program* program, int from, int to);
// A block of count steps from first on: deleted (from the last, so a text
// another step still names stays), or moved to stand before the step at `to`
// (an index of the program as it is before the move; inside the block or just
// past it the block stays). The block keeps its order; its steps end at
// [to, to + count) when moved up, [to - count, to) when moved down.
Status ProgramDeleteSteps(Program* program, int first, int count);
Status ProgramMoveSteps(Program* program, int first, int count, int to);
// Gives the step at index another operation in its place, keeping what of
// its operands the new one has too: the register (and the store operation,
// the action) among STO, RCL, DECR and INCR; the condition among IF, ELSEIF,
// EXIT IF, CONTINUE IF and SKIP IF; the text among SHOW, PROMPT* and PROMPT;
// the label among GOSUB, GOTO and ON ERROR; the flag between SETF and CLRF.
// Only that step changes: an IF or LOOP made so brings no closer. The same
// code changes nothing.
Status ProgramReplaceStep(Program* program, int index, uint8_t code);
// Puts a whole program record back as it was at some earlier moment (the
// editor's undo): the bytes replace the record, which is read again, and the
// rows are told that every step may have changed. ERR_DB_READ_ONLY on a
// read-only program; ERR_DB_INDEX for bytes shorter than a header or longer
// than a record; on a failure to read them the old record stays.
Status ProgramReplaceRecord(Program* program, const uint8_t* bytes, uint32_t size);

Status ProgramSetRegister(Program* program, int index, uint8_t operand);
Status ProgramSetStoreOp(Program* program, int index, uint8_t op);
Status ProgramSetCondition(Program* program, int index, uint8_t condition);
Status ProgramSetAction(Program* program, int index, uint8_t action);
Status ProgramSetFlagOperand(Program* program, int index, uint8_t flag);
Status ProgramSetLabelRef(Program* program, int index, uint8_t symbol);
Status ProgramSetLabelButton(Program* program, int index, uint8_t position);
Status ProgramSetLabelName(Program* program, int index, const std::u16string& text);
Status ProgramSetString(Program* program, int index, const std::u16string& text);
// text is the constant as the user sees it; it is stored with "." as the
// point and "," for grouping.
Status ProgramSetConstant(Program* program, int index, double value, const std::u16string& text);

// A new function set "nbrQProg N" in folder 0 (a unique name, at most 19
// characters) holding "label  FUN1" and "return", opened read-write.
Status ProgramCreate(Program** program);
// Forgets the counter of new programs (tests).
void ProgramCreateReset();

// The text kept for a user's text: the low byte of each character, at most 30.
std::string ProgramNarrow(const std::u16string& text);
