/*
 * Carries steps between a program and the clipboard, which holds UTF-16 while the program text
 * functions work in UTF-8. A paste first parses the whole text into a step list and inserts that
 * list only when parsing succeeded; errors from either stage end in the same message.
 */
#include "ui/editor/editor_clipboard.h"

#include <string>
#include <vector>

#include "host/sys/utf8.h"
#include "platform/alerts.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "programs/constant_text.h"
#include "programs/program.h"
#include "programs/program_text.h"
#include "ui/dialogs/clipboard.h"

namespace {

constexpr uint32_t kStyleStop = 0x10;
constexpr char16_t kTitle[] = u"Paste Steps";

bool ClipboardText(std::u16string* text) {
  uint32_t bytes = 0;
  Handle h = ClipboardPasteText(&bytes);
  if (!h) return false;
  const auto* units = static_cast<const char16_t*>(HandleLock(h));
  // The clipboard gives a size in bytes: 10 bytes are 5 characters, and an odd last byte is
  // dropped.
  text->assign(units, bytes / 2);
  HandleUnlock(h);
  return !text->empty();
}

// The messages as import gives them, one a line.
std::u16string Told(const std::vector<ProgramTextError>& errors, size_t omitted) {
  std::string told = "The clipboard's lines are not steps this program can take; nothing was pasted.\n";
  for (const ProgramTextError& e : errors) told += "\nline " + std::to_string(e.line) + ": " + e.message;
  if (omitted) told += "\n... and " + std::to_string(omitted) + " more errors";
  return Utf8ToUtf16(told);
}

}  // namespace

bool EditorCopySteps(Program* program, StepRange steps) {
  if (!program || steps.empty()) return false;
  const std::u16string text = Utf8ToUtf16(ProgramStepsToText(program, steps.first, steps.count));
  if (text.empty()) return false;
  // The size is again in bytes and leaves out the terminator.
  ClipboardCopyText(text.c_str(), static_cast<uint32_t>(text.size() * 2));
  return true;
}

int EditorPasteSteps(Program* program, int index, void* owner) {
  std::u16string text;
  if (!program || !ClipboardText(&text)) {
    SoundPlay(kSoundExclamation);
    return 0;
  }
  std::vector<ProgramTextStep> steps;
  std::vector<ProgramTextError> errors;
  size_t omitted = 0;
  {
    // Constants travel in texts with "." and ","; the user's may be others.
    const StoredSeparators separators;
    if (ProgramTextParseSteps(program, Utf16ToUtf8(text), &steps, &errors, &omitted)) {
      // Text that parses without error but holds no step is treated like an empty clipboard.
      if (steps.empty()) {
        SoundPlay(kSoundExclamation);
        return 0;
      }
      ProgramTextError error;
      if (ProgramTextInsertSteps(program, index, steps, &error)) return static_cast<int>(steps.size());
      // The insertion reports a single error, put in the list so that Told words it like a parse
      // error.
      errors.assign(1, error);
    }
  }
  AlertShowText(owner, kStyleStop, kTitle, Told(errors, omitted));
  return 0;
}
