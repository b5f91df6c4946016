// The dialog templates: caption, placement and controls of the modal dialogs,
// in dialog units of the 8-point dialog font (1.5 pixels across, 1.625 down;
// see ui/dialogs/dialog.h). Each row is one control: class, text, id,
// x, y, width, height, style, and for pictures the bitmap they show.
#include "host/controls.h"
#include "resources/bitmaps.h"
#include "resources/resource_data.h"

namespace res {
namespace {

constexpr uint32_t kVisible = kStyleChild | kStyleVisible;
constexpr uint32_t kTabbed = kVisible | kStyleTabStop;

constexpr DialogItem Item(const char16_t* nativeClass, const char16_t* text, uint16_t id, int16_t x, int16_t y,
                          int16_t width, int16_t height, uint32_t style, uint16_t image = 0,
                          uint8_t font = kDialogFontText) {
  return {nativeClass, text, id, x, y, width, height, style, image, font};
}

// About: the corner ornament, the application's icon, the product's name,
// version and web address, and OK.
constexpr DialogItem kAboutItems[] = {
    Item(u"STATIC", u"CORNERBITMAP", kDialogUnnamed, 0, 0, 24, 22, kVisible | kStaticBitmap, kBitmapCorner),
    Item(u"STATIC", u"#101", kDialogUnnamed, 67, 22, 21, 20, kVisible | kStaticIcon, kBitmapAppIcon),
    Item(u"STATIC", u"Numbrel Pro", 401, 0, 48, 155, 12, kVisible | kStaticCentre, 0, kDialogFontTitle),
    // The one version: the project's (CMakeLists.txt), as everywhere else.
    Item(u"STATIC", u"" NUMBREL_VERSION, 402, 0, 62, 155, 9, kVisible | kStaticCentre),
    Item(u"STATIC", u"https://numbrel.pro", 400, 0, 76, 155, 9, kVisible | kStaticCentre),
    Item(u"BUTTON", u"OK", 1, 62, 109, 32, 14, kTabbed | kButtonDefault),
};

// Input: the prompt, the number being keyed, the keypad, Enter and Cancel.
// The keypad takes the focus; its picture sets its size.
constexpr DialogItem kInputItems[] = {
    Item(u"EDIT", u"", 3502, 4, 4, 80, 30, kVisible | kEditMultiLine | kEditReadOnly),
    Item(u"EDIT", u"", 3503, 4, 37, 80, 12, kVisible | kEditReadOnly | kEditAutoHScroll),
    Item(u"ImageMap", u"", 3525, 90, 4, 40, 50, kTabbed),
    Item(u"BUTTON", u"Enter", 3518, 4, 55, 37, 15, kTabbed | kButtonPush),
    Item(u"BUTTON", u"Cancel", 3519, 47, 55, 37, 15, kTabbed | kButtonDefault),
};

// Editor Entry: one line of text with its label. The editor sets the caption
// and the label from its string lists. The template is wider than the screen,
// so the dialog shows the screen's width and the controls keep within it.
constexpr DialogItem kEditorEntryItems[] = {
    Item(u"STATIC", u"Label:", 5402, 4, 8, 34, 9, kVisible | kStaticRight),
    Item(u"EDIT", u"", 5403, 42, 6, 112, 12, kTabbed | kStyleBorder | kEditAutoHScroll),
    Item(u"BUTTON", u"OK", 1, 38, 36, 37, 14, kTabbed | kButtonDefault),
    Item(u"BUTTON", u"Cancel", 2, 83, 36, 37, 14, kTabbed | kButtonPush),
};

// Program Details: the program's name and its stack setting.
constexpr DialogItem kDetailsItems[] = {
    Item(u"STATIC", u"Name:", 5602, 4, 7, 24, 9, kVisible | kStaticLeft),
    Item(u"EDIT", u"", 5603, 30, 5, 100, 12, kTabbed | kStyleBorder | kEditAutoHScroll),
    Item(u"BUTTON", u"Emulate 4 element stack", 5604, 4, 22, 126, 10, kTabbed | kButtonAutoCheckBox),
    Item(u"BUTTON", u"OK", 1, 26, 40, 37, 14, kTabbed | kButtonPush),
    Item(u"BUTTON", u"Cancel", 2, 71, 40, 37, 14, kTabbed | kButtonDefault),
};

// Assign Button: the miniature keypad and the three buttons of form 5500. The
// form lists the controls; on the desktop the miniature is drawn larger than
// the handheld's, wide enough for every key's label.
constexpr DialogItem kAssignItems[] = {
    Item(u"AssignKeys", u"", 5503, 5, 4, 140, 124, kTabbed),
    Item(u"BUTTON", u"OK", 5504, 17, 132, 30, 12, kTabbed | kButtonPush),
    Item(u"BUTTON", u"Cancel", 5505, 53, 132, 30, 12, kTabbed | kButtonDefault),
    Item(u"BUTTON", u"No Button", 5506, 89, 132, 44, 12, kTabbed | kButtonPush),
};

// Breakpoint Condition: what the step's breakpoint waits for, as one line
// ("x>=5"), with a reminder of what the line may say.
constexpr DialogItem kConditionItems[] = {
    Item(u"STATIC", u"Stop only when:", 5211, 4, 5, 146, 9, kVisible | kStaticLeft),
    Item(u"EDIT", u"", 5212, 4, 16, 146, 12, kTabbed | kStyleBorder | kEditAutoHScroll),
    Item(u"STATIC", u"x, R0\u2013R19, A\u2013Z or V26\u2013V1023, then = <> < <= > >= and a number. Empty: always.",
         5213, 4, 31, 146, 18, kVisible | kStaticLeft),
    Item(u"BUTTON", u"OK", 1, 34, 53, 37, 14, kTabbed | kButtonDefault),
    Item(u"BUTTON", u"Cancel", 2, 79, 53, 37, 14, kTabbed | kButtonPush),
};

template <size_t N>
constexpr DialogTemplate Dialog(const char16_t* caption, int16_t x, int16_t y, int16_t width, int16_t height,
                                const DialogItem (&items)[N]) {
  return {caption, x, y, width, height, static_cast<uint32_t>(N), items};
}

}  // namespace

const DialogTemplate kDialog1500 = Dialog(u"About", kDialogCentred, kDialogCentred, 155, 147, kAboutItems);
const DialogTemplate kDialog3501 = Dialog(u"Input", 0, 15, 134, 76, kInputItems);
const DialogTemplate kDialog5401 = Dialog(u"Editor Entry", kDialogCentred, kDialogCentred, 240, 60, kEditorEntryItems);
const DialogTemplate kDialog5500 = Dialog(u"Assign Button", kDialogCentred, kDialogCentred, 150, 148, kAssignItems);
const DialogTemplate kDialog5210 =
    Dialog(u"Breakpoint Condition", kDialogCentred, kDialogCentred, 154, 72, kConditionItems);
const DialogTemplate kDialog5600 = Dialog(u"Program Details", 0, 20, 134, 60, kDetailsItems);

}  // namespace res
