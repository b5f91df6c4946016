// The stack and register views (form 5001): a copy of the calculator display
// over a table of the sixteen stack levels or the twenty storage registers,
// switched by two tab folders of a tab frame. Also the frame ('Fram', the
// host's tab control) and the folder ('Fold', a plain widget whose creation
// adds a tab to its frame).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"
#include "ui/widgets/widget.h"

constexpr uint16_t kFormStackView = 5001;
constexpr uint16_t kStackViewTable = 5003;
constexpr uint16_t kStackViewFrame = 5004;
constexpr uint16_t kStackViewStackFolder = 5005;
constexpr uint16_t kStackViewRegisterFolder = 5006;
constexpr uint16_t kStackViewMenuBar = 129;  // Tools: About

// What the view needs of the shell.
struct StackViewHooks {
  void (*openForm)(uint16_t formId) = nullptr;
  void (*setDoneButton)(bool shown) = nullptr;  // the title-bar OK
  void (*setMenuBar)(uint16_t menuId) = nullptr;
};
void StackViewSetHooks(const StackViewHooks& hooks);

// Plugs StkF, Fram and Fold (and the display and tables they need) into the
// widget factory.
void StackViewInstall();

Pane* createStackView(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                      const char16_t* caption, Status* status);
// Give the table the stack or the register painter and repaint it.
void showStackPage(Pane* pane);
void showRegisterPage(Pane* pane);
// Selects a tab of the frame's tab control (without a selection notice).
bool selectTab(NativeWidget* frame, int32_t index);

// The page shown at the next opening: 0 the stack, 1 the registers. It lives
// for the process; opening from the display sets it to 0.
int32_t stackViewPage();
void setStackViewPage(int32_t page);

// The texts of a cell: the level's or register's label and value (empty for
// the stack page's rows 8 and 9).
std::u16string stackCellText(int32_t row, int32_t column);
std::u16string registerCellText(int32_t row, int32_t column);
// X's cell as drawn in cells width wide (logical units): its text on one
// line, or, when it is longer (a number being keyed is shown whole, however
// many digits), split over the empty rows 8 and 9 under it, each line after
// the first drawn from the label's width on.
std::vector<std::u16string> stackXLines(int32_t width);
