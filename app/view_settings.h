// How the calculator sits on the desktop: the zoom (a user setting chosen with
// Ctrl++, Ctrl+- and Ctrl+0 or from the Display menu, every device pixel shown
// as zoom x zoom screen pixels) and the choice between the two desktop
// layouts, also from the Display menu.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/message_loop.h"
#include "host/window.h"

constexpr uint32_t kCmdZoomIn = 10005;
constexpr uint32_t kCmdZoomOut = 10006;
// Back to the zoom that suits the screen, as on the first start.
constexpr uint32_t kCmdZoomFit = 10007;
constexpr uint32_t kCmdLayoutStandard = 10010;  // layout 1300, "Numbrel Pro"
constexpr uint32_t kCmdLayoutZividur = 10011;   // layout 1400, "Zividur"

constexpr int32_t kZoomMin = 1;
constexpr int32_t kZoomMax = 6;
// Preference record of the zoom: creator nbrD, this id, two bytes
// little-endian, version 1.
constexpr uint16_t kZoomPrefId = 320;
// Preference record of where the window was at the last quit: creator nbrD,
// this id, its frame's left, top, right and bottom on the desktop (screen
// pixels), four bytes each, little-endian, version 1.
constexpr uint16_t kPlacementPrefId = 336;

// The keys of the zoom commands, for the shell's accelerator table. Ctrl++ is
// Ctrl with the = key on most keyboards and Ctrl+Shift+= on some; the numeric
// keypad's + and - count too (accelerators ignore the keypad flag).
inline constexpr HostAccelerator kViewAccelerators[] = {{kModControl, kKeyPlus, kCmdZoomIn},
                                                        {kModControl | kModShift, kKeyPlus, kCmdZoomIn},
                                                        {kModControl, kKeyMinus, kCmdZoomOut},
                                                        {kModControl, '0', kCmdZoomFit}};

// The stored zoom, or 0 when none (or one out of range) is stored.
int32_t zoomPreference();
void setZoomPreference(int32_t zoom);
bool placementPreference(HostRect* placement);
void setPlacementPreference(const HostRect& placement);
// The largest zoom at which the calculator's window fits the free area of
// its screen (the screen less its panels): the main window's, or before it is
// made a layout's window at the place kept from the last run.
int32_t ZoomFittingScreen(uint16_t layoutId);
// The stored zoom when the window fits the screen at it, else (on the first
// start, or a stored zoom too large for this screen) the largest that fits,
// which is stored from then on. Applied to the host before the window is
// made.
void ViewApplyZoomPreference(uint16_t layoutId);
// The window goes where it was at the last quit while a screen still holds
// that place (before it is shown), and from then on the desktop resizes it in
// whole zoom steps.
void ViewRestorePlacement(HostWindow window);
void ViewFollowDesktop(HostWindow window);
// Keeps where the window is, for the next start.
void ViewSavePlacement(HostWindow window);
// The host changed the zoom to fit a size the desktop asked for, or the
// screen (kMsgZoomChanged): kept, and the menu follows.
void ViewZoomChanged(int32_t zoom);

// Carries out a zoom or layout command; false for any other command.
bool ViewCommand(uint32_t command);
// Adds the zoom and layout entries to the calculator's Display menu.
void ViewMenuInstall();
// Marks the layout in use and enables the zoom entries that can still act, on
// a window showing the calculator's bar.
void ViewMenuRefresh(HostWindow window);
