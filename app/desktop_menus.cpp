#include "app/desktop_menus.h"

#include <iterator>

#include "app/app_shell.h"
#include "engine/history.h"
#include "host/menu_bar.h"
#include "ui/panes/calc_pane.h"
#include "ui/shell/menu_bar_builder.h"

namespace {

constexpr uint16_t kBarCalculator = 125;
constexpr uint16_t kAtTheEnd = 0xFFFF;
// Every bar, with the index of its Tools drop-down.
struct BarTools {
  uint16_t bar;
  uint16_t tools;
};
constexpr BarTools kBars[] = {{125, 0}, {126, 0}, {129, 0}, {131, 0}, {152, 3}};

// Ctrl+C and Ctrl+V are characters the calculator takes, not accelerators, so
// the items name them themselves.
const HostMenuItem kEdit[] = {
    {static_cast<uint16_t>(kCmdUndo), u"Undo", {kModControl, 'Z'}},
    {static_cast<uint16_t>(kCmdRedo), u"Redo", {kModControl | kModShift, 'Z'}},
    {0, nullptr},
    {static_cast<uint16_t>(kCmdCopy), u"Copy", {kModControl, 'C'}},
    {static_cast<uint16_t>(kCmdPaste), u"Paste", {kModControl, 'V'}},
};
const HostMenuItem kHelp[] = {
    {static_cast<uint16_t>(kCmdHelp), u"User Guide"},
    {static_cast<uint16_t>(kCmdKeyboardMap), u"Keyboard Map"},
    {0, nullptr},
    {static_cast<uint16_t>(kCmdAbout), u"About"},
};
const HostMenuItem kQuit[] = {{static_cast<uint16_t>(kCmdQuit), u"Quit"}};

}  // namespace

void DesktopMenusRefreshHistory(HostWindow window) {
  if (!window) return;
  HostMenuBarEnable(window, static_cast<uint16_t>(kCmdUndo), HistoryCanUndo());
  HostMenuBarEnable(window, static_cast<uint16_t>(kCmdRedo), HistoryCanRedo());
}

void DesktopMenusInstall() {
  // The calculator's bar reads Tools, Edit, Display, Help.
  MenuBarSetExtraDropDown(kBarCalculator, 1, u"Edit", kEdit, std::size(kEdit));
  for (const BarTools& b : kBars) {
    MenuBarSetExtraDropDown(b.bar, kAtTheEnd, u"Help", kHelp, std::size(kHelp));
    MenuBarSetExtraItems(b.bar, b.tools, kQuit, std::size(kQuit));
  }
}
