// Pictures of tables for people to look at: written to the build folder as
// tables-*.png (one pixel per device pixel), not compared.
#include <QImage>

#include <string>

#include "ui/draw/text.h"
#include "tests/tables/table_fixture.h"

namespace {

void PaintWord(uint32_t value, const Rect& r, bool) {
  static const char16_t* const kWords[] = {u"alpha", u"bravo", u"charlie", u"delta", u"echo", u"foxtrot",
                                           u"golf",  u"hotel", u"india",   u"juliet", u"kilo", u"lima"};
  const std::u16string text = kWords[value % 12];
  eraseRect(r);
  drawChars(text.c_str(), static_cast<uint32_t>(text.size()), r.left + OnePixel(), r.top);
}

void PaintCell(int32_t row, int32_t column, const Rect& cell, const Rect&) {
  eraseRect(cell);
  setForeColour(MakeColour(0, 0, 0));
  frameRect({cell.left, cell.top, cell.right - OnePixel(), cell.bottom - OnePixel()});
  const char16_t text[] = {static_cast<char16_t>(u'A' + column), static_cast<char16_t>(u'1' + row)};
  drawChars(text, 2, cell.left + 2 * OnePixel(), cell.top + OnePixel());
}

class PicturesTest : public TableTest {
 protected:
  void TearDown() override {
    HostSetZoom(2);
    TableTest::TearDown();
  }
  ScrollTable* Natural(uint32_t options, const Rect& bounds, uint16_t id) {
    Status status = ERR_NONE;
    ScrollTable* t = createScrollTable(owner_, id, &bounds, options, 0, u"", &status);
    EXPECT_EQ(status, ERR_NONE);
    return t;
  }
  void Save(const char* name) {
    HostPumpMessages();
    const std::string path = std::string(NUMBREL_BUILD_DIR) + "/tables-" + name + ".png";
    ASSERT_TRUE(HostSaveWindowPng(owner_->window, path.c_str())) << path;
    // A magnified copy, to see single pixels.
    QImage image(QString::fromStdString(path));
    image.scaled(image.width() * 4, image.height() * 4)
        .save(QString::fromStdString(std::string(NUMBREL_BUILD_DIR) + "/tables-" + name + "-x4.png"));
  }
};

TEST_F(PicturesTest, ARangeADraggedRowAndAGrid) {
  HostSetZoom(1);
  // Rows squeezed to 10 pixels: each row's text is cut at its row.
  ScrollTable* squeezed = MakeTable(kStyleVisible | kTableFramed | kTableIndexRows, 4, 40, 700, 400, 40);
  setRowCount(squeezed, 4);
  setRowPainter(squeezed, PaintWord);
  // The others at the height of their font.
  ScrollTable* list = Natural(kStyleVisible | kTableFramed | kTableIndexRows | kTableRangeSelect, {40, 40, 440, 360}, 10);
  setRowCount(list, 12);
  setRowPainter(list, PaintWord);
  scrollTo(list, 2);
  select(list, 3);
  extendSelection(list, 5);
  ScrollTable* drag =
      Natural(kStyleVisible | kTableFramed | kTableIndexRows | kTableDragSource | kTableDropTarget, {480, 40, 880, 360}, 20);
  setRowCount(drag, 6);
  setRowPainter(drag, PaintWord);
  // Row 1 held over the gap before row 4: the grey insertion mark shows there.
  const HostPoint down = RowCentre(drag, 1);
  Pen(drag, kMsgPenDown, down.x, down.y);
  Pen(drag, kMsgPenMove, down.x, LogicalToDevice(rowRect(drag, 4).top) + 1);
  EXPECT_EQ(drag->insertionMark, 4);
  const Rect bounds{480, 400, 880, 640};
  Status status = ERR_NONE;
  SimpleTable* grid = createSimpleTable(owner_, 30, &bounds, kStyleVisible, 0x34, u"", &status);
  setCellPainter(grid, PaintCell);
  Save("range-drag-grid");
  Pen(drag, kMsgPenUp, down.x, down.y);
}

}  // namespace
