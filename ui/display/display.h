// The calculator display: a native widget built from an 'sDSP' resource. It
// draws its fixed elements itself (annunciators, the function set's name, the
// message) and keeps one child line widget per stack-line element. It listens
// to the engine's changes (channel 1) and to colour scheme changes (channel 3)
// and updates only what changed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "resources/records.h"
#include "ui/display/display_line.h"
#include "ui/widgets/widget.h"

// Element ids: bit masks; several elements may share one.
constexpr uint32_t kElementName = 0x1;     // the current function set's name and a down arrow
constexpr uint32_t kElementMessage = 0x2;  // the engine's message text
constexpr uint32_t kElementChooser = 0x4;  // where the function-set chooser opens; never drawn
constexpr uint32_t kElementF = 0x10, kElementG = 0x20, kElementSto = 0x40, kElementRcl = 0x80;
constexpr uint32_t kElementBin = 0x10000, kElementOct = 0x20000, kElementDec = 0x40000, kElementHex = 0x80000;
constexpr uint32_t kElementDeg = 0x100000, kElementRad = 0x200000, kElementGrd = 0x400000;
constexpr uint32_t kElementRun = 0x800000;
constexpr uint32_t kElementBeg = 0x1000000, kElementEnd = 0x2000000;
constexpr uint32_t kElementFix = 0x4000000, kElementSci = 0x8000000, kElementEng = 0x10000000,
                   kElementRat = 0x20000000;
// Ids 256 to 32768 are stack lines (kLineX...): drawn by their line widgets.
constexpr bool IsLineElement(uint32_t id) { return id >= 0x100 && id <= 0x8000; }

// The command a tap on a drawn element other than the name offers on the
// command channel: open the preferences.
constexpr uint32_t kCommandPreferences = 141;

struct Display : NativeWidget {
  uint16_t suspended;  // bit 0 while the calculator pane executes an operation
  uint16_t elementCount;
  uint32_t lit;      // ids of the elements shown
  uint32_t toClear;  // ids of the elements to erase at the next paint
  const DisplayElement* elements;
  const int16_t* background;
  const DisplayRecord* resource;
  int32_t scaleClass;  // of the element rectangles and the background program
  Rect givenUp;        // where a component lying over the display shows instead; empty for none
};

// Builds the display of 'sDSP' id under parent, its geometry in the current
// layout's scale class. ERR_RES_NOT_FOUND (0x20000810) and null when the
// resource is missing.
Display* createDisplay(Widget* parent, uint16_t id, const Rect& bounds, Status* status);
// The same in an explicit scale class (a display inside a form).
Display* createDisplayInClass(Widget* parent, uint16_t id, const Rect& bounds, int32_t scaleClass,
                              Status* status);

// Shows the elements of mask at the next paint, or erases them.
void lightElements(Display* display, uint32_t mask);
void unlightElements(Display* display, uint32_t mask);
// Shows the lines of one mode (kLineMode1, kLineMode2, kLineModeMulti) and
// hides the others; a display without lines of that mode shows its 1LIN lines.
void setLineMode(Display* display, uint32_t modeTag);
// The visible lines of a stack level (kLineX...): set their text, or format
// the value for each line's mode. The first failure stops and is returned.
Status setLineText(Display* display, uint32_t lineId, const char16_t* text);
Status setLineValue(Display* display, uint32_t lineId, double value);
// The text of the first visible line of a stack level ("" when none): what
// the user sees, for the clipboard.
std::u16string displayLineText(Display* display, uint32_t lineId);

// While suspended, the engine's changes wait in the notifier; resuming hands
// them over.
void suspendUpdates(Display* display);
void resumeUpdates(Display* display);

// Gives up r (in the display's window) to a component that lies over the
// display: the window neither paints nor takes the pen there, and the name
// and its arrow stop short of it.
void displayGiveUp(Display* display, const Rect& r);

// The function-set chooser opens on a tap on the name, in the rectangle of
// the first chooser element (the name's own when there is none). The table
// widgets install it; without one the tap does nothing. A chooser that
// changes the set lights kElementName again.
using FunctionSetChooser = void (*)(Display* display, const Rect& area);
void DisplaySetChooser(FunctionSetChooser chooser);

// Plugs 'sDSP' into the widget factory: a display built by a layout takes the
// layout's scale class, one built by a form the screen's.
void DisplayInstallClass();
