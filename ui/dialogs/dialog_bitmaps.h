// The dialogs' bitmaps, made from the pixel art in resources/ and registered
// with the host's bitmap resources: the application's icon (101), the About
// box's "CORNERBITMAP", the message box's icons and the Input dialog's keypad
// (3526), whose keys are drawn over the hot spots of image map 3525 so that
// the picture and the hot spots always agree.
#pragma once

#include <cstdint>

#include "host/draw_surface.h"

// Registers every dialog bitmap with the host (the first call; later calls do
// nothing). Transparent pixels take the dialogs' white background.
void DialogBitmapsRegister();

// The application's icon, 32 x 32, for the desktop's window icon: pixels of
// kAppIconTransparent lie outside the glyph. Owned here; valid for the life of
// the process.
constexpr HostColour kAppIconTransparent = 0xFF00FF;
const HostSurface* AppIconSurface();

// The bitmap of one palette art (id as in resources/bitmaps.h), its
// transparent pixels in the given colour; the caller destroys it. Null when
// there is no such art.
HostSurface* DialogArtBitmap(uint16_t id, HostColour transparent);

// Draws the keypad picture for the image map resource with that id; the
// caller destroys it. Null when the resource is missing.
HostSurface* DrawInputKeypad(uint16_t imageMapId);
