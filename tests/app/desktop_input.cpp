/*
 * Turns a test's click, key press or close into the Qt events a real desktop would produce, aimed
 * at the widget behind a host window. Clicks and keys go through sendEvent, so the widget's
 * handlers have run by the time the call returns. A handle with no window record or widget makes
 * these calls do nothing.
 */
#include "tests/app/desktop_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "host/message_loop.h"
#include "host/qt/host_internal.h"

namespace {

QWidget* WidgetOf(HostWindow window) {
  hostqt::WindowRecord* r = hostqt::Find(window);
  return r ? r->widget.data() : nullptr;
}

}  // namespace

void DesktopClick(HostWindow window, int x, int y, uint32_t modifiers) {
  QWidget* widget = WidgetOf(window);
  if (!widget) return;
  Qt::KeyboardModifiers held;
  if (modifiers & kModShift) held |= Qt::ShiftModifier;
  if (modifiers & kModControl) held |= Qt::ControlModifier;
  if (modifiers & kModAlt) held |= Qt::AltModifier;
  // Aims at the middle of the zoomed pixel: at zoom 2, x = 10 covers 20 to 22 and gives 21.
  const QPointF local(x * HostZoom() + HostZoom() / 2.0, y * HostZoom() + HostZoom() / 2.0);
  const QPointF global = widget->mapToGlobal(local);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Qt's buttons argument is the state after the event, so the release reports none held.
    QMouseEvent event(type, local, global, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, held);
    QCoreApplication::sendEvent(widget, &event);
  }
}

void DesktopKey(HostWindow window, char key, bool control) {
  QWidget* widget = WidgetOf(window);
  if (!widget) return;
  const Qt::KeyboardModifiers held = control ? Qt::ControlModifier : Qt::NoModifier;
  // The key code stays upper case, but the text is what gets typed: 'Q' gives "q", and nothing
  // with Ctrl.
  const QString text = control ? QString() : QString(QChar(key).toLower());
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, key, held, text);
    QCoreApplication::sendEvent(widget, &event);
  }
}

void DesktopActivateOtherWindow() {
  // Made once and reused by later calls.
  static QWidget* other = nullptr;
  if (!other) {
    other = new QWidget;
    other->setWindowTitle(QStringLiteral("Another application"));
    other->resize(100, 100);
  }
  other->show();
  other->raise();
  other->activateWindow();
  // activateWindow only asks the window manager; this changes Qt's own idea of the active window
  // at once.
  QApplication::setActiveWindow(other);
}

void DesktopCloseWindow(HostWindow window) {
  hostqt::WindowRecord* r = hostqt::Find(window);
  if (QWidget* outer = r ? hostqt::OuterWidget(r) : nullptr) outer->close();
}

void DesktopAfter(int ms, std::function<void()> f) {
  // With qApp as context, f is dropped if the application object is destroyed first.
  QTimer::singleShot(ms, qApp, std::move(f));
}

// Popups such as menus are not modal widgets, so both are asked.
bool DesktopQtModalShowing() { return QApplication::activeModalWidget() || QApplication::activePopupWidget(); }
