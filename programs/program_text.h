// Programs as plain text (.nbr files): a short header, then one step per line
// in the listing text the editor shows, plus the little the listing leaves
// out (a label's key, the exact value of a constant whose text does not read
// back to it). docs/program-text.md describes the syntax.
//
// A text is read in two stages: ProgramTextParse checks every line without
// touching any program, and ProgramTextBuild then makes the program with the
// editing operations (so every limit and alert of the editor applies) and
// validates it. Texts travel as UTF-8; the record keeps 8-bit characters, so
// only U+0001 to U+00FF can be stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/program.h"

struct ProgramTextError {
  int line;             // from 1
  std::string message;  // UTF-8, says what was expected
};

// One step as the text gives it. Texts are the 8-bit characters the record keeps.
struct ProgramTextStep {
  int line = 0;
  uint8_t code = 0;
  uint8_t reg = 0;        // STO, RCL, DECR, INCR: the register operand
  uint8_t storeOp = 0;    // STO
  uint8_t condition = 0;  // IF, ELSEIF, EXIT IF, CONTINUE IF, SKIP IF
  uint8_t action = 0;     // DECR, INCR
  uint8_t flag = 0;       // SETF, CLRF
  uint8_t key = 0;        // LABEL: the keypad position, 0 for none
  // =const, SHOW, PROMPT*, PROMPT: a text is set. LABEL: the label has a name.
  // GOSUB, GOTO, ON ERROR: a label is named (false for "<not set>").
  bool hasText = false;
  std::string text;
  double value = 0;  // =const
};

struct ProgramSource {
  std::u16string name;  // the display name
  int nameLine = 0;
  bool fullStack = true;  // false: the program emulates the 4-level stack
  std::vector<ProgramTextStep> steps;
};

// The text of a program (UTF-8, one line per step, indented by block level).
// name is the display name to put in the header.
std::string ProgramToText(Program* program, const std::u16string& name);

// The lines of count steps from first on, as the text of the whole program
// has them (UTF-8, a line end after each), indented by their block level
// below the least level among them: what copying steps puts on the clipboard.
std::string ProgramStepsToText(Program* program, int first, int count);

// A label's keypad position as texts name it inside "[key ...]": the key's
// label with "f " or "g " before it for a shifted level ("7", "f 0", "ENTER"),
// or "#" and the byte for a position no key of the grid has.
std::u16string ProgramKeyText(uint8_t position);

// At most this many errors are told for a text; the rest are counted.
constexpr size_t kProgramTextErrorsKept = 20;

// Reads a whole text. False with one error per wrong line (in line order)
// when any line is wrong: the first kProgramTextErrorsKept of them, and in
// *omitted (may be null) how many more there are. Checks everything that
// needs no program: syntax, operand names, text lengths and characters, label
// names given twice or named but never given, and the room a program has:
// once the steps so far take more code, labels or texts than a program holds
// the text is refused there and read no further.
bool ProgramTextParse(const std::string& text, ProgramSource* source, std::vector<ProgramTextError>* errors,
                      size_t* omitted = nullptr);

// Replaces the steps and the stack setting of an open read-write program by
// the source's, through the editing operations, and validates it. False with
// the line of the step that could not be made (an editor limit) or that the
// validation named.
bool ProgramTextBuild(Program* program, const ProgramSource& source, ProgramTextError* error);

// Lines of steps to put into an open program (pasted steps): read as
// ProgramTextParse reads a whole text, except that no header is needed (one
// at the top is read and left out) and jumps may name the program's own
// labels as well as the text's.
bool ProgramTextParseSteps(Program* program, const std::string& text, std::vector<ProgramTextStep>* steps,
                           std::vector<ProgramTextError>* errors, size_t* omitted = nullptr);

// Inserts the steps before index (past the end: at the end) through the
// editing operations, the editor's limits holding; nothing is validated (a
// program being edited may be unfinished). A label whose name the program
// already has gets the first free name made by putting 2, 3 ... after it
// (renamed, may be null, says "OLD \u2192 NEW" for each), and the text's
// jumps to it follow it; the text's jumps to names it does not give go to
// the program's labels. False with the line of the step that could not be
// made and the program as it was before.
bool ProgramTextInsertSteps(Program* program, int index, const std::vector<ProgramTextStep>& steps,
                            ProgramTextError* error, std::vector<std::u16string>* renamed = nullptr);

// Both stages; name (may be null) receives the header's name.
bool ProgramFromText(Program* program, const std::string& text, std::u16string* name,
                     std::vector<ProgramTextError>* errors);

// The longest display name a text may give: database names hold 31
// characters, four of them the "nbrQ" prefix.
constexpr int kProgramTextNameMax = 27;
