// The drawn keypad: a pane built from an 'sKEY' resource whose keys carry
// three operations (no shift, f, g) and their labels. A tap reports the
// operation of the calculator's current shift state to the keypad's parent.
// The keypad paints itself once into an offscreen image and copies it; a key
// being pressed is painted straight onto the window.
#pragma once

#include <cstdint>

#include "host/draw_surface.h"
#include "resources/records.h"
#include "ui/widgets/widget.h"

constexpr uint16_t kOpNone = 20;
constexpr uint16_t kOpXeq = 49;
constexpr uint16_t kOpRunStop = 155;
constexpr uint32_t kKeyLabelChars = 7;

// Label positions for setKeyOperation and assignKey; a position the key's
// label layout does not show falls back to the unshifted slot.
constexpr uint32_t kKeyPositionF = 0;
constexpr uint32_t kKeyPositionG = 1;
constexpr uint32_t kKeyPositionMain = 2;

struct Key : Widget {
  char16_t labels[3][kKeyLabelChars + 1];  // unshifted, f, g
  Rect extent;          // the key with its f label above (repaint area), keypad coordinates
  uint16_t shapeWord;   // 'sHPE' id in the high 12 bits, colour index in the low 4
  uint8_t identity;     // the record's unshifted operation; never changes
  uint32_t labelLayout; // kKeyShowsF | kKeyShowsG
  uint16_t ops[3];      // unshifted, f, g; 0x2700 + n for user program n
};

struct Keypad : Pane {
  const KeypadRecord* record;
  const int16_t* program;  // background
  HostSurface* image;      // null until painted, and after dropImage
};

// Builds a keypad from 'sKEY' id under parent, with bounds in the parent's
// window. A missing resource gives ERR_RES_NOT_FOUND; a key that cannot be
// made destroys the keypad. Either way null is returned.
Keypad* createKeypad(Widget* parent, uint16_t id, const Rect& bounds, Status* status);

// Stores the operation and up to 7 characters of label in the slot the
// position selects.
void setKeyOperation(Key* key, uint32_t position, uint16_t operation, const char16_t* label);
// Every key gets back the operations and labels of its record in 'sKEY' id.
void resetKeys(Keypad* keypad, uint16_t id);
// For the first key whose identity is identity: setKeyOperation and drop the
// image. Returns 1 when there is such a key, else 0.
uint32_t assignKey(Keypad* keypad, uint8_t identity, uint32_t position, uint16_t operation, const char16_t* label);
// Keys whose unshifted operation is R/S take its current label and are
// repainted at once; the image is dropped so a later full paint agrees.
void refreshRunStopKey(Keypad* keypad);
void dropImage(Keypad* keypad);
// Paints one key now: onto the current target during a paint, else onto the
// keypad's window. The offscreen image is left as it is.
void pressKeyRepaint(Key* key);

// The operation a key reports in a shift state (0 none, 1 f, 2 g).
uint16_t keyOperation(const Key* key, uint8_t shift);
Key* keypadKey(Keypad* keypad, uint32_t index);
uint32_t keypadKeyCount(const Keypad* keypad);

// The XEQ list: the operations it offers, in the order shown.
constexpr uint32_t kXeqCount = 67;
extern const uint8_t kXeqOperations[kXeqCount];
// Where the list opens for a key of bounds k in a keypad of content c: k's
// corner, twice k's width and five times its height, moved to stay inside c.
Rect XeqListRect(const Rect& k, const Rect& c);
// Runs the list modally in area under the keypad and returns the picked
// operation, 20 when dismissed, or -1 when the list could not be made.
using XeqChooser = int32_t (*)(Keypad* keypad, const Rect& area);
// The table widgets plug the list in here (TablesInstall); without a chooser
// the list cannot be made, and an XEQ tap posts nothing.
void KeypadSetXeqChooser(XeqChooser chooser);

// What an XEQ key does when it is pressed: clicks, runs the list over the
// key and posts the picked operation to the keypad as an activated key.
void openXeqList(Key* key);

// Plugs the keypad ('sKEY'), the soft-key row ('sOFT') and the page bar
// ('sBAR') into the widget factory.
void KeypadInstallClasses();
