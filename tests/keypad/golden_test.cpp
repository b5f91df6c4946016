// Golden screenshots: every built-in keypad in every colour scheme, and keys
// held down, rendered offscreen and compared pixel for pixel with the PNG
// files in tests/keypad/golden (one pixel per device pixel).
//
// To regenerate them after a deliberate change, run
//   NUMBREL_UPDATE_GOLDEN=1 QT_QPA_PLATFORM=offscreen build/tests/test_keypad --gtest_filter='Golden*'
// and look at every file before committing it.
#include <QImage>

#include <cstdlib>
#include <string>

#include "tests/keypad/keypad_fixture.h"

namespace {

struct Pad {
  uint16_t id;
  int32_t scaleClass;
  Rect bounds;  // logical units
};
// The keypads at the sizes their layouts give them.
constexpr Pad kPads[] = {{1000, 1, {0, 0, 960, 920}}, {1400, 0, {0, 0, 960, 684}}, {1500, 0, {0, 0, 960, 114}}};
constexpr uint16_t kSchemes[] = {1000, 1100, 1200, 1300, 1400, 1500};

class GoldenTest : public KeypadTest {
 protected:
  // Compares the keypad's window with the golden file, or writes the file.
  void Check(Keypad* k, const std::string& name) {
    HostSurface* surface = HostWindowSurface(k->window);
    ASSERT_NE(surface, nullptr);
    const std::string path = std::string(NUMBREL_GOLDEN_DIR) + "/" + name + ".png";
    if (std::getenv("NUMBREL_UPDATE_GOLDEN")) {
      ASSERT_TRUE(HostSavePng(surface, path.c_str())) << path;
      return;
    }
    QImage golden(QString::fromStdString(path));
    ASSERT_FALSE(golden.isNull()) << "missing " << path;
    golden = golden.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.width(), HostSurfaceWidth(surface)) << name;
    ASSERT_EQ(golden.height(), HostSurfaceHeight(surface)) << name;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < golden.height(); ++y)
      for (int x = 0; x < golden.width(); ++x) {
        const HostColour want = golden.pixel(x, y) & 0xFFFFFFu;
        const HostColour got = HostGetPixel(surface, x, y);
        if (want != got && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    EXPECT_EQ(wrong, 0) << name << ": first difference at " << first;
  }
};

TEST_F(GoldenTest, EveryKeypadInEveryScheme) {
  for (const Pad& pad : kPads) {
    for (uint16_t scheme : kSchemes) {
      ASSERT_TRUE(loadColourScheme(scheme));
      Keypad* k = MakeKeypad(pad.id, pad.scaleClass, pad.bounds);
      ASSERT_NE(k, nullptr);
      HostPumpMessages();
      Check(k, "keypad-" + std::to_string(pad.id) + "-scheme-" + std::to_string(scheme));
      removeChild(pane_, k);
      HostWindow window = k->window;
      k->ops->destroy(k, 1);
      HostDestroyWindow(window);
    }
  }
}

TEST_F(GoldenTest, KeysHeldDown) {
  struct Held {
    uint32_t pad;  // index in kPads
    uint16_t scheme;
    uint32_t key;
  };
  // ENTER on the large keypad (dark keys), a digit on the small one with
  // light keys, and a soft key.
  for (const Held& h : {Held{0, 1400, 30}, Held{1, 1100, 11}, Held{2, 1500, 0}}) {
    const Pad& pad = kPads[h.pad];
    ASSERT_TRUE(loadColourScheme(h.scheme));
    Keypad* k = MakeKeypad(pad.id, pad.scaleClass, pad.bounds);
    HostPumpMessages();
    Key* key = keypadKey(k, h.key);
    const int32_t x = (key->bounds.left + key->bounds.right) / 2, y = (key->bounds.top + key->bounds.bottom) / 2;
    Pen(k->window, kMsgPenDown, x, y);
    Check(k, "keypad-" + std::to_string(pad.id) + "-scheme-" + std::to_string(h.scheme) + "-key-" +
                 std::to_string(h.key) + "-held");
    Pen(k->window, kMsgPenUp, x, y);
    removeChild(pane_, k);
    HostWindow window = k->window;
    k->ops->destroy(k, 1);
    HostDestroyWindow(window);
  }
}

}  // namespace
