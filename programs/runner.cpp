#include "programs/runner.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/calc_state.h"
#include "engine/conditions.h"
#include "engine/integer_ops.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "host/sys/clock.h"
#include "platform/alerts.h"
#include "platform/sound.h"
#include "programs/step_codec.h"

namespace {

constexpr uint64_t kPollMs = 100;
constexpr uint64_t kPauseMs = 2000;
constexpr uint16_t kAlertReturnStack = 3100, kAlertStopQuestion = 3101;

struct RunContext {
  Program* program = nullptr;
  int state = kRunReady;
  uint32_t returns[kReturnStackDepth] = {};
  int depth = 0;
  uint32_t position = 0;
  int mode = kModeNormal;
  uint8_t handler = kNoHandler;
  uint32_t executing = kNoPosition;  // the step being executed
  uint32_t sinceClock = 0;
  bool stoppedOnError = false;  // the return stack overflowed: stopped, but not by a STOP
  bool ended = false;           // the last run returned from the top level or ran off the end
  bool waiting = false;         // a PROMPT waits for the user
  uint32_t origin = 0;          // where the run that may end began
  // A debugger run's own stop (RunnerContinueUntil); only looked at in kModeBreak.
  bool targeted = false;
  RunnerStopAt stop;
};

RunContext g;
RunnerHooks g_hooks;
RunnerTracer g_tracer;
bool g_traced = false;
RunnerWaitObserver g_waitObserver = nullptr;
void* g_waitContext = nullptr;

// The debugger's run mode belongs to the program while the application runs:
// unloaded and loaded again (the editor takes it and gives it back, another
// form loads it), it runs as the debugger left it.
struct KeptMode {
  std::u16string name;
  int mode = kModeNormal;
};
KeptMode g_kept;

// Jump targets as the loaded program's code gives them, worked out on first
// use and kept until the code changes: a loop's END LOOP, DECR or IF would
// otherwise check its offset and target on every pass.
constexpr uint32_t kNotDecoded = 0xFFFFFFFE;
struct JumpCache {
  const Program* program = nullptr;
  uint32_t generation = 0;
  uint32_t codeAt = 0;
  std::vector<uint32_t> target;  // by offset from the code's start
};
JumpCache g_jumps;

void RefreshJumps() {
  const uint32_t generation = ProgramGeneration(g.program);
  if (g_jumps.program == g.program && g_jumps.generation == generation) return;
  g_jumps.program = g.program;
  g_jumps.generation = generation;
  g_jumps.codeAt = ProgramCodeStart(g.program);
  g_jumps.target.assign(ProgramEndMarker(g.program) - g_jumps.codeAt + 1, kNotDecoded);
}

bool Loaded() { return g.program != nullptr; }
const uint8_t* Code() { return ProgramRecordBytes(g.program); }

// The position of a step handed to a handler, when it belongs to the loaded
// program (a key press passes a buffer of its own).
bool PositionOf(const uint8_t* step, uint32_t* position) {
  if (!Loaded()) return false;
  const uint8_t* base = Code();
  if (step < base || step >= base + ProgramRecordSize(g.program)) return false;
  *position = static_cast<uint32_t>(step - base);
  return true;
}

uint32_t Next(uint32_t position) { return ProgramNextStep(g.program, position); }

// Continues at target, or raises the error status when the offset or label
// does not lead to a step (a record made elsewhere).
int JumpTo(uint32_t target) {
  if (target == kNoPosition) {
    CalcSetError(CalcError::kNoLabel);
    return -1;
  }
  g.position = target;
  return static_cast<int>(target);
}

uint32_t CachedJumpTarget(uint32_t position) {
  RefreshJumps();
  const uint32_t slot = position - g_jumps.codeAt;  // wraps to a huge value below the code
  if (slot >= g_jumps.target.size()) return ProgramJumpTarget(g.program, position);
  uint32_t& target = g_jumps.target[slot];
  if (target == kNotDecoded) target = ProgramJumpTarget(g.program, position);
  return target;
}

int JumpByOffset(uint32_t position) { return JumpTo(CachedJumpTarget(position)); }

uint32_t LabelOf(uint8_t symbol) { return ProgramLabelTarget(g.program, symbol); }

// ---- Flow steps: each returns the new position, or -1 to go on ----

int Gosub(const uint8_t* step) {
  uint32_t at;
  if (!PositionOf(step, &at)) return -1;
  CalcFinishEntry();
  if (step[1] == kNoIndex) return -1;
  const uint32_t target = LabelOf(step[1]);
  if (target == kNoPosition) return JumpTo(target);
  if (g.depth >= kReturnStackDepth) {
    ErrorAlert(kAlertReturnStack, ERR_NONE);
    g.state = kRunStopped;
    g.stoppedOnError = true;
  } else {
    g.returns[g.depth++] = Next(at);
  }
  return JumpTo(target);
}

int Goto(const uint8_t* step) {
  uint32_t at;
  if (!PositionOf(step, &at)) return -1;
  CalcFinishEntry();
  if (step[1] == kNoIndex) return -1;
  return JumpTo(LabelOf(step[1]));
}

int OnError(const uint8_t* step) {
  uint32_t at;
  if (!PositionOf(step, &at)) return -1;
  g.handler = step[1];
  return -1;
}

int Return(const uint8_t* step) {
  uint32_t at;
  if (!PositionOf(step, &at)) return -1;
  CalcFinishEntry();
  if (g.depth == 0) {
    g.state = kRunReady;
    g.ended = true;
    return -1;
  }
  return JumpTo(g.returns[--g.depth]);
}

int Stop(const uint8_t* step) {
  uint32_t at;
  if (!PositionOf(step, &at)) return -1;
  g.state = kRunStopped;
  g.position = Next(at);  // R/S goes on after the STOP
  return static_cast<int>(g.position);
}

int ConditionalJump(const uint8_t* step, bool jumpWhen) {
  uint32_t at;
  if (!PositionOf(step, &at)) return -1;
  CalcFinishEntry();
  const bool holds = EvaluateCondition(step[ConditionAt(step[0])]);
  return holds == jumpWhen ? JumpByOffset(at) : -1;
}

int If(const uint8_t* step) { return ConditionalJump(step, false); }
int ExitIf(const uint8_t* step) { return ConditionalJump(step, true); }
int ContinueIf(const uint8_t* step) { return ConditionalJump(step, true); }

// ELSEIF and ELSE reached at the end of a branch, and END LOOP: to the target.
int Unconditional(const uint8_t* step) {
  uint32_t at;
  if (!PositionOf(step, &at)) return -1;
  CalcFinishEntry();
  return JumpByOffset(at);
}

int SkipIf(const uint8_t* step) {
  uint32_t at;
  if (!PositionOf(step, &at)) return -1;
  CalcFinishEntry();
  if (!EvaluateCondition(step[1])) return -1;
  g.position = Next(Next(at));
  return static_cast<int>(g.position);
}

int Counter(const uint8_t* step, bool decrement) {
  uint32_t at;
  if (!PositionOf(step, &at)) return -1;
  const double old = RegisterRead(step[1]);
  if (CalcTestStatus(kStatusError)) return -1;
  double updated = old;
  const CounterOutcome outcome = CounterStep(decrement, old, step[2], &updated);
  if (outcome == CounterOutcome::kError) return -1;
  if (RegisterWrite(step[1], updated) != ERR_NONE) return -1;
  if (outcome == CounterOutcome::kJump) return JumpByOffset(at);
  if (outcome == CounterOutcome::kSkip) {
    g.position = Next(Next(at));
    return static_cast<int>(g.position);
  }
  return -1;
}

int Decr(const uint8_t* step) { return Counter(step, true); }
int Incr(const uint8_t* step) { return Counter(step, false); }

// ---- Other program steps ----

void Label(const uint8_t*) { CalcFinishEntry(); }

void PushConstant(const uint8_t* step) { CalcPush(ReadStepDouble(step + 2)); }

void Store(const uint8_t* step) {
  const uint8_t op = step[1], operand = step[2];
  const double x = CalcGetX();
  const double r = RegisterRead(operand);
  if (CalcTestStatus(kStatusError)) return;
  double result;
  switch (op) {
    case 0: result = x; break;
    case 1: result = r + x; break;
    case 2: result = r - x; break;
    case 3: result = r * x; break;
    case 4:
      if (x == 0) {
        CalcSetError(CalcError::kDivideByZero);
        return;
      }
      result = r / x;
      break;
    case 5: case 6: case 7: result = BitwiseOp(op - 5, x, r); break;
    default: return;
  }
  RegisterWrite(operand, result);
}

void Recall(const uint8_t* step) {
  const double v = RegisterRead(step[1]);
  if (!CalcTestStatus(kStatusError)) CalcPush(v);
}

void Show(const uint8_t* step) {
  if (!Loaded()) return;
  // The annunciator keeps what the display has room for (24 units, as the
  // saved state holds it); the hook gets the whole text, up to 30 characters.
  const std::u16string text = ProgramStringText(g.program, step[1]);
  CalcSetAnnunciator(text);
  if (g_hooks.show) g_hooks.show(g_hooks.context, text);
}

void Pause() {
  CalcFinishEntry();
  // Two seconds have passed (or the user cut them short): the loop looks for
  // the user after this step rather than 255 steps on, which in a loop
  // around a PAUSE could be minutes away.
  g.sinceClock |= 255;
  if (g_hooks.pause) {
    g_hooks.pause(g_hooks.context);
    return;
  }
  const uint64_t until = HostTickCount() + kPauseMs;
  while (HostTickCount() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void RaiseError() { CalcSetError(CalcError::kProgramStep); }

void Beep() {
  CalcFinishEntry();
  SoundPlay(kSoundStop);
}

// PROMPT (keepsX) and PROMPT*: the Input dialog, then Enter or Cancel.
void Prompt(bool keepsX) {
  if (!Loaded() || g.executing == kNoPosition) return;
  const std::u16string text = ProgramStringText(g.program, Code()[g.executing + 1]);
  // Whoever shows the run's state can say it waits for the user.
  g.waiting = true;
  if (g_waitObserver) g_waitObserver(g_waitContext, true);
  const bool enter = g_hooks.prompt && g_hooks.prompt(g_hooks.context, text, keepsX);
  g.waiting = false;
  if (g_waitObserver) g_waitObserver(g_waitContext, false);
  if (!enter) {
    CalcSetStatus(kStatusEntry, false);  // the number being keyed is dropped
    CalcSetError(CalcError::kInputCancelled);
    return;
  }
  if (CalcTestStatus(kStatusEntry)) {
    CalcSetStatus(kStatusInput, true);
    if (keepsX) CalcSetStatus(kStatusOverwrite, true);  // the keyed number replaces X
    CalcFinishEntry();
    CalcSetStatus(kStatusInput, true);
  }
}
void PromptKeepX() { Prompt(true); }
void PromptPush() { Prompt(false); }

void ClearVariables() {
  CalcFinishEntry();
  if (Loaded() && ProgramClearVariables(g.program) != ERR_NONE) CalcSetError(CalcError::kNoMemory);
}

bool ProgramStopped() { return Loaded() && g.state == kRunStopped; }

// ---- The loop ----

void EnterRunning() {
  // A run from a program that stood ready (loaded, or ended) begins it anew:
  // where it begins is the top to go back to.
  if (g.state == kRunReady || g.ended) g.origin = g.position;
  g.state = kRunRunning;
  g.stoppedOnError = false;
  g.ended = false;
  NotifyPost(kChannelEngine, kChangeRunState);
  CalcSetStackDepth((ProgramFlags(g.program) & kProgFullStack) ? kStackLevels : 4);
}

int Finish() {
  g.targeted = false;
  if (g.state == kRunRunning) {
    // Off the end of the code it ended; anywhere else the user stopped it.
    if (g.position >= ProgramEndMarker(g.program)) g.ended = true;
    g.state = kRunReady;
    g.depth = 0;
  }
  // Under breakpoints a finished run stands stopped, so R/S can restart it.
  if (g.state == kRunReady && g.mode == kModeBreak) g.state = kRunStopped;
  NotifyPost(kChannelEngine, kChangeRunState);
  CalcApplyStackPreference();
  return g.state;
}

// The program's own steps go straight to their handlers; everything else, and
// any step while STO or RCL waits for its register, through the operation
// table as a key would.
inline void Execute(const uint8_t* step) {
  if (CalcGetPrefix() != kPrefixNone) {
    CalcExecute(step);
    return;
  }
  // Register steps, the commonest, are tested on their own before the
  // switch's indirect jump.
  if (step[0] == step::kRcl) return Recall(step);
  if (step[0] == step::kSto) return Store(step);
  switch (step[0]) {
    case step::kConstant: PushConstant(step); break;
    case step::kLabel: Label(step); break;
    case step::kGosub: Gosub(step); break;
    case step::kGoto: Goto(step); break;
    case step::kReturn: Return(step); break;
    case step::kIf: If(step); break;
    case step::kElseIf: case step::kElse: case step::kEndLoop: Unconditional(step); break;
    case step::kExitIf: ExitIf(step); break;
    case step::kContinueIf: ContinueIf(step); break;
    case step::kDecr: Decr(step); break;
    case step::kIncr: Incr(step); break;
    case step::kSkipIf: SkipIf(step); break;
    default: CalcExecute(step); break;
  }
}

// After a step in the debugger's modes: whether the run stops before the
// step at the position.
bool SuspendsHere() {
  if (g.mode == kModeStep) return true;
  if (g.mode != kModeBreak) return false;
  if (g.targeted && (g.depth <= g.stop.depth || g.position == g.stop.position)) return true;
  return ProgramBreakpointStops(g.program, g.position);
}

void Loop(uint64_t t0) {
  const uint32_t end = ProgramEndMarker(g.program);
  // Read once a run: untraced, each step pays a test of a register.
  const bool traced = g_traced;
  while (g.position < end) {
    const uint32_t p = g.position;
    if (traced) [[unlikely]] {
      if (g_tracer.before && g_tracer.before(g_tracer.context, p)) {
        g.state = kRunSuspended;
        break;
      }
    }
    // The step runs from the record as it is now; the buffer behind it is the
    // record itself, so handlers reading operands stay inside it.
    g.executing = p;
    Execute(Code() + p);
    g.executing = kNoPosition;
    if (traced) [[unlikely]] {
      if (g_tracer.after) g_tracer.after(g_tracer.context, p);
    }

    if (CalcTestStatus(kStatusError)) {
      if (g.handler != kNoHandler && LabelOf(g.handler) != kNoPosition) {
        CalcSetStatus(kStatusError, false);
        g.position = LabelOf(g.handler);
      } else {
        g.state = kRunError;
        g.position = p;
      }
    } else if (g.position == p && g.state == kRunRunning) {
      g.position = Next(p);
    }
    if (g.mode == kModeBreak && g.state == kRunError) {
      g.state = kRunSuspended;
      break;
    }
    if (g.state != kRunRunning || g.position >= end) break;
    // One test in a free run; the debugger's modes look further.
    if (g.mode != kModeNormal && SuspendsHere()) {
      g.state = kRunSuspended;
      break;
    }
    // The clock is read every 256 steps: most steps take well under a
    // microsecond and the slowest some tens, so the user is still answered
    // within the 100 ms.
    if ((++g.sinceClock & 255) != 0) continue;
    const uint64_t now = HostTickCount();
    if (now - t0 > kPollMs) {
      const RunnerInterruption asked =
          g_hooks.interruption ? g_hooks.interruption(g_hooks.context) : RunnerInterruption::kNone;
      if (asked == RunnerInterruption::kStop) break;
      if (asked == RunnerInterruption::kAsk &&
          AlertShowWith(AlertCurrentOwner(), kAlertStopQuestion, ProgramOwnName(g.program),
                        u" ", u" ") == kAlertOk)
        break;
      t0 = HostTickCount();
    }
  }
}

}  // namespace

void RunnerSetHooks(const RunnerHooks& hooks) { g_hooks = hooks; }

void RunnerSetTracer(const RunnerTracer* tracer) {
  g_tracer = tracer ? *tracer : RunnerTracer{};
  g_traced = g_tracer.before || g_tracer.after;
}

void RunnerSetWaitObserver(RunnerWaitObserver observer, void* context) {
  g_waitObserver = observer;
  g_waitContext = context;
}

void RunnerInstall() {
  OperationSetStep(step::kConstant, PushConstant);
  OperationSetStep(step::kSto, Store);
  OperationSetStep(step::kRcl, Recall);
  OperationSetStep(step::kShow, Show);
  OperationSetStep(step::kLabel, Label);
  OperationSetFlow(step::kGosub, Gosub);
  OperationSetFlow(step::kGoto, Goto);
  OperationSetFlow(step::kOnError, OnError);
  OperationSetFlow(step::kReturn, Return);
  OperationSetFlow(step::kStop, Stop);
  OperationSetPlain(step::kPause, Pause);
  OperationSetPlain(step::kError, RaiseError);
  OperationSetPlain(step::kBeep, Beep);
  OperationSetPlain(step::kPromptOld, PromptPush);
  OperationSetPlain(step::kPrompt, PromptKeepX);
  OperationSetFlow(step::kIf, If);
  OperationSetFlow(step::kElseIf, Unconditional);
  OperationSetFlow(step::kElse, Unconditional);
  OperationSetFlow(step::kExitIf, ExitIf);
  OperationSetFlow(step::kContinueIf, ContinueIf);
  OperationSetFlow(step::kEndLoop, Unconditional);
  OperationSetFlow(step::kDecr, Decr);
  OperationSetFlow(step::kIncr, Incr);
  OperationSetFlow(step::kSkipIf, SkipIf);
  OperationSetPlain(step::kClearVars, ClearVariables);
  OperationSetProgramStoppedQuery(ProgramStopped);
}

Status RunnerLoad(const std::u16string& name) {
  Program* program = nullptr;
  Status status = ProgramOpenByName(name, kDbModeReadWrite, &program);
  if (status == ERR_DB_READ_ONLY) status = ProgramOpenByName(name, kDbModeReadOnly, &program);
  if (status) return status;
  return RunnerLoadProgram(program);
}

Status RunnerLoadProgram(Program* program) {
  Status status;
  if (ProgramFlags(program) & kProgUnvalidated) {
    ProgramClose(program);
    return ERR_PROG_UNVALIDATED;
  }
  if ((status = ProgramBuildLabelTable(program))) {
    ProgramClose(program);
    return status;
  }
  g = RunContext{};
  g_jumps = JumpCache{};
  g.program = program;
  g.state = kRunReady;
  g.position = ProgramStepAt(program, 0);
  g.origin = g.position;
  if (ProgramInfo(program).name == g_kept.name) g.mode = g_kept.mode;
  return ERR_NONE;
}

Status RunnerUnload() {
  if (g.program) g_kept = KeptMode{ProgramInfo(g.program).name, g.mode};
  // Only what the runs changed goes back (ProgramCloseRun), merged into the
  // file as it is by now: never this copy of the program.
  const Status status = g.program ? ProgramCloseRun(g.program) : ERR_NONE;
  g = RunContext{};
  g_jumps = JumpCache{};
  return status;
}

bool RunnerIsLoaded() { return Loaded(); }
Program* RunnerProgram() { return g.program; }
int RunnerState() { return g.state; }
int RunnerMode() { return g.mode; }
void RunnerSetMode(int mode) { g.mode = mode; }
bool RunnerIsActive() { return Loaded() && g.state == kRunRunning; }
uint32_t RunnerPosition() { return g.position; }
void RunnerSetPosition(uint32_t position) {
  if (!Loaded() || !(ProgramIsRunPosition(g.program, position) || position == ProgramEndMarker(g.program))) return;
  // Somewhere else than where it ended: the user chose where to go on.
  if (position != g.position) g.ended = false;
  g.position = position;
}
int RunnerReturnDepth() { return g.depth; }
uint32_t RunnerReturnPosition(int level) {
  return level >= 0 && level < g.depth ? g.returns[g.depth - 1 - level] : kNoPosition;
}
bool RunnerStoppedOnError() { return Loaded() && g.state == kRunStopped && g.stoppedOnError; }
bool RunnerEnded() { return Loaded() && g.ended; }
uint32_t RunnerOrigin() { return g.origin; }
bool RunnerWaitingForInput() { return Loaded() && g.waiting; }

void RunnerRewind() {
  if (!Loaded()) return;
  // The code may have changed since: a stale origin falls back to the first step.
  const uint32_t origin = ProgramIsRunPosition(g.program, g.origin) ? g.origin : ProgramStepAt(g.program, 0);
  g.position = origin;
  g.origin = origin;
  g.depth = 0;
  g.ended = false;
  g.stoppedOnError = false;
  g.state = kRunReady;
}

int RunnerStart(int symbol) {
  if (!Loaded()) return kRunReady;
  const uint64_t t0 = HostTickCount();
  EnterRunning();
  if (symbol != kNoIndex) {
    const uint32_t target = LabelOf(static_cast<uint8_t>(symbol));
    if (target == kNoPosition) {
      CalcSetError(CalcError::kNoLabel);
      g.state = kRunError;
      return Finish();
    }
    g.position = target;
    g.origin = target;
  }
  if (g.mode == kModeBreak && ProgramBreakpointStops(g.program, g.position)) {
    g.state = kRunSuspended;
    return Finish();
  }
  Loop(t0);
  return Finish();
}

int RunnerContinue() {
  if (!Loaded()) return kRunReady;
  const uint64_t t0 = HostTickCount();
  EnterRunning();
  Loop(t0);
  return Finish();
}

int RunnerContinueUntil(const RunnerStopAt& stop) {
  if (!Loaded()) return kRunReady;
  g.mode = kModeBreak;
  const uint64_t t0 = HostTickCount();
  EnterRunning();
  g.targeted = true;
  g.stop = stop;
  Loop(t0);
  return Finish();
}

int RunnerStepOver() { return RunnerContinueUntil(RunnerStopAt{.depth = g.depth}); }
int RunnerStepOut() { return RunnerContinueUntil(RunnerStopAt{.depth = g.depth - 1}); }
int RunnerRunTo(uint32_t position) { return RunnerContinueUntil(RunnerStopAt{.position = position}); }

// ---- Register operands ----

namespace {
// Resolves an indirect operand to a direct one: registers below 20, program
// variables up to 1003; false (and the error status) beyond.
bool Resolve(uint8_t operand, int* kind, int* index) {
  const int location = operand & 0x3F;
  if (!(operand & 0x80)) {
    if (location < 20) *kind = 0, *index = location;
    else if (location < 46) *kind = 1, *index = location - 20;
    else if (location < 62) *kind = 2, *index = location - 46;
    else *kind = 3, *index = 0;
    return true;
  }
  double v = RegisterRead(static_cast<uint8_t>(location));
  if (v < 0) v = -v;
  if (v < 20) {
    *kind = 0, *index = static_cast<int>(std::trunc(v));
    return true;
  }
  if (v < 1024) {
    *kind = 1, *index = static_cast<int>(std::trunc(v)) - 20;
    return true;
  }
  CalcSetError(CalcError::kNoRegister);  // also NaN, which compares below nothing
  return false;
}
}  // namespace

double RegisterRead(uint8_t operand) {
  if (operand < 20) return CalcGetRegister(operand);  // R0-R19, the usual case
  if (operand < 46) return Loaded() ? ProgramGetVariable(g.program, operand - 20) : 0;  // A-Z, the next
  int kind, index;
  if (!Resolve(operand, &kind, &index)) return 0;
  switch (kind) {
    case 0: return CalcGetRegister(index);
    case 1: return Loaded() ? ProgramGetVariable(g.program, index) : 0;
    case 2: return CalcGetLevel(index);
    default: return 0;
  }
}

Status RegisterWrite(uint8_t operand, double value) {
  if (operand < 20) {  // R0-R19, the usual case
    CalcSetRegister(operand, value);
    return ERR_NONE;
  }
  int kind, index;
  if (operand < 46) {  // A-Z
    kind = 1, index = operand - 20;
  } else if (!Resolve(operand, &kind, &index)) {
    return ERR_DB_INDEX;
  }
  Status status = ERR_NONE;
  switch (kind) {
    case 0: CalcSetRegister(index, value); break;
    case 1:
      status = Loaded() ? ProgramSetVariable(g.program, index, value) : ERR_DB_NOT_FOUND;
      if (status) CalcSetError(status == ERR_NO_MEMORY ? CalcError::kNoMemory : CalcError::kNoRegister);
      break;
    case 2: CalcSetLevel(index, value); break;
    default: break;
  }
  return status;
}
