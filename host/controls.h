// Native controls: the window classes the system provides ("BUTTON",
// "STATIC", "EDIT", "COMBOBOX", "SCROLLBAR", "SysTabControl32",
// "SysListView32"). They draw themselves and report to their parent window:
// command messages (kMsgCommand, word = id | notice << 16, long = the
// control's window), scroll messages (kMsgVScroll) and notices (kMsgNotify,
// word = id, long = HostNotice*). Their text is set with HostSetText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/draw_surface.h"
#include "host/window.h"

struct HostFont;
struct HostSurface;

// Class style bits (the low 16 bits of a window style).
constexpr uint32_t kButtonPush = 0x0;
constexpr uint32_t kButtonDefault = 0x1;
constexpr uint32_t kButtonAutoCheckBox = 0x3;
constexpr uint32_t kButtonAutoRadio = 0x9;
constexpr uint32_t kButtonTypeMask = 0xF;
constexpr uint32_t kStaticLeft = 0x0;
constexpr uint32_t kStaticCentre = 0x1;
constexpr uint32_t kStaticRight = 0x2;
constexpr uint32_t kStaticIcon = 0x3;
constexpr uint32_t kStaticBitmap = 0xE;
constexpr uint32_t kStaticTypeMask = 0x1F;
constexpr uint32_t kEditMultiLine = 0x4;
constexpr uint32_t kEditAutoHScroll = 0x80;
constexpr uint32_t kEditReadOnly = 0x800;
constexpr uint32_t kComboDropDown = 0x2;
constexpr uint32_t kComboDropDownList = 0x3;
constexpr uint32_t kComboTypeMask = 0x3;
constexpr uint32_t kScrollVertical = 0x1;
constexpr uint32_t kTabBottom = 0x2;
constexpr uint32_t kTabFocusOnPenDown = 0x1000;
constexpr uint32_t kListReport = 0x1;
constexpr uint32_t kListSingleSelection = 0x4;
constexpr uint32_t kListOwnerData = 0x1000;

// Command notices.
constexpr uint16_t kButtonClicked = 0;
constexpr uint16_t kEditSetFocus = 0x100;
constexpr uint16_t kEditKillFocus = 0x200;
constexpr uint16_t kEditChange = 0x300;
constexpr uint16_t kComboSelChange = 1;
constexpr uint16_t kComboSetFocus = 3;
constexpr uint16_t kComboKillFocus = 4;

// Scroll codes (low 16 bits of a kMsgVScroll word; the high 16 bits carry the
// thumb position for the two thumb codes).
constexpr uint16_t kScrollLineUp = 0;
constexpr uint16_t kScrollLineDown = 1;
constexpr uint16_t kScrollPageUp = 2;
constexpr uint16_t kScrollPageDown = 3;
constexpr uint16_t kScrollThumbPosition = 4;
constexpr uint16_t kScrollThumbTrack = 5;
constexpr uint16_t kScrollTop = 6;
constexpr uint16_t kScrollBottom = 7;
constexpr uint16_t kScrollEnd = 8;

// Notices (kMsgNotify). Every notice record starts with HostNotice.
struct HostNotice {
  HostWindow from;
  uint32_t id;
  int32_t code;
};
constexpr int32_t kTabSelChange = -551;
constexpr int32_t kListItemChanged = -101;   // HostListChange
constexpr int32_t kListGetDisplayInfo = -177;  // HostListDisplayInfo: fill text
constexpr int32_t kListClick = -2;            // HostListChange (item under the pen, -1 for none)

struct HostListChange {
  HostNotice header;
  int32_t item;
  uint32_t newState;  // kListSelected when the item is now selected
  uint32_t oldState;
};
constexpr uint32_t kListSelected = 2;

struct HostListDisplayInfo {
  HostNotice header;
  int32_t item;
  int32_t column;
  char16_t* text;  // the parent writes a terminated text here
  size_t capacity;
};

// Buttons: check boxes and radio buttons.
void HostButtonSetCheck(HostWindow button, bool checked);
bool HostButtonChecked(HostWindow button);
// Marks a push button as the one Enter presses (drawn so), or not.
void HostButtonSetDefault(HostWindow button, bool isDefault);

// The colour a control draws its text in (0xRRGGBB), instead of the style's.
void HostControlSetTextColour(HostWindow control, uint32_t colour);

// Static controls with kStaticIcon or kStaticBitmap show a copy of image.
void HostStaticSetImage(HostWindow control, const HostSurface* image);

// Edits.
void HostEditSetSelection(HostWindow edit, int32_t start, int32_t end);
void HostEditSetLimit(HostWindow edit, int32_t limit);
int32_t HostEditLimit(HostWindow edit);
// An edit that takes only the digits 0-9, typed or pasted; text set by the
// program is not checked.
void HostEditSetDigitsOnly(HostWindow edit, bool digitsOnly);

// A multi-line edit marks these lines (from 1) with a background of their own
// and shows the first of them; none clears the marks.
void HostEditMarkLines(HostWindow edit, const std::vector<int32_t>& lines);

// Combo boxes. Returns the new entry's index, or -1.
int32_t HostComboAdd(HostWindow combo, const char16_t* text, uint32_t data);
void HostComboReset(HostWindow combo);
int32_t HostComboCount(HostWindow combo);
int32_t HostComboSelection(HostWindow combo);  // -1 for none
bool HostComboSelect(HostWindow combo, int32_t index);
bool HostComboSetTop(HostWindow combo, int32_t index);
uint32_t HostComboData(HostWindow combo, int32_t index);

// Scroll bars: the range is minimum to maximum inclusive; the thumb spans page.
struct HostScrollInfo {
  int32_t minimum, maximum, page, position, trackPosition;
};
void HostScrollSetInfo(HostWindow bar, const HostScrollInfo& info);
bool HostScrollGetInfo(HostWindow bar, HostScrollInfo* info);

// The desktop theme's colours for owner-drawn controls (0xRRGGBB).
enum class HostSystemColour {
  kWindow, kWindowText, kHighlight, kHighlightText, kWindowFrame, kButtonFace, kButtonText, kDarkShadow
};
HostColour HostGetSystemColour(HostSystemColour which);
// A vertical scroll bar's width in device pixels: the handheld's, so a list
// keeps its proportions at any zoom.
int32_t HostScrollBarWidth();

// Tab controls. Returns the new tab's index, or -1.
int32_t HostTabInsert(HostWindow tabs, int32_t index, const char16_t* text, uint32_t data);
int32_t HostTabCount(HostWindow tabs);
int32_t HostTabSelection(HostWindow tabs);
bool HostTabSelect(HostWindow tabs, int32_t index);
uint32_t HostTabData(HostWindow tabs, int32_t index);

// Report list views with owner data: the parent supplies each cell's text
// through kListGetDisplayInfo.
bool HostListInsertColumn(HostWindow list, int32_t index, int32_t width, const char16_t* title);
// The report columns as built: how many, a column's width (device pixels,
// -1 for no such column) and its title (empty for none).
int32_t HostListColumnCount(HostWindow list);
int32_t HostListColumnWidth(HostWindow list, int32_t index);
std::u16string HostListColumnTitle(HostWindow list, int32_t index);
void HostListSetCount(HostWindow list, int32_t count);
int32_t HostListCount(HostWindow list);
int32_t HostListSelection(HostWindow list);  // -1 for none
bool HostListSelect(HostWindow list, int32_t item);
bool HostListEnsureVisible(HostWindow list, int32_t item);
void HostListRedrawItem(HostWindow list, int32_t item);
// The item at a client position, or -1.
int32_t HostListItemAt(HostWindow list, int32_t x, int32_t y);
// An item's row in the list's client coordinates; false when it is not
// shown (scrolled away or no such item).
bool HostListItemRect(HostWindow list, int32_t item, HostRect* rect);
