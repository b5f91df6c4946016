// The built-in alerts: style, message, title and the captions stored with
// them. Style 0x10 is the stop icon with OK; 0x31 the warning icon with OK and
// Cancel. The message box shows its own buttons, so the captions are never
// shown. "^1" marks where a parameter goes.
#include "resources/resource_data.h"

namespace res {
namespace {

constexpr uint32_t kStop = kAlertIconStop | kAlertStyleOk;              // 0x10
// Two buttons make the answer matter: ProgramValidate compares it with kAlertOk and treats any
// other result as a refusal.
constexpr uint32_t kQuestion = kAlertIconWarning | kAlertStyleOkCancel;  // 0x31

}  // namespace

const AlertRecord kAlert5010 = {kStop, u"Trouble initializing application",
    u"Error", {u"OK"}};
const AlertRecord kAlert1000 = {kStop, u"Trouble starting application.  Skin resource not found.",
    u"Error", {u"OK"}};
// ProgramValidate shows this when it cannot reserve its step table; the program is then already
// marked unvalidated and no jump offset has been written.
const AlertRecord kAlert5000 = {kStop, u"Out of memory.",
    u"Error", {u"OK"}};
const AlertRecord kAlert5011 = {kStop, u"Number of binary bits must be between 1 and 48.",
    u"Wordsize out of range.", {u"OK"}};
const AlertRecord kAlert3160 = {kStop, u"Function set not found.",
    u"Program not found", {u"OK"}};
const AlertRecord kAlert3161 = {kStop, u"Function set built-in and cannot be edited.",
    u"Program built-in", {u"OK"}};
const AlertRecord kAlert3162 = {kStop, u"Function set built-in and cannot be edited.",
    u"Program built-in", {u"OK"}};
const AlertRecord kAlert3163 = {kStop, u"Function set corrupted and cannot be edited.",
    u"Problem", {u"OK"}};
const AlertRecord kAlert3164 = {kStop, u"Function set built-in and cannot be duplicated.",
    u"Program built-in", {u"OK"}};
const AlertRecord kAlert3165 = {kStop, u"Function set built-in and cannot be deleted.",
    u"Program built-in", {u"OK"}};
const AlertRecord kAlert3166 = {kStop, u"Function set built-in and cannot be debugged.",
    u"Program built-in", {u"OK"}};
const AlertRecord kAlert3167 = {kStop, u"Function set built-in and cannot be beamed.",
    u"Program built-in", {u"OK"}};
const AlertRecord kAlert3168 = {kStop, u"Function set built-in and cannot be exported.",
    u"Program built-in", {u"OK"}};
const AlertRecord kAlert3169 = {kQuestion, u"Do you wish to permanently remove ^1?",
    u"Delete Program", {u"OK", u"Cancel"}};
const AlertRecord kAlert3170 = {kStop, u"An error occurred while attempting to delete the program.",
    u"Error", {u"OK"}};
const AlertRecord kAlert3171 = {kStop, u"Couldn't create new program.  Possibly out of memory.",
    u"Out Of Memory", {u"OK"}};
const AlertRecord kAlert3180 = {kStop, u"Program couldn't be loaded.  There is not enough memory.",
    u"Out Of Memory", {u"OK"}};
const AlertRecord kAlert3150 = {kStop, u"Problem with editor or function set.",
    u"Problem", {u"OK"}};
const AlertRecord kAlert3152 = {kStop, u"A program with that name already exists.",
    u"Program Exists", {u"OK"}};
const AlertRecord kAlert3140 = {kStop, u"Problem with debugger or function set.",
    u"Problem", {u"OK"}};
const AlertRecord kAlert3151 = {kStop, u"The selected function set is incompatible with this version of Numbrel Pro and cannot be opened.",
    u"Problem", {u"OK"}};
const AlertRecord kAlert3000 = {kStop, u"Program memory exhausted.",
    u"Program Too Big", {u"OK"}};
const AlertRecord kAlert3001 = {kStop, u"Too many program symbols.",
    u"Too Many Symbols", {u"OK"}};
const AlertRecord kAlert3002 = {kStop, u"Too many program strings.",
    u"Too Many Strings", {u"OK"}};
// Raised when an IF has no ELSE, ELSEIF or ENDIF after it at its own nesting level. In IF, IF,
// ENDIF the only ENDIF is at level 2, so the outer IF at level 1 fails. Answering Cancel, stored
// here as Edit, keeps the structure status and the failing step.
const AlertRecord kAlert3003 = {kQuestion, u"Missing ELSE, ELSEIF or ENDIF.  You will not be able to run this program until this is resolved.",
    u"Problem", {u"OK", u"Edit"}};
// Covers an ELSE or ELSEIF with no later ENDIF at its level, and a nesting level still above zero
// at the end. A lone LOOP ends at level 1 and is reported with step -1, as no single step is at
// fault.
const AlertRecord kAlert3004 = {kQuestion, u"Missing ENDIF or ENDLOOP.  You will not be able to run this program until this is resolved.",
    u"Problem", {u"OK", u"Edit"}};
// In IF, ELSE, ELSE, ENDIF the first ELSE meets another ELSE before the ENDIF, so step 1 is
// reported.
const AlertRecord kAlert3005 = {kQuestion, u"Out of place ELSE.  You will not be able to run this program until this is resolved.",
    u"Problem", {u"OK", u"Edit"}};
// The backward search accepts only a LOOP at the step's own level: with LOOP at level 1, a
// CONTINUE IF inside a nested IF is at level 2 and gets this alert. DECR and INCR take this path
// when their action byte is 2.
const AlertRecord kAlert3006 = {kQuestion, u"Out of place CONTINUE, DECR CONTINUE, or INCR CONTINUE.  You will not be able to run this program until this is resolved",
    u"Problem", {u"OK", u"Edit"}};
// The forward counterpart: EXIT IF, or DECR and INCR with action byte 1, found no later END LOOP
// at their level.
const AlertRecord kAlert3007 = {kQuestion, u"Out of place EXIT, DECR EXIT, or INCR EXIT.  You will not be able run this program until this is resolved.",
    u"Problem", {u"OK", u"Edit"}};
// Found in the first pass, before any offset is written: IF, ENDIF, ENDIF takes the level through
// 1, 0 and -1, so step 2 is reported.
const AlertRecord kAlert3008 = {kQuestion, u"Too many ENDIF or ENDLOOP.  You will not be able to run this program until this is resolved.",
    u"Problem", {u"OK", u"Edit"}};
// Also reported for a label index at or beyond the program's symbol count, ON ERROR included; an
// unset ON ERROR passes.
const AlertRecord kAlert3009 = {kQuestion, u"GOTO not set.  You will not be able to run this program until this is resolved.",
    u"Problem", {u"OK", u"Edit"}};
const AlertRecord kAlert3010 = {kQuestion, u"The program '^1' cannot run: its steps have not passed the structure check (a block left open, a step out of place or a GOTO not set). Click OK to correct it in the editor.",
    u"Error", {u"OK", u"Cancel"}};
// The parameter completes the sentence after the colon, and the full stop is already here.
const AlertRecord kAlert3011 = {kStop, u"The selected function set cannot be opened: ^1.",
    u"Error", {u"OK"}};
// The interpreter's own two: a GOSUB past the tenth level, and the question a
// key or tap asks while a program runs (^1 names the program).
const AlertRecord kAlert3100 = {kStop, u"Subroutines nested more than 10 deep. The program has stopped at the called label.",
    u"Program Stopped", {u"OK"}};
const AlertRecord kAlert3101 = {kQuestion, u"The program '^1' is still running. Stop it now? Continue lets it go on.",
    u"Program Running", {u"Stop", u"Continue"}};

}  // namespace res
