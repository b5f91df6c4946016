// The calculator on the desktop: the zoom keys and menu entries, the zoom the
// first start picks and keeps, the layout chosen from the Display menu, the
// settings folder of an earlier version, dialogs placed over the client area
// below the command bar.
#include <cstdlib>
#include <filesystem>

#include "app/view_settings.h"
#include "host/menu_bar.h"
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
  static int ScreenRoom() { return ScreenAvailableHeight() * kZoomScreenPercent / 100; }
};

TEST_F(ViewSettingsTest, ZoomKeysStepFromOneToSixAndTheChoiceIsStored) {
  HostSetZoom(2);
  Start();
  HostSetAccelerators(AppMainWindow(), kViewAccelerators, std::size(kViewAccelerators));
  struct Step {
    uint32_t key, modifiers;
    int32_t zoom;
  } const steps[] = {
      {kKeyPlus, kModControl, 3},                // Ctrl with the = key
      {kKeyPlus, kModControl | kModShift, 4},    // Ctrl with +, typed with Shift
      {kKeyPlus, kModControl | kModKeypad, 5},   // the numeric keypad's +
      {kKeyPlus, kModControl, 6},
      {kKeyPlus, kModControl, 6},                // no further
      {kKeyMinus, kModControl, 5},
      {kKeyMinus, kModControl | kModKeypad, 4},
      {kKeyMinus, kModControl, 3},
      {kKeyMinus, kModControl, 2},
      {kKeyMinus, kModControl, 1},
      {kKeyMinus, kModControl, 1},               // no further
  };
  for (const Step& s : steps) {
    Key(s.key, s.modifiers);
    EXPECT_EQ(HostZoom(), s.zoom) << s.key << "+" << s.modifiers;
    EXPECT_EQ(zoomPreference(), s.zoom);
    // The window shows the client area at that size, the bar above it.
    const DesktopWindowGeometry window = MainDesktopWindow();
    ASSERT_TRUE(window.found);
    EXPECT_EQ(window.width, kScreenWidth * s.zoom);
    EXPECT_GE(window.height, 271 * s.zoom);
    EXPECT_EQ(HostMenuBarIsEnabled(AppMainWindow(), kCmdZoomIn), s.zoom < kZoomMax);
    EXPECT_EQ(HostMenuBarIsEnabled(AppMainWindow(), kCmdZoomOut), s.zoom > kZoomMin);
  }
  // The keys were taken as commands, not typed into the calculator.
  EXPECT_EQ(XText(), u"0");
  // The menu names the keys.
  EXPECT_EQ(HostMenuBarTipForTesting(AppMainWindow(), kCmdZoomIn), u"Zoom In (Ctrl++)");
  EXPECT_EQ(HostMenuBarTipForTesting(AppMainWindow(), kCmdZoomOut), u"Zoom Out (Ctrl+-)");
}

TEST_F(ViewSettingsTest, TheFirstStartTakesTheLargestZoomThatFitsTheScreenAndKeepsIt) {
  AppUseZoomPreference(true);
  HostSetZoom(kZoomMax);
  Start();
  const int32_t picked = HostZoom();
  ASSERT_TRUE(MainDesktopWindow().found);
  EXPECT_LE(MainDesktopWindow().height, ScreenRoom()) << "zoom " << picked;
  EXPECT_EQ(zoomPreference(), picked);
  if (picked < kZoomMax) {
    // One step larger would not have fitted.
    NotifyDispatch(8, kCmdZoomIn);
    HostPumpMessages();
    EXPECT_GT(MainDesktopWindow().height, ScreenRoom());
  }
  const int32_t chosen = HostZoom();
  Quit();
  HostSetZoom(1);
  Start();
  EXPECT_EQ(HostZoom(), chosen);
  // Ctrl+0's command goes back to the zoom that fits.
  NotifyDispatch(8, kCmdZoomFit);
  HostPumpMessages();
  EXPECT_EQ(HostZoom(), picked);
  EXPECT_EQ(zoomPreference(), picked);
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
