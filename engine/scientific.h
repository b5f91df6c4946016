// Real-number operations: arithmetic, powers, logarithms, roots, rounding,
// factorial, random numbers, percentages and the angle-unit operation.
#pragma once

#include <cstdint>

// v moved half a unit of the n-th decimal away from zero while |v| < 10^16,
// so that values a hair below an integer count as that integer.
double RoundNudge(double v, int n);

// x rounded to the display digits (9 when all digits are shown): to n
// decimals in the fixed format, to n decimals of the mantissa otherwise.
double Chop(double x, uint8_t digits, uint32_t format);

// Cube root of x >= 0; NaN for negative x.
double CubeRoot(double x);

// The next value of the calculator's own generator, 0 to 32767; RandomReset
// restarts the sequence (it is never seeded otherwise).
int RandomNext();
void RandomReset();

void ScientificInstall();
