// The interpreter of shape programs: the streams of 16-bit words that paint
// keys and component backgrounds against the loaded colour scheme (word
// meanings in resources/shape_program.h).
#pragma once

#include <cstdint>

#include "resources/records.h"
#include "ui/widgets/geometry.h"

// What a key shape program needs of the key it paints.
struct ShapeKey {
  uint32_t shapeWord;    // colour index in the low four bits
  uint32_t labelLayout;  // kKeyShowsF | kKeyShowsG
  const char16_t* labels[3];  // unshifted, f-shifted, g-shifted
};

// Runs program on the current drawing target. origin is the key's bounds or
// the component's bounds (logical units); colours the 39 scheme entries; key
// null for a background. Coordinates are multiplied by the factor of the
// current layout scale class.
void runShapeProgram(const int16_t* program, const Rect& origin, const SkinColour* colours, const ShapeKey* key,
                     bool pressed);
// A background program with the factor of an explicit scale class: for a
// component whose geometry is not in the units of the layout built last (a
// display inside a form).
void runShapeProgramInClass(const int16_t* program, const Rect& origin, const SkinColour* colours,
                            int32_t scaleClass);

// The rectangle a fill, frame or invert operand (x, y, w, h in resource
// units) denotes for an origin rectangle and current origin point: x and y
// offsets from the origin's top-left, w and h from its bottom-right.
Rect ShapeAreaRect(const int16_t operand[4], const Rect& origin, int32_t originX, int32_t originY, int32_t factor);
// The rectangle a label operand denotes: x, y, width and height from the
// current origin point.
Rect ShapeLabelRect(const int16_t operand[4], int32_t originX, int32_t originY, int32_t factor);
// The scheme entry a colour-spec word selects for a key of colour keyColour.
uint32_t ShapeColourIndex(int16_t spec, uint32_t keyColour);
