// Command bars over QToolBar. The first bar a top-level window gets moves its
// widget into a frame that shows the bar above it, so the device image and
// everything that maps pen positions onto it stay as they were. Bar widgets
// belong to no window record, so the input filter leaves their clicks to Qt;
// their signals only queue command messages, and the program sees them when
// its loop fetches them.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "host/menu_bar.h"
#include "host/qt/host_internal.h"

namespace hostqt {
namespace {

// The desktop window of a framed host window: close requests, activation and
// locale changes reach the host window as they would reach an unframed one.
class BarFrame : public QWidget {
 public:
  BarFrame(HostWindow window, QWidget* owner) : QWidget(owner, Qt::Window), window_(window) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    HostPostMessage(window_, kMsgClose, 0, 0);
  }
  void moveEvent(QMoveEvent* event) override {
    // Where the desktop put the frame (a window manager places and moves it)
    // is where the window is: dialogs and pop-ups are placed from it.
    if (WindowRecord* r = Find(window_)) KeepDevicePosition(r, geometry().topLeft());
    QWidget::moveEvent(event);
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ActivationChange) HostPostMessage(window_, kMsgActivate, isActiveWindow() ? 1 : 0, 0);
    if (event->type() == QEvent::LocaleChange) HostPostMessage(window_, kMsgSettingChange, 0, 0);
    QWidget::changeEvent(event);
  }

 private:
  HostWindow window_;
};

// One button or menu item that has a command.
struct Entry {
  uint16_t command;
  QAction* action;
};

struct Bar {
  QPointer<BarFrame> frame;
  QPointer<QToolBar> toolbar;  // null while the window has no bar
  uint16_t id = 0;
  std::vector<Entry> entries;
  bool done = false;  // the OK button is wanted
  QPointer<QAction> doneAction;  // with the spacer before it, while shown
  QPointer<QAction> doneSpacer;
};

std::unordered_map<HostWindow, Bar>& Bars() {
  static std::unordered_map<HostWindow, Bar> bars;
  return bars;
}

Bar* FindBar(HostWindow window) {
  auto it = Bars().find(window);
  return it == Bars().end() ? nullptr : &it->second;
}

const std::vector<Entry>& EntriesOf(HostWindow window) {
  static const std::vector<Entry> none;
  const Bar* bar = FindBar(window);
  return bar ? bar->entries : none;
}

// The bars' and menus' text grows with the zoom from 2, the usual one, on;
// at zoom 1 it keeps the desktop's size (half of it could not be read).
double TextScale(int32_t zoom) { return std::max(2, zoom) / 2.0; }

QFont BarFont(int32_t zoom) {
  QFont font = QApplication::font();
  const double scale = TextScale(zoom);
  if (font.pixelSize() > 0)
    font.setPixelSize(static_cast<int>(font.pixelSize() * scale + 0.5));
  else
    font.setPointSizeF(font.pointSizeF() * scale);
  return font;
}

QSize IconSize(int32_t zoom) {
  const int side = static_cast<int>(16 * TextScale(zoom) + 0.5);
  return QSize(side, side);
}

// Every bar has the height of one holding a text and a picture button at the
// zoom, so windows keep their size when their bar changes.
int BarHeight(int32_t zoom) {
  static std::unordered_map<int32_t, int> heights;
  if (auto it = heights.find(zoom); it != heights.end()) return it->second;
  WaitForFontWarmUp();
  QToolBar probe;
  probe.setFont(BarFont(zoom));
  probe.setIconSize(IconSize(zoom));
  probe.addAction(QStringLiteral("Tools"));
  // A blank picture measures as an icon does, without looking the theme up.
  QPixmap blank(IconSize(zoom));
  blank.fill(Qt::transparent);
  probe.addAction(QIcon(blank), QString());
  return heights[zoom] = probe.sizeHint().height();
}

// Two overlapping sheets, for desktops whose icon theme has no copy picture.
QIcon DrawnCopyIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.setBrush(Qt::white);
  p.drawRect(1, 1, 9, 10);
  p.drawRect(5, 4, 9, 10);
  p.setPen(QColor(0x80, 0x80, 0x80));
  for (int y = 7; y <= 11; y += 2) p.drawLine(7, y, 12, y);
  return QIcon(pixmap);
}

// A sheet struck through, drawn like the copy picture, for desktops whose
// icon theme has no delete picture.
QIcon DrawnDeleteIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.setBrush(Qt::white);
  p.drawRect(3, 1, 9, 13);
  p.setPen(QColor(0x80, 0x80, 0x80));
  for (int y = 4; y <= 10; y += 2) p.drawLine(5, y, 10, y);
  p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
  p.drawLine(2, 2, 14, 14);
  p.drawLine(14, 2, 2, 14);
  return QIcon(pixmap);
}

QIcon Picture(uint16_t picture, const QStyle*) {
  switch (picture) {
    case kHostPictureCopy: {
      static const QIcon drawn = DrawnCopyIcon();
      return QIcon::fromTheme(QStringLiteral("edit-copy"), drawn);
    }
    case kHostPictureDelete: {
      static const QIcon drawn = DrawnDeleteIcon();
      return QIcon::fromTheme(QStringLiteral("edit-delete"), drawn);
    }
    default:
      return QIcon();
  }
}

QString Text(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// The chord as the desktop names keys ("Ctrl+Q", "F1"); empty for none.
QString KeyName(const HostCommandKey& key) {
  const int code = key.key ? QtKeyFromKey(key.key) : Qt::Key_unknown;
  if (code == Qt::Key_unknown) return {};
  Qt::KeyboardModifiers held;
  if (key.modifiers & kModControl) held |= Qt::ControlModifier;
  if (key.modifiers & kModShift) held |= Qt::ShiftModifier;
  if (key.modifiers & kModAlt) held |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(held, static_cast<Qt::Key>(code))).toString(QKeySequence::NativeText);
}

QString WithKey(const QString& tip, const QString& key) { return key.isEmpty() ? tip : tip + " (" + key + ")"; }

// The command reaches the program through the queue, never from here.
void Connect(QAction* action, HostWindow window, uint16_t command) {
  QObject::connect(action, &QAction::triggered, [window, command] {
    HostPostMessage(window, kMsgCommand, command, 0);
  });
}

// Moves a top-level window's widget into a frame, once.
Bar& Framed(WindowRecord* r) {
  Bar& bar = Bars()[r->handle];
  if (bar.frame) return bar;
  QWidget* view = r->widget;
  // An owned window's widget is a Qt child of its owner's; the frame takes
  // that place so it stays above its owner.
  auto* frame = new BarFrame(r->handle, view->parentWidget());
  frame->setWindowTitle(view->windowTitle());
  if (view->testAttribute(Qt::WA_SetWindowIcon)) frame->setWindowIcon(view->windowIcon());
  const bool wasActive = view->isActiveWindow();
  QWidget* focus = QApplication::focusWidget();
  const bool hadFocus = focus && (focus == view || view->isAncestorOf(focus));
  view->setParent(frame);
  view->show();  // a child: it shows with the frame
  bar.frame = frame;
  PlaceFramed(r);
  if (r->style & kStyleVisible) {
    frame->show();
    if (wasActive) frame->activateWindow();
    if (hadFocus) focus->setFocus(Qt::OtherFocusReason);
  }
  return bar;
}

// A bar whose buttons outgrow the window (the debugger's seven at the
// smallest zoom) draws them with less padding, rather than hiding the last
// ones behind the overflow arrow.
void FitButtons(QToolBar* toolbar, int width) {
  if (!toolbar || width <= 0 || !toolbar->styleSheet().isEmpty()) return;
  const int spacing = toolbar->layout() ? toolbar->layout()->spacing() : 0;
  const QMargins margins = toolbar->contentsMargins();
  int needed = margins.left() + margins.right() + toolbar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent);
  for (QAction* action : toolbar->actions())
    if (QWidget* button = toolbar->widgetForAction(action)) needed += button->sizeHint().width() + spacing;
  if (needed <= width) return;
  toolbar->setStyleSheet(
      QStringLiteral("QToolBar { spacing: 0px; padding: 0px; } "
                     "QToolButton { padding: 1px 1px; margin: 0px; min-width: 0px; font-size: 11px; }"));
}

// Adds or takes away the OK button, after a spacer that pushes it to the
// bar's right end, where a title bar's OK sits.
void PlaceDone(HostWindow window, Bar& bar) {
  if (!bar.toolbar) return;
  const bool shown = !bar.doneAction.isNull();
  if (bar.done == shown) return;
  if (!bar.done) {
    std::erase_if(bar.entries, [&](const Entry& e) { return e.action == bar.doneAction; });
    bar.toolbar->removeAction(bar.doneAction);
    bar.toolbar->removeAction(bar.doneSpacer);
    bar.doneAction->deleteLater();
    bar.doneSpacer->deleteLater();
    return;
  }
  auto* spacer = new QWidget(bar.toolbar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar.doneSpacer = bar.toolbar->addWidget(spacer);
  auto* action = new QAction(QStringLiteral("OK"), bar.toolbar);
  // The screen it closes goes back where it came from (the calculator, the
  // program list or the debugger), so the tip names no screen.
  action->setToolTip(QStringLiteral("OK: close this screen"));
  Connect(action, window, kHostCommandDone);
  bar.toolbar->addAction(action);
  if (QWidget* button = bar.toolbar->widgetForAction(action)) button->setFocusPolicy(Qt::NoFocus);
  bar.doneAction = action;
  bar.entries.push_back({kHostCommandDone, action});
  FitButtons(bar.toolbar, bar.toolbar->width());
}

void DropToolbar(Bar& bar) {
  if (bar.toolbar) Bury(bar.toolbar);
  bar.toolbar = nullptr;
  bar.doneAction = nullptr;
  bar.doneSpacer = nullptr;
  bar.entries.clear();
  bar.id = 0;
}

QToolBar* BuildToolbar(HostWindow window, QWidget* frame, const HostBarButton* buttons, size_t count,
                       std::vector<Entry>* entries) {
  auto* toolbar = new QToolBar(frame);
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setFont(BarFont(Zoom()));
  toolbar->setIconSize(IconSize(Zoom()));
  toolbar->setFixedHeight(BarPixelHeight(Zoom()));
  toolbar->setFocusPolicy(Qt::NoFocus);
  QActionGroup* group = nullptr;  // the check group being filled
  for (size_t i = 0; i < count; ++i) {
    const HostBarButton& b = buttons[i];
    if (b.kind != HostBarButtonKind::kCheckGroup) group = nullptr;
    if (b.kind == HostBarButtonKind::kSeparator) {
      toolbar->addSeparator();
      continue;
    }
    auto* action = new QAction(Text(b.text), toolbar);
    const QString key = KeyName(b.key);
    if (b.tip || !key.isEmpty()) action->setToolTip(WithKey(b.tip ? Text(b.tip) : Text(b.text), key));
    if (b.kind == HostBarButtonKind::kDropDown) {
      auto* menu = new QMenu(toolbar);
      menu->setFont(BarFont(Zoom()));
      menu->setToolTipsVisible(true);
      for (size_t k = 0; k < (b.items ? b.itemCount : 0); ++k) {
        if (!b.items[k].text) {
          menu->addSeparator();
          continue;
        }
        // A key shows in the menu's shortcut column (the text after a tab)
        // and in the tip; it is only named here, never bound: the keys reach
        // the program as input, like every other key.
        const QString itemKey = KeyName(b.items[k].key);
        const QString itemText = Text(b.items[k].text);
        QAction* item = menu->addAction(itemKey.isEmpty() ? itemText : itemText + u'\t' + itemKey);
        item->setToolTip(WithKey(itemText, itemKey));
        Connect(item, window, b.items[k].command);
        entries->push_back({b.items[k].command, item});
      }
      action->setMenu(menu);
      toolbar->addAction(action);
      if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setFocusPolicy(Qt::NoFocus);
      }
      continue;
    }
    if (b.kind == HostBarButtonKind::kPicture) {
      QIcon icon = Picture(b.picture, toolbar->style());
      if (!icon.isNull()) action->setIcon(icon);
      else action->setText(Text(b.tip));  // no such picture: say what it does
    }
    if (b.kind == HostBarButtonKind::kCheckGroup) {
      if (!group) group = new QActionGroup(toolbar);
      action->setCheckable(true);
      action->setChecked(b.checked);
      group->addAction(action);
    }
    Connect(action, window, b.command);
    toolbar->addAction(action);
    if (QWidget* button = toolbar->widgetForAction(action)) {
      button->setFocusPolicy(Qt::NoFocus);
      // Without text or picture a flat button would be invisible: it keeps
      // its frame and a square's width.
      if (b.kind == HostBarButtonKind::kTextless) {
        button->setMinimumWidth(BarHeight(Zoom()));
        if (auto* tool = qobject_cast<QToolButton*>(button)) tool->setAutoRaise(false);
      }
    }
    entries->push_back({b.command, action});
  }
  return toolbar;
}

// A bar built at another zoom takes this one's text and pictures; whether its
// buttons still need the narrow style is judged again.
void FollowZoom(QToolBar* toolbar, int32_t zoom) {
  const QFont font = BarFont(zoom);
  if (toolbar->font() == font) return;
  toolbar->setStyleSheet(QString());
  toolbar->setFont(font);
  toolbar->setIconSize(IconSize(zoom));
  for (QMenu* menu : toolbar->findChildren<QMenu*>()) menu->setFont(font);
}

bool IsTopLevel(const WindowRecord* r) { return r && r->widget && !((r->style & kStyleChild) && r->parent); }

}  // namespace

QWidget* OuterWidget(const WindowRecord* r) {
  const Bar* bar = FindBar(r->handle);
  if (bar && bar->frame) return bar->frame;
  return r->widget;
}

bool PlaceFramed(WindowRecord* r) {
  Bar* bar = FindBar(r->handle);
  if (!bar || !bar->frame) return false;
  const int zoom = Zoom();
  const int width = std::max(0, r->width) * zoom;
  const int height = std::max(0, r->height) * zoom;
  const int barHeight = bar->toolbar ? BarPixelHeight(zoom) : 0;
  if (r->desktopPlaces)
    bar->frame->resize(width, barHeight + height);
  else
    bar->frame->setGeometry(r->x * zoom, r->y * zoom, width, barHeight + height);
  if (bar->toolbar) {
    FollowZoom(bar->toolbar, zoom);
    bar->toolbar->setFixedHeight(barHeight);
    bar->toolbar->setGeometry(0, 0, width, barHeight);
    FitButtons(bar->toolbar, width);
  }
  r->widget->setGeometry(0, barHeight, width, height);
  return true;
}

int BarPixelHeight(int32_t zoom) {
  zoom = std::max(1, zoom);
  return (BarHeight(zoom) + zoom - 1) / zoom * zoom;
}

int32_t FramedClientTop(const WindowRecord* r) {
  const Bar* bar = r ? FindBar(r->handle) : nullptr;
  if (!bar || !bar->frame || !bar->toolbar) return 0;
  return BarPixelHeight(Zoom()) / Zoom();
}

void DropMenuBar(HostWindow window) {
  auto it = Bars().find(window);
  if (it == Bars().end()) return;
  DropToolbar(it->second);
  Bury(it->second.frame);
  Bars().erase(it);
}

}  // namespace hostqt

using namespace hostqt;

std::u16string HostKeyName(const HostCommandKey& key) { return KeyName(key).toStdU16String(); }

bool HostMenuBarSet(HostWindow window, uint16_t id, const HostBarButton* buttons, size_t count) {
  WindowRecord* r = Find(window);
  if (!IsTopLevel(r) || (count && !buttons)) {
    HostSetLastError(r ? kHostErrorInvalidParameter : kHostErrorInvalidWindow);
    return false;
  }
  Bar& bar = Framed(r);
  DropToolbar(bar);
  bar.toolbar = BuildToolbar(window, bar.frame, buttons, count, &bar.entries);
  bar.id = id;
  PlaceDone(window, bar);
  PlaceFramed(r);
  bar.toolbar->show();
  return true;
}

bool HostMenuBarShowDone(HostWindow window, bool show) {
  WindowRecord* r = Find(window);
  if (!IsTopLevel(r)) {
    HostSetLastError(r ? kHostErrorInvalidParameter : kHostErrorInvalidWindow);
    return false;
  }
  Bar& bar = Bars()[window];
  bar.done = show;
  PlaceDone(window, bar);
  return true;
}

bool HostMenuBarDoneShown(HostWindow window) {
  const Bar* bar = FindBar(window);
  return bar && !bar->doneAction.isNull();
}

void HostMenuBarRemove(HostWindow window) {
  Bar* bar = FindBar(window);
  if (!bar) return;
  DropToolbar(*bar);
  if (WindowRecord* r = Find(window)) PlaceFramed(r);
}

uint16_t HostMenuBarId(HostWindow window) {
  const Bar* bar = FindBar(window);
  return bar ? bar->id : 0;
}

bool HostMenuBarEnable(HostWindow window, uint16_t command, bool enable) {
  bool found = false;
  for (const Entry& e : EntriesOf(window)) {
    if (e.command != command) continue;
    e.action->setEnabled(enable);
    found = true;
  }
  return found;
}

bool HostMenuBarCheck(HostWindow window, uint16_t command, bool check) {
  bool found = false;
  for (const Entry& e : EntriesOf(window)) {
    if (e.command != command) continue;
    if (check) e.action->setCheckable(true);
    e.action->setChecked(check);
    found = true;
  }
  return found;
}

bool HostMenuBarIsEnabled(HostWindow window, uint16_t command) {
  for (const Entry& e : EntriesOf(window))
    if (e.command == command) return e.action->isEnabled();
  return false;
}

bool HostMenuBarIsChecked(HostWindow window, uint16_t command) {
  for (const Entry& e : EntriesOf(window))
    if (e.command == command) return e.action->isChecked();
  return false;
}

std::u16string HostMenuBarTipForTesting(HostWindow window, uint16_t command) {
  for (const Entry& e : EntriesOf(window))
    if (e.command == command) {
      const QString tip = e.action->toolTip();
      return std::u16string(reinterpret_cast<const char16_t*>(tip.utf16()), static_cast<size_t>(tip.size()));
    }
  return {};
}

bool HostMenuBarActivateForTesting(HostWindow window, uint16_t command) {
  const Bar* bar = FindBar(window);
  if (!bar || !bar->toolbar) return false;
  for (const Entry& e : bar->entries) {
    if (e.command != command) continue;
    if (!e.action->isEnabled()) return false;
    // A button is clicked as the user would; an item is chosen.
    if (auto* button = qobject_cast<QToolButton*>(bar->toolbar->widgetForAction(e.action)))
      button->click();
    else
      e.action->trigger();
    return true;
  }
  return false;
}

namespace {
HostPopupMenuAnswer g_popupAnswer = nullptr;
}

uint16_t HostPopupMenu(HostWindow window, int32_t x, int32_t y, const HostMenuItem* items, size_t count) {
  if (!items || count == 0) return 0;
  if (g_popupAnswer) return g_popupAnswer(items, count);
  WindowRecord* r = Find(window);
  if (!r || !r->widget) return 0;
  QMenu menu(r->widget);
  menu.setFont(BarFont(Zoom()));
  for (size_t i = 0; i < count; ++i) {
    const QString key = KeyName(items[i].key);
    QAction* action = menu.addAction(key.isEmpty() ? Text(items[i].text) : Text(items[i].text) + u'\t' + key);
    action->setData(items[i].command);
  }
  const int zoom = Zoom();
  QAction* chosen = menu.exec(r->widget->mapToGlobal(QPoint(x * zoom, y * zoom)));
  return chosen ? static_cast<uint16_t>(chosen->data().toUInt()) : 0;
}

void HostPopupMenuSetAnswerForTesting(HostPopupMenuAnswer answer) { g_popupAnswer = answer; }
