// Trigonometry in radians, degrees and grads. In degrees and grads the angle
// is reduced exactly to a quadrant first, so sin 180 is exactly 0 and tan 90
// is an infinity.
#pragma once

#include <cstdint>

double TrigSin(double x, uint32_t unit);
double TrigCos(double x, uint32_t unit);
double TrigTan(double x, uint32_t unit);
// Arc cosine in the unit; NaN outside [-1, 1].
double TrigAcos(double x, uint32_t unit);
// A result in radians expressed in the unit.
double RadiansToUnit(double r, uint32_t unit);

// Installs the trigonometric, inverse, hyperbolic and angle-conversion
// operations into the operation table.
void TrigInstall();
