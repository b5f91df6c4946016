// The interpreter: runs the program of the function set open on the keypad,
// step by step through the same operation dispatch as keys, on the calling
// thread. It keeps the position, the GOSUB return stack, the error handler
// and the run state.
#pragma once

#include <cstdint>
#include <string>

#include "programs/program.h"

enum RunnerRunState : int {
  kRunStopped = 0,
  kRunSuspended = 1,
  kRunRunning = 2,
  kRunReady = 3,
  kRunError = 6,
};

enum RunMode : int {
  kModeNormal = 0,
  kModeStep = 1,
  kModeBreak = 2,
};

constexpr int kReturnStackDepth = 10;
constexpr uint8_t kNoHandler = 255;

// What the user interface found when the runner looked for the user.
enum class RunnerInterruption {
  kNone,  // nothing: the program goes on
  kAsk,   // a key or a tap (taken): the runner asks whether to stop
  kStop,  // the application is closing: the run ends at once, unasked
};

// What the user interface provides. Every hook may be null.
struct RunnerHooks {
  // The Input dialog of PROMPT (keepsX true) and PROMPT*: lets the user key a
  // number into the engine (keys through CalcPressKey) and returns true for
  // Enter, false for Cancel. Without it the prompt is cancelled.
  bool (*prompt)(void* context, const std::u16string& text, bool keepsX) = nullptr;
  // Called about every 100 ms while running (and after each PAUSE): whether
  // the user pressed a key or clicked (kAsk: the runner asks alert 3101,
  // naming the program, whether to stop) or the application is closing.
  RunnerInterruption (*interruption)(void* context) = nullptr;
  // PAUSE: shows the state and waits two seconds, or less when the user asks
  // for something meanwhile. Without it the runner waits on the clock.
  void (*pause)(void* context) = nullptr;
  // SHOW: the text has just been put into the annunciator, which keeps its
  // first 24 characters; text is the step's whole text.
  void (*show)(void* context, const std::u16string& text) = nullptr;
  void* context = nullptr;
};
void RunnerSetHooks(const RunnerHooks& hooks);

// A trace of a run: before is called with the position of each step about
// to run (true stops the run there, suspended, the step not run), after with
// the position of the step that just ran. Whether there is one is read once
// a run, so an untraced run pays one well-predicted test a step.
struct RunnerTracer {
  bool (*before)(void* context, uint32_t position) = nullptr;
  void (*after)(void* context, uint32_t position) = nullptr;
  void* context = nullptr;
};
// Null, or a tracer with neither call, takes the trace away.
void RunnerSetTracer(const RunnerTracer* tracer);

// Installs the program steps' handlers into the operation table.
void RunnerInstall();

// Loads a function set for running (read-only when it cannot be written).
// ERR_PROG_UNVALIDATED for a program that failed or missed validation. The
// run mode is normal, except for the program unloaded last, which keeps the
// mode it had (the debugger's On survives a trip through the editor).
Status RunnerLoad(const std::u16string& functionSetName);
// Loads an open program (the runner takes it over, and closes it on unload).
Status RunnerLoadProgram(Program* program);
// Closes the loaded program, writing back the variables its runs stored and
// the breakpoints set on it (ProgramCloseRun): the status of that (0 when
// there were none, or nothing was loaded).
Status RunnerUnload();
bool RunnerIsLoaded();
Program* RunnerProgram();

int RunnerState();
int RunnerMode();
void RunnerSetMode(int mode);
bool RunnerIsActive();
uint32_t RunnerPosition();
void RunnerSetPosition(uint32_t position);
int RunnerReturnDepth();
// The position a RETURN at that level goes back to: level 0 is the innermost
// GOSUB's, RunnerReturnDepth() - 1 the outermost; kNoPosition out of range.
uint32_t RunnerReturnPosition(int level);
// Whether the program stands stopped because of an error rather than a STOP
// step: an eleventh nested GOSUB stops it at the called label (alert 3100),
// with no error status, so R/S can go on from there.
bool RunnerStoppedOnError();
// Whether the last run ended the program: it returned from its top level or
// ran off the end of the code (not a STOP, an error, a breakpoint or the user
// stopping it). Cleared by the next run and by moving the position elsewhere.
bool RunnerEnded();
// Where the run that ended began (the label a key started, or the step a run
// was continued from when the program stood ready): the top to start again
// from.
uint32_t RunnerOrigin();
// Back to the origin with an empty return stack, the program ready.
void RunnerRewind();
// True while a PROMPT waits for the user's Enter or Cancel.
bool RunnerWaitingForInput();
// Told (waiting true) just before a PROMPT asks and (false) once it has its
// answer, beside the hooks: whoever shows the run's state (the debugger,
// whose changes are held back during its runs) can say it waits. Null: none.
using RunnerWaitObserver = void (*)(void* context, bool waiting);
void RunnerSetWaitObserver(RunnerWaitObserver observer, void* context);

// Runs from the label with that symbol index (255: from the position) and
// returns the final run state.
int RunnerStart(int symbol);
// Resumes at the position (the step there runs even when it carries a
// breakpoint).
int RunnerContinue();

// Where a debugger run stops besides breakpoints, errors and the end: after a
// step that leaves the return depth at or below depth (-1: never), or on
// reaching position (kNoPosition: never), whichever comes first; at least one
// step runs.
struct RunnerStopAt {
  int depth = -1;
  uint32_t position = kNoPosition;
};
// Runs from the position as Go does (kModeBreak: breakpoints stop it, an
// error suspends on the failing step) until stop is met, which suspends it.
// The steps run exactly as in any run: loop counters count, PROMPT asks.
int RunnerContinueUntil(const RunnerStopAt& stop);
// The step at the position, and when it is a GOSUB everything it calls, as
// one step.
int RunnerStepOver();
// Up to the RETURN of the current subroutine level (from the top level: to
// the end, as Go).
int RunnerStepOut();
// Until the position reaches position.
int RunnerRunTo(uint32_t position);

// Register operands: R0-R19, program variables, stack levels, indirect.
double RegisterRead(uint8_t operand);
Status RegisterWrite(uint8_t operand, double value);
