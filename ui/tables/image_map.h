// The image map control (native class "ImageMap", tag 'ImgM'): a bitmap with
// rectangular hot spots. A tap released on a hot spot sends the parent window
// a command (kMsgCommand, word = the hot spot's command, long = the control's
// window); characters typed while it has the focus go to the parent too.
//
// The control's id names its raw data resource (RawResourceData): the normal
// bitmap's id, the pressed bitmap's id (0: the hot spot is drawn inverted),
// the hot-spot count and, per hot spot, command, x, y, width and height in
// 240-unit coordinates, all little-endian 16-bit words. The bitmaps come from
// the host's bitmap resources, so they must be registered before the control
// is made; the control takes the normal bitmap's size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/window.h"

struct ImageMapHotSpot {
  uint16_t command;
  int16_t x, y, width, height;  // 240-unit coordinates
};

struct ImageMapResource {
  uint16_t normalBitmap = 0;
  uint16_t pressedBitmap = 0;
  std::vector<ImageMapHotSpot> hotSpots;
};

// Reads an image map resource; false when the data is shorter than its count
// says.
bool ImageMapParse(std::span<const uint8_t> data, ImageMapResource* out);

// Installs the class's handler ('ImgM'); the class itself is registered with
// the other widget classes (ClassRegisterAll). Call before making one.
void ImageMapInstall();

// The handler of "ImageMap" windows.
uintptr_t imageMapWindowHandler(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);

// The hot spot being tapped (-1 for none) and whether it is drawn pressed.
int32_t ImageMapCurrentHotSpot(HostWindow control);
bool ImageMapPressed(HostWindow control);

// List view columns ('Lvcl' records under a 'LVue' list view): the record's id
// holds the column index (low byte) and width in device pixels (high byte),
// its text the title. The column with index 0 also makes a pen held still on
// an item for kListHoldMs send the list view's parent kEventListItemHeld
// (word = item index, long = packed position).
constexpr uint32_t kEventListItemHeld = 1040;
constexpr uint32_t kListHoldMs = 500;
void ListColumnInstall();
// The creation procedure: (parent list view, 1, id, title) -> status.
uint32_t listColumnCreate(HostWindow list, uint32_t kind, uint16_t id, const char16_t* title);
