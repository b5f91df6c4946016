// Shared state of the Qt host: the window records, the message queue and the
// surfaces. Private to host/qt.
#pragma once

#include <QFont>
#include <QHelpEvent>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/draw_surface.h"
#include "host/message_loop.h"
#include "host/window.h"

struct HostSurface {
  QImage image;  // Format_RGB32
  HostColour text = kHostBlack;
  HostColour back = kHostWhite;
  QRect clip;    // drawing is limited to it; the whole image when none was set
  // Bounds of what was drawn since the window last showed the surface: only
  // that much is shown again, so a key press repaints a key, not the keypad.
  QRect drawn;
};

struct HostBrush {
  bool pattern = false;
  HostColour colour = 0;
  uint8_t rows[8] = {};
};

struct HostPen {
  uint32_t style = 0;
  int32_t width = 1;
  HostColour colour = 0;
};

// Made on first use (Ready): registering a face's file and measuring it
// takes milliseconds, and start-up asks for fonts the first screen never
// draws with.
struct HostFont {
  QString family;
  int32_t pixelSize = 0;
  bool bold = false, italic = false, underline = false;
  bool ready = false;
  QFont font;
  int32_t height = 0;
  int32_t ascent = 0;
};

namespace hostqt {

// The font, made and measured if it was not yet.
HostFont& Ready(const HostFont* font);
// Fontconfig's set-up, started on a thread before the application object;
// code about to measure Qt text first waits for it, rather than doing the
// same work again beside it.
void StartFontWarmUp();
void WaitForFontWarmUp();

enum class ControlKind { kNone, kButton, kStatic, kEdit, kCombo, kScrollBar, kTab, kList };

struct WindowClass {
  std::u16string name;
  HostWindowProc proc = nullptr;
  int32_t extraBytes = 0;
  bool background = true;
  ControlKind control = ControlKind::kNone;
};

struct WindowRecord {
  HostWindow handle = nullptr;
  const WindowClass* cls = nullptr;
  HostWindowProc proc = nullptr;
  QPointer<QWidget> widget;
  HostWindow parent = nullptr;
  std::vector<HostWindow> children;
  void* userData = nullptr;
  std::vector<uint8_t> extra;
  uint32_t style = 0;
  uint16_t id = 0;
  std::u16string text;
  int32_t x = 0, y = 0, width = 0, height = 0;  // device pixels, in the parent's client area
  bool destroying = false;
  // Custom windows: the backing image and the area waiting to be painted.
  std::unique_ptr<HostSurface> surface;
  QRect update;
  bool erase = false;
  bool painting = false;
  // A part of the client area given up to the windows below (empty: none).
  QRect excluded;
  // A top-level window made without a position: the window manager places
  // it (and keeps it on the screen, title bar included) until the program
  // moves it; until then only its size is given to Qt.
  bool desktopPlaces = false;
  // Shown after the caption in a top-level window's title bar.
  std::u16string titleNote;
  HostToolTipQuery toolTip = nullptr;  // the window's tips, when it has any
};

// The record of a live window, or null.
WindowRecord* Find(HostWindow window);
// The live window whose widget is w or, failing that, the nearest ancestor
// widget's window.
WindowRecord* FindByWidget(const QWidget* w);
// Every live window, in creation order.
std::vector<WindowRecord*> AllWindows();
// A view's image is made at its first use; until then the view shows white.
void EnsureSurfaceImage(WindowRecord* r);
// Whether the window has something to paint that its child views leave
// visible; an update area they cover entirely is dropped.
bool NeedsPaint(WindowRecord* r);
// Takes a top-level window's device position from where its client area is
// on the screen, in screen pixels.
void KeepDevicePosition(WindowRecord* r, QPoint at);

// A Qt widget is deleted only when none of its methods can be running:
// widgets that are reporting a signal or receiving a replayed event are
// marked busy; destroyed widgets wait in a graveyard until they are not.
void Bury(QWidget* widget);
void FlushGraveyard();
struct BusyScope {
  explicit BusyScope(QWidget* w);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// Sends a message from Qt code: the handler runs at once.
uintptr_t Send(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);
// Queues input from the desktop; event is handed on to the control when the
// message reaches default handling.
void QueueInput(const HostMessage& message, QWidget* receiver, std::unique_ptr<QEvent> event);
// Drops timers and queued paints of a window that goes away.
void ForgetWindow(HostWindow window);

// Puts a window's widget where its device geometry says, magnified.
void PlaceWidget(WindowRecord* record);

// Native controls (controls.cpp).
QWidget* CreateControl(WindowRecord* record, QWidget* parent);
void ApplyControlText(WindowRecord* record);
std::u16string ControlText(WindowRecord* record);
uintptr_t ControlDefault(WindowRecord* record, uint32_t type, uint32_t word, uintptr_t lparam);
// A control after a zoom change: its font, picture and columns grow or shrink
// with the zoom.
void RezoomControl(WindowRecord* record, int32_t from, int32_t to);
bool ReplayInput(uint32_t input);
// The message being dispatched (default handling looks for its input), or null.
const HostMessage* CurrentMessage();
// Delivers an event the program made to a widget, past the input filter.
void SendSynthetic(QWidget* receiver, QEvent* event);
void DropInput(uint32_t input);

// Surfaces (surfaces.cpp).
void ResizeSurface(WindowRecord* record);
QFont ControlFont(const HostFont* font);

// Shows the window's tip for a tool-tip event (tool_tips.cpp); false when
// the window has no tips of its own.
bool ShowToolTip(HostWindow window, QHelpEvent* event);

// Command bars (menu_bar.cpp). A top-level window that has been given a bar
// lives inside a frame: the bar on top, the window's own widget below it.
// OuterWidget is what the desktop sees as the window: the frame, or the
// window's widget. PlaceFramed places a framed window (false when it has no
// frame); DropMenuBar lets a window's bar and frame go with it.
QWidget* OuterWidget(const WindowRecord* record);
bool PlaceFramed(WindowRecord* record);
void DropMenuBar(HostWindow window);
// The device rows a framed window's bar takes above its client area (0 for a
// window without a bar), and the bar's height on the screen at a zoom: whole
// device rows, so the client area starts on a device pixel of the screen and
// windows placed over it in device pixels land where they should.
int32_t FramedClientTop(const WindowRecord* record);
int BarPixelHeight(int32_t zoom);

// Installs the filter that turns desktop input into queued messages.
void InstallInput();

int32_t Zoom();
// A tab's rectangle in units from the tab control's top left, so that tests
// tap a tab wherever the style draws it. False for no such tab.
bool TabRect(HostWindow tabs, int32_t index, HostRect* out);
// Key codes between Qt and the host.
uint32_t KeyFromQt(int qtKey);
int QtKeyFromKey(uint32_t key);

}  // namespace hostqt
