// A dialog laid out in pixels: what the template becomes, and what the
// message box builds directly. Shared by the dialogs' modules.
#pragma once

#include <string>
#include <vector>

#include "host/window.h"
#include "resources/records.h"

struct Widget;

struct DialogControl {
  std::u16string nativeClass;
  std::u16string text;
  uint16_t id;
  HostRect rect;   // the dialog window's client pixels
  uint32_t style;
  uint16_t image;  // pictures and icons
  uint8_t font;
};

struct DialogLayout {
  std::u16string caption;
  bool centred = true;       // over the owner; else at (x, y) from its top-level window's top left
  bool centredOnOwner = false;  // centred over the owner window itself, not its top-level window
  int32_t x = 0, y = 0;      // pixels, the frame's top left
  int32_t width = 0, height = 0;  // the client area, pixels
  std::vector<DialogControl> controls;
};

DialogLayout DialogLayoutFromTemplate(const DialogTemplate& dialog);
int32_t DialogRunLayout(const DialogLayout& layout, HostWindow owner, Widget* pane);
