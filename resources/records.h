// Layouts of the built-in resources. Each resource is a constant record in
// memory; the resource table maps (type, id) to it. Fields keep the order and
// widths of the records as the resources define them, but live as native C++
// values: the resources never leave the process, so they are not bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/prefs.h"  // FourCC

// Resource types.
constexpr uint32_t kResSkin = FourCC("sKIN");        // colour scheme
constexpr uint32_t kResLayout = FourCC("sLAY");      // layout: list of components
constexpr uint32_t kResShape = FourCC("sHPE");       // key shape
constexpr uint32_t kResBar = FourCC("sBAR");         // page bar
constexpr uint32_t kResKeypad = FourCC("sKEY");      // keypad
constexpr uint32_t kResDisplay = FourCC("sDSP");     // calculator display
constexpr uint32_t kResAlert = FourCC("Talt");       // alert
constexpr uint32_t kResForm = FourCC("dLog");        // form
constexpr uint32_t kResStringList = FourCC("str#");  // string list
constexpr uint32_t kResFont = FourCC("NFNT");        // bitmap font: BitmapFontResource in the NFNT format
constexpr uint32_t kResDialog = FourCC("DLGT");      // dialog template
// Layout components without a resource type of their own.
constexpr uint32_t kComponentSoftRow = FourCC("sOFT");
constexpr uint32_t kComponentButtonBar = FourCC("BBar");

// One row of the resource table. The id is 16 bits kept in a 32-bit slot.
struct ResourceEntry {
  uint32_t type;
  uint32_t id;
  const void* data;
};

// A resource kept as the bytes of its own file format (the bitmap fonts).

// Alert ('Talt'). The style word is the message box style: bits 0-3 the
// buttons, bits 4-7 the icon. Unused caption slots are null.
struct AlertRecord {
  static constexpr uint32_t kType = kResAlert;
  uint32_t style;
  const char16_t* message;  // may hold the markers ^1, ^2, ^3
  const char16_t* title;
  const char16_t* captions[3];  // an OK/Cancel box shows them when they are not "OK", "Cancel"
};
constexpr uint32_t kAlertStyleButtons = 0x0F;
constexpr uint32_t kAlertStyleOk = 0x00;
constexpr uint32_t kAlertStyleOkCancel = 0x01;
constexpr uint32_t kAlertStyleIcon = 0xF0;
constexpr uint32_t kAlertIconStop = 0x10;
constexpr uint32_t kAlertIconWarning = 0x30;

// A string list ('str#') is an array of string pointers that ends at the first
// empty string; a null pointer follows it.

// Form ('dLog'): records ending with one whose tag is 0. The first record is
// the form itself. Positions are in the density given by the form id's last
// decimal digit.
struct FormRecord {
  uint32_t tag;           // widget class tag; 0 ends the form
  const char16_t* text;   // title or caption; empty when there is none
  uint16_t id;            // for list-view columns: width << 8 | column
  uint16_t parent;        // 0 in the form's own record
  int16_t left, top, width, height;
  uint32_t style;         // platform window style bits
  uint32_t extra;         // class-specific
};

// Dialog template ('DLGT'): a modal dialog's caption, placement and controls.
// Positions and sizes are dialog units of the dialogs' 8-point font (the
// conversion to pixels is ui/dialogs/dialog.h's).
struct DialogItem {
  const char16_t* nativeClass;  // "BUTTON", "STATIC", "EDIT", "ImageMap"
  const char16_t* text;         // caption; for a picture or an icon, the image's name
  uint16_t id;                  // kDialogUnnamed for decoration nobody asks for
  int16_t x, y, width, height;
  uint32_t style;               // window style and class style bits (host/window.h, host/controls.h)
  uint16_t image;               // pictures and icons: the bitmap shown; else 0
  uint8_t font;                 // kDialogFontText or kDialogFontTitle
};
struct DialogTemplate {
  static constexpr uint32_t kType = kResDialog;
  const char16_t* caption;
  int16_t x, y;                 // from the owner's top left; kDialogCentred: centred over it
  int16_t width, height;        // the client area
  uint32_t itemCount;
  const DialogItem* items;
};
constexpr uint16_t kDialogUnnamed = 0xFFFF;
constexpr int16_t kDialogCentred = -32768;
constexpr uint8_t kDialogFontText = 0;   // the 8-point dialog font
constexpr uint8_t kDialogFontTitle = 1;  // a larger bold face for a product name

// Colour scheme ('sKIN'): 13 colours and a name.
struct SkinColour {
  uint8_t index;  // not read
  uint8_t red, green, blue;
};
struct SkinRecord {
  static constexpr uint32_t kType = kResSkin;
  uint16_t format;  // 0x3000
  uint16_t kind;    // 3 for the monochrome schemes, 2 for the others
  uint32_t colourCount;
  const SkinColour* colours;
  const char16_t* name;
};
constexpr uint16_t kSkinFormat = 0x3000;
constexpr uint32_t kSkinColourCount = 13;

// Layout ('sLAY'): the components placed on the calculator pane.
struct LayoutComponent {
  uint32_t type;  // kResDisplay, kResKeypad, kResBar, kComponentSoftRow, kComponentButtonBar
  uint16_t id;    // the component's resource
  int16_t x, y, width, height;
  uint16_t zero;
};
struct LayoutRecord {
  static constexpr uint32_t kType = kResLayout;
  uint16_t format;  // 0x3000
  uint16_t flags;   // bit 2: scale class 1; else bit 3: class 2; else class 0
  uint32_t componentCount;
  const LayoutComponent* components;
  const char16_t* name;
};
constexpr uint16_t kLayoutScaleClass1 = 0x4;
constexpr uint16_t kLayoutScaleClass2 = 0x8;

// Shape programs are signed 16-bit words ending with kShapeEnd (see
// shape_program.h). Every component record also stores its program's word
// count, which here includes the end word.

// Key shape ('sHPE'): rectangles relative to the key's position.
struct ShapeRect {
  int16_t x, y, width, height;
};
struct ShapeRecord {
  static constexpr uint32_t kType = kResShape;
  // 0: full extent with the label above; 1: body; 2, 3, 4: f, g and main label
  // areas (only 0 and 1 are read).
  ShapeRect rects[5];
  uint32_t colour;  // not read
  const int16_t* program;
};

// Keypad ('sKEY').
struct KeyRecord {
  int16_t x, y, width, height;
  uint32_t shape;   // sHPE id in the bits above the low four, colour index in the low four
  uint32_t labels;  // kKeyShowsF | kKeyShowsG
  uint8_t ops[3];   // unshifted, f-shifted, g-shifted operation codes
  uint8_t pad;
};
constexpr uint32_t kKeyShowsF = 0x1;
constexpr uint32_t kKeyShowsG = 0x2;
constexpr uint32_t KeyShapeId(uint32_t shapeWord) { return shapeWord & ~0xFu; }
constexpr uint32_t KeyColour(uint32_t shapeWord) { return shapeWord & 0xFu; }

struct KeypadRecord {
  static constexpr uint32_t kType = kResKeypad;
  uint32_t keyCount;
  const KeyRecord* keys;
  uint32_t programWords;
  const int16_t* program;  // background
};

// Calculator display ('sDSP').
struct DisplayElement {
  uint32_t id;  // element bit mask
  int16_t x, y, width, height;
  char16_t text[4];   // zero-padded; a four-character text fills it
  uint32_t textEnd;   // 0: ends a four-character text
  uint32_t font;
  uint32_t glyphFont;
};
// The element's text up to its first zero.
inline std::u16string_view DisplayElementText(const DisplayElement& e) {
  size_t n = 0;
  while (n < 4 && e.text[n]) ++n;
  return std::u16string_view(e.text, n);
}

struct DisplayRecord {
  static constexpr uint32_t kType = kResDisplay;
  uint32_t elementCount;
  const DisplayElement* elements;
  uint32_t programWords;
  const int16_t* program;  // background
};

// Page bar ('sBAR').
struct BarButton {
  uint16_t id;
  int16_t x, y, width, height;
  uint16_t bitmap;  // 0 for none
};
struct BarRecord {
  static constexpr uint32_t kType = kResBar;
  uint8_t zero[8];
  uint16_t initial;  // id of the button selected at creation
  uint16_t buttonCount;
  const BarButton* buttons;
  uint32_t programWords;
  const int16_t* program;  // kept, not drawn
};

// Bitmap font ('NFNT'): the Macintosh bitmap font record, bytes as stored
// (big-endian; layout in resources/fonts/nfnt_layout.h). Generated at build
// time from the sources in resources/fonts.
struct BitmapFontResource {
  static constexpr uint32_t kType = kResFont;
  uint32_t size;         // bytes
  const uint8_t* bytes;
};

// Menu ('MENU'): pop-ups of command items. A menu bar's drop-down button
// opens one pop-up of a menu.
constexpr uint32_t kResMenu = FourCC("MENU");
struct MenuItem {
  uint16_t command;
  const char16_t* text;
};
struct MenuPopup {
  const char16_t* title;
  uint32_t itemCount;
  const MenuItem* items;
};
struct MenuRecord {
  static constexpr uint32_t kType = kResMenu;
  uint32_t popupCount;
  const MenuPopup* popups;
};

// Menu bar ('MBAR'): the buttons of a window's command bar, in order.
constexpr uint32_t kResMenuBar = FourCC("MBAR");
enum class MenuButtonKind : uint8_t {
  kDropDown,    // opens pop-up `popup` of menu `menu`
  kText,        // a push button showing its text
  kPicture,     // a push button showing a standard picture
  kCheckGroup,  // adjacent check-group buttons: at most one is checked
  kSeparator,
  kTextless,    // a push button without text or picture
};
// The standard pictures a kPicture button can show.
constexpr uint16_t kMenuPictureCopy = 1;
constexpr uint16_t kMenuPictureDelete = 5;
struct MenuBarButton {
  MenuButtonKind kind;
  uint16_t command;      // 0 for drop-downs and separators
  const char16_t* text;  // null when the button shows none
  const char16_t* tip;   // null when it has none
  uint16_t picture;      // kPicture only
  uint16_t menu;         // kDropDown only
  uint16_t popup;        // kDropDown only
  bool checked;          // kCheckGroup: checked at first
};
struct MenuBarRecord {
  static constexpr uint32_t kType = kResMenuBar;
  uint32_t buttonCount;
  const MenuBarButton* buttons;  // null when there are none
};
