// Rectangular and polar coordinates in X and Y, and the complex-number codes
// that exist in the table but compute nothing.
#pragma once

void CoordinatesInstall();
