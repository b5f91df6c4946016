// The calculator pane: the main screen. It holds the components of the skin
// layout (display, keypad and, where the layout has them, the soft-key row and
// the page bar) and turns activated keys, typed characters and the arrow keys
// into engine operations, with the one-shot key rule and the click around each.
#pragma once

#include <cstdint>
#include <string>

#include "ui/widgets/widget.h"

constexpr uint16_t kCalcPaneId = 2000;

// Commands the pane hears on channel 8.
constexpr uint32_t kCmdNewProgram = 120;
constexpr uint32_t kCmdEditProgram = 121;
constexpr uint32_t kCmdDebugProgram = 143;
constexpr uint32_t kCmdPreferences = 141;
constexpr uint32_t kCmdStack = 140;
// The register page of the stack view (the shell opens it, as RCL RCL does).
constexpr uint32_t kCmdRegisters = 142;
// Copy X, paste into X: from Edit > Copy and Paste, the display's context
// menu or typed. A copy during "-e-", or of an X that is not finite, and a
// paste of anything but a number are refused with the error sound and a note
// (the display's message line and the title bar), leaving the clipboard and
// the calculator alone.
constexpr uint32_t kCmdCopy = 137;
constexpr uint32_t kCmdPaste = 138;

// Undo and Redo of the whole calculator (Edit menu; Ctrl+Z, Ctrl+Shift+Z and
// Ctrl+Y): engine/history.h.
constexpr uint32_t kCmdUndo = 10020;
constexpr uint32_t kCmdRedo = 10021;
constexpr char16_t kCharUndo = 0x1A;  // Ctrl+Z; with Shift, redo
constexpr char16_t kCharRedo = 0x19;  // Ctrl+Y

// The display's context menu (right button) offers Copy, Paste, Stack View
// and Registers, each chosen as its command on channel 8.

// Typed control characters: Ctrl+C and Ctrl+V, the same as the commands.
constexpr char16_t kCharCopy = 0x03;
constexpr char16_t kCharPaste = 0x16;
// The notes of a refused copy and paste; they go at the next key.
constexpr char16_t kNoteCopyRefused[] = u"Copy: no number in X";
constexpr char16_t kNotePasteRefused[] = u"Paste: not a number";

// What the pane asks of the application shell.
struct CalcPaneHooks {
  void (*setMenuBar)(uint16_t menuId) = nullptr;
  void (*openForm)(uint16_t formId) = nullptr;
  // A run from a key stopped at a breakpoint or after a step: the debugger,
  // which goes back to the calculator.
  Status (*openDebugger)(uint16_t returnForm) = nullptr;
  // The clipboard: put text there; read text (false when it holds none).
  void (*copyText)(const std::u16string& text) = nullptr;
  bool (*pasteText)(std::u16string* text) = nullptr;
  // A note on what a key did not do, for the title bar (empty: none).
  void (*showNote)(const char16_t* note) = nullptr;
  // Undo or Redo became possible or impossible (the Edit menu greys them).
  void (*historyChanged)() = nullptr;
};
void CalcPaneSetHooks(const CalcPaneHooks& hooks);

// Builds the pane under parent with layout layoutId filling bounds. Returns
// null when memory is short; on other failures the pane is returned marked
// failed (kWidgetFailed) with the status set, and the caller destroys it.
Pane* createCalcPane(Widget* parent, uint16_t layoutId, const Rect& bounds, uint32_t style, const char16_t* caption,
                     Status* status);

// The layout the calculator form uses: the stored preference, with the
// handheld-only layout 1000 replaced by 1300 (its keypad does not fit at that
// scale on this screen).
uint16_t CalcPaneLayout();
// The logical size a layout's components cover (0 x 0 when it is unknown).
Rect CalcLayoutExtent(uint16_t layoutId);

// Puts text on X as if it had been keyed: the number the text plainly means
// (ParsePastedNumber), an integer wrapped to the word size in hexadecimal,
// octal and binary. Returns false, changing nothing, when it is no number.
bool CalcPasteNumber(const std::u16string& text);
// What Ctrl+C puts on the clipboard: X (a number being keyed included) as the
// shortest text that reads back to the same double, with the locale's decimal
// separator and no grouping; in hexadecimal, octal and binary an integer's
// digits without the suffix. False when X is not finite.
bool CalcCopyText(std::u16string* text);
// The X line as the display shows it (the value, the entry, or "-e-"),
// without the trailing point of a whole number.
std::u16string CalcXLineText(Pane* pane);

// The display and keypad children (null when the layout has none).
Widget* calcPaneDisplay(Pane* pane);
Widget* calcPaneKeypad(Pane* pane);
