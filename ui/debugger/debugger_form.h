// The program debugger (form 5201): the calculator's X line, the steps of
// the program loaded for running with its position ("R") and breakpoints,
// and a view of the registers, the stack levels or the program's variables.
// The user moves the position by choosing a step, toggles a breakpoint with a
// tap beside a step, runs one step or up to the next breakpoint, and chooses
// whether runs from the keypad stop at breakpoints.
#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "ui/widgets/widget.h"

struct ScrollTable;

constexpr uint16_t kFormProgramDebugger = 5201;
constexpr uint16_t kDebuggerMenuBar = 152;

// Controls of the form.
constexpr uint16_t kDebuggerDisplay = 5208;
constexpr uint16_t kDebuggerSteps = 5216;
constexpr uint16_t kDebuggerView = 5203;
constexpr uint16_t kDebuggerTabs = 5204;

// Commands of the form and its bar.
constexpr uint32_t kCmdDebuggerOk = 1;
constexpr uint32_t kCmdDebuggerEdit = 121;
constexpr uint32_t kCmdDebuggerStep = 148;
constexpr uint32_t kCmdDebuggerGo = 149;
constexpr uint32_t kCmdDebuggerClearAll = 150;
constexpr uint32_t kCmdDebuggerOn = 153;
constexpr uint32_t kCmdDebuggerOff = 154;
// The desktop's Debug menu adds these.
constexpr uint32_t kCmdDebuggerStepOver = 162;
constexpr uint32_t kCmdDebuggerStepOut = 163;
constexpr uint32_t kCmdDebuggerRunToHere = 164;
constexpr uint32_t kCmdDebuggerCondition = 165;
// The status line under the lists.
constexpr uint16_t kDebuggerStatus = 5209;

// The views, in the order of their tabs. The Call view (the return
// positions and loops) has a tab the form adds after the record's three.
enum DebuggerView : int { kViewRegisters = 0, kViewStack = 1, kViewVariables = 2, kViewCalls = 3 };
constexpr int kDebuggerViewRows[3] = {20, 16, 1024};
// The rows of a view now (the Call view's follow the run).
int DebuggerViewRowCount(int view);

// The view state kept between uses: preference 5200 of the application.
constexpr uint16_t kDebuggerPrefId = 5200;
constexpr uint16_t kDebuggerPrefVersion = 0x1000;
struct DebuggerViewState {
  uint16_t stepTop = 0;
  uint16_t variableTop = 0;
  uint8_t registerTop = 0;
  uint8_t stackTop = 0;
  uint8_t view = kViewRegisters;
  uint8_t reserved = 0;
};
static_assert(sizeof(DebuggerViewState) == 8);
// The stored state, or the defaults when there is none of this version.
DebuggerViewState DebuggerReadViewState();

// What the debugger needs of the application.
struct DebuggerHooks {
  void (*openForm)(uint16_t formId) = nullptr;
  void (*setMenuBar)(uint16_t menuId) = nullptr;
  void (*setDoneButton)(bool shown) = nullptr;
  // Checks one button of the window's command bar (the On/Off group).
  void (*checkCommand)(uint16_t command, bool checked) = nullptr;
};
void DebuggerSetHooks(const DebuggerHooks& hooks);

// Plugs DBUG (and the display, tables and tabs it holds) into the widget
// factory.
void DebuggerInstall();

// Remembers the form to go back to (the calculator or the program list) and
// switches to the debugger.
Status DebuggerOpen(uint16_t returnForm);

// The form while it is shown, its two tables and the view chosen.
Pane* DebuggerForm();
ScrollTable* DebuggerStepTable();
ScrollTable* DebuggerViewTable();
int DebuggerCurrentView();
// Chooses a view as its tab does.
void DebuggerShowView(int view);

// Handles one command of the form; 1 when it was the debugger's.
int DebuggerCommand(uint32_t command);
// F11 or S steps (into a GOSUB), F10 steps over, Shift+F11 out, Ctrl+F10
// runs to the chosen step, F5 or G goes, F9 toggles the selected step's
// breakpoint and Shift+F9 sets its condition: true when the key (with the
// kMod* modifiers held) was one of them.
bool DebuggerKey(uint32_t key, uint32_t modifiers = 0);
bool DebuggerChar(char16_t c);

// A step row's parts as drawn: the number ("001"), the listing text without
// its indent (a label's ends before its first "("), and the left and right
// edges of the breakpoint column in the table's window (logical units).
std::u16string DebuggerStepNumber(int index);
std::u16string DebuggerStepText(int index);
void DebuggerBreakpointColumn(int index, int32_t* left, int32_t* right);
// The row that shows the program position (an ELSEIF's row for its embedded
// IF), -1 when the position is past the last step.
int DebuggerPositionRow();

// The status line's text as shown.
std::u16string DebuggerStatusLine();

// A view row's name and value as drawn (a value too wide for its column
// ends in "…"), and its tip: the value whole, as the calculator's copy
// writes it (the shortest text that reads back as the same number).
std::u16string DebuggerViewName(int view, int row);
std::u16string DebuggerViewValue(int view, int row);
std::u16string DebuggerViewTip(int view, int row);
