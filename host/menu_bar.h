// Command bars: a row of buttons attached to a top-level window. Drop-down
// buttons open a menu of items; the others are push buttons showing a text or
// a standard picture, check-group buttons, separators and buttons without
// text. Choosing an item or pressing a button queues kMsgCommand for the bar's
// window (word = command, notice 0; long 0), like every other input.
//
// On the desktop the bar is a row above the window's client area: the client
// area keeps its size and position in device pixels and the window grows to
// hold the bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/window.h"

// The key chord that gives a command (kMod* and a kKey* code), named beside
// the item in its menu and in the tip of the item or button; key 0 for none.
struct HostCommandKey {
  uint32_t modifiers = 0;
  uint32_t key = 0;
};

// The chord as the desktop names it ("Ctrl+Q", "Left", "F1"); empty for
// none.
std::u16string HostKeyName(const HostCommandKey& key);

struct HostMenuItem {
  uint16_t command;
  const char16_t* text;  // null: a separator line
  HostCommandKey key = {};
};

enum class HostBarButtonKind : uint8_t {
  kDropDown,    // opens its items
  kText,        // a push button showing its text
  kPicture,     // a push button showing a standard picture (kHostPicture*)
  kCheckGroup,  // adjacent check-group buttons form a group: pressing one checks it alone
  kSeparator,
  kTextless,    // a push button without text or picture
};

// The standard pictures.
constexpr uint16_t kHostPictureCopy = 1;
constexpr uint16_t kHostPictureDelete = 5;

struct HostBarButton {
  HostBarButtonKind kind;
  uint16_t command;            // 0 for drop-downs and separators
  const char16_t* text;        // null for none
  const char16_t* tip;         // null for none
  uint16_t picture;            // kPicture
  bool checked;                // kCheckGroup: checked at first
  const HostMenuItem* items;   // kDropDown
  size_t itemCount;
  HostCommandKey key = {};     // buttons with a command
};

// Gives a top-level window a bar, replacing the one it has; id names the bar
// for HostMenuBarId. Texts are copied. Every button and item starts enabled.
// False (nothing changed) for a window that is not a live top-level window.
bool HostMenuBarSet(HostWindow window, uint16_t id, const HostBarButton* buttons, size_t count);
// Takes the window's bar away; the window shrinks back.
void HostMenuBarRemove(HostWindow window);
// The id of the window's bar; 0 when it has none.
uint16_t HostMenuBarId(HostWindow window);

// Enable or check every button and menu item of the window's bar that has
// that command. False when there is none. Checking a check-group button
// unchecks the others of its group.
bool HostMenuBarEnable(HostWindow window, uint16_t command, bool enable);
bool HostMenuBarCheck(HostWindow window, uint16_t command, bool check);
bool HostMenuBarIsEnabled(HostWindow window, uint16_t command);
bool HostMenuBarIsChecked(HostWindow window, uint16_t command);

// The desktop's title-bar OK: a push button "OK" at the right end of the
// window's bar that queues kMsgCommand with kHostCommandDone. It stays on
// through bar changes until it is hidden again. False for a window that is
// not a live top-level window.
constexpr uint16_t kHostCommandDone = 1;
bool HostMenuBarShowDone(HostWindow window, bool show);
bool HostMenuBarDoneShown(HostWindow window);

// A context menu of items at a client position of window (device pixels),
// run modally: the chosen item's command, or 0 when it was dismissed.
uint16_t HostPopupMenu(HostWindow window, int32_t x, int32_t y, const HostMenuItem* items, size_t count);
// Tests: answers every context menu without showing it (null restores it).
using HostPopupMenuAnswer = uint16_t (*)(const HostMenuItem* items, size_t count);
void HostPopupMenuSetAnswerForTesting(HostPopupMenuAnswer answer);

// Tests: acts as a click on the button, or a choice of the menu item, with
// that command. False when there is none or it is disabled.
bool HostMenuBarActivateForTesting(HostWindow window, uint16_t command);
// Tests: the tip the desktop shows for the button or item with that command
// (empty when it has none).
std::u16string HostMenuBarTipForTesting(HostWindow window, uint16_t command);
