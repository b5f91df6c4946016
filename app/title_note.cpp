#include "app/title_note.h"

#include "engine/calc_state.h"
#include "engine/notifier.h"

namespace {

struct TitleNote {
  HostWindow window = nullptr;
  std::u16string note;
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

int Changed(void*, int, uint32_t mask) {
  if (mask & kChangeStatus) Apply();
  return 1;
}

}  // namespace

void TitleNoteStart(HostWindow window) {
  g = TitleNote{window, {}};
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
