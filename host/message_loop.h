// The message queue and loops. One queue for the process: posted messages and
// all pen and key input wait there in order, so a nested loop sees input
// before any window does and can keep it (a pop-up that ends on a tap outside
// swallows that tap). Paint messages are made when nothing else waits, for
// each window with an update area; timer messages when their timer fires.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/window.h"

struct HostMessage {
  HostWindow window;
  uint32_t type;
  uint32_t word;
  uintptr_t lparam;
  // Key messages: the modifiers held (kMod*, also in lparam) and, for
  // kMsgKeyDown, the character the key types (0 for none), which
  // HostTranslateMessage posts.
  uint32_t modifiers;
  uint32_t character;
  // Input that came from the desktop: which event to hand on to a native
  // control. 0 for messages made by the program.
  uint32_t input;
};

constexpr uint32_t kModShift = 1;
constexpr uint32_t kModControl = 2;
constexpr uint32_t kModAlt = 4;
// The key is on the numeric keypad (its digits, operators, Enter and decimal
// key); accelerators ignore it.
constexpr uint32_t kModKeypad = 8;

// Key codes carried by kMsgKeyDown and kMsgKeyUp. Letters and digits are
// their upper-case characters ('A' = 0x41, '0' = 0x30).
constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeyTab = 9;
constexpr uint32_t kKeyReturn = 13;
constexpr uint32_t kKeyShift = 16;
constexpr uint32_t kKeyControl = 17;
constexpr uint32_t kKeyAlt = 18;
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyPageUp = 33;
constexpr uint32_t kKeyPageDown = 34;
constexpr uint32_t kKeyEnd = 35;
constexpr uint32_t kKeyHome = 36;
constexpr uint32_t kKeyLeft = 37;
constexpr uint32_t kKeyUp = 38;
constexpr uint32_t kKeyRight = 39;
constexpr uint32_t kKeyDown = 40;
constexpr uint32_t kKeyInsert = 45;
constexpr uint32_t kKeyDelete = 46;
constexpr uint32_t kKeyF1 = 112;  // F2 to F12 follow: kKeyF1 + 1 to kKeyF1 + 11
constexpr uint32_t kKeyComma = 188;
// The plus key (also = on keyboards where + is its shifted character, and the
// numeric keypad's +) and the minus key (also the numeric keypad's -).
constexpr uint32_t kKeyPlus = 187;
constexpr uint32_t kKeyMinus = 189;

// Waits for the next message and removes it. Returns false for the quit
// message (its exit code in message->word).
bool HostGetMessage(HostMessage* message);
// As HostGetMessage without waiting: false when nothing waits. With remove
// false the message stays queued.
bool HostPeekMessage(HostMessage* message, bool remove);
// What a look through the queue does with each message (HostScanMessages).
enum class HostScanVerdict {
  kKeep,  // leave it and look on
  kDrop,  // remove it and look on
  kTake,  // remove it and end the look
  kStop,  // leave it and end the look
};
// Looks through every queued message, oldest first, after taking in the
// desktop's events, and dispatches none: each gets visit's verdict (visit
// must not post or take messages itself). Returns true with the message when
// one was taken. Input that is dropped or taken is never handed on to a
// native control. (A running program looks past the messages that wait for
// the loop, such as an activation, for a tap, a key or a request to quit.)
bool HostScanMessages(HostScanVerdict (*visit)(const HostMessage& message, void* context), void* context,
                      HostMessage* taken);
// Queues a message (kMsgQuit for window null when type is kMsgQuit).
bool HostPostMessage(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);
// Calls the window's handler at once and returns its result (0 for a window
// that does not exist).
uintptr_t HostSendMessage(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);
// Queues the quit message; it comes after everything queued before it.
void HostPostQuit(int32_t code);
// For a key-down message that types a character, queues kMsgChar for the
// same window. Returns whether it did.
bool HostTranslateMessage(const HostMessage& message);
// Hands the message to its window's handler.
uintptr_t HostDispatchMessage(const HostMessage& message);
// The modifiers (kMod*) held with the message being handled now, as the
// desktop gave them (a press of the pen with Shift held); 0 for a message the
// program made, and while none is being handled.
uint32_t HostInputModifiers();
// Puts a message a loop has taken back at the front of the queue, the
// desktop's input it carries included, so that the loop outside takes it
// next: a nested loop that ends for a message it must not handle itself
// leaves it to the loop it returns to.
void HostRequeueMessage(const HostMessage& message);

// Accelerators: key chords that become command messages (kMsgCommand with
// notice 1) for a target window, before any window sees the key.
struct HostAccelerator {
  uint32_t modifiers;  // kMod*
  uint32_t key;        // key code
  uint16_t command;
};
// The application's table: Ctrl+Q gives command 2000.
inline constexpr HostAccelerator kAppAccelerators[] = {{kModControl, 'Q', 2000}};
// Installs the process's table (a copy) and the window its commands go to.
void HostSetAccelerators(HostWindow target, const HostAccelerator* table, size_t count);
// Sends the command and returns true when the message is an accelerator.
bool HostTranslateAccelerator(const HostMessage& message);
// Whether HostTranslateAccelerator would take the message, without sending.
bool HostIsAccelerator(const HostMessage& message);
// What every loop, the main one and nested ones alike, does with a message it
// does not keep for itself: accelerators, then translation, then dispatch.
void HostProcessMessage(const HostMessage& message);
// The main loop: processes messages until the quit message; returns its code.
int32_t HostRunMessageLoop();
// Processes everything that waits, paint messages included, and returns
// (tests and start-up).
void HostPumpMessages();

// A repeating timer: kMsgTimer with word = id every interval milliseconds.
// Setting an existing id again restarts it. At most one timer message per
// timer waits in the queue.
bool HostSetTimer(HostWindow window, uint32_t id, uint32_t intervalMs);
bool HostKillTimer(HostWindow window, uint32_t id);

// The desktop magnification: every device pixel is shown as zoom x zoom
// screen pixels (default 2), and pen positions are divided by it. A change
// while windows exist places them all again at the new size, top-level windows
// keeping their place on the screen, control fonts and pictures growing with
// them.
void HostSetZoom(int32_t zoom);
int32_t HostZoom();
// The largest zoom from 1 to maxZoom at which a top-level window, with its
// command bar and the frame the desktop draws round it, fits the free area
// (the screen less its panels) of the screen it is on; 1 when none does.
int32_t HostLargestZoomFitting(HostWindow window, int32_t maxZoom);
// The same before the window is made: a window with a command bar and a
// client area deviceWidth x deviceHeight pixels, on the screen that holds
// the centre of near (a HostWindowPlacement kept from an earlier run), or on
// the primary screen when near is null or on no screen any more.
int32_t HostLargestZoomFittingAt(const HostRect* near, int32_t deviceWidth, int32_t deviceHeight, int32_t maxZoom);

// Where a top-level window is on the desktop, the desktop's frame included,
// in screen pixels (left, top, right, bottom). False when it is not shown.
bool HostWindowPlacement(HostWindow window, HostRect* placement);
// Puts a top-level window that is not shown yet where placement (an earlier
// HostWindowPlacement) had it, moved the least to lie within that screen's
// free area. False when no screen holds that place any more: the desktop
// then places the window.
bool HostRestorePlacement(HostWindow window, const HostRect& placement);
// From now on the desktop resizes the top-level window in whole zoom steps:
// a size it asks for (a drag of the frame, a maximise) comes to the largest
// zoom from 1 to maxZoom whose window fits in it and on the screen, the
// window placed from the edges the desktop kept; and a window that no longer
// fits its screen (moved to a smaller one, framed larger than guessed) takes
// the largest zoom that fits. With fitOnce (a zoom chosen to fit before the
// desktop had drawn the window's frame) the window takes the largest zoom
// that fits once the frame is known, larger or smaller. The host then
// changes the zoom itself and posts kMsgZoomChanged to the window.
void HostSetZoomSteps(HostWindow window, int32_t maxZoom, bool fitOnce);
