// The message queue over Qt's event loop. Desktop pen and key input is caught
// by an application-wide filter before any widget sees it and queued as
// messages; a native control gets the original event back only when its
// message reaches default handling, so loops decide what input is delivered.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "host/qt/host_internal.h"

namespace hostqt {
namespace {

// The Qt event behind one queued input message, kept until ReplayInput delivers it or DropInput
// discards it. The receiver may be destroyed while the message waits; the QPointer then turns null
// and ReplayInput delivers nothing.
struct PendingInput {
  QPointer<QWidget> receiver;
  std::unique_ptr<QEvent> event;
};

// One repeating timer of a window, identified by window and id together. The queued flag is true
// while a kMsgTimer of it waits in the queue; timeouts in that time add nothing, so a busy program
// finds one message and not a backlog. Entries live behind unique_ptr because the timeout handler
// holds a raw pointer that must survive growth of the vector.
struct TimerEntry {
  HostWindow window = nullptr;
  uint32_t id = 0;
  QTimer timer;
  bool queued = false;
};

struct Queue {
  std::deque<HostMessage> messages;
  // Keyed by HostMessage::input. Number 0 means a message without an event, so it is never handed
  // out.
  std::unordered_map<uint32_t, PendingInput> inputs;
  uint32_t nextInput = 1;
  std::vector<std::unique_ptr<TimerEntry>> timers;
  std::vector<HostAccelerator> accelerators;
  HostWindow acceleratorTarget = nullptr;
  // A stack, because a handler may run its own loop and dispatch again; the last element is the
  // innermost message.
  std::vector<HostMessage> dispatching;
  // True while an event is being handed back to a widget; the filter then lets events through
  // instead of queueing them again.
  bool replaying = false;
};

Queue& Q() {
  static Queue q;
  return q;
}

// Inputs kept for replay; older ones belong to messages a loop kept for itself.
constexpr size_t kMaxPendingInputs = 64;

// Modifiers without a host flag, such as Meta, are dropped. The keypad flag is kept in messages
// but masked out where chords are compared.
uint32_t ModifiersFromQt(Qt::KeyboardModifiers m) {
  uint32_t out = 0;
  if (m & Qt::ShiftModifier) out |= kModShift;
  if (m & Qt::ControlModifier) out |= kModControl;
  if (m & Qt::AltModifier) out |= kModAlt;
  if (m & Qt::KeypadModifier) out |= kModKeypad;
  return out;
}

// Rounds down, not toward zero: at zoom 2 a position of -1 gives -1. Truncation would give 0 and
// put a captured pen just outside the window into its first column.
int32_t FloorDiv(double v, int32_t d) { return static_cast<int32_t>(std::floor(v / d)); }

// Turns desktop input into queued messages. Returning true stops the event there, so the widget
// sees nothing until a replay; returning false leaves it to Qt, as for widgets that belong to no
// window record.
class InputFilter : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (Q().replaying) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        return Pen(object, static_cast<QMouseEvent*>(event));
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return Key(object, static_cast<QKeyEvent*>(event));
      case QEvent::Wheel:
        return Wheel(object, static_cast<QWheelEvent*>(event));
      default:
        return false;
    }
  }

 private:
  // Once the widget belongs to a host window the event is consumed in every case, even when no
  // message comes of it.
  static bool Pen(QObject* object, QMouseEvent* event) {
    auto* widget = qobject_cast<QWidget*>(object);
    WindowRecord* r = widget && widget->isWidgetType() ? FindByWidget(widget) : nullptr;
    if (!r) return false;
    // A right press stands for holding the pen down and goes to the window that was hit, whatever
    // the capture. Its release is swallowed without a message.
    if (event->type() != QEvent::MouseMove && event->button() == Qt::RightButton) {
      if (event->type() != QEvent::MouseButtonRelease && r->widget) {
        const QPointF local = r->widget->mapFromGlobal(event->globalPosition());
        HostMessage m{r->handle, kMsgPenHold, 0,
                      HostPackPoint(FloorDiv(local.x(), Zoom()), FloorDiv(local.y(), Zoom())),
                      ModifiersFromQt(event->modifiers()), 0, 0};
        QueueInput(m, widget, std::unique_ptr<QEvent>(event->clone()));
      }
      return true;
    }
    if (event->type() != QEvent::MouseMove && event->button() != Qt::LeftButton) return true;
    // Moves without the left button are swallowed, since a pen has no hover. The test reads
    // buttons() because button() is Qt::NoButton for every move.
    if (event->type() == QEvent::MouseMove && !(event->buttons() & Qt::LeftButton)) return true;
    WindowRecord* target = r;
    if (WindowRecord* captured = Find(HostCapture())) target = captured;
    if (!target->widget) return true;
    // Mapped through global coordinates because the capturing window may not be the one that was
    // hit; the result can then be negative or beyond the window's size. Dividing by the zoom gives
    // device pixels: (7, 5) at zoom 2 becomes (3, 2).
    QPointF local = target->widget->mapFromGlobal(event->globalPosition());
    uint32_t type = event->type() == QEvent::MouseMove             ? kMsgPenMove
                    : event->type() == QEvent::MouseButtonRelease ? kMsgPenUp
                                                                   : kMsgPenDown;
    HostMessage m{target->handle, type, 0,
                  HostPackPoint(FloorDiv(local.x(), Zoom()), FloorDiv(local.y(), Zoom())),
                  ModifiersFromQt(event->modifiers()), 0, 0};
    std::unique_ptr<QEvent> copy(event->clone());
    if (event->type() == QEvent::MouseButtonDblClick) {
      // A second tap is a tap: the pen has no double click.
      copy = std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                                           event->globalPosition(), event->button(), event->buttons(),
                                           event->modifiers());
    }
    // When another window holds the capture, a replay goes to that window's own widget, not to the
    // one under the pointer.
    QueueInput(m, target == r ? widget : target->widget.data(), std::move(copy));
    return true;
  }

  // The wheel goes to the window under the pointer, with its position there.
  static bool Wheel(QObject* object, QWheelEvent* event) {
    auto* widget = qobject_cast<QWidget*>(object);
    WindowRecord* r = widget ? FindByWidget(widget) : nullptr;
    if (!r || !r->widget) return false;
    QPointF local = r->widget->mapFromGlobal(event->globalPosition());
    // The turn travels as a signed 16-bit value in an unsigned word, so it is clamped to that
    // range first. A turn of -120 arrives as 65416, and the reader must cast it back to int16_t.
    const int turn = std::clamp(event->angleDelta().y(), -32768, 32767);
    HostMessage m{r->handle, kMsgWheel, static_cast<uint16_t>(static_cast<int16_t>(turn)),
                  HostPackPoint(FloorDiv(local.x(), Zoom()), FloorDiv(local.y(), Zoom())),
                  ModifiersFromQt(event->modifiers()), 0, 0};
    QueueInput(m, widget, std::unique_ptr<QEvent>(event->clone()));
    return true;
  }

  // The message carries the key code as its word and, for presses, the first UTF-16 unit of the
  // text as its character, which HostTranslateMessage later turns into kMsgChar. A key without a
  // host code is still queued, with word 0.
  static bool Key(QObject* object, QKeyEvent* event) {
    auto* widget = qobject_cast<QWidget*>(object);
    WindowRecord* r = widget ? FindByWidget(widget) : nullptr;
    if (!r) return false;
    uint32_t character = 0;
    if (event->type() == QEvent::KeyPress && !event->text().isEmpty()) character = event->text().at(0).unicode();
    const uint32_t modifiers = ModifiersFromQt(event->modifiers());
    HostMessage m{r->handle, event->type() == QEvent::KeyPress ? kMsgKeyDown : kMsgKeyUp, KeyFromQt(event->key()),
                  modifiers, modifiers, character, 0};
    QueueInput(m, widget, std::unique_ptr<QEvent>(event->clone()));
    return true;
  }
};

TimerEntry* FindTimer(HostWindow window, uint32_t id) {
  for (auto& t : Q().timers)
    if (t->window == window && t->id == id) return t.get();
  return nullptr;
}

// Walks up from the window to the first one that is not a child; a single hidden window on the way
// hides all below it.
bool Visible(const WindowRecord* r) {
  for (; r; r = Find(r->parent)) {
    if (!(r->style & kStyleVisible)) return false;
    if (!(r->style & kStyleChild)) return true;
  }
  return true;
}

// Gives the front message, or a paint request made up on the spot when the queue is empty, so
// painting waits until all queued input is handled. The paint request is never stored: whatever
// the remove flag says, it comes again until the window no longer needs painting.
bool Take(HostMessage* message, bool remove) {
  FlushGraveyard();
  auto& q = Q().messages;
  if (!q.empty()) {
    *message = q.front();
    if (remove) {
      q.pop_front();
      // From here on the timer's next timeout may queue a message again.
      if (message->type == kMsgTimer)
        if (TimerEntry* t = FindTimer(message->window, message->word)) t->queued = false;
    }
    return true;
  }
  // Nothing waits: paint the first window that needs it.
  for (WindowRecord* r : AllWindows()) {
    if (r->surface && Visible(r) && NeedsPaint(r)) {
      *message = HostMessage{r->handle, kMsgPaint, 0, 0, 0, 0, 0};
      return true;
    }
  }
  return false;
}

}  // namespace

// Must run once: the filter object is shared between calls, but each call would add another focus
// connection and so double the focus messages.
void InstallInput() {
  static InputFilter* filter = new InputFilter;
  qApp->installEventFilter(filter);
  QObject::connect(qApp, &QApplication::focusChanged, [](QWidget* old, QWidget* now) {
    WindowRecord* lost = FindByWidget(old);
    WindowRecord* gained = FindByWidget(now);
    // Focus moving between widgets of the same host window is no change for the program.
    if (lost == gained) return;
    HostWindow lostWindow = lost ? lost->handle : nullptr;
    HostWindow gainedWindow = gained ? gained->handle : nullptr;
    BusyScope a(old), b(now);
    // Focus messages are sent at once, not queued, the loss before the gain. Only handles are used
    // from here, because a handler could destroy either window's record.
    if (lostWindow) Send(lostWindow, kMsgKillFocus, 0, 0);
    if (gainedWindow) Send(gainedWindow, kMsgSetFocus, 0, 0);
  });
}

// Takes ownership of the event and appends a copy of the message stamped with the event's number,
// which links the two from then on.
void QueueInput(const HostMessage& message, QWidget* receiver, std::unique_ptr<QEvent> event) {
  Queue& q = Q();
  HostMessage m = message;
  m.input = q.nextInput++;
  // After wrapping round, the counter skips 0, which marks messages without input.
  if (q.nextInput == 0) q.nextInput = 1;
  q.inputs[m.input] = PendingInput{receiver, std::move(event)};
  // The 65th kept event pushes out the one with the smallest number. Its message stays in the
  // queue, but ReplayInput will then return false for it.
  while (q.inputs.size() > kMaxPendingInputs) {
    auto oldest = std::min_element(q.inputs.begin(), q.inputs.end(),
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
    q.inputs.erase(oldest);
  }
  q.messages.push_back(m);
}

// Returns false when the number is unknown: already replayed, dropped or pushed out. A receiver
// that has gone counts as success, since nothing is left to deliver.
bool ReplayInput(uint32_t input) {
  Queue& q = Q();
  auto it = q.inputs.find(input);
  if (it == q.inputs.end()) return false;
  // Taken out of the map before sending: the receiver may run a loop that queues more input and
  // changes the map, and the same event must not be delivered twice.
  PendingInput pending = std::move(it->second);
  q.inputs.erase(it);
  if (!pending.receiver) return true;
  QEvent* event = pending.event.get();
  std::unique_ptr<QKeyEvent> key;
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    // The key itself only: its character arrives as kMsgChar, as typed text
    // does everywhere else.
    auto* k = static_cast<QKeyEvent*>(event);
    key = std::make_unique<QKeyEvent>(k->type(), k->key(), k->modifiers(), k->nativeScanCode(),
                                      k->nativeVirtualKey(), k->nativeModifiers(), QString(), k->isAutoRepeat(),
                                      k->count());
    event = key.get();
  }
  BusyScope busy(pending.receiver);
  q.replaying = true;
  QCoreApplication::sendEvent(pending.receiver, event);
  q.replaying = false;
  return true;
}

void DropInput(uint32_t input) {
  if (input) Q().inputs.erase(input);
}

// The message being dispatched, when default handling wants its input.
const HostMessage* CurrentMessage() { return Q().dispatching.empty() ? nullptr : &Q().dispatching.back(); }

// Sends an event made by the host straight to a widget, past the filter. The event stays the
// caller's; sendEvent does not delete it.
void SendSynthetic(QWidget* receiver, QEvent* event) {
  BusyScope busy(receiver);
  Q().replaying = true;
  QCoreApplication::sendEvent(receiver, event);
  Q().replaying = false;
}

// Destroying an entry stops its QTimer. Messages already queued for the window stay;
// HostDispatchMessage discards them once Find no longer knows the handle.
void ForgetWindow(HostWindow window) {
  auto& timers = Q().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const auto& t) { return t->window == window; }),
               timers.end());
  if (Q().acceleratorTarget == window) Q().acceleratorTarget = nullptr;
}

// Letters and digits keep their code, which is the same in Qt and ASCII. Several Qt keys share one
// host key, so the way back through QtKeyFromKey gives the main one: Enter comes back as Return
// and Equal as Plus. Unknown keys give 0.
uint32_t KeyFromQt(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint32_t>(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint32_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return kKeyF1 + static_cast<uint32_t>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return kKeyBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kKeyTab;  // Shift+Tab: the Shift is in the modifiers
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_Shift: return kKeyShift;
    case Qt::Key_Control: return kKeyControl;
    case Qt::Key_Alt: return kKeyAlt;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Space: return kKeySpace;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Insert: return kKeyInsert;
    case Qt::Key_Delete: return kKeyDelete;
    case Qt::Key_Comma: return kKeyComma;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return kKeyPlus;
    case Qt::Key_Minus: return kKeyMinus;
    default: return 0;
  }
}

// The upper bound is exclusive: F12 is kKeyF1 + 11. Unknown codes give Qt::Key_unknown, for which
// the menu bar's KeyName shows no chord.
int QtKeyFromKey(uint32_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return static_cast<int>(key);
  if (key >= kKeyF1 && key < kKeyF1 + 12) return Qt::Key_F1 + static_cast<int>(key - kKeyF1);
  switch (key) {
    case kKeyBackspace: return Qt::Key_Backspace;
    case kKeyTab: return Qt::Key_Tab;
    case kKeyReturn: return Qt::Key_Return;
    case kKeyShift: return Qt::Key_Shift;
    case kKeyControl: return Qt::Key_Control;
    case kKeyAlt: return Qt::Key_Alt;
    case kKeyEscape: return Qt::Key_Escape;
    case kKeySpace: return Qt::Key_Space;
    case kKeyPageUp: return Qt::Key_PageUp;
    case kKeyPageDown: return Qt::Key_PageDown;
    case kKeyEnd: return Qt::Key_End;
    case kKeyHome: return Qt::Key_Home;
    case kKeyLeft: return Qt::Key_Left;
    case kKeyUp: return Qt::Key_Up;
    case kKeyRight: return Qt::Key_Right;
    case kKeyDown: return Qt::Key_Down;
    case kKeyInsert: return Qt::Key_Insert;
    case kKeyDelete: return Qt::Key_Delete;
    case kKeyComma: return Qt::Key_Comma;
    case kKeyPlus: return Qt::Key_Plus;
    case kKeyMinus: return Qt::Key_Minus;
    default: return Qt::Key_unknown;
  }
}

}  // namespace hostqt

using namespace hostqt;

namespace {

// A modal loop may run inside a replayed event (a dialog opened by a click
// that its button is still delivering). Desktop input that arrives meanwhile
// is input like any other: queued for the program, not handed straight to
// Qt as the replayed event itself is.
void ProcessEvents(QEventLoop::ProcessEventsFlags flags) {
  // The flag is put back afterwards, not just cleared, because the replay around this loop is
  // still running when it returns.
  Queue& q = Q();
  const bool replaying = q.replaying;
  q.replaying = false;
  QCoreApplication::processEvents(flags);
  q.replaying = replaying;
}

}  // namespace

// Blocks until there is a message. On kMsgQuit it returns false but still fills in the message,
// from which HostRunMessageLoop reads the exit code.
bool HostGetMessage(HostMessage* message) {
  HostStart();
  for (;;) {
    ProcessEvents(QEventLoop::AllEvents);
    if (Take(message, true)) return message->type != kMsgQuit;
    // Sleeps only after the queue and the paint search came up empty. Waking does not mean a
    // message was queued, hence the loop.
    ProcessEvents(QEventLoop::WaitForMoreEvents);
  }
}

// Never waits. Unlike HostGetMessage it returns true for kMsgQuit too, so a caller that removes
// messages must check the type.
bool HostPeekMessage(HostMessage* message, bool remove) {
  HostStart();
  ProcessEvents(QEventLoop::AllEvents);
  return Take(message, remove);
}

// Shows the queued messages to the visitor from oldest to newest. kKeep leaves one in place, kStop
// ends the scan with false, kTake removes one and ends with true; any other verdict discards the
// message and goes on. Paint requests are not offered, as they are never in the queue.
bool HostScanMessages(HostScanVerdict (*visit)(const HostMessage&, void*), void* context, HostMessage* taken) {
  HostStart();
  ProcessEvents(QEventLoop::AllEvents);
  FlushGraveyard();
  auto& q = Q().messages;
  for (auto it = q.begin(); it != q.end();) {
    // A copy, because the element is gone after erase. The visitor must not add or remove messages
    // itself, which would invalidate the iterator.
    const HostMessage m = *it;
    const HostScanVerdict verdict = visit(m, context);
    if (verdict == HostScanVerdict::kStop) return false;
    if (verdict == HostScanVerdict::kKeep) {
      ++it;
      continue;
    }
    it = q.erase(it);
    if (m.type == kMsgTimer)
      if (TimerEntry* t = FindTimer(m.window, m.word)) t->queued = false;
    DropInput(m.input);
    if (verdict == HostScanVerdict::kTake) {
      if (taken) *taken = m;
      return true;
    }
  }
  return false;
}

// A null window is accepted; any other handle must be known, or the call fails with an error set.
bool HostPostMessage(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (window && !Find(window)) {
    HostSetLastError(kHostErrorInvalidWindow);
    return false;
  }
  Q().messages.push_back(HostMessage{window, type, word, lparam, 0, 0, 0});
  return true;
}

// Calls the window's handler directly, past the queue. It is not recorded as a dispatch, so
// CurrentMessage still names the message whose handling led here.
uintptr_t HostSendMessage(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  WindowRecord* r = Find(window);
  if (!r) {
    HostSetLastError(kHostErrorInvalidWindow);
    return 0;
  }
  return r->proc(window, type, word, lparam);
}

// Goes to the back, so messages posted earlier are handled first. The code survives the cast: -1
// is stored as 4294967295 and cast back to -1 at the end of the loop.
void HostPostQuit(int32_t code) {
  Q().messages.push_back(HostMessage{nullptr, kMsgQuit, static_cast<uint32_t>(code), 0, 0, 0, 0});
}

// Pressing A without Shift arrives as a key-down with word 65 and character 97, and adds a
// kMsgChar with word 97. The key-down itself is left for the caller to dispatch.
bool HostTranslateMessage(const HostMessage& message) {
  if (message.type != kMsgKeyDown || message.character == 0) return false;
  // The character comes next, before anything queued later.
  Q().messages.push_front(
      HostMessage{message.window, kMsgChar, message.character, message.modifiers, message.modifiers, 0, 0});
  return true;
}

uintptr_t HostDispatchMessage(const HostMessage& message) {
  WindowRecord* r = Find(message.window);
  if (!r) {
    DropInput(message.input);
    return 0;
  }
  const bool paint = message.type == kMsgPaint;
  // Compared after the handler returns: an unchanged rectangle means it neither painted nor
  // altered the update area.
  const QRect updateBefore = r->update;
  Q().dispatching.push_back(message);
  uintptr_t result = r->proc(message.window, message.type, message.word, message.lparam);
  Q().dispatching.pop_back();
  // If default handling did not replay the event by now, it is discarded and the native control
  // never sees that input.
  DropInput(message.input);
  // A handler that ignores a paint request must not get it forever.
  if (paint)
    if (WindowRecord* still = Find(message.window); still && still->update == updateBefore) still->update = QRect();
  return result;
}

// Reads the modifiers held when the message being dispatched was made, not those held now; 0
// outside a dispatch.
uint32_t HostInputModifiers() {
  const HostMessage* m = CurrentMessage();
  return m ? m->modifiers & (kModShift | kModControl | kModAlt) : 0;
}

// Puts the message at the front, so it is the next one fetched.
void HostRequeueMessage(const HostMessage& message) {
  Q().messages.push_front(message);
  // A timer's message back in the queue is its one waiting message.
  if (message.type == kMsgTimer)
    if (TimerEntry* t = FindTimer(message.window, message.word)) t->queued = true;
}

// Copies the table, so the caller's array need not outlive the call. A null table clears the
// accelerators whatever the count.
void HostSetAccelerators(HostWindow target, const HostAccelerator* table, size_t count) {
  Q().acceleratorTarget = target;
  Q().accelerators.assign(table, table + (table ? count : 0));
}

namespace {

// The three modifiers must match exactly: Ctrl+Shift+Q does not trigger an entry for Ctrl+Q. The
// keypad flag is ignored, and the first matching entry wins.
const HostAccelerator* AcceleratorFor(const HostMessage& message) {
  if (message.type != kMsgKeyDown || !Find(Q().acceleratorTarget)) return nullptr;
  const uint32_t held = message.modifiers & (kModShift | kModControl | kModAlt);
  for (const HostAccelerator& a : Q().accelerators)
    if (a.key == message.word && a.modifiers == held) return &a;
  return nullptr;
}

}  // namespace

bool HostTranslateAccelerator(const HostMessage& message) {
  const HostAccelerator* a = AcceleratorFor(message);
  if (!a) return false;
  // Copied before sending, since the handler may replace the table the pointer leads into.
  const uint16_t command = a->command;
  DropInput(message.input);
  // Bit 16 tells an accelerator's command from one posted by a bar, which leaves it clear: command
  // 40 is sent as 65576.
  HostSendMessage(Q().acceleratorTarget, kMsgCommand, command | 1u << 16, 0);
  return true;
}

bool HostIsAccelerator(const HostMessage& message) { return AcceleratorFor(message) != nullptr; }

// Accelerators come first, so a key that matches one produces neither a character nor a key-down
// for the focused window.
void HostProcessMessage(const HostMessage& message) {
  if (HostTranslateAccelerator(message)) return;
  HostTranslateMessage(message);
  HostDispatchMessage(message);
}

int32_t HostRunMessageLoop() {
  HostMessage m{};
  while (HostGetMessage(&m)) HostProcessMessage(m);
  return static_cast<int32_t>(m.word);
}

// Paints waiting windows at once by dispatching directly, without touching queued messages.
void HostUpdateWindows() {
  // Handlers may create or destroy windows while painting, so the search
  // starts again after each paint; each window is painted once at most, so a
  // handler that invalidates itself while painting cannot hold this here.
  std::vector<HostWindow> painted;
  for (;;) {
    WindowRecord* waiting = nullptr;
    for (WindowRecord* r : AllWindows())
      if (r->surface && Visible(r) && std::find(painted.begin(), painted.end(), r->handle) == painted.end() &&
          NeedsPaint(r)) {
        waiting = r;
        break;
      }
    if (!waiting) return;
    // Noted before the dispatch, because the handler may destroy the window and its record.
    painted.push_back(waiting->handle);
    HostDispatchMessage(HostMessage{waiting->handle, kMsgPaint, 0, 0, 0, 0, 0});
  }
}

// Handles everything that waits, then returns without blocking.
void HostPumpMessages() {
  HostStart();
  HostMessage m{};
  while (HostPeekMessage(&m, true)) {
    if (m.type == kMsgQuit) {
      // The quit message is put back for the enclosing loop to end on. Returning at once matters,
      // as the next peek would fetch it again.
      HostPostQuit(static_cast<int32_t>(m.word));
      return;
    }
    HostProcessMessage(m);
  }
}

// Setting an existing id restarts that timer with the new interval instead of adding a second one.
// It repeats until killed.
bool HostSetTimer(HostWindow window, uint32_t id, uint32_t intervalMs) {
  if (!Find(window)) return false;
  TimerEntry* t = FindTimer(window, id);
  if (!t) {
    Q().timers.push_back(std::make_unique<TimerEntry>());
    t = Q().timers.back().get();
    t->window = window;
    t->id = id;
    // The raw pointer stays valid because the connection belongs to the entry's own QTimer and
    // ends with it.
    QObject::connect(&t->timer, &QTimer::timeout, [t] {
      if (t->queued) return;
      t->queued = true;
      Q().messages.push_back(HostMessage{t->window, kMsgTimer, t->id, 0, 0, 0, 0});
    });
  }
  t->timer.start(static_cast<int>(intervalMs));
  return true;
}

bool HostKillTimer(HostWindow window, uint32_t id) {
  auto& timers = Q().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const auto& t) { return t->window == window && t->id == id; });
  if (it == timers.end()) return false;
  timers.erase(it);
  // A message the timer already queued goes too, so none is fetched from the queue after the kill.
  auto& q = Q().messages;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const HostMessage& m) { return m.window == window && m.type == kMsgTimer && m.word == id; }),
          q.end());
  return true;
}
