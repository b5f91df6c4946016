#include "tests/app/desktop_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

DesktopWindowGeometry MainDesktopWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Numbrel Pro")) {
      const QPoint at = w->mapToGlobal(QPoint(0, 0));
      return {true, at.x(), at.y(), w->width(), w->height()};
    }
  return {};
}

int ScreenAvailableHeight() { return QGuiApplication::primaryScreen()->availableGeometry().height(); }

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
  QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, qtKey, held, text));
  QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, qtKey, held, text));
  return true;
}
