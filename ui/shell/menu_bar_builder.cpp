/*
 * Turns menu bar and menu resources into the host's button and item structures, adding key labels
 * and the desktop's extra items and drop-downs. The setters only store keys and extras in static
 * tables, and MenuBarShow reads them each time it builds a bar, so a change to the extras appears
 * in a bar at its next MenuBarShow. The structures passed to the host point into resource records
 * and local vectors, which must live until the host call returns.
 */
#include "ui/shell/menu_bar_builder.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/menu_bar.h"
#include "platform/resources.h"

namespace {

HostBarButtonKind HostKind(MenuButtonKind kind) {
  switch (kind) {
    case MenuButtonKind::kDropDown: return HostBarButtonKind::kDropDown;
    case MenuButtonKind::kText: return HostBarButtonKind::kText;
    case MenuButtonKind::kPicture: return HostBarButtonKind::kPicture;
    case MenuButtonKind::kCheckGroup: return HostBarButtonKind::kCheckGroup;
    case MenuButtonKind::kSeparator: return HostBarButtonKind::kSeparator;
    case MenuButtonKind::kTextless: return HostBarButtonKind::kTextless;
  }
  // Reached only by a value outside the enumeration; such a button becomes a separator.
  return HostBarButtonKind::kSeparator;
}

std::vector<HostAccelerator>& CommandKeys() {
  static std::vector<HostAccelerator> keys;
  return keys;
}

std::map<std::pair<uint16_t, uint16_t>, std::vector<HostMenuItem>>& ExtraItems() {
  static std::map<std::pair<uint16_t, uint16_t>, std::vector<HostMenuItem>> extras;
  return extras;
}

// A whole drop-down added to a bar. before is the index of the resource button it precedes; an
// index at or past the button count puts it at the end.
struct ExtraDropDown {
  uint16_t before;
  std::u16string text;
  std::vector<HostMenuItem> items;
};

std::map<uint16_t, std::vector<ExtraDropDown>>& ExtraDropDowns() {
  static std::map<uint16_t, std::vector<ExtraDropDown>> extras;
  return extras;
}

// The first accelerator of the command wins. Command 0, which separators carry, never gets a key.
HostCommandKey KeyOf(uint16_t command) {
  for (const HostAccelerator& a : CommandKeys())
    if (a.command == command && command != 0) return {a.modifiers, a.key};
  return {};
}

// A desktop item names its own key (Ctrl+C, a character the calculator takes)
// or the accelerator of its command.
HostCommandKey KeyOfItem(const HostMenuItem& item) {
  // An item without text is a separator and shows no key.
  if (!item.text) return {};
  return item.key.key ? item.key : KeyOf(item.command);
}

// The menus a bar's drop-downs name, held until the host has copied them.
struct HeldMenus {
  std::vector<const MenuRecord*> menus;
  // Runs when MenuBarShow returns, on failures too, so menus fetched before an error are released
  // as well.
  ~HeldMenus() {
    for (const MenuRecord* m : menus) ResourceRelease(m);
  }
};

}  // namespace

Status MenuBarShow(HostWindow window, uint16_t barId) {
  const auto* bar = ResourceGet<MenuBarRecord>(barId);
  if (!bar) return ERR_RES_NOT_FOUND;
  HeldMenus held;
  static const std::vector<ExtraDropDown> kNoExtras;
  const auto extrasAt = ExtraDropDowns().find(barId);
  const std::vector<ExtraDropDown>& extras = extrasAt == ExtraDropDowns().end() ? kNoExtras : extrasAt->second;
  // Items are converted first: the buttons point into these vectors.
  std::vector<std::vector<HostMenuItem>> items(bar->buttonCount + extras.size());
  size_t itemLists = 0;
  std::vector<HostBarButton> buttons;
  const auto addExtras = [&](uint32_t before, bool rest) {
    for (const ExtraDropDown& e : extras) {
      // The two modes share out the extras without overlap: inside the loop those whose before
      // equals the button index, at the end those with before at or past the button count. With 4
      // buttons, before 2 goes ahead of the third button and before 9 goes last.
      if (rest ? e.before < bar->buttonCount : e.before != before) continue;
      std::vector<HostMenuItem>& list = items[itemLists++];
      for (const HostMenuItem& item : e.items)
        list.push_back({item.command, item.text, KeyOfItem(item)});
      buttons.push_back({HostBarButtonKind::kDropDown, 0, e.text.c_str(), nullptr, 0, false, list.data(), list.size()});
    }
  };
  Status status = ERR_NONE;
  for (uint32_t i = 0; i < bar->buttonCount && status == ERR_NONE; ++i) {
    addExtras(i, false);
    const MenuBarButton& b = bar->buttons[i];
    HostBarButton h{HostKind(b.kind), b.command, b.text, b.tip, b.picture, b.checked, nullptr, 0, KeyOf(b.command)};
    if (b.kind == MenuButtonKind::kDropDown) {
      const auto* menu = ResourceGet<MenuRecord>(b.menu);
      // Handed to held before the popup index is checked, so the menu is released even when that
      // check fails.
      if (menu) held.menus.push_back(menu);
      if (!menu || b.popup >= menu->popupCount) {
        status = ERR_RES_NOT_FOUND;
        // Leaves the loop with the error status; HostMenuBarSet is then not called, but the bar
        // record is still released below.
        break;
      }
      std::vector<HostMenuItem>& list = items[itemLists++];
      const MenuPopup& popup = menu->popups[b.popup];
      for (uint32_t k = 0; k < popup.itemCount; ++k)
        list.push_back({popup.items[k].command, popup.items[k].text, KeyOf(popup.items[k].command)});
      // Keyed by the button's index in the resource, so extra drop-downs put in front do not shift
      // it.
      auto extra = ExtraItems().find({barId, static_cast<uint16_t>(i)});
      if (extra != ExtraItems().end()) {
        // A separator between the menu's own items and the added ones.
        list.push_back({0, nullptr});
        for (const HostMenuItem& item : extra->second)
          list.push_back({item.command, item.text, KeyOfItem(item)});
      }
      // Taken only after the last push_back: a growing vector may move its items and leave an
      // earlier pointer dangling.
      h.items = list.data();
      h.itemCount = list.size();
    }
    buttons.push_back(h);
  }
  if (status == ERR_NONE) addExtras(0, true);
  if (status == ERR_NONE && !HostMenuBarSet(window, barId, buttons.data(), buttons.size())) status = ERR_BAD_HANDLE;
  // Only after HostMenuBarSet, since the buttons point at texts in this record.
  ResourceRelease(bar);
  return status;
}

void MenuBarSetCommandKeys(const HostAccelerator* keys, size_t count) {
  // Replaces the whole table. Null keys clear it whatever the count, as the range is then empty.
  CommandKeys().assign(keys, keys + (keys ? count : 0));
}

// Replaces what was stored for this button; null items or a count of 0 remove it.
void MenuBarSetExtraItems(uint16_t barId, uint16_t buttonIndex, const HostMenuItem* items, size_t count) {
  if (!items || count == 0)
    ExtraItems().erase({barId, buttonIndex});
  else
    ExtraItems()[{barId, buttonIndex}].assign(items, items + count);
}

void MenuBarSetExtraDropDown(uint16_t barId, uint16_t before, const char16_t* text, const HostMenuItem* items,
                             size_t count) {
  std::vector<ExtraDropDown>& extras = ExtraDropDowns()[barId];
  // An extra is known by its place and text together, so setting the same pair again replaces it
  // instead of adding a second one. Without items it is only removed. Extras at the same place
  // appear in the order they were added.
  std::erase_if(extras, [&](const ExtraDropDown& e) { return e.before == before && e.text == (text ? text : u""); });
  if (text && items && count) extras.push_back({before, text, std::vector<HostMenuItem>(items, items + count)});
}

void MenuBarHide(HostWindow window) { HostMenuBarRemove(window); }

uint16_t MenuBarCurrent(HostWindow window) { return HostMenuBarId(window); }

bool MenuBarEnable(HostWindow window, uint16_t command, bool enable) {
  return HostMenuBarEnable(window, command, enable);
}

bool MenuBarCheck(HostWindow window, uint16_t command, bool check) { return HostMenuBarCheck(window, command, check); }

uint16_t MenuPopupRun(HostWindow window, uint16_t menuId, uint16_t popup, int32_t x, int32_t y) {
  const auto* menu = ResourceGet<MenuRecord>(menuId);
  if (!menu) return 0;
  std::vector<HostMenuItem> items;
  // A popup index out of range leaves the item list empty.
  if (popup < menu->popupCount)
    for (uint32_t k = 0; k < menu->popups[popup].itemCount; ++k) {
      const MenuItem& item = menu->popups[popup].items[k];
      items.push_back({item.command, item.text, KeyOf(item.command)});
    }
  const uint16_t command = HostPopupMenu(window, x, y, items.data(), items.size());
  // Released only after the popup has closed, because the items point at texts in the menu record.
  ResourceRelease(menu);
  return command;
}
