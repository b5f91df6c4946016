/*
 * Keeps the calculator's zoom, layout and window position across runs and carries out the menu
 * commands that change them. Zoom and position are stored as small versioned preference records,
 * and a record with another version or size counts as absent. At start ViewApplyZoomPreference
 * settles the zoom before a window exists, and ViewFollowDesktop later passes on whether that zoom
 * was a fitted one, so the two must run in that order. Later changes arrive either as commands,
 * which set the host's zoom, or through ViewZoomChanged, when the host has already changed it.
 * Both ways store the value and refresh the menu.
 */
#include "app/view_settings.h"

#include <algorithm>

#include "app/app_shell.h"
#include "host/menu_bar.h"
#include "host/sys/byte_order.h"
#include "platform/prefs.h"
#include "ui/panes/calc_pane.h"
#include "ui/shell/menu_bar_builder.h"
#include "ui/skin/colour_scheme.h"
#include "ui/widgets/geometry.h"

namespace {

constexpr uint16_t kMenuMain = 125;
constexpr uint16_t kDisplayButton = 1;
constexpr uint16_t kZoomPrefVersion = 1;
constexpr uint16_t kPlacementPrefVersion = 1;
constexpr uint16_t kLayoutStandard = 1300;
constexpr uint16_t kLayoutZividur = 1400;

const HostMenuItem kDisplayExtras[] = {
    {static_cast<uint16_t>(kCmdZoomIn), u"Zoom In"},
    {static_cast<uint16_t>(kCmdZoomOut), u"Zoom Out"},
    {static_cast<uint16_t>(kCmdZoomFit), u"Zoom to Fit Screen"},
    {0, nullptr},
    {static_cast<uint16_t>(kCmdLayoutStandard), u"Layout \u201CNumbrel Pro\u201D"},
    {static_cast<uint16_t>(kCmdLayoutZividur), u"Layout \u201CZividur\u201D"},
};

// The window's client height for a layout, in device pixels.
int32_t LayoutHeight(uint16_t layoutId) {
  const Rect extent = CalcLayoutExtent(layoutId);
  return LogicalToDevice(extent.bottom) + LogicalToDevice(OnePixel()) - 1;
}

void SetZoom(int32_t zoom) {
  zoom = std::clamp(zoom, kZoomMin, kZoomMax);
  // Never one at which the window would not fit the screen: keys off the
  // screen cannot be reached.
  zoom = std::min(zoom, ZoomFittingScreen(CalcPaneLayout()));
  setZoomPreference(zoom);
  // The host is left alone when the limits bring the request back to the present zoom, though the
  // preference is still written.
  if (zoom != HostZoom()) HostSetZoom(zoom);
  if (HostWindow window = AppMainWindow()) ViewMenuRefresh(window);
}

void ChooseLayout(uint16_t layoutId) {
  if (CalcPaneLayout() == layoutId) return;
  // Stored before the form is reopened, because the rebuilt calculator takes its layout from this
  // preference.
  setLayoutPreference(layoutId);
  // The calculator is built again with it (the engine's state is untouched);
  // another screen showing picks it up when the calculator comes back.
  if (Widget* form = CurrentForm(); form && form->id == kFormCalculator) OpenForm(kFormCalculator);
  if (HostWindow window = AppMainWindow()) ViewMenuRefresh(window);
}

}  // namespace

int32_t zoomPreference() {
  uint8_t data[2] = {};
  uint32_t size = sizeof data;
  // 0 can stand for "none" because it lies below kZoomMin. The size is compared too, so a short
  // record is not read as a zoom.
  if (PrefGet(FourCC("nbrD"), kZoomPrefId, data, &size) != kZoomPrefVersion || size != sizeof data) return 0;
  const int32_t zoom = data[0] | data[1] << 8;
  return zoom >= kZoomMin && zoom <= kZoomMax ? zoom : 0;
}

void setZoomPreference(int32_t zoom) {
  const uint8_t data[2] = {static_cast<uint8_t>(zoom & 0xFF), static_cast<uint8_t>(zoom >> 8 & 0xFF)};
  PrefSet(FourCC("nbrD"), kZoomPrefId, kZoomPrefVersion, data, sizeof data);
}

// Leaves *placement untouched when it returns false, so callers must test the result before using
// it.
bool placementPreference(HostRect* placement) {
  uint8_t data[16] = {};
  uint32_t size = sizeof data;
  if (PrefGet(FourCC("nbrD"), kPlacementPrefId, data, &size) != kPlacementPrefVersion || size != sizeof data)
    return false;
  int32_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = static_cast<int32_t>(bytes::GetLE32(data + 4 * i));
  // An empty or inverted rectangle is refused as if nothing were stored.
  if (v[2] <= v[0] || v[3] <= v[1]) return false;
  *placement = {v[0], v[1], v[2], v[3]};
  return true;
}

void setPlacementPreference(const HostRect& placement) {
  uint8_t data[16];
  const int32_t v[4] = {placement.left, placement.top, placement.right, placement.bottom};
  // The cast keeps the bit pattern, so a negative coordinate, as on a screen left of the main one,
  // reads back unchanged.
  for (int i = 0; i < 4; ++i) bytes::PutLE32(data + 4 * i, static_cast<uint32_t>(v[i]));
  PrefSet(FourCC("nbrD"), kPlacementPrefId, kPlacementPrefVersion, data, sizeof data);
}

int32_t ZoomFittingScreen(uint16_t layoutId) {
  // Once the main window exists it is measured itself and layoutId plays no part.
  if (HostWindow window = AppMainWindow()) return HostLargestZoomFitting(window, kZoomMax);
  HostRect saved{};
  const bool kept = placementPreference(&saved);
  return HostLargestZoomFittingAt(kept ? &saved : nullptr, kScreenWidth, LayoutHeight(layoutId), kZoomMax);
}

namespace {
// This start's zoom was the one that fits, measured before the desktop drew
// the window's frame.
bool g_zoomFitted = false;
}  // namespace

void ViewApplyZoomPreference(uint16_t layoutId) {
  const int32_t fitting = ZoomFittingScreen(layoutId);
  int32_t zoom = zoomPreference();
  // With a fitting zoom of 3, a stored 5 becomes 3 and counts as fitted, while a stored 2 or 3 is
  // kept and does not.
  g_zoomFitted = zoom == 0 || zoom > fitting;
  if (g_zoomFitted) {
    zoom = fitting;
    setZoomPreference(zoom);
  }
  HostSetZoom(zoom);
}

void ViewRestorePlacement(HostWindow window) {
  HostRect saved{};
  if (placementPreference(&saved)) HostRestorePlacement(window, saved);
}

void ViewFollowDesktop(HostWindow window) { HostSetZoomSteps(window, kZoomMax, g_zoomFitted); }

void ViewSavePlacement(HostWindow window) {
  HostRect placement{}, kept{};
  // If the host cannot tell the placement, the record from the earlier run stays.
  if (!window || !HostWindowPlacement(window, &placement)) return;
  // Written only when the window moved: a quit with nothing changed writes nothing.
  if (placementPreference(&kept) && kept.left == placement.left && kept.top == placement.top &&
      kept.right == placement.right && kept.bottom == placement.bottom)
    return;
  setPlacementPreference(placement);
}

void ViewZoomChanged(int32_t zoom) {
  // An out-of-range zoom is dropped rather than clamped, so the stored value stays readable by
  // zoomPreference.
  if (zoom < kZoomMin || zoom > kZoomMax) return;
  setZoomPreference(zoom);
  if (HostWindow window = AppMainWindow()) ViewMenuRefresh(window);
}

bool ViewCommand(uint32_t command) {
  switch (command) {
    case kCmdZoomIn:
      // No limit is tested here, since SetZoom bounds the step at both ends.
      SetZoom(HostZoom() + 1);
      return true;
    case kCmdZoomOut:
      SetZoom(HostZoom() - 1);
      return true;
    case kCmdZoomFit:
      SetZoom(ZoomFittingScreen(CalcPaneLayout()));
      return true;
    case kCmdLayoutStandard:
      ChooseLayout(kLayoutStandard);
      return true;
    case kCmdLayoutZividur:
      ChooseLayout(kLayoutZividur);
      return true;
    default:
      return false;
  }
}

void ViewMenuInstall() { MenuBarSetExtraItems(kMenuMain, kDisplayButton, kDisplayExtras, std::size(kDisplayExtras)); }

void ViewMenuRefresh(HostWindow window) {
  if (MenuBarCurrent(window) != kMenuMain) return;
  const uint16_t layout = CalcPaneLayout();
  MenuBarCheck(window, kCmdLayoutStandard, layout == kLayoutStandard);
  MenuBarCheck(window, kCmdLayoutZividur, layout == kLayoutZividur);
  // Uses the same upper limit as SetZoom, so the entry is enabled only while a step up would take
  // effect: with a fitting zoom of 4 it is on at 3 and off at 4.
  MenuBarEnable(window, kCmdZoomIn, HostZoom() < std::min(kZoomMax, ZoomFittingScreen(layout)));
  MenuBarEnable(window, kCmdZoomOut, HostZoom() > kZoomMin);
}
