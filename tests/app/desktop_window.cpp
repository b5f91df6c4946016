/*
 * Finds the application's windows among Qt's visible top-level widgets by exact title, then
 * measures, resizes or inspects them. Nothing is cached: each call searches again, so a window
 * that was closed or replaced in between is noticed. A failed search gives a result whose found is
 * false, or a plain false. Resizes and posted keys may take effect only as events are handled, so
 * SettleDesktop belongs between such a request and the check of its outcome.
 */
#include "tests/app/desktop_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "host/message_loop.h"

DesktopWindowGeometry MainDesktopWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Numbrel Pro")) {
      // The widget's own origin, inside the frame; MainDesktopFrame gives the outer corner
      // instead.
      const QPoint at = w->mapToGlobal(QPoint(0, 0));
      return {true, at.x(), at.y(), w->width(), w->height()};
    }
  return {};
}

int ScreenAvailableHeight() { return QGuiApplication::primaryScreen()->availableGeometry().height(); }

DesktopWindowGeometry ScreenFreeArea() {
  const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
  return {true, a.x(), a.y(), a.width(), a.height()};
}

namespace {
QWidget* MainTopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Numbrel Pro")) return w;
  return nullptr;
}
}  // namespace

DesktopWindowGeometry MainDesktopFrame() {
  const QWidget* w = MainTopLevel();
  if (!w) return {};
  const QRect f = w->frameGeometry();
  return {true, f.x(), f.y(), f.width(), f.height()};
}

bool AskMainWindowGeometry(int x, int y, int width, int height) {
  QWidget* w = MainTopLevel();
  if (!w) return false;
  w->setGeometry(x, y, width, height);
  return true;
}

void SettleDesktop() {
  QElapsedTimer clock;
  clock.start();
  // Runs the full 400 ms even when no events come, since the window manager's replies arrive at no
  // known moment. The short sleep keeps the loop from spinning.
  while (clock.elapsed() < 400) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  // Comes last because the Qt events handled above may have queued host messages.
  HostPumpMessages();
}

namespace {

QWidget* VisibleTopLevel(const char16_t* title) {
  const QString wanted = QString::fromUtf16(title);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == wanted) return w;
  return nullptr;
}

}  // namespace

DesktopStacking DesktopWindowStacking(const char16_t* title, const char16_t* owner) {
  QWidget* w = VisibleTopLevel(title);
  QWidget* o = VisibleTopLevel(owner);
  // Qt has no window handle for a widget until its native window is created; that counts as not
  // found. A missing owner only leaves aboveOwner false.
  if (!w || !w->windowHandle()) return {};
  DesktopStacking s;
  s.found = true;
  // Window managers keep a window above another when it is a dialog
  // transient for it; Qt says so for dialogs only.
  s.aboveOwner = o && w->windowHandle()->transientParent() == o->windowHandle() && w->windowType() == Qt::Dialog;
  s.modal = w->isModal();
  return s;
}

bool PressDesktopKey(int qtKey, bool control) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  const Qt::KeyboardModifiers held = control ? Qt::ControlModifier : Qt::NoModifier;
  // Ctrl with a letter types its control character, as a keyboard does.
  const QString text = control && qtKey >= 'A' && qtKey <= 'Z' ? QString(QChar(qtKey - 'A' + 1)) : QString();
  // Qt's queue takes ownership of posted events and deletes them, hence new. They are delivered
  // only when the event loop next runs, so true means queued, not handled.
  QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, qtKey, held, text));
  QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, qtKey, held, text));
  return true;
}
