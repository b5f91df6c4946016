// Windows and messages: the small windowing system the user interface runs on.
// Window classes are registered by name with a handler; every window belongs
// to a class, may have a parent, carries one pointer of user data and the
// extra bytes of its class, and receives numbered messages. Coordinates are
// device pixels of the 240 x 320 screen; the desktop shows every window
// magnified by the zoom (host/message_loop.h), which nothing above sees.
//
// Handles are checked on every call: a destroyed window's handle is never
// reused, and using it fails with kHostErrorInvalidWindow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct HostWindowHandle;
using HostWindow = HostWindowHandle*;

struct HostRect {
  int32_t left, top, right, bottom;
};
struct HostPoint {
  int32_t x, y;
};

// A window's handler: (window, message type, word, long) -> result.
using HostWindowProc = uintptr_t (*)(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);

// Message types. Below 1024 they are the system's; 1024 and up belong to the
// program. The word and long parameters are described where they are sent.
constexpr uint32_t kMsgCreate = 1;          // long: HostCreateRecord*
constexpr uint32_t kMsgDestroy = 2;         // sent to the window, then to each child
constexpr uint32_t kMsgSize = 5;            // long: width | height << 16 (device pixels)
constexpr uint32_t kMsgActivate = 6;        // word: 0 inactive, 1 active
constexpr uint32_t kMsgSetFocus = 7;
constexpr uint32_t kMsgKillFocus = 8;
constexpr uint32_t kMsgPaint = 15;
constexpr uint32_t kMsgClose = 16;          // default handling destroys the window
constexpr uint32_t kMsgQuit = 18;           // ends HostGetMessage; word: exit code
constexpr uint32_t kMsgEraseBackground = 20;
constexpr uint32_t kMsgSettingChange = 26;  // word: setting number
constexpr uint32_t kMsgSetFont = 48;        // long: HostFont* (controls)
constexpr uint32_t kMsgNotify = 78;         // word: control id; long: HostNotice* (host/controls.h)
constexpr uint32_t kMsgHelp = 83;
constexpr uint32_t kMsgKeyDown = 256;       // word: key code (kKey* in host/message_loop.h); long: kMod* held
constexpr uint32_t kMsgKeyUp = 257;
constexpr uint32_t kMsgChar = 258;          // word: UTF-16 code unit; long: kMod* of the key that typed it
constexpr uint32_t kMsgGetDialogCode = 135; // word: key code; result: kDialogCode* bits
constexpr uint32_t kMsgInitDialog = 272;
constexpr uint32_t kMsgCommand = 273;       // word: id | notice << 16; long: control window or 0
constexpr uint32_t kMsgTimer = 275;         // word: timer id
constexpr uint32_t kMsgVScroll = 277;       // word: code | position << 16; long: scroll bar window
constexpr uint32_t kMsgZoomChanged = 0x02E0;  // word: the zoom the host took (HostSetZoomSteps)
constexpr uint32_t kMsgPenMove = 512;       // long: packed position (HostPackPoint)
constexpr uint32_t kMsgPenDown = 513;
constexpr uint32_t kMsgPenUp = 514;
// The desktop's second (right) mouse button pressed: a pen held still, at
// once. Long: packed position. Its release and moves send nothing.
constexpr uint32_t kMsgPenHold = 516;
constexpr uint32_t kMsgWheel = 522;         // word: signed 16-bit turn, 120 a notch, positive away from the user; long: position
constexpr uint32_t kMsgUser = 1024;

// What a control inside a dialog asks to keep for itself (kMsgGetDialogCode):
// with kDialogWantsAllKeys, Return and Escape reach the control instead of
// pressing the dialog's default button or cancelling it.
constexpr uintptr_t kDialogWantsAllKeys = 0x4;
constexpr uintptr_t kDialogWantsChars = 0x80;

// Setting numbers carried by kMsgSettingChange: input-panel changes.
constexpr uint32_t kSettingInputPanel = 224;
constexpr uint32_t kSettingInputPanelDocked = 226;

// Pen positions travel as x in the low 16 bits and y in the high 16 bits,
// both signed, in the receiving window's client pixels.
constexpr uintptr_t HostPackPoint(int32_t x, int32_t y) {
  return static_cast<uint32_t>(static_cast<uint16_t>(x)) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}
constexpr HostPoint HostUnpackPoint(uintptr_t packed) {
  return {static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16 & 0xFFFF)};
}

// Window style bits. The low 16 bits belong to the class (host/controls.h).
// A top-level window with kStylePopup and without kStyleCaption has no desktop
// frame: it draws its own caption, if any.
constexpr uint32_t kStylePopup = 0x80000000;
constexpr uint32_t kStyleChild = 0x40000000;
constexpr uint32_t kStyleVisible = 0x10000000;
constexpr uint32_t kStyleClipSiblings = 0x04000000;
constexpr uint32_t kStyleCaption = 0x00C00000;
constexpr uint32_t kStyleBorder = 0x00800000;
constexpr uint32_t kStyleVScroll = 0x00200000;
constexpr uint32_t kStyleGroup = 0x00020000;
constexpr uint32_t kStyleTabStop = 0x00010000;

// A position or size of this value lets the system choose (top-level windows
// fill the screen).
constexpr int32_t kHostDefault = static_cast<int32_t>(0x80000000u);

// The screen in device pixels.
constexpr int32_t kScreenWidth = 240;
constexpr int32_t kScreenHeight = 320;

// Error codes reported by HostLastError.
constexpr uint32_t kHostErrorNone = 0;
constexpr uint32_t kHostErrorNoMemory = 8;
constexpr uint32_t kHostErrorInvalidParameter = 87;
constexpr uint32_t kHostErrorInvalidWindow = 1400;
constexpr uint32_t kHostErrorNoClass = 1407;
constexpr uint32_t kHostErrorClassExists = 1410;
constexpr uint32_t kHostErrorNoResource = 1813;

// The record kMsgCreate carries; param is the last argument of HostCreateWindow.
struct HostCreateRecord {
  void* param;
  HostWindow parent;
  uint32_t style;
  uint16_t id;
};

// Starts the windowing system once per process (later calls do nothing).
// Every other call starts it when needed.
void HostStart();

// Registers a window class. background: fill invalidated areas with white
// before painting when asked to erase. Returns kHostErrorNone, or
// kHostErrorClassExists when the name is taken (names ignore case). The
// native control classes "BUTTON", "STATIC", "EDIT", "COMBOBOX", "SCROLLBAR",
// "SysTabControl32" and "SysListView32" are always registered.
uint32_t HostRegisterClass(const char16_t* name, HostWindowProc proc, int32_t extraBytes, bool background);

// Creates a window: a child of parent when style has kStyleChild and parent is
// given, else a top-level window (owned by parent when given: the desktop
// keeps it above its owner's window whichever of the two is clicked). Position and
// size are device pixels in the parent's client area (the screen for a
// top-level window); kHostDefault lets the system choose. Sends kMsgCreate
// and, when that returns (uintptr_t)-1, destroys the window again and fails.
// Returns null on failure (HostLastError says why).
HostWindow HostCreateWindow(const char16_t* className, const char16_t* caption, uint32_t style, int32_t x,
                            int32_t y, int32_t width, int32_t height, HostWindow parent, uint16_t id,
                            void* param);
// Sends kMsgDestroy to the window, then to its children (depth first), then
// removes them all. Safe inside the window's own handler.
bool HostDestroyWindow(HostWindow window);
bool HostIsWindow(HostWindow window);

void HostSetUserData(HostWindow window, void* data);
void* HostUserData(HostWindow window);
// 32-bit values in the class's extra bytes; offset is a byte offset.
uint32_t HostGetExtra(HostWindow window, int32_t offset);
void HostSetExtra(HostWindow window, int32_t offset, uint32_t value);

HostWindow HostParent(HostWindow window);
uint16_t HostControlId(HostWindow window);
// The first child with that control id, or null.
HostWindow HostChildById(HostWindow parent, uint16_t id);
// Calls visit on every direct child, in creation order.
void HostForEachChild(HostWindow parent, void (*visit)(HostWindow child, void* context), void* context);
uint32_t HostStyle(HostWindow window);

bool HostShowWindow(HostWindow window, bool show);
bool HostIsVisible(HostWindow window);  // shown itself (ancestors not considered)
// A top-level window's position is its client area's on the screen, as
// HostWindowRect reports it (below the command bar of a window that has one).
bool HostMoveWindow(HostWindow window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
// Raises the window above its siblings; a top-level window is also made the
// active one, so it takes the keys.
void HostBringToFront(HostWindow window);
// A modal top-level window: while it shows, every other window of the
// application takes no desktop input (a click on one gives the modal window
// the focus back, and the desktop keeps it above the window it belongs to).
// Set before the window first shows.
bool HostSetWindowModal(HostWindow window, bool modal);
// The window's rectangle in screen pixels (device pixels: the screen divided
// by the zoom); for a window with a command bar, its client area below the
// bar. A top-level window the user moved on the desktop reports where it now
// is.
bool HostWindowRect(HostWindow window, HostRect* rect);
// What the desktop leaves to windows (less its panels) on the screen the
// window is on, or the primary screen for none, in device pixels as
// HostWindowRect gives them. False when there is no screen.
bool HostAvailableArea(HostWindow window, HostRect* area);
// The client area: (0, 0, width, height).
bool HostClientRect(HostWindow window, HostRect* rect);
bool HostScreenToClient(HostWindow window, HostPoint* point);
bool HostClientToScreen(HostWindow window, HostPoint* point);

// Gives a rectangle of the client area (device pixels) up to the windows
// below: it is neither drawn nor hit there, so a sibling beneath shows through
// and takes the pen. An empty rectangle takes the window whole again.
bool HostExcludeRect(HostWindow window, const HostRect& rect);

// A window's tips: asked for while the pointer rests at (x, y) of its client
// area (device pixels), the query answers the text (empty: no tip) and sets
// the client rectangle it belongs to; the tip goes when the pointer leaves
// it. Null takes the window's tips away.
using HostToolTipQuery = std::u16string (*)(HostWindow window, int32_t x, int32_t y, HostRect* area);
bool HostSetToolTipQuery(HostWindow window, HostToolTipQuery query);
// Tests: the tip the window gives at a client position.
std::u16string HostToolTipForTesting(HostWindow window, int32_t x, int32_t y);

// Caption of a window, or text of a control.
bool HostSetText(HostWindow window, const char16_t* text);
// Copies at most capacity - 1 units and terminates; returns the full length.
size_t HostGetText(HostWindow window, char16_t* buffer, size_t capacity);
// A few words after a top-level window's caption in its title bar ("Numbrel
// Pro — Division by zero"); empty or null for none. The window's text stays
// the caption. HostWindowTitle gives the title as the desktop shows it.
bool HostSetTitleNote(HostWindow window, const char16_t* note);
size_t HostWindowTitle(HostWindow window, char16_t* buffer, size_t capacity);
// The tip the desktop shows while the pointer rests on the window; empty or
// null for none.
bool HostSetToolTip(HostWindow window, const char16_t* tip);
size_t HostGetToolTip(HostWindow window, char16_t* buffer, size_t capacity);
// The class name as registered, cut to capacity - 1 units; returns its length.
size_t HostClassName(HostWindow window, char16_t* buffer, size_t capacity);
// The first top-level window of that class (and caption, when given).
HostWindow HostFindWindow(const char16_t* className, const char16_t* caption);

// Repainting. Invalidating adds the rectangle (the whole client area for
// null) to the window's update area; the paint message comes from the
// message loop when no other message waits, or at once from HostUpdateWindow.
bool HostInvalidate(HostWindow window, const HostRect* rect, bool erase);
bool HostUpdateWindow(HostWindow window);
// Paints at once every shown window that waits for a paint, children
// included: a screen about to appear then shows its contents from its first
// frame instead of a blank one.
void HostUpdateWindows();
// The update area's bounding rectangle, empty when nothing waits.
bool HostUpdateRect(HostWindow window, HostRect* rect);

// Keyboard focus and pen capture. HostSetFocus returns the previous focus.
HostWindow HostSetFocus(HostWindow window);
HostWindow HostFocus();
HostWindow HostSetCapture(HostWindow window);
void HostReleaseCapture();
HostWindow HostCapture();

// Replaces one window's handler (the class's stays); returns the previous
// one, which the new handler calls for what it leaves alone.
HostWindowProc HostSetWindowProc(HostWindow window, HostWindowProc proc);

// What a window does with a message its handler leaves alone: kMsgClose
// destroys it; native controls handle pen and key input as the control would.
uintptr_t HostDefaultProc(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);

uint32_t HostLastError();
void HostSetLastError(uint32_t error);
