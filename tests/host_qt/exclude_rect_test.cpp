// A window can give part of itself up to the window below (the calculator's
// display does so for the page bar lying on it): a real desktop click there
// reaches the window below, and one elsewhere still reaches the window.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "host/message_loop.h"
#include "tests/support/gui_test.h"

namespace {

uintptr_t Plain(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  return HostDefaultProc(window, type, word, lparam);
}

class ExcludeRectTest : public GuiTest {
 protected:
  // A desktop press at screen pixel (x, y) of the top-level widget titled
  // "Below": the host window it was queued for.
  static HostWindow PressAt(int x, int y) {
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QStringLiteral("Below")) top = w;
    if (!top) return nullptr;
    QWidget* target = top->childAt(x, y);
    if (!target) target = top;
    const QPointF local = target->mapFrom(top, QPointF(x, y));
    QMouseEvent press(QEvent::MouseButtonPress, local, top->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    HostMessage m;
    HostWindow window = HostPeekMessage(&m, true) && m.type == kMsgPenDown ? m.window : nullptr;
    DrainQueue();
    return window;
  }
};

TEST_F(ExcludeRectTest, ClicksInTheGivenUpRectangleReachTheWindowBelow) {
  HostRegisterClass(u"ExcludeRectTestWindow", Plain, 0, true);
  HostWindow below =
      Keep(HostCreateWindow(u"ExcludeRectTestWindow", u"Below", kStyleVisible, 0, 0, 100, 60, nullptr, 0, nullptr));
  HostWindow above = HostCreateWindow(u"ExcludeRectTestWindow", u"", kStyleChild | kStyleVisible, 0, 0, 100, 40,
                                      below, 1, nullptr);
  ASSERT_NE(above, nullptr);
  HostPumpMessages();
  // Zoom 2: screen pixel (150, 10) is device pixel (75, 5).
  EXPECT_EQ(PressAt(150, 10), above);
  ASSERT_TRUE(HostExcludeRect(above, HostRect{60, 0, 100, 12}));
  EXPECT_EQ(PressAt(150, 10), below);
  EXPECT_EQ(PressAt(20, 10), above);  // the rest is still the upper window's
  HostSetZoom(3);  // the rectangle follows the magnification
  EXPECT_EQ(PressAt(225, 15), below);
  EXPECT_EQ(PressAt(30, 15), above);
  HostSetZoom(2);
  ASSERT_TRUE(HostExcludeRect(above, HostRect{0, 0, 0, 0}));  // whole again
  EXPECT_EQ(PressAt(150, 10), above);
}

}  // namespace
