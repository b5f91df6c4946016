#include "app/title_note.h"

#include "engine/calc_state.h"
#include "engine/notifier.h"

namespace {

struct TitleNote {
  HostWindow window = nullptr;
  std::u16string note;
  // The error the title shows (0: none), so that the status notices a running
  // program posts on every step cost a comparison, not a new title.
  uint32_t shownError = 0;
};
TitleNote g;

std::u16string Words() {
  std::u16string words = CalcTestStatus(kStatusError) ? CalcErrorText(CalcGetError()) : u"";
  if (!g.note.empty()) words += (words.empty() ? u"" : u"; ") + g.note;
  return words;
}

void Apply() {
  if (g.window) HostSetTitleNote(g.window, Words().c_str());
}

uint32_t ErrorNow() { return CalcTestStatus(kStatusError) ? static_cast<uint32_t>(CalcGetError()) | 0x80000000u : 0; }

int Changed(void*, int, uint32_t mask) {
  if (!(mask & kChangeStatus)) return 1;
  const uint32_t error = ErrorNow();
  if (error == g.shownError) return 1;
  g.shownError = error;
  Apply();
  return 1;
}

}  // namespace

void TitleNoteStart(HostWindow window) {
  g = TitleNote{window, {}};
  g.shownError = ErrorNow();
  NotifyRegister(kChannelEngine, &g, Changed);
  Apply();
}

void TitleNoteSet(const char16_t* note) {
  const std::u16string text = note ? note : u"";
  if (text == g.note) return;
  g.note = text;
  Apply();
}

std::u16string TitleNoteText() { return Words(); }
