// Fuzz target: an arbitrary program record is opened, listed, validated and,
// when it validates, run for a bounded number of steps. Nothing may read or
// jump outside the record, whatever its counts, texts and offsets say.
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program.h"
#include "programs/program_listing.h"
#include "programs/runner.h"
#include "programs/validator.h"

namespace {

bool Answer(void*, const std::u16string&, bool keepsX) { return keepsX; }
void NoPause(void*) {}

void Setup() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  MemStart();
  NotifyReset();
  CalcReset();
  RunnerInstall();
  RunnerHooks hooks;
  hooks.prompt = Answer;
  hooks.pause = NoPause;
  RunnerSetHooks(hooks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) return 0;
  Setup();
  CalcReset();

  // An image of a database that belongs to no file: closing it writes nothing.
  void* chunk = ChunkNew(sizeof(OpenDatabase));
  if (!chunk) return 0;
  OpenDatabase* db = new (chunk) OpenDatabase{};
  db->mode = kDbModeReadWrite;
  Handle record = HandleNew(static_cast<uint32_t>(size));
  if (!record) {
    DbClose(db);
    return 0;
  }
  if (size) std::memcpy(HandleLock(record), data, size);
  HandleUnlock(record);
  uint16_t index = 0;
  if (RecordAttach(db, &index, record, nullptr) != ERR_NONE) {
    HandleFree(record);
    DbClose(db);
    return 0;
  }

  Program* program = nullptr;
  if (ProgramOpen(db, kDbModeReadWrite, &program) != ERR_NONE) {
    DbClose(db);
    return 0;
  }
  const int steps = ProgramStepCount(program);
  for (int i = 0; i < steps && i < 300; ++i) {
    ProgramStepText(program, ProgramStepAt(program, i));
    ProgramStepLevel(program, i);
  }
  ProgramValidate(program, false);
  if (RunnerLoadProgram(program) != ERR_NONE) return 0;  // it closed the program
  RunnerSetMode(kModeStep);
  int state = RunnerStart(kNoHandler);
  for (int i = 0; i < 2000 && state == kRunSuspended; ++i) state = RunnerContinue();
  RunnerUnload();
  return 0;
}
