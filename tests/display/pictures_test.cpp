// Pictures of the built-in displays in typical states, written to the build
// folder (display-*.png, one pixel per device pixel, and a copy four times
// larger) for people to look at after a change to the display's drawing.
#include <QImage>

#include <string>

#include "tests/display/display_fixture.h"

namespace {

void Save(Display* d, const std::string& name) {
  const std::string path = std::string(NUMBREL_BUILD_DIR) + "/display-" + name + ".png";
  ASSERT_TRUE(HostSavePng(HostWindowSurface(d->window), path.c_str())) << path;
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  const std::string large = std::string(NUMBREL_BUILD_DIR) + "/display-" + name + "-x4.png";
  ASSERT_TRUE(image.scaled(image.width() * 4, image.height() * 4).save(QString::fromStdString(large)));
}

class PicturesTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    CalcSetFunctionSet(3, u"nbrQLoan Payments");
    CalcSetAnnunciator(u"Rate?");
  }
};

TEST_F(PicturesTest, TheLargeDisplayWithOneAndTwoLines) {
  Display* d = Make1300();
  CalcPush(42);
  CalcPush(-1.2345e-12);
  CalcSetShift(kShiftF);
  CalcSetPrefix(kPrefixSto);
  HostPumpMessages();
  Save(d, "1300-1lin");
  CalcSetPrefFlags(kPrefMoreStack, true);
  CalcSetPrefix(kPrefixNone);
  HostPumpMessages();
  Save(d, "1300-2lin");
  CalcSetPrefFlags(kPrefMoreStack, false);
  CalcSetBase(kBaseBinary);
  CalcPush(0xA5A5A5A5A5A5);
  HostPumpMessages();
  Save(d, "1300-binary");
  // A number keyed past the line's own font: the middle line.
  CalcSetBase(kBaseDecimal);
  Keys({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
  HostPumpMessages();
  Save(d, "1300-keyed");
  SUCCEED();
}

TEST_F(PicturesTest, TheSmallDisplays) {
  Display* d = MakeDisplay(1100, 0, kBounds1100);
  CalcPush(2);
  CalcPush(3.141592653589793);
  CalcSetShift(kShiftG);
  CalcSetPrefix(kPrefixRcl);
  CalcSetAngleMode(kAngleRadians);
  HostPumpMessages();
  Save(d, "1100-1lin");
  CalcSetPrefFlags(kPrefMoreStack, true);
  CalcSetBase(kBaseHex);
  HostPumpMessages();
  Save(d, "1100-2lin");
  CalcSetPrefFlags(kPrefMoreStack, false);
  CalcSetBase(kBaseDecimal);
  Display* one = MakeDisplay(1000, 0, kBounds1000, MakePane());
  CalcPush(-6.02214076e23);
  HostPumpMessages();
  Save(one, "1000");
  SUCCEED();
}

}  // namespace
