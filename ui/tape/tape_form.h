// The history tape (form 5701): the calculator's tape in a list, newest last,
// each entry with X after it in the display's current format and X whole in
// the entry's tip. Back to here undoes (or redoes) to the selected entry,
// Clear empties the tape, Copy puts it on the clipboard as text and Save
// writes it to a file. Opened from the Display menu and with Ctrl+T; the
// title-bar OK, Enter, Escape and Ctrl+T go back to the calculator, which
// shows the state the tape left.
#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "ui/widgets/widget.h"

constexpr uint16_t kFormTape = 5701;
constexpr uint16_t kTapeList = 5706;
constexpr uint16_t kTapeBackToHere = 5702;
constexpr uint16_t kTapeClear = 5703;
constexpr uint16_t kTapeCopy = 5704;
constexpr uint16_t kTapeSave = 5705;
constexpr uint16_t kTapeMenuBar = 129;  // Tools: About

// The Display menu's item and Ctrl+T.
constexpr uint32_t kCmdHistoryTape = 10022;

// What the tape needs of the shell.
struct TapeFormHooks {
  void (*openForm)(uint16_t formId) = nullptr;
  void (*setMenuBar)(uint16_t menuId) = nullptr;
  void (*setDoneButton)(bool shown) = nullptr;  // the title-bar OK
  void (*copyText)(const std::u16string& text) = nullptr;  // the clipboard
  void (*historyChanged)() = nullptr;  // Undo and Redo may have changed
};
void TapeFormSetHooks(const TapeFormHooks& hooks);

// Plugs TapF into the widget factory.
void TapeFormInstall();
Pane* createTapeForm(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                     const char16_t* caption, Status* status);

// A row as the list shows it ("3 ÷ → 4"; an undone entry says so) and its
// tip: the row and X as the shortest text that reads back to the same value.
std::u16string TapeRowText(int32_t row);
std::u16string TapeRowTip(int32_t row);

// A button of the form (its id); 1 when it was handled.
int TapeCommand(Pane* form, uint32_t command);

// Writes the tape's text (HistoryTapeText, UTF-8) to path, replacing the file
// whole; false with the reason in *message when it could not be written.
bool SaveTapeText(const std::string& path, std::string* message);
