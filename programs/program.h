// A program: record 0 of a function set (a record database of type FUNS and
// creator nbrQ), with its variables in record 1 and its breakpoints in the
// application-info block. The Program object reads and changes it in memory;
// the database is written back when the program is closed.
//
// Layout of the program record (big-endian): flags, format version, code
// length L, symbol count S, string count T, two reserved bytes, a
// zero-terminated internal name, L bytes of step code, the end marker 0xFF,
// then S symbol texts and T string texts, each zero-terminated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db_store.h"
#include "platform/memory.h"
#include "platform/prefs.h"
#include "platform/status.h"
#include "programs/breakpoint_condition.h"

constexpr uint32_t kFunctionSetType = FourCC("FUNS");
constexpr uint32_t kFunctionSetCreator = FourCC("nbrQ");
constexpr const char16_t* kBuiltInFunctionSet = u"nbrQNumbrel Pro";

constexpr uint16_t kProgramVersion = 0x2500;
constexpr uint16_t kProgUnvalidated = 0x0001;
constexpr uint16_t kProgFullStack = 0x0004;
constexpr uint16_t kProgUpgraded = 0x0008;

constexpr uint32_t kProgramMaxRecord = 65535;
constexpr uint32_t kProgramMaxCode = 32767;
constexpr int kProgramMaxTexts = 254;
constexpr int kProgramTextMax = 30;  // characters kept of a symbol or string
constexpr uint32_t kProgramHeaderSize = 12;

constexpr Status ERR_PROG_IN_USE = 0x20000034;
constexpr Status ERR_PROG_MISSING_END = 0x20000035;
constexpr Status ERR_PROG_ELSE_PLACE = 0x20000036;
constexpr Status ERR_PROG_GOTO_NOT_SET = 0x20000037;
constexpr Status ERR_PROG_MISSING_ELSE = 0x20000038;
constexpr Status ERR_PROG_EXIT_PLACE = 0x20000039;
constexpr Status ERR_PROG_CONTINUE_PLACE = 0x2000003A;
constexpr Status ERR_PROG_TOO_MANY_ENDS = 0x2000003B;
constexpr Status ERR_PROG_INCOMPATIBLE = 0x2000003C;
constexpr Status ERR_PROG_UNVALIDATED = 0x2000003D;
constexpr Status ERR_PROG_ACCEPTED_INVALID = 0x20000040;

constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

struct Program;

// Opens record 0 of an open database: mode 3 takes it for editing, mode 1 only
// looks at it. ERR_PROG_INCOMPATIBLE for an unknown version; ERR_DB_CORRUPT
// for a record whose counts, texts or steps do not fit inside it. On failure
// nothing stays taken and the caller still owns the database.
Status ProgramOpen(OpenDatabase* db, uint16_t mode, Program** program);
// Finds a function set by database name (folder 0 first, then every folder's
// FUNS/nbrQ databases by header name), opens it and the program.
// ERR_DB_NOT_FOUND when there is none.
Status ProgramOpenByName(const std::u16string& name, uint16_t mode, Program** program);
// Writes the breakpoints back, releases the record, closes the database and
// frees the program. Returns the database's close status (a failed write-back
// leaves the file as it was).
Status ProgramClose(Program* program);
// Writes the program to its file now and keeps it open; afterwards it has no
// changes. On failure (DbSave's statuses) the program is still open, as it
// was, and the file as it was. Nothing is written when nothing changed,
// unless the database was marked modified.
Status ProgramSave(Program* program);
// The same into a new function set of that database name beside the file
// (DbSaveAs), which is the program's file from then on; the old file is
// left as it is.
Status ProgramSaveAs(Program* program, const std::u16string& name);
// Closes without writing anything back.
void ProgramDiscard(Program* program);
// Closes a program that was loaded for running. A run changes only the
// variables (and the debugger the breakpoints), while the file may have been
// given another program meanwhile (an import, the editor, another process's
// run): so only the variables this program stored or cleared go back, each
// merged into the file as it is now, in one turn at the file's lock
// (host/sys/file_lock.h), and the breakpoints only while the file still holds
// the program they name. An older copy of the program is never written, and a
// file that went away stays away. Released whatever happens. 0 when nothing
// needed writing or it was written; else nothing was written: ERR_DB_IN_USE
// (the wait for the lock was given up), ERR_DB_NO_FILE, ERR_DB_CHANGED (no
// longer a function set), DbOpen's and DbClose's failures, with errno telling
// the system's reason where there is one.
Status ProgramCloseRun(Program* program);
// True when the file does not hold what the program holds: the program record
// differs from the one read or last saved, or the variables or breakpoints
// were changed since. Edits that put the same bytes back are no change.
bool ProgramHasChanges(const Program* program);

struct ProgramInfoResult {
  uint16_t folder;
  uint32_t id;
  std::u16string name;
};
// The name is the file's header name; while the file cannot be read (another
// program deleted it), the one it was read with.
ProgramInfoResult ProgramInfo(const Program* program);
OpenDatabase* ProgramDatabase(const Program* program);
bool ProgramIsReadOnly(const Program* program);
bool ProgramIsModified(const Program* program);

// The display name of a database name: without its first four characters when
// it contains "nbrQ".
std::u16string ProgramDisplayName(const std::u16string& databaseName);
// The program's own name as the user gave it, for texts and messages: the
// file's name when the header agrees with it, else the header's (a file given
// another name, as numbrel-cli import -o other.pdb writes, keeps the
// program's name there); without the "nbrQ" of the database name.
std::u16string ProgramOwnName(const Program* program);

// ---- Reading ----
// Positions are byte offsets into the program record.
const uint8_t* ProgramRecordBytes(const Program* program);
uint32_t ProgramRecordSize(const Program* program);
uint32_t ProgramCodeStart(const Program* program);
uint32_t ProgramEndMarker(const Program* program);
uint16_t ProgramCodeLength(const Program* program);
int ProgramSymbolCount(const Program* program);
int ProgramStringCount(const Program* program);
uint16_t ProgramVersion(const Program* program);

uint32_t ProgramStepAt(Program* program, int index);  // the end marker past the last step
int ProgramStepIndex(Program* program, uint32_t position);
int ProgramStepCount(Program* program);
uint32_t ProgramNextStep(const Program* program, uint32_t position);
// Changes whenever the step code may have changed (an edit, a reparse, the
// record moved): what was derived from the code before is stale.
uint32_t ProgramGeneration(const Program* program);
bool ProgramIsStepStart(const Program* program, uint32_t position);
// A step start, or the IF embedded in an ELSEIF (where a false IF goes on).
bool ProgramIsRunPosition(const Program* program, uint32_t position);
// Where the jump offset of the step (or embedded IF) at position points, or
// kNoPosition when it has none or the target is not a run position or the end
// marker.
uint32_t ProgramJumpTarget(const Program* program, uint32_t position);

uint16_t ProgramFlags(const Program* program);  // with the reading rule of old versions
void ProgramSetFlags(Program* program, uint16_t flags);

// Texts widened one byte to one character; empty for an index out of range.
std::u16string ProgramSymbolText(const Program* program, int index);
std::u16string ProgramStringText(const Program* program, int index);
// Every symbol text in index order, then "<not set>".
std::vector<std::u16string> ProgramLabelNames(const Program* program);

// ---- Variables (record 1) ----
double ProgramGetVariable(Program* program, int n);
Status ProgramSetVariable(Program* program, int n, double value);
Status ProgramClearVariables(Program* program);

// ---- Breakpoints (application-info block) ----
Status ProgramLoadBreakpoints(Program* program);
Status ProgramToggleBreakpoint(Program* program, int index);
void ProgramClearBreakpoints(Program* program);
bool ProgramIsBreakpoint(const Program* program, uint32_t position);
std::vector<uint16_t> ProgramBreakpoints(const Program* program);
// The condition of the step's breakpoint (BreakOn::kAlways for a plain one or
// for a step without a breakpoint).
BreakpointCondition ProgramBreakpointCondition(const Program* program, int index);
// Sets the step's breakpoint, adding it when the step has none, with that
// condition (kAlways: plain). ERR_DB_INDEX for an index no step has, or a
// condition that is not valid.
Status ProgramSetBreakpoint(Program* program, int index, const BreakpointCondition& condition);
// Whether a run under breakpoints stops before the step at position: it has a
// breakpoint (an ELSEIF's counts for its embedded IF) whose condition holds.
bool ProgramBreakpointStops(Program* program, uint32_t position);

// ---- Running ----
Status ProgramBuildLabelTable(Program* program);
// The position of the LABEL step carrying the symbol, or kNoPosition.
uint32_t ProgramLabelTarget(const Program* program, int symbol);

// ---- For the editing operations ----
// Re-reads the header and the step and text tables after the record changed.
Status ProgramReparse(Program* program);
// The same after `removed` bytes at position were replaced by `inserted` ones
// and the header counts were adjusted: a change of whole steps or among the
// texts is followed without walking the rest of the code, so an edit costs
// what it changes; any other change is re-read whole.
Status ProgramReparseSplice(Program* program, uint32_t position, uint32_t removed, uint32_t inserted);
uint8_t* ProgramMutableBytes(Program* program);
// count whole steps were inserted at index (count > 0) or removed from index
// on (count < 0): each breakpoint stays with its step, a removed step's goes
// with it. The list stored with the program is read first, so that it is
// written back as it now stands.
void ProgramBreakpointsFollowSteps(Program* program, int index, int count);
// Resizes the record (unlocking and relocking it); the data may move.
Status ProgramResizeRecord(Program* program, uint32_t size);
void ProgramMarkModified(Program* program);
