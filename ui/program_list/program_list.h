// The program list (form 5101): every function set in a list view of three
// columns (program, version, steps), with commands to make, edit, duplicate,
// delete, debug, import and export programs. Closing it with a row selected
// makes that set the open one. Also the calculator's own program commands
// (New, Edit and Debug Program) and the display's function-set chooser.
#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "ui/widgets/widget.h"

constexpr uint16_t kFormProgramList = 5101;
constexpr uint16_t kProgramListView = 5106;
constexpr uint16_t kProgramListMenuBar = 126;

// Commands of the list and its menus.
constexpr uint32_t kCmdListOk = 1;
constexpr uint32_t kCmdListNew = 120;
constexpr uint32_t kCmdListEdit = 121;
constexpr uint32_t kCmdListDuplicate = 122;
constexpr uint32_t kCmdListDelete = 123;
constexpr uint32_t kCmdListDebug = 143;
constexpr uint32_t kCmdListRefresh = 146;
constexpr uint32_t kCmdListImport = 160;
constexpr uint32_t kCmdListExport = 161;

// What the list needs of the application.
struct ProgramListHooks {
  void (*openForm)(uint16_t formId) = nullptr;
  void (*setMenuBar)(uint16_t menuId) = nullptr;
  void (*setDoneButton)(bool shown) = nullptr;
  // Opens the editor on a function set (empty: a new program), returning to
  // returnForm when it is left. ERR_DB_CORRUPT and other statuses are
  // reported by the caller.
  Status (*openEditor)(const std::u16string& functionSetName, uint16_t returnForm) = nullptr;
  // Opens the debugger on the open function set, returning to returnForm.
  Status (*openDebugger)(uint16_t returnForm) = nullptr;
};
void ProgramListSetHooks(const ProgramListHooks& hooks);

// Plugs PLst into the widget factory and the chooser into the display.
void ProgramListInstall();
// The display's function-set chooser alone.
void FunctionSetChooserInstall();

Pane* createProgramList(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                        const char16_t* caption, Status* status);

// A command of the program list form; 1 when it was handled.
int ListCommand(Pane* list, uint32_t command);
// The calculator's New Program (120), Edit Program (121) and Debug Program
// (143), on the open function set; 1 when it was handled.
int CalculatorProgramCommand(uint32_t command);

// The texts of a row's cells, as the list shows them.
std::u16string ProgramListCellText(int32_t row, int32_t column);
