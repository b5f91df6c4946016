// The simple table: equal cells handed to the owner's painter column by
// column, and nothing at all without rows, columns or a painter.
#include "tests/tables/table_fixture.h"

namespace {

// One call of the cell painter. The defaulted comparison lets whole lists be checked at once, the
// order of the calls included.
struct Cell {
  int32_t row, column;
  Rect cell;
  bool operator==(const Cell&) const = default;
};
std::vector<Cell>& Cells() {
  static std::vector<Cell> cells;
  return cells;
}
// Turns false at the first cell painted with other colours or another font and stays so until Make
// sets it again.
bool g_rightLook = true;
void RecordCell(int32_t row, int32_t column, const Rect& cell, const Rect&) {
  Cells().push_back({row, column, cell});
  g_rightLook = g_rightLook && backColour() == MakeColour(255, 255, 255) && textColour() == MakeColour(0, 0, 0) &&
                currentFont() == 6;
  eraseRect(cell);
}

class SimpleTableTest : public TableTest {
 protected:
  SimpleTable* Make(uint32_t extra) {
    const Rect bounds{40, 40, 340, 240};  // 300 x 200
    Status status = ERR_NONE;
    SimpleTable* t = createSimpleTable(owner_, 30, &bounds, kStyleVisible, extra, u"", &status);
    EXPECT_EQ(status, ERR_NONE);
    // Paints pending from the creation are handled before the list is cleared, so a test sees only
    // the calls it causes itself.
    HostPumpMessages();
    Cells().clear();
    g_rightLook = true;
    return t;
  }
  static void Repaint(SimpleTable* t, const HostRect* area = nullptr) {
    HostInvalidate(t->window, area, false);
    HostPumpMessages();
  }
};

// Each cell is 300 / 3 = 100 wide and 200 / 2 = 100 high. No repaint is asked for here, so setting
// the painter must cause one by itself.
TEST_F(SimpleTableTest, CellsArePaintedColumnByColumnWithTheirRectangles) {
  SimpleTable* t = Make(0x23);  // 2 rows, 3 columns
  setCellPainter(t, RecordCell);
  HostPumpMessages();
  const std::vector<Cell> expected = {
      {0, 0, {0, 0, 100, 100}},   {1, 0, {0, 100, 100, 200}},   {0, 1, {100, 0, 200, 100}},
      {1, 1, {100, 100, 200, 200}}, {0, 2, {200, 0, 300, 100}}, {1, 2, {200, 100, 300, 200}}};
  EXPECT_EQ(Cells(), expected);
  EXPECT_TRUE(g_rightLook);
  // Only the cells the update area touches.
  Cells().clear();
  // The area is given in device pixels. It lies within x 200 to 300 and y 100 to 200, which is
  // column 2 of row 1 alone.
  const HostRect corner{LogicalToDevice(210), LogicalToDevice(110), LogicalToDevice(230), LogicalToDevice(130)};
  Repaint(t, &corner);
  EXPECT_EQ(Cells(), (std::vector<Cell>{{1, 2, {200, 100, 300, 200}}}));
}

TEST_F(SimpleTableTest, WithoutRowsColumnsOrAPainterNothingIsPainted) {
  struct Case {
    const char* name;
    uint32_t extra;
    bool painter;
  };
  // 0x03 means no rows and three columns, 0x20 two rows and no columns; 0x23 is a full grid that
  // lacks only its painter.
  const Case cases[] = {{"no rows", 0x03, true}, {"no columns", 0x20, true}, {"no painter", 0x23, false}};
  for (const Case& c : cases) {
    SimpleTable* t = Make(c.extra);
    if (c.painter) setCellPainter(t, RecordCell);
    // Ink left on the window beforehand must survive a full repaint.
    HostSurface* surface = getWindowSurface(t->window);
    HostSurface* previous = setTarget(surface);
    setForeColour(MakeColour(200, 0, 0));
    fillRect({0, 0, 300, 200});
    setTarget(previous);
    releaseWindowSurface(t->window);
    Repaint(t);
    EXPECT_TRUE(Cells().empty()) << c.name;
    surface = getWindowSurface(t->window);
    EXPECT_EQ(HostGetPixel(surface, 10, 10), 0xC80000u) << c.name;
    // The window is 75 by 50 pixels, so this is its last pixel.
    EXPECT_EQ(HostGetPixel(surface, 74, 49), 0xC80000u) << c.name;
    releaseWindowSurface(t->window);
    HostDestroyWindow(t->window);
  }
}

}  // namespace
