// Fuzz target: arbitrary bytes read as a program text. Reading never fails
// other than by reporting lines; whatever reads and builds exports to a text
// that reads and builds again to the same text and the same record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program.h"
#include "programs/program_text.h"

namespace {

void Setup() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  MemStart();
  NotifyReset();
  CalcReset();
}

// A new, empty program in a database that belongs to no file: closing it
// writes nothing.
Program* NewProgram() {
  static const uint8_t kNewRecord[14] = {0x00, 0x04, 0x25, 0x00, 0, 0, 0, 0, 0, 0, 0xFF, 0x00, 0x00, 0xFF};
  void* chunk = ChunkNew(sizeof(OpenDatabase));
  if (!chunk) return nullptr;
  OpenDatabase* db = new (chunk) OpenDatabase{};
  db->mode = kDbModeReadWrite;
  Handle record = HandleNew(sizeof kNewRecord);
  if (!record) {
    DbClose(db);
    return nullptr;
  }
  std::memcpy(HandleLock(record), kNewRecord, sizeof kNewRecord);
  HandleUnlock(record);
  uint16_t index = 0;
  Program* program = nullptr;
  if (RecordAttach(db, &index, record, nullptr) != ERR_NONE) {
    HandleFree(record);
    DbClose(db);
    return nullptr;
  }
  if (ProgramOpen(db, kDbModeReadWrite, &program) != ERR_NONE) {
    DbClose(db);
    return nullptr;
  }
  return program;
}

std::vector<uint8_t> Record(const Program* p) {
  return std::vector<uint8_t>(ProgramRecordBytes(p), ProgramRecordBytes(p) + ProgramRecordSize(p));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;  // building is quadratic in the steps; long texts only slow the search
  Setup();
  ProgramSource source;
  std::vector<ProgramTextError> errors;
  if (!ProgramTextParse(std::string(reinterpret_cast<const char*>(data), size), &source, &errors)) return 0;
  Program* first = NewProgram();
  if (!first) return 0;
  ProgramTextError error;
  if (ProgramTextBuild(first, source, &error)) {
    const std::string text = ProgramToText(first, source.name);
    Program* second = NewProgram();
    if (second) {
      std::u16string name;
      if (!ProgramFromText(second, text, &name, &errors) || name != source.name) std::abort();
      if (ProgramToText(second, name) != text || Record(second) != Record(first)) std::abort();
      ProgramClose(second);
    }
  }
  ProgramClose(first);
  return 0;
}
