// The soft-key row: a small keypad whose twelve keys show one of eight pages
// of operations (six built in, two the user's), chosen with the page bar.
#pragma once

#include <cstdint>

#include "resources/soft_key_pages.h"
#include "ui/keypad/keypad.h"

constexpr int32_t kSoftPages = 8;
constexpr int32_t kSoftFirstPage = 4;

struct SoftRow : Widget {
  int32_t page;                          // kSoftPages until a page has been shown
  uint16_t userPages[2][kSoftKeys];      // pages 6 and 7; 20 until set
};

// Builds the row and its keypad from 'sKEY' id, then shows page 4.
SoftRow* createSoftRow(Widget* parent, uint16_t id, const Rect& bounds, Status* status);
// Shows page p (0-7) on the keys, unless it is showing already.
void showSoftPage(SoftRow* row, int32_t page);
Keypad* softRowKeypad(SoftRow* row);
// Sets one operation of a user page (6 or 7); shown the next time the page is.
void setSoftUserOperation(SoftRow* row, int32_t page, uint32_t key, uint16_t operation);

Widget* createSoftRowComponent(Widget* pane, uint16_t id, const Rect& bounds, Status* status);
