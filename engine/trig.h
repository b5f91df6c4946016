// Trigonometry in radians, degrees and grads. In degrees and grads the angle
// is reduced exactly to a quadrant first, so sin 180 is exactly 0, tan 90 is
// NaN (a pole, which the operation reports as an error), sin(-x) is exactly
// -sin(x), and multiples of 30 and 45 degrees (50 grads) give their
// exact values: sin 30 is 0.5, cos 60 is 0.5, tan 45 is 1.
#pragma once

#include <cstdint>

double TrigSin(double x, uint32_t unit);
double TrigCos(double x, uint32_t unit);
double TrigTan(double x, uint32_t unit);
// Arc cosine in the unit; NaN outside [-1, 1].
double TrigAcos(double x, uint32_t unit);
// A result in radians expressed in the unit.
double RadiansToUnit(double r, uint32_t unit);
// The result of arc sine (code 128) or arc tangent (130) of x, given in
// radians, expressed in the unit; in degrees and grads exact at the values
// of exact angles (asin 0.5 is 30 degrees, atan 1 is 45).
double TrigInverseToUnit(int code, double x, double radians, uint32_t unit);

// Installs the trigonometric, inverse, hyperbolic and angle-conversion
// operations into the operation table.
void TrigInstall();
