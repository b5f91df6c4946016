/*
 * Finds the first visible top-level widget with the calculator's title and returns its global
 * position and size, or a default result whose found is false.
 */
#include "tests/app/desktop_window.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

DesktopWindowGeometry MainDesktopWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Numbrel Pro")) {
      const QPoint at = w->mapToGlobal(QPoint(0, 0));
      return {true, at.x(), at.y(), w->width(), w->height()};
    }
  return {};
}

int ScreenAvailableHeight() { return QGuiApplication::primaryScreen()->availableGeometry().height(); }
