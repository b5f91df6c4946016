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
