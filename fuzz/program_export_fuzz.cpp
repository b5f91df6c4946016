// Fuzz target: an arbitrary program record is exported as text. Writing never
// reads outside the record or a table, whatever codes and operands it holds;
// a record that validates exports to a text that imports again to the same
// steps (every operand a text can say) and exports to the same text, unless
// it holds what a text refuses on purpose to catch mistakes (see Checked).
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
#include "programs/step_codec.h"
#include "programs/validator.h"

namespace {

void Setup() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  MemStart();
  NotifyReset();
  CalcReset();
}

// A program over these record bytes, in a database that belongs to no file:
// closing it writes nothing.
Program* OpenRecord(const uint8_t* data, size_t size) {
  void* chunk = ChunkNew(sizeof(OpenDatabase));
  if (!chunk) return nullptr;
  OpenDatabase* db = new (chunk) OpenDatabase{};
  db->mode = kDbModeReadWrite;
  Handle record = HandleNew(static_cast<uint32_t>(size));
  if (!record) {
    DbClose(db);
    return nullptr;
  }
  if (size) std::memcpy(HandleLock(record), data, size);
  HandleUnlock(record);
  uint16_t index = 0;
  if (RecordAttach(db, &index, record, nullptr) != ERR_NONE) {
    HandleFree(record);
    DbClose(db);
    return nullptr;
  }
  Program* program = nullptr;
  if (ProgramOpen(db, kDbModeReadWrite, &program) != ERR_NONE) {
    DbClose(db);
    return nullptr;
  }
  return program;
}

// What a step says, with texts in place of their indexes and without the
// bytes no text carries (jump offsets are rewritten by validation anyway).
std::vector<std::string> Meaning(Program* p) {
  std::vector<std::string> steps;
  for (int i = 0, n = ProgramStepCount(p); i < n; ++i) {
    const uint8_t* s = ProgramRecordBytes(p) + ProgramStepAt(p, i);
    std::string m(1, static_cast<char>(s[0]));
    auto text = [&](bool symbol) {
      const int count = symbol ? ProgramSymbolCount(p) : ProgramStringCount(p);
      if (s[1] >= count) return std::string("|none");
      const std::u16string t = symbol ? ProgramSymbolText(p, s[1]) : ProgramStringText(p, s[1]);
      return "|" + std::string(t.begin(), t.end());
    };
    switch (s[0]) {
      case step::kConstant: m += std::string(reinterpret_cast<const char*>(s + 2), 8); break;
      case step::kShow: case step::kPromptOld: case step::kPrompt: m += text(false); break;
      case step::kLabel: m += text(true) + std::string(1, static_cast<char>(s[2])); break;
      case step::kGosub: case step::kGoto: case step::kOnError: m += text(true); break;
      case step::kSto: case step::kDecr: case step::kIncr: m += std::string(reinterpret_cast<const char*>(s + 1), 2); break;
      case step::kRcl: case step::kSetFlag: case step::kClearFlag: m += static_cast<char>(s[1]); break;
      default:
        if (ConditionAt(s[0]) >= 0) m += static_cast<char>(s[ConditionAt(s[0])]);
        break;
    }
    steps.push_back(m);
  }
  return steps;
}

// What a text refuses by design although a record can hold it: a jump to a
// name no LABEL step gives (a typo in a text), a label name given twice or
// empty, a text longer than the editor keeps.
bool Checked(Program* p) {
  std::vector<int> labelled(static_cast<size_t>(ProgramSymbolCount(p)), 0);
  for (int i = 0, n = ProgramStepCount(p); i < n; ++i) {
    const uint8_t* s = ProgramRecordBytes(p) + ProgramStepAt(p, i);
    if (s[0] == step::kLabel && s[1] < labelled.size() && labelled[s[1]]++) return false;
  }
  for (int i = 0, n = ProgramStepCount(p); i < n; ++i) {
    const uint8_t* s = ProgramRecordBytes(p) + ProgramStepAt(p, i);
    const bool jump = s[0] == step::kGosub || s[0] == step::kGoto || s[0] == step::kOnError;
    if (jump && s[1] < labelled.size() && !labelled[s[1]]) return false;
  }
  std::vector<std::u16string> names;
  for (int i = 0; i < ProgramSymbolCount(p); ++i) {
    const std::u16string name = ProgramSymbolText(p, i);
    if (!labelled[static_cast<size_t>(i)]) continue;
    if (name.empty() || name.size() > kProgramTextMax) return false;
    for (const std::u16string& other : names)
      if (other == name) return false;
    names.push_back(name);
  }
  for (int i = 0; i < ProgramStringCount(p); ++i)
    if (ProgramStringText(p, i).size() > kProgramTextMax) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) return 0;
  Setup();
  Program* original = OpenRecord(data, size);
  if (!original) return 0;
  std::string text = ProgramToText(original, u"Fuzz");
  if (ProgramValidate(original, false).status == ERR_NONE && Checked(original)) {
    text = ProgramToText(original, u"Fuzz");
    static const uint8_t kEmpty[14] = {0x00, 0x04, 0x25, 0x00, 0, 0, 0, 0, 0, 0, 0xFF, 0x00, 0x00, 0xFF};
    Program* copy = OpenRecord(kEmpty, sizeof kEmpty);
    if (copy) {
      std::vector<ProgramTextError> errors;
      if (!ProgramFromText(copy, text, nullptr, &errors)) {
        std::fprintf(stderr, "%s\n---\n%d: %s\n", text.c_str(), errors.empty() ? 0 : errors[0].line,
                     errors.empty() ? "" : errors[0].message.c_str());
        std::abort();
      }
      if (Meaning(copy) != Meaning(original) || ProgramToText(copy, u"Fuzz") != text) std::abort();
      ProgramClose(copy);
    }
  }
  ProgramClose(original);
  return 0;
}
