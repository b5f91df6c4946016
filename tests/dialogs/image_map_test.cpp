// The image map control: hot spots from resource 3525, pressed drawing, the
// command to the parent, characters passed on; and the keypad picture drawn
// over those hot spots.
#include "host/draw_surface.h"
#include "resources/bitmaps.h"
#include "resources/resource_table.h"
#include "tests/dialogs/dialog_fixture.h"
#include "ui/dialogs/dialog_bitmaps.h"
#include "ui/tables/image_map.h"

namespace {

struct Heard {
  uint32_t type, word;
  uintptr_t lparam;
};

std::vector<Heard>& ParentLog() {
  static std::vector<Heard> log;
  return log;
}

uintptr_t ParentProc(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgCommand || type == kMsgChar) ParentLog().push_back({type, word, lparam});
  return HostDefaultProc(w, type, word, lparam);
}

class ImageMapTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ParentLog().clear();
    DialogBitmapsRegister();
    ASSERT_EQ(ClassRegisterAll(), ERR_NONE);
    ImageMapInstall();
    HostRegisterClass(u"TestMapParent", ParentProc, 0, true);
    parent_ = Keep(HostCreateWindow(u"TestMapParent", u"", kStyleVisible, 0, 0, 200, 200, nullptr, 0, nullptr));
    map_ = HostCreateWindow(u"ImageMap", u"", kStyleChild | kStyleVisible, 20, 30, 40, 50, parent_, 3525, nullptr);
    ASSERT_NE(map_, nullptr);
    ASSERT_TRUE(ImageMapParse(RawResourceData(3525), &resource_));
  }

  // Pen messages as the desktop sends them, in the control's pixels.
  void Pen(uint32_t type, int32_t x, int32_t y) {
    HostPostMessage(map_, type, 0, HostPackPoint(x, y));
    HostPumpMessages();
  }
  std::vector<uint32_t> Commands() {
    std::vector<uint32_t> commands;
    for (const Heard& h : ParentLog())
      if (h.type == kMsgCommand) {
        EXPECT_EQ(h.lparam, reinterpret_cast<uintptr_t>(map_));
        commands.push_back(h.word);
      }
    return commands;
  }
  HostColour Pixel(int32_t x, int32_t y) {
    HostSurface* s = HostWindowSurface(map_);
    HostColour c = HostGetPixel(s, x, y);
    HostReleaseWindowSurface(map_);
    return c;
  }

  HostWindow parent_ = nullptr;
  HostWindow map_ = nullptr;
  ImageMapResource resource_;
};

}  // namespace

TEST_F(ImageMapTest, TheResourceGivesFourteenHotSpotsOverBitmap3526) {
  EXPECT_EQ(resource_.normalBitmap, 3526);
  EXPECT_EQ(resource_.pressedBitmap, 0);
  ASSERT_EQ(resource_.hotSpots.size(), 14u);
  // The control takes the picture's size and keeps its place.
  HostRect r{};
  HostClientRect(map_, &r);
  EXPECT_EQ(r.right, 61);
  EXPECT_EQ(r.bottom, 91);
  HostWindowRect(map_, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
}

TEST_F(ImageMapTest, ATapOnEachHotSpotSendsItsCommandToTheParent) {
  std::vector<uint32_t> expected;
  for (const ImageMapHotSpot& h : resource_.hotSpots) {
    // Corners count: left and top inclusive, right and bottom exclusive.
    Pen(kMsgPenDown, h.x, h.y);
    Pen(kMsgPenUp, h.x + h.width - 1, h.y + h.height - 1);
    expected.push_back(h.command);
  }
  EXPECT_EQ(Commands(), expected);
  EXPECT_EQ(ImageMapCurrentHotSpot(map_), -1);
  EXPECT_EQ(HostCapture(), nullptr);
}

TEST_F(ImageMapTest, ATapBetweenHotSpotsDoesNothingAndStartsNoStroke) {
  Pen(kMsgPenDown, 30, 5);  // the gap between EEX and CHS
  EXPECT_FALSE(penTracking());
  EXPECT_EQ(HostCapture(), nullptr);
  Pen(kMsgPenMove, 35, 5);
  Pen(kMsgPenUp, 35, 5);     // lifted on CHS, which was never touched
  Pen(kMsgPenDown, 0, 0);    // the border
  Pen(kMsgPenUp, 0, 0);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ImageMapTest, TheHotSpotIsDrawnInvertedWhileThePenIsOnIt) {
  const ImageMapHotSpot& seven = resource_.hotSpots[2];
  ASSERT_EQ(seven.command, 3508);
  const int32_t x = seven.x + 2, y = seven.y + 8;  // on the key's face
  HostUpdateWindow(map_);
  const HostColour normal = Pixel(x, y);
  const HostColour outside = Pixel(seven.x + seven.width + 3, y);

  Pen(kMsgPenDown, x, y);
  EXPECT_TRUE(ImageMapPressed(map_));
  std::filesystem::create_directories(NUMBREL_PNG_DIR);
  HostSaveWindowPng(parent_, NUMBREL_PNG_DIR "/imagemap-7-pressed.png");
  EXPECT_EQ(Pixel(x, y), normal ^ 0xFFFFFF);
  EXPECT_EQ(Pixel(seven.x + seven.width + 3, y), outside);  // the next key stays as it is

  Pen(kMsgPenMove, 58, 88);  // off it: drawn normal again
  EXPECT_FALSE(ImageMapPressed(map_));
  EXPECT_EQ(Pixel(x, y), normal);
  Pen(kMsgPenMove, x, y);    // back on
  EXPECT_EQ(Pixel(x, y), normal ^ 0xFFFFFF);
  Pen(kMsgPenUp, x, y);      // still sends its command
  EXPECT_EQ(Pixel(x, y), normal);
  EXPECT_EQ(Commands(), (std::vector<uint32_t>{3508}));
}

TEST_F(ImageMapTest, LiftingOffTheHotSpotSendsNothing) {
  const ImageMapHotSpot& h = resource_.hotSpots[0];
  Pen(kMsgPenDown, h.x + 3, h.y + 3);
  Pen(kMsgPenMove, h.x + h.width + 5, h.y + 3);  // onto the neighbour: it does not take over
  Pen(kMsgPenUp, h.x + h.width + 5, h.y + 3);
  EXPECT_TRUE(Commands().empty());
  EXPECT_FALSE(ImageMapPressed(map_));
  EXPECT_EQ(ImageMapCurrentHotSpot(map_), -1);
}

TEST_F(ImageMapTest, CharactersGoToTheParentAndItKeepsEveryKey) {
  HostPostMessage(map_, kMsgChar, u'7', 0);
  HostPumpMessages();
  ASSERT_EQ(ParentLog().size(), 1u);
  EXPECT_EQ(ParentLog()[0].type, kMsgChar);
  EXPECT_EQ(ParentLog()[0].word, u'7');
  EXPECT_TRUE(HostSendMessage(map_, kMsgGetDialogCode, kKeyReturn, 0) & kDialogWantsAllKeys);
}

TEST_F(ImageMapTest, WithoutItsResourceTheControlIsNotMade) {
  EXPECT_EQ(HostCreateWindow(u"ImageMap", u"", kStyleChild, 0, 0, 10, 10, parent_, 4242, nullptr), nullptr);
  EXPECT_EQ(HostLastError(), kHostErrorNoResource);
}

TEST_F(ImageMapTest, TheFormBuilderMakesOneFromItsTag) {
  Status status = ERR_NONE;
  NativeWidget* root = newNativeWidget(nullptr, FourCC("NatV"), 1, nullptr, kStyleVisible, 0, u"", &status);
  ASSERT_EQ(status, ERR_NONE);
  const Rect bounds = ResourceRect(90, 4, 40, 50, 1);
  Widget* w = createWidget(root, FourCC("ImgM"), 3525, &bounds, kStyleVisible, 0, u"", &status);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(status, ERR_NONE);
  HostWindow window = w->ops->nativeWindow(w);
  EXPECT_EQ(HostUserData(window), w);
  Rect b{};
  w->ops->getBounds(w, &b);
  EXPECT_EQ(b, ResourceRect(90, 4, 61, 91, 1));
  HostPostMessage(window, kMsgPenDown, 0, HostPackPoint(5, 25));  // on 7
  HostPumpMessages();
  EXPECT_EQ(ImageMapCurrentHotSpot(window), 2);
  EXPECT_TRUE(ImageMapPressed(window));
  HostPostMessage(window, kMsgPenUp, 0, HostPackPoint(5, 25));
  HostPumpMessages();
  HostWindow rootWindow = root->window;
  root->ops->destroy(root, 1);
  HostDestroyWindow(rootWindow);
}

TEST_F(ImageMapTest, TheKeypadPictureLabelsEveryHotSpotOnADarkBezel) {
  HostSurface* keypad = DrawInputKeypad(3525);
  ASSERT_NE(keypad, nullptr);
  EXPECT_EQ(HostSurfaceWidth(keypad), 61);
  EXPECT_EQ(HostSurfaceHeight(keypad), 91);
  const HostColour bezel = HostGetPixel(keypad, 0, 30);
  for (const ImageMapHotSpot& h : resource_.hotSpots) {
    SCOPED_TRACE(h.command);
    // Every key has a lighter face than the bezel, and ink of its label
    // (a colour differing from the face) inside it.
    const HostColour face = HostGetPixel(keypad, h.x + 1, h.y + 3);
    EXPECT_NE(face, bezel);
    int ink = 0;
    for (int32_t y = h.y + 2; y < h.y + h.height - 2; ++y)
      for (int32_t x = h.x + 1; x < h.x + h.width - 1; ++x) ink += HostGetPixel(keypad, x, y) != face;
    EXPECT_GT(ink, 1);
    // The pixel left of the key is bezel, so neighbouring keys stay apart.
    EXPECT_EQ(HostGetPixel(keypad, h.x - 1, h.y + 8), bezel);
  }
  HostDestroyBitmap(keypad);
  EXPECT_EQ(DrawInputKeypad(4242), nullptr);
}
