/*
 * Shows the engine's history as a list form and turns its buttons and keys into history
 * operations. The list holds no text: it is told only how many rows there are and asks for each
 * one through a notice, so a row number is an index into HistoryTape(). Building a form goes
 * through the shared screen-form helper, and the form-loaded event then hooks up the list, fills
 * it and starts listening for commands. Leaving means asking the shell, through the hooks, to open
 * the calculator form. The hooks, the shown tape and the list's previous handler are globals
 * shared by these steps.
 */
#include "ui/tape/tape_form.h"

#include <algorithm>
#include <cerrno>

#include "engine/calc_state.h"
#include "engine/history.h"
#include "engine/notifier.h"
#include "engine/number_format.h"
#include "host/controls.h"
#include "host/file_dialog.h"
#include "host/message_loop.h"
#include "host/sys/atomic_file.h"
#include "host/sys/error_words.h"
#include "host/sys/utf8.h"
#include "platform/alerts.h"
#include "platform/prefs.h"  // FourCC
#include "platform/sound.h"
#include "resources/records.h"
#include "ui/widgets/screen_form.h"
#include "ui/widgets/widget_events.h"
#include "ui/widgets/widget_factory.h"

namespace {

constexpr int kChannelCommands = 8;
// Posted to the list's parent by ListKeys and matched by OnCommand, so both must use the same
// value.
constexpr uint32_t kCommandOk = 1;
constexpr uint16_t kFormCalculator = 2000;
constexpr char16_t kSaveFilter[] = u"Text files (*.txt);;All files (*)";
constexpr char kSuggestedName[] = "Numbrel Pro tape.txt";

// Each hook may be null and is tested before a call here. g_screen keeps the addresses of two of
// these fields, so hooks are replaced by assigning into this object, never by moving it.
TapeFormHooks g_hooks;
Pane* g_open = nullptr;  // the tape being shown

// The list's host window, or null when there is no pane or it has no such child; callers must test
// for null.
HostWindow ListWindow(Pane* pane) {
  auto* list = static_cast<NativeWidget*>(pane ? findChild(pane, FourCC("LVue"), kTapeList) : nullptr);
  return list ? list->window : nullptr;
}

void OpenCalculator() {
  if (g_hooks.openForm) g_hooks.openForm(kFormCalculator);
}

// The last entry in effect, where the tape opens and Back to here leaves the
// selection; -1 when every entry is undone or there is none.
int32_t LastInEffect() {
  const std::vector<TapeEntry>& tape = HistoryTape();
  // Counts down with i one past the entry looked at, because an unsigned index could not go below
  // zero to end the loop. With five entries of which the last two are undone, i stops at 3 and the
  // result is row 2.
  for (size_t i = tape.size(); i > 0; --i)
    if (!tape[i - 1].undone) return static_cast<int32_t>(i - 1);
  return -1;
}

// Every row again, the newest in view.
void ShowAll(Pane* pane) {
  HostWindow list = ListWindow(pane);
  if (!list) return;
  const int32_t count = static_cast<int32_t>(HistoryTape().size());
  // The count comes before the selection and the scrolling, which name rows that must already
  // exist in the list.
  HostListSetCount(list, count);
  const int32_t current = LastInEffect();
  if (current >= 0) HostListSelect(list, current);
  // Scrolls to the last row even when it is undone, so the selected row can be a different one
  // further up.
  if (count > 0) HostListEnsureVisible(list, count - 1);
  HostInvalidate(list, nullptr, false);
}

// Answers the list's tool-tip query. Off the rows, or when the row has no rectangle, the empty
// text means no tip; otherwise area receives the row's rectangle.
std::u16string Tip(HostWindow window, int32_t x, int32_t y, HostRect* area) {
  const int32_t row = HostListItemAt(window, x, y);
  if (row < 0 || !HostListItemRect(window, row, area)) return {};
  return TapeRowTip(row);
}

void Refuse(const std::u16string& text) {
  SoundPlay(kSoundExclamation);
  AlertShowText(AlertCurrentOwner(), kAlertIconStop | kAlertStyleOk, u"History Tape", text);
}

void BackToHere(Pane* pane) {
  HostWindow list = ListWindow(pane);
  // A missing list counts as no selection, so the code below the first refusal can rely on a valid
  // list window.
  const int32_t row = list ? HostListSelection(list) : -1;
  if (row < 0) {
    Refuse(u"Select the entry to go back to first.");
    return;
  }
  // False leaves the user with the second refusal, and neither the shell nor the list is told of a
  // change.
  if (!HistoryGoBackTo(static_cast<size_t>(row))) {
    Refuse(u"That entry is further back than the kept undo levels reach, so the calculator cannot go back to it.");
    return;
  }
  if (g_hooks.historyChanged) g_hooks.historyChanged();
  // Going back changes which entries count as undone, and so the text of rows other than the
  // selected one. The row is then selected again, so it stays the current one after the repaint.
  HostInvalidate(list, nullptr, false);
  HostListSelect(list, row);
}

void Clear(Pane* pane) {
  HistoryClearTape();
  ShowAll(pane);
}

void Copy() {
  if (g_hooks.copyText) g_hooks.copyText(HistoryTapeText());
}

void Save(Pane* pane) {
  std::string path;
  // A false result ends the command without a message; only a failed write is reported.
  if (!HostChooseFileToSave(pane->window, u"Save Tape", kSaveFilter, kSuggestedName, &path)) return;
  std::string message;
  if (!SaveTapeText(path, &message)) Refuse(Utf8ToUtf16(message));
}

// Enter and Escape on the list leave the tape like the title-bar OK.
HostWindowProc g_listProc = nullptr;
// Runs in front of the list's own handler. The keys are taken only for the list of the tape in
// g_open; everything else goes on to the handler saved by FormLoaded, or to the host's default
// when none was saved. The command is posted rather than sent, so this call returns before the
// form is left.
uintptr_t ListKeys(HostWindow list, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgKeyDown && g_open && ListWindow(g_open) == list && (word == kKeyReturn || word == kKeyEscape)) {
    HostPostMessage(HostParent(list), kMsgCommand, kCommandOk, 0);
    return 0;
  }
  return g_listProc ? g_listProc(list, type, word, lparam) : HostDefaultProc(list, type, word, lparam);
}

int OnCommand(void*, int, uint32_t command) {
  if (command != kCommandOk) return 0;
  OpenCalculator();
  return 1;
}


// The window is the calculator's height: the list takes what is more than
// the form's own, the buttons stay under it.
void Resized(Pane* form, int32_t change) {
  // The list and the buttons take the same change, which keeps the gap between them constant.
  ScreenFormGrow(form, FourCC("LVue"), {kTapeList}, change);
  ScreenFormMoveDown(form, FourCC("Btn "), {kTapeBackToHere, kTapeClear, kTapeCopy, kTapeSave}, change);
}

// Declared ahead because g_screen names it in its initializer, while its definition uses g_screen.
uint32_t TapeHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result);
// Undoes FormLoaded's registration, which holds the pane's pointer and must not outlive it. g_open
// is cleared only if it still names this pane, so tearing down an old tape does not disconnect a
// newer one.
void TapeTearDown(Widget* w) {
  NotifyUnregister(kChannelCommands, w);
  if (g_open == w) g_open = nullptr;
}

// Takes the addresses of the two hooks, not their values, so hooks set after this object is built
// are still seen.
ScreenForm g_screen{ScreenFormParts{.tag = FourCC("TapF"),
                                    .handleEvent = TapeHandleEvent,
                                    .tearDown = TapeTearDown,
                                    .heightChanged = Resized,
                                    .fillsWindow = true,
                                    .setMenuBar = &g_hooks.setMenuBar,
                                    .setDoneButton = &g_hooks.setDoneButton,
                                    .menuBar = kTapeMenuBar}};

void FormLoaded(Pane* pane) {
  HostWindow list = ListWindow(pane);
  // Set before the list's handler is replaced, since ListKeys compares its window with the list of
  // this pane.
  g_open = pane;
  g_screen.TrackHeight(pane);
  if (list) {
    // Keeps the previous handler, to which ListKeys passes whatever it does not take.
    g_listProc = HostSetWindowProc(list, ListKeys);
    HostSetToolTipQuery(list, Tip);
  }
  ShowAll(pane);
  NotifyRegister(kChannelCommands, pane, OnCommand);
  if (list) HostSetFocus(list);
}

uint32_t TapeHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* pane = static_cast<Pane*>(w);
  switch (event.type) {
    case kEvNotify: {
      const auto* notice = reinterpret_cast<const HostNotice*>(event.lparam);
      if (!notice || notice->id != kTapeList || notice->code != kListGetDisplayInfo) return 0;
      // Only after the code has matched may the same pointer be read as the larger display-info
      // record.
      const auto* info = reinterpret_cast<const HostListDisplayInfo*>(event.lparam);
      const std::u16string text = TapeRowText(info->item);
      if (info->text && info->capacity > 0) {
        // Leaves room for the terminator: with a capacity of 10, a text of 14 units is cut to 9
        // and the zero goes to index 9. The capacity test above keeps the subtraction from going
        // below zero.
        const size_t n = std::min(text.size(), info->capacity - 1);
        text.copy(info->text, n);
        info->text[n] = 0;
      }
      return 1;
    }
    case kEvButtonClicked:
      // The low 16 bits carry the button's id; an id that is not one of the four buttons gives 0,
      // unhandled.
      return TapeCommand(pane, event.word & 0xFFFF);
    case kEvKeyDown:
      // A desktop's keys for leaving a view: either answers like the OK.
      if (event.word != kKeyEscape && event.word != kKeyReturn) return kPaneOps.handleEvent(w, event, result);
      OpenCalculator();
      return 1;
    case kEvFormLoaded:
      FormLoaded(pane);
      return 1;
    case kEvFormOpened:
      // Opened, or on screen again after a dialog: its bar and OK again.
      if (event.word & 0xFFFF) g_screen.ShowBar();
      return 1;
    default:
      return kPaneOps.handleEvent(w, event, result);
  }
}

Widget* MakeTapeForm(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                     const char16_t* caption, Status* status) {
  return createTapeForm(parent, id, bounds, style, extra, caption, status);
}

}  // namespace

void TapeFormSetHooks(const TapeFormHooks& hooks) { g_hooks = hooks; }

void TapeFormInstall() { WidgetSetFactory(FourCC("TapF"), MakeTapeForm); }

Pane* createTapeForm(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                     const char16_t* caption, Status* status) {
  Pane* pane = g_screen.MakePane(parent, id, bounds, style, extra, caption, status);
  // The bar is shown only for a form that was built without error. status is read here, so it must
  // not be null.
  if (pane && *status == ERR_NONE) g_screen.ShowBar();
  return pane;
}

std::u16string TapeRowText(int32_t row) {
  const std::vector<TapeEntry>& tape = HistoryTape();
  // The list may ask for a row that the tape no longer has; that gives an empty text instead of a
  // read past the end.
  if (row < 0 || static_cast<size_t>(row) >= tape.size()) return {};
  const TapeEntry& entry = tape[static_cast<size_t>(row)];
  std::u16string text = TapeEntryLine(entry);
  // Undone entries stay listed until the next operation: Back to here on
  // one redoes to it.
  if (entry.undone) text += u"  (undone)";
  return text;
}

std::u16string TapeRowTip(int32_t row) {
  const std::vector<TapeEntry>& tape = HistoryTape();
  if (row < 0 || static_cast<size_t>(row) >= tape.size()) return {};
  const TapeEntry& entry = tape[static_cast<size_t>(row)];
  // The same text Copy puts on the clipboard for X.
  std::u16string exact;
  // When no exact text can be made in the current base, the tip falls back to the history's own
  // format of X.
  if (!FormatExact(entry.x, CalcGetBase(), &exact)) exact = HistoryFormatX(entry.x);
  return TapeRowText(row) + u"\nX = " + exact;
}

int TapeCommand(Pane* form, uint32_t command) {
  switch (command) {
    case kTapeBackToHere:
      BackToHere(form);
      return 1;
    case kTapeClear:
      Clear(form);
      return 1;
    case kTapeCopy:
      Copy();
      return 1;
    case kTapeSave:
      Save(form);
      return 1;
    default:
      return 0;
  }
}

// The message is written only on failure, so a caller may read it only after false.
bool SaveTapeText(const std::string& path, std::string* message) {
  const std::string text = Utf16ToUtf8(HistoryTapeText());
  if (host::AtomicWriteFile(path, text.data(), text.size())) return true;
  *message = path + ": " + host::ErrorWords(errno);
  return false;
}
