// The stack lines of the calculator display: child widgets of the display,
// one per line element, that keep a text and draw it as a number. A line's
// tag is its mode and its id the element's index in the resource joined to
// the element's id (0x100 X, 0x200 Y, 0x400 Z, 0x800 T).
#pragma once

#include <cstdint>
#include <string>

#include "platform/memory.h"
#include "platform/prefs.h"  // FourCC
#include "platform/status.h"
#include "ui/draw/draw.h"
#include "ui/widgets/widget.h"

constexpr uint32_t kLineMode1 = FourCC("1LIN");      // X alone, large
constexpr uint32_t kLineMode2 = FourCC("2LIN");      // X and Y, labelled
constexpr uint32_t kLineModeMulti = FourCC("MLIN");  // never selected by the system

constexpr uint32_t kLineX = 0x100, kLineY = 0x200, kLineZ = 0x400, kLineT = 0x800;

// Scheme colours the display draws with.
constexpr uint32_t kDisplayBackColour = 11;
constexpr uint32_t kDisplayTextColour = 12;
// The loaded scheme's colour, or white / black when no scheme is loaded.
ColourValue DisplayColour(uint32_t index);

struct DisplayLine : Widget {
  Handle text;  // UTF-16 with a terminating zero, or null
  uint32_t font;
  uint32_t glyphFont;
  // Where the line erases and draws: its bounds, less the display's own
  // elements that lie inside them (the annunciators of a one-line display).
  Rect area;
};

// The mode a line element's text names; 1LIN for any other text.
uint32_t LineModeOf(std::u16string_view elementText);
// The element id part of a line's id.
constexpr uint32_t LineElementId(const Widget* line) { return line->id & 0xFF00u; }

// A line under display (visible until the caller hides it), its area its
// bounds; null when memory is short.
DisplayLine* createDisplayLine(Widget* display, uint16_t id, uint32_t mode, const Rect& bounds, uint32_t font,
                               uint32_t glyphFont, Status* status);

// Stores the text and redraws the line, unless it is the text already held.
// A null text frees the handle. ERR_NO_MEMORY when the text cannot be stored;
// a handle too small for it has been freed by then, so the line has no text.
Status lineSetText(DisplayLine* line, const char16_t* text);
// The value as the line shows it: formatted for the line's mode with the
// calculator's digits, display format and base, and formatted again with
// fewer digits (rounded from the value) until it fits the line's area.
std::u16string lineFormatValue(const DisplayLine* line, double value);
// lineFormatValue, then lineSetText.
Status lineSetValue(DisplayLine* line, double value);
// Whether the line draws text whole by its rule, nothing cut.
bool lineFits(const DisplayLine* line, const std::u16string& text);
std::u16string lineText(const DisplayLine* line);
// The field width and length FormatNumber gets for a mode.
void LineModeSize(uint32_t mode, int* width, int* length);

// Draws text as a number in r on the current target: the bottom of the
// character cell at baseline; an integer in a base with its suffix in font 6
// (its baseline on the digits'); an exponent right-aligned; with signColumn,
// the mantissa's sign (or a blank as wide as "-") in a column of its own.
// Pieces that do not fit are cut to the characters that fit.
void drawNumber(const std::u16string& text, const Rect& r, uint8_t font, int32_t baseline, bool signColumn);
// Whether drawNumber would draw every character of text in r.
bool numberFits(const std::u16string& text, const Rect& r, uint8_t font, bool signColumn);
