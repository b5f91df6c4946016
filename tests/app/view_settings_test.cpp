// The calculator on the desktop: the zoom keys and menu entries, the zoom the
// first start picks and keeps, the layout chosen from the Display menu, the
// settings folder of an earlier version, dialogs placed over the client area
// below the command bar.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/view_settings.h"
#include "host/menu_bar.h"
#include "platform/prefs.h"
#include "tests/app/app_fixture.h"
#include "tests/app/desktop_window.h"
#include "ui/dialogs/dialog.h"
#include "ui/shell/menu_bar_builder.h"

namespace {

class ViewSettingsTest : public AppTest {
 protected:
  void TearDown() override {
    AppTest::TearDown();
    AppUseZoomPreference(false);
    HostSetZoom(2);
  }
  // A key going down on the calculator as the desktop reports it.
  void Key(uint32_t key, uint32_t modifiers) {
    HostProcessMessage(HostMessage{CurrentFormWindow(), kMsgKeyDown, key, modifiers, modifiers, 0, 0});
    HostPumpMessages();
  }
};

// The largest zoom at which the window fits the screen's free area.
int32_t Fitting() { return HostLargestZoomFitting(AppMainWindow(), kZoomMax); }

// The window, frame and all, lies within the screen's free area.
::testing::AssertionResult OnTheScreen() {
  const DesktopWindowGeometry f = MainDesktopFrame(), a = ScreenFreeArea();
  if (!f.found) return ::testing::AssertionFailure() << "no window";
  if (f.x >= a.x && f.y >= a.y && f.x + f.width <= a.x + a.width && f.y + f.height <= a.y + a.height)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the window " << f.width << "x" << f.height << "+" << f.x << "+" << f.y
                                       << " is not within " << a.width << "x" << a.height << "+" << a.x << "+"
                                       << a.y;
}

TEST_F(ViewSettingsTest, ZoomKeysStepWithinTheScreenAndTheChoiceIsStored) {
  HostSetZoom(1);
  Start();
  HostSetAccelerators(AppMainWindow(), kViewAccelerators, std::size(kViewAccelerators));
  const int32_t top = Fitting();
  ASSERT_GE(top, 2) << "the test screen holds the window at 2";
  struct Step {
    uint32_t key, modifiers;
    int delta;
  } const steps[] = {
      {kKeyPlus, kModControl, +1},               // Ctrl with the = key
      {kKeyMinus, kModControl, -1},
      {kKeyPlus, kModControl | kModShift, +1},   // Ctrl with +, typed with Shift
      {kKeyMinus, kModControl | kModKeypad, -1},
      {kKeyPlus, kModControl | kModKeypad, +1},  // the numeric keypad's +
      {kKeyPlus, kModControl, +1}, {kKeyPlus, kModControl, +1}, {kKeyPlus, kModControl, +1},
      {kKeyPlus, kModControl, +1}, {kKeyPlus, kModControl, +1}, {kKeyPlus, kModControl, +1},
      {kKeyMinus, kModControl, -1}, {kKeyMinus, kModControl, -1}, {kKeyMinus, kModControl, -1},
      {kKeyMinus, kModControl, -1}, {kKeyMinus, kModControl, -1}, {kKeyMinus, kModControl, -1},
  };
  for (const Step& s : steps) {
    const int32_t zoom = std::clamp(HostZoom() + s.delta, kZoomMin, top);
    Key(s.key, s.modifiers);
    EXPECT_EQ(HostZoom(), zoom) << s.key << "+" << s.modifiers;
    EXPECT_EQ(zoomPreference(), zoom);
    // The window shows the client area at that size, the bar above it, and
    // never reaches past the screen.
    const DesktopWindowGeometry window = MainDesktopWindow();
    ASSERT_TRUE(window.found);
    EXPECT_EQ(window.width, kScreenWidth * zoom);
    EXPECT_GE(window.height, 271 * zoom);
    EXPECT_TRUE(OnTheScreen()) << "zoom " << zoom;
    // Zoom In is offered only while the next zoom fits.
    EXPECT_EQ(HostMenuBarIsEnabled(AppMainWindow(), kCmdZoomIn), zoom < top);
    EXPECT_EQ(HostMenuBarIsEnabled(AppMainWindow(), kCmdZoomOut), zoom > kZoomMin);
  }
  EXPECT_EQ(HostZoom(), 1);
  // The keys were taken as commands, not typed into the calculator.
  EXPECT_EQ(XText(), u"0");
  // The menu names the keys.
  EXPECT_EQ(HostMenuBarTipForTesting(AppMainWindow(), kCmdZoomIn), u"Zoom In (Ctrl++)");
  EXPECT_EQ(HostMenuBarTipForTesting(AppMainWindow(), kCmdZoomOut), u"Zoom Out (Ctrl+-)");
}

// The first start takes the largest zoom that fits; a stored zoom is used
// while it fits, and one too large for this screen is not (the keys used to
// be off the screen at every start after a zoom past it).
TEST_F(ViewSettingsTest, TheStartTakesTheLargestZoomThatFitsAndNeverAStoredOneThatDoesNot) {
  AppUseZoomPreference(true);
  struct Case {
    const char* what;
    int32_t stored;  // 0: none (the first start)
    bool kept;
  } const cases[] = {
      {"the first start", 0, false},
      {"a zoom too large for the screen", kZoomMax, false},
      {"a zoom that fits", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stored) {
      setZoomPreference(c.stored);
    } else {
      const uint8_t none = 0;  // a record of another version reads as none
      PrefSet(FourCC("nbrD"), kZoomPrefId, 0, &none, 1);
    }
    HostSetZoom(3);
    Start();
    SettleDesktop();
    const int32_t top = Fitting();
    EXPECT_EQ(HostZoom(), c.kept ? c.stored : top);
    EXPECT_EQ(zoomPreference(), HostZoom());
    EXPECT_TRUE(OnTheScreen());
    if (!c.kept && top < kZoomMax) {
      // One step larger would not have fitted: Zoom In stays where it is.
      NotifyDispatch(8, kCmdZoomIn);
      HostPumpMessages();
      EXPECT_EQ(HostZoom(), top);
    }
    // Ctrl+0's command always goes back to the zoom that fits.
    NotifyDispatch(8, kCmdZoomOut);
    NotifyDispatch(8, kCmdZoomFit);
    HostPumpMessages();
    EXPECT_EQ(HostZoom(), top);
    EXPECT_EQ(zoomPreference(), top);
    Quit();
  }
}

// A size the desktop asks for (a drag of the frame) comes to the largest
// whole zoom that fits in it and on the screen: the window never shows grey
// space beside the calculator or a cropped keypad.
TEST_F(ViewSettingsTest, TheDesktopResizesTheWindowInWholeZoomSteps) {
  AppUseZoomPreference(true);
  Start();
  SettleDesktop();
  const int32_t top = Fitting();
  ASSERT_GE(top, 2) << "the test screen holds the window at 2";
  for (int i = 0; i < kZoomMax && HostZoom() != 2; ++i) NotifyDispatch(8, HostZoom() > 2 ? kCmdZoomOut : kCmdZoomIn);
  HostPumpMessages();
  SettleDesktop();
  const DesktopWindowGeometry at2 = MainDesktopWindow();
  ASSERT_EQ(HostZoom(), 2);
  struct Case {
    const char* what;
    int width, height;
    int32_t zoom;
  } const cases[] = {
      {"one pixel narrower than zoom 2", at2.width - 1, at2.height, 1},
      {"wider and taller than zoom 2, short of 3", at2.width + 200, at2.height + 200, std::min(2, top)},
      {"one pixel shorter than zoom 2", at2.width + 50, at2.height - 1, 1},
      {"larger than the screen", 4000, 4000, top},
      {"smaller than zoom 1", 100, 100, 1},
  };
  for (const Case& c : cases) {
    const DesktopWindowGeometry before = MainDesktopWindow();
    ASSERT_TRUE(AskMainWindowGeometry(before.x, before.y, c.width, c.height)) << c.what;
    SettleDesktop();
    EXPECT_EQ(HostZoom(), c.zoom) << c.what;
    EXPECT_EQ(zoomPreference(), c.zoom) << c.what;
    const DesktopWindowGeometry window = MainDesktopWindow();
    EXPECT_EQ(window.width, kScreenWidth * c.zoom) << c.what;
    HostRect client{};
    HostClientRect(AppMainWindow(), &client);
    // The client area is the calculator's; the rest is the bar above it.
    EXPECT_EQ(client.bottom, 271) << c.what;
    EXPECT_GT(window.height, 271 * c.zoom) << c.what;
    EXPECT_TRUE(OnTheScreen()) << c.what;
  }
  // Ctrl+0 restores the fitting size after any resize.
  ASSERT_TRUE(AskMainWindowGeometry(0, 0, 300, 400));
  SettleDesktop();
  NotifyDispatch(8, kCmdZoomFit);
  HostPumpMessages();
  SettleDesktop();
  EXPECT_EQ(HostZoom(), top);
  EXPECT_EQ(MainDesktopWindow().width, kScreenWidth * top);
}

// The window opens where it was at the last quit, while a screen still holds
// that place; a place on a screen that is gone is not used.
TEST_F(ViewSettingsTest, ThePlaceIsKeptForTheNextStartWhileAScreenHoldsIt) {
  AppUseZoomPreference(true);
  setZoomPreference(1);
  Start();
  SettleDesktop();
  const DesktopWindowGeometry area = ScreenFreeArea();
  const DesktopWindowGeometry window = MainDesktopWindow();
  ASSERT_TRUE(AskMainWindowGeometry(area.x + 37, area.y + 41, window.width, window.height));
  SettleDesktop();
  const DesktopWindowGeometry moved = MainDesktopFrame();
  Quit();
  HostRect kept{};
  ASSERT_TRUE(placementPreference(&kept));
  EXPECT_EQ(kept.left, moved.x);
  EXPECT_EQ(kept.top, moved.y);

  Start();
  SettleDesktop();
  EXPECT_EQ(MainDesktopFrame().x, moved.x);
  EXPECT_EQ(MainDesktopFrame().y, moved.y);
  Quit();

  // Kept on a screen to the right that is no longer there.
  const int gone = area.x + area.width + 500;
  setPlacementPreference({gone, area.y + 10, gone + moved.width, area.y + 10 + moved.height});
  Start();
  SettleDesktop();
  EXPECT_LT(MainDesktopFrame().x, area.x + area.width);
  EXPECT_TRUE(OnTheScreen());
  Quit();

  // Half off the screen's bottom edge, its centre still on it: moved up the
  // least to lie on it.
  const int low = area.y + area.height - moved.height / 2 - 5;
  setPlacementPreference({area.x + 20, low, area.x + 20 + moved.width, low + moved.height});
  Start();
  SettleDesktop();
  EXPECT_EQ(MainDesktopFrame().x, area.x + 20);
  EXPECT_TRUE(OnTheScreen());
  EXPECT_EQ(MainDesktopFrame().y + MainDesktopFrame().height, area.y + area.height);
}

TEST_F(ViewSettingsTest, TheLayoutChosenInTheDisplayMenuAppliesAtOnceAndKeepsTheState) {
  Start();
  Type(u"42\r7");
  struct Case {
    uint32_t command;
    uint16_t layout;
  } const cases[] = {{kCmdLayoutZividur, 1400}, {kCmdLayoutStandard, 1300}, {kCmdLayoutZividur, 1400}};
  for (const Case& c : cases) {
    ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), static_cast<uint16_t>(c.command)));
    HostPumpMessages();
    ASSERT_NE(CalcPane(), nullptr) << c.layout;
    EXPECT_EQ(CalcPaneLayout(), c.layout);
    EXPECT_EQ(layoutPreference(), c.layout);
    EXPECT_EQ(XText(), u"7") << c.layout;
    EXPECT_EQ(CalcGetLevel(1), 42);
    // The window fits the new layout.
    HostRect client{};
    HostClientRect(AppMainWindow(), &client);
    const Rect extent = CalcLayoutExtent(c.layout);
    EXPECT_EQ(client.bottom, LogicalToDevice(extent.bottom) + LogicalToDevice(OnePixel()) - 1);
    EXPECT_EQ(HostMenuBarIsChecked(AppMainWindow(), kCmdLayoutZividur), c.layout == 1400);
    EXPECT_EQ(HostMenuBarIsChecked(AppMainWindow(), kCmdLayoutStandard), c.layout == 1300);
  }
  // Keys reach the new calculator at once.
  Type(u"+");
  EXPECT_EQ(XText(), u"49");
  // The next start opens in the chosen layout.
  Quit();
  Start();
  EXPECT_EQ(CalcPaneLayout(), 1400);
  setLayoutPreference(1300);
}

TEST_F(ViewSettingsTest, AnEarlierVersionsSettingsFolderIsMovedOnceAndTheStateSurvives) {
  namespace fs = std::filesystem;
  Start();
  Type(u"42\r7");
  setLayoutPreference(1400);
  Quit();
  // The records as an earlier version left them.
  const std::string config = home_.path() + "/config";
  const std::string legacy = config + "/Software/Orvanta/Numbrel Pro";
  fs::create_directories(config + "/Software/Orvanta");
  fs::rename(config + "/numbrel-pro", legacy);
  ASSERT_TRUE(fs::exists(legacy + "/nbrQ/0.key"));
  CalcReset();

  Start();
  EXPECT_EQ(CalcGetLevel(0), 7);
  EXPECT_EQ(CalcGetLevel(1), 42);
  EXPECT_EQ(CalcPaneLayout(), 1400);
  EXPECT_FALSE(fs::exists(config + "/Software"));
  EXPECT_TRUE(fs::exists(config + "/numbrel-pro/nbrQ/0.key"));
  Type(u"+");
  Quit();
  CalcReset();
  // The second start reads the new folder alone.
  Start();
  EXPECT_EQ(CalcGetLevel(0), 49);
  setLayoutPreference(1300);
}

// Dialogs are placed in device pixels over the calculator's client area,
// which starts below the command bar: at any zoom, About lies inside the
// client area of its owner, not over the bar.
TEST_F(ViewSettingsTest, AboutSitsOverTheClientAreaBelowTheBarAtEveryZoom) {
  for (int32_t zoom : {1, 2, 4}) {
    HostSetZoom(zoom);
    Start();
    static HostRect dialogRect;
    dialogRect = HostRect{};
    DialogSetOpenHookForTesting(
        [](HostWindow dialog, void*) {
          HostWindowRect(DialogFrame(dialog), &dialogRect);
          HostPostMessage(dialog, kMsgCommand, 1, reinterpret_cast<uintptr_t>(HostChildById(dialog, 1)));
        },
        nullptr);
    NotifyDispatch(8, kCmdAbout);
    HostPumpMessages();
    DialogSetOpenHookForTesting(nullptr, nullptr);
    HostRect client{};
    HostWindowRect(AppMainWindow(), &client);
    // The client area's top on the screen is where the bar ends.
    const DesktopWindowGeometry window = MainDesktopWindow();
    ASSERT_TRUE(window.found);
    // Within a device pixel: the desktop may put the window anywhere, the
    // device grid starts at the screen's corner.
    EXPECT_LT(std::abs(client.top * zoom - (window.y + window.height - 271 * zoom)), zoom) << "zoom " << zoom;
    EXPECT_GT(client.top, 0) << "zoom " << zoom;
    EXPECT_GE(dialogRect.top, client.top) << "zoom " << zoom;
    EXPECT_GE(dialogRect.left, client.left) << "zoom " << zoom;
    EXPECT_LE(dialogRect.right, client.right) << "zoom " << zoom;
    EXPECT_LE(dialogRect.bottom, client.bottom) << "zoom " << zoom;
    EXPECT_GT(dialogRect.bottom, dialogRect.top) << "zoom " << zoom;
    Quit();
  }
}

}  // namespace
