// The built-in menus and menu bars. A menu holds pop-ups of (command, text)
// items; a menu bar lists the buttons of a window's command bar, whose
// drop-downs open one pop-up of a menu. Menu 135 and the context menu 147 are
// not opened by any bar: the forms that want them open them themselves.
#include <iterator>

#include "resources/resource_data.h"

namespace res {
namespace {

// Menus.
constexpr MenuItem kTools125[] = {
    {120, u"New Program"}, {121, u"Edit Program"}, {143, u"Debug Program"}, {130, u"Program List"}, {10003, u"About"},
};
constexpr MenuItem kDisplay125[] = {{140, u"Stack"}, {10022, u"History Tape"}, {141, u"Preferences"}};
// Order matters: a drop-down names its pop-up by zero-based index, so Tools must stay at 0 and
// Display at 1 to match kButtons125.
constexpr MenuPopup kPopups125[] = {
    {u"Tools", std::size(kTools125), kTools125},
    {u"Display", std::size(kDisplay125), kDisplay125},
};

constexpr MenuItem kTools126[] = {{120, u"New Program"},       {146, u"Refresh list"},
                                  {160, u"Import Program\u2026"}, {161, u"Export Program\u2026"},
                                  {10003, u"About"}};
constexpr MenuPopup kPopups126[] = {{u"Tools", std::size(kTools126), kTools126}};

constexpr MenuItem kTools129[] = {{10003, u"About"}};
constexpr MenuPopup kPopups129[] = {{u"Tools", std::size(kTools129), kTools129}};

constexpr MenuItem kTools131[] = {{120, u"New Program"}, {130, u"Program List"}, {181, u"Edit as Text\u2026"},
                                  {10003, u"About"}};
// The editor takes these keys in its lists and fields, so they are no
// accelerators: each item names its key after a tab, which the desktop's
// menus show in their key column.
constexpr MenuItem kEdit131[] = {
    {170, u"Undo\tCtrl+Z"},           {171, u"Redo\tCtrl+Y"},
    {172, u"Revert"},                 {136, u"Cut\tCtrl+X"},
    {137, u"Copy\tCtrl+C"},           {138, u"Paste\tCtrl+V"},
    {178, u"Select All\tCtrl+A"},     {173, u"Replace\tCtrl+H"},
    {174, u"Insert Before\tShift+Ins"}, {175, u"Insert at Top\tCtrl+Shift+Ins"},
    {176, u"Move Up\tAlt+Up"},        {177, u"Move Down\tAlt+Down"},
};
constexpr MenuPopup kPopups131[] = {{u"Tools", std::size(kTools131), kTools131},
                                    {u"Edit", std::size(kEdit131), kEdit131}};

constexpr MenuItem kEdit135[] = {{136, u"Cut"}, {137, u"Copy"}, {138, u"Paste"}};
constexpr MenuPopup kPopups135[] = {{u"Edit", std::size(kEdit135), kEdit135}};

// These shorter captions reuse commands of menu 125's Tools pop-up: 121 is Edit Program there and
// 143 is Debug Program. Renumbering a command means changing it in both places.
constexpr MenuItem kContext147[] = {{121, u"Edit"}, {122, u"Duplicate"}, {123, u"Delete"}, {143, u"Debug"}};
constexpr MenuPopup kPopups147[] = {{u"ListElementContext", std::size(kContext147), kContext147}};

constexpr MenuItem kTools152[] = {{150, u"Clear All Breakpoints"}, {141, u"Preferences"}, {10003, u"About"}};
constexpr MenuPopup kPopups152[] = {{u"Tools", std::size(kTools152), kTools152}};

// Menu bar buttons.
using K = MenuButtonKind;

// The menu is named by id, not by pointer, so the compiler cannot tell whether it exists.
// DropDown(u"Display", 125, 1) means kPopups125[1]. The initialiser is positional, and picture,
// menu and popup are neighbouring fields of one type, so reordering them in MenuBarButton would
// swap values here without an error.
constexpr MenuBarButton DropDown(const char16_t* text, uint16_t menu, uint16_t popup) {
  return {K::kDropDown, 0, text, nullptr, 0, menu, popup, false};
}
// Leaving out the tip stores null, which marks a button without one, as Details does.
constexpr MenuBarButton Text(const char16_t* text, uint16_t command, const char16_t* tip = nullptr) {
  return {K::kText, command, text, tip, 0, 0, 0, false};
}
// The text stays null because the picture replaces it, so the tip is the button's only wording and
// has no default.
constexpr MenuBarButton Picture(uint16_t picture, uint16_t command, const char16_t* tip) {
  return {K::kPicture, command, nullptr, tip, picture, 0, 0, false};
}
// A group has no id of its own: it is formed by buttons standing next to each other in the array.
constexpr MenuBarButton CheckGroup(const char16_t* text, uint16_t command, bool checked) {
  return {K::kCheckGroup, command, text, nullptr, 0, 0, 0, checked};
}
constexpr MenuBarButton Separator() { return {K::kSeparator, 0, nullptr, nullptr, 0, 0, 0, false}; }

constexpr MenuBarButton kButtons125[] = {DropDown(u"Tools", 125, 0), DropDown(u"Display", 125, 1)};
constexpr MenuBarButton kButtons126[] = {DropDown(u"Tools", 126, 0)};
constexpr MenuBarButton kButtons129[] = {DropDown(u"Tools", 129, 0)};
constexpr MenuBarButton kButtons131[] = {
    DropDown(u"Tools", 131, 0),
    DropDown(u"Edit", 131, 1),
    Picture(kMenuPictureCopy, 132, u"Duplicate"),
    Text(u"Ins", 133, u"Insert"),
    Picture(kMenuPictureDelete, 134, u"Delete"),
    Text(u"Details", 156),
    Text(u"Rec", 180, u"Record (Ctrl+R)"),
};
// Its "Edit" button opens the editor's tools pop-up.
constexpr MenuBarButton kButtons135[] = {DropDown(u"Edit", 131, 0)};
constexpr MenuBarButton kButtons152[] = {
    CheckGroup(u"On", 153, false),
    CheckGroup(u"Off", 154, true),
    Separator(),
    DropDown(u"Tools", 152, 0),
    Text(u"Step", 148, u"Step (F10 or S)"),
    Text(u"Go", 149, u"Go to a breakpoint (F5 or G; F9 sets one on the selected step)"),
    Text(u"Edit", 121, u"Edit Program"),
};

}  // namespace

// A const object at namespace scope is private to its source file by default. The extern
// declarations in resource_data.h give these records external linkage, so a new record must be
// declared there too before the resource table can name it.
const MenuRecord kMenu125 = {std::size(kPopups125), kPopups125};
const MenuRecord kMenu126 = {std::size(kPopups126), kPopups126};
const MenuRecord kMenu129 = {std::size(kPopups129), kPopups129};
const MenuRecord kMenu131 = {std::size(kPopups131), kPopups131};
const MenuRecord kMenu135 = {std::size(kPopups135), kPopups135};
const MenuRecord kMenu147 = {std::size(kPopups147), kPopups147};
const MenuRecord kMenu152 = {std::size(kPopups152), kPopups152};

const MenuBarRecord kMenuBar125 = {std::size(kButtons125), kButtons125};
const MenuBarRecord kMenuBar126 = {std::size(kButtons126), kButtons126};
const MenuBarRecord kMenuBar129 = {std::size(kButtons129), kButtons129};
const MenuBarRecord kMenuBar131 = {std::size(kButtons131), kButtons131};
const MenuBarRecord kMenuBar135 = {std::size(kButtons135), kButtons135};
const MenuBarRecord kMenuBar152 = {std::size(kButtons152), kButtons152};
// C++ has no zero-length arrays, so an empty bar is a zero count with a null pointer. Code walking
// the buttons must go by the count.
const MenuBarRecord kMenuBar157 = {0, nullptr};

}  // namespace res
