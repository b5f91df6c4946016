#include "app/state_saver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/calc_state.h"
#include "engine/history.h"
#include "engine/notifier.h"
#include "host/message_loop.h"
#include "host/sys/clock.h"
#include "host/sys/error_words.h"
#include "host/sys/settings_store.h"
#include "host/sys/utf8.h"
#include "host/termination.h"
#include "platform/alerts.h"
#include "platform/prefs.h"
#include "resources/records.h"

namespace {

// What the saved record holds: the stack, the registers, the modes (the base
// is posted with them) and the open set. Status, key state, annunciator and
// entry line notices change nothing that is written.
constexpr uint32_t kSavedParts = kChangeStack | kChangeRegisters | kChangeModes;

struct Saver {
  HostWindow window = nullptr;
  bool active = false;     // between start and stop
  bool scheduled = false;  // a change waits to be written
  uint64_t due = 0;
  bool stored = false;  // record holds what the store has
  uint8_t record[kCalcStateSize] = {};
  int error = 0;       // why the last write failed
  bool told = false;   // the user has been asked about a failure
};
Saver g;

void Schedule() {
  if (g.scheduled) return;
  g.scheduled = true;
  g.due = HostTickCount() + kStateSaveDelayMs;
  if (g.window) HostSetTimer(g.window, kStateSaveTimer, kStateSaveDelayMs);
}

int Changed(void*, int channel, uint32_t mask);

void Unfollow() {
  NotifyUnregister(kChannelEngine, &g);
  NotifyUnregister(kChannelFunctionSet, &g);
}

// Listens for the next change. Without room for the listeners the write
// comes round anyway, every few seconds.
void Follow() {
  if (NotifyRegister(kChannelEngine, &g, Changed) != ERR_NONE ||
      NotifyRegister(kChannelFunctionSet, &g, Changed) != ERR_NONE) {
    Unfollow();
    Schedule();
  }
}

// The first change after a write schedules the next one, and the saver stops
// listening until then: every listener costs every post the engine makes,
// and a running program makes several on each step.
int Changed(void*, int channel, uint32_t mask) {
  if (channel == kChannelFunctionSet || (mask & kSavedParts)) {
    Schedule();
    Unfollow();
  }
  return 1;
}

// Writes the record unless the store holds it already. False with g.error.
bool Write() {
  // The undo levels and the tape go beside the state; losing them is no
  // reason to hold the user up, so a failure there is not reported.
  HistorySave();
  uint8_t record[kCalcStateSize];
  CalcStateRecord(record);
  if (g.stored && std::memcmp(record, g.record, kCalcStateSize) == 0) return true;
  if (!CalcSaveState()) {
    g.error = errno ? errno : EIO;
    return false;
  }
  std::memcpy(g.record, record, kCalcStateSize);
  g.stored = true;
  g.error = 0;
  return true;
}

// The change waiting is written now: the timer goes and the next change is
// listened for again.
bool WriteNow() {
  if (g.scheduled && g.window) HostKillTimer(g.window, kStateSaveTimer);
  g.scheduled = false;
  if (g.active) Follow();
  return Write();
}

std::string RecordFile() { return host::SettingsKeyFile(PrefKeyPath(kCalcCreator, kCalcStatePrefId)); }

void Report(int error) {
  std::fprintf(stderr, "numbrel: the calculator's state could not be saved to %s: %s\n", RecordFile().c_str(),
               host::ErrorWords(error).c_str());
}

// The reason in the user's words, as the end of a sentence.
std::u16string Reason(int error) {
  switch (error) {
    case ENOSPC: return u"the disk is full";
    case EDQUOT: return u"your disk quota is used up";
    case EROFS: return u"the disk is read-only";
    case EACCES:
    case EPERM: return u"you may not write there";
    case ENOTDIR: return u"a file stands where a folder should be";
    case EISDIR: return u"a folder stands where the file should be";
    default: break;
  }
  return Utf8ToUtf16(host::ErrorWords(error));
}

}  // namespace

std::u16string StateSaveProblem(int error) {
  return u"The stack, registers and modes could not be saved: " + Reason(error) + u".\n" +
         Utf8ToUtf16(RecordFile()) +
         u"\n\nRetry when that is mended. If you quit, the next start shows them as they were last saved.";
}

void StateSaverStart(HostWindow window, bool loaded) {
  g = Saver{};
  g.window = window;
  g.active = true;
  if (loaded) {
    CalcStateRecord(g.record);
    g.stored = true;
  }
  Follow();
}

void StateSaverStop() {
  if (g.scheduled && g.window && HostIsWindow(g.window)) HostKillTimer(g.window, kStateSaveTimer);
  g.scheduled = false;
  g.window = nullptr;
  g.active = false;
  Unfollow();
}

bool StateSaverTimer(uint32_t timerId) {
  if (timerId != kStateSaveTimer) return false;
  WriteNow();
  return true;
}

void StateSaverDuringRun() {
  if (g.scheduled && HostTickCount() >= g.due) WriteNow();
}

bool StateSaverBeforeQuit(HostWindow owner, bool mayStay) {
  // A number still being keyed is kept, not lost with the window.
  CalcFinishEntry();
  for (;;) {
    if (WriteNow()) return true;
    if (HostTerminationSignalled()) {
      Report(g.error);
      g.told = true;
      return true;
    }
    const std::u16string text = StateSaveProblem(g.error);
    const int answer =
        mayStay ? AlertShowText(owner, kAlertIconWarning | kAlertStyleOk, u"State Not Saved", text,
                                {u"Retry", u"Quit", u"Cancel"})
                : AlertShowText(owner, kAlertIconWarning | kAlertStyleOk, u"State Not Saved", text,
                                {u"Retry", u"Quit"});
    if (answer == 1) continue;
    if (answer == 2 || !mayStay) {
      g.told = true;
      return true;
    }
    // Cancel; or the box gave way to another request to quit (a termination
    // signal, the window's close once more), which is queued again and comes
    // back here.
    return false;
  }
}

bool StateSaverFinish() {
  CalcFinishEntry();
  if (WriteNow()) return true;
  if (!g.told) Report(g.error);
  return false;
}
