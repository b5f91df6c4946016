// Native controls as Qt widgets. Each reports to its parent window the way the
// widget layer expects: clicks, edits, selections and focus changes as command
// messages with notice codes, scrolling as kMsgVScroll, tab and list changes
// as kMsgNotify. Input reaches a control only through default handling of its
// pen and key messages, so loops and handlers see it first.
#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTreeView>

#include <algorithm>

#include "host/controls.h"
#include "host/qt/host_internal.h"

namespace hostqt {
namespace {

// The length is passed on, so the string needs no terminator and a null character inside it
// survives.
QString ToQt(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string FromQt(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

// Sends the parent a kMsgCommand whose word holds the control's id in the low half and the notice
// in the high half: id 5 with notice 3 gives 0x00030005. The handle is looked up afresh, so a
// control that is gone or has no parent reports nothing.
void Command(HostWindow control, uint16_t notice) {
  WindowRecord* r = Find(control);
  if (!r || !r->parent) return;
  Send(r->parent, kMsgCommand, r->id | static_cast<uint32_t>(notice) << 16, reinterpret_cast<uintptr_t>(control));
}

// A clicked automatic radio button is checked and the others of its group
// unchecked: the group runs from the nearest sibling at or before it that
// starts a group up to the next one that does.
void CheckInGroup(HostWindow button) {
  WindowRecord* r = Find(button);
  if (!r || (r->style & kButtonTypeMask) != kButtonAutoRadio) return;
  WindowRecord* up = Find(r->parent);
  if (!up) {
    // Without a parent record there are no siblings to uncheck, so the button is just checked.
    if (auto* b = qobject_cast<QAbstractButton*>(r->widget.data())) b->setChecked(true);
    return;
  }
  const std::vector<HostWindow>& siblings = up->children;
  auto at = std::find(siblings.begin(), siblings.end(), button);
  if (at == siblings.end()) return;
  auto first = at;
  // With siblings A (group start), B, C (group start) and D, a click on B walks back to A; the
  // loop below then unchecks A, checks B and stops at C. If no sibling before the button starts a
  // group, the walk ends at the first child.
  while (first != siblings.begin()) {
    WindowRecord* s = Find(*first);
    if (s && (s->style & kStyleGroup)) break;
    --first;
  }
  for (auto it = first; it != siblings.end(); ++it) {
    WindowRecord* s = Find(*it);
    if (!s) continue;
    // The first sibling usually carries the group style itself, so the test begins with the one
    // after it; otherwise the loop would end before it touched a button.
    if (it != first && (s->style & kStyleGroup)) break;
    // Labels, edits and other buttons between the radio buttons are passed over; they end a group
    // just when they carry the group style.
    if (s->cls->control == ControlKind::kButton && (s->style & kButtonTypeMask) == kButtonAutoRadio)
      if (auto* b = qobject_cast<QAbstractButton*>(s->widget.data())) b->setChecked(*it == button);
  }
}

// The spacing inside a tab for bars whose tabs do not fit their width at the
// style's own (three tabs sharing 100 units).
class NarrowTabStyle : public QProxyStyle {
 public:
  // Reads the zoom at each call, so the one shared instance follows a zoom change: 2 units are 4
  // screen pixels at zoom 2. Other metrics go through to the style underneath.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return kSpace * Zoom();
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

 private:
  static constexpr int kSpace = 2;
};

// Tabs the size the forms ask for (about 20 units tall): the style's own tabs
// with the control font are half as tall again and cover what lies above.
class CompactTabBar : public QTabBar {
 public:
  explicit CompactTabBar(QWidget* parent) : QTabBar(parent) {}

  // Narrows the spacing once the tabs outgrow the width; a bar that fits
  // keeps the style's look.
  void FitWidth(int width) {
    // Narrowing goes one way: a bar once narrowed stays so, even if it is widened or loses tabs
    // later. An empty bar is left for a later call, when there are texts to measure.
    if (narrowed_ || count() == 0) return;
    const QFontMetrics metrics(font());
    const int margin = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
    int natural = 0;
    // Adds up the same widths tabSizeHint gives an unnarrowed bar, so the two formulas must change
    // together. The padding counts for both sides: 4 units make 16 screen pixels a tab at zoom 2.
    for (int i = 0; i < count(); ++i) natural += metrics.horizontalAdvance(tabText(i)) + margin + kPadding * 2 * Zoom();
    if (natural <= width) return;
    // One style for every narrowed bar, alive as long as the application.
    static NarrowTabStyle* const narrow = [] {
      auto* style = new NarrowTabStyle;
      // A widget does not take ownership of the style it is given, so the application object is
      // made its owner.
      style->setParent(qApp);
      return style;
    }();
    // Set before the style changes, because setStyle makes the bar measure its tabs again and
    // tabSizeHint must already use the narrow padding.
    narrowed_ = true;
    setStyle(narrow);
  }

 protected:
  QSize tabSizeHint(int index) const override {
    const int zoom = Zoom();
    const QFontMetrics metrics(font());
    // The style keeps its own margin inside a tab and clips the text to what is left.
    const int margin = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
    // A narrowed bar (the debugger's four tabs in 100 units) pads them less too.
    const int padding = narrowed_ ? kNarrowPadding : kPadding;
    return {metrics.horizontalAdvance(tabText(index)) + margin + padding * 2 * zoom, kHeight * zoom};
  }
  // The minimum equals the full hint, so the bar has no smaller size to squeeze a tab into.
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

 public:
  // A smaller font than the other controls', set on the bar itself so the
  // frame's control font does not reach it; again at each layout for the zoom.
  void ApplyFont() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(kFontSize * Zoom());
    // Layout comes here at each resize, show and font change of the frame; comparing first spares
    // the bar a new measurement when the size is unchanged.
    if (font() != f) setFont(f);
  }

 private:
  static constexpr int kHeight = 18;
  static constexpr int kPadding = 4;
  static constexpr int kNarrowPadding = 1;
  static constexpr int kFontSize = 10;
  bool narrowed_ = false;
};

// The tab control: a framed area with the tabs along one edge.
class TabFrame : public QWidget {
 public:
  // The bar is a child of the frame, which deletes it. CompactTabBar is kept by its own type
  // because Layout needs ApplyFont and FitWidth, which QTabBar lacks.
  TabFrame(bool bottom, QWidget* parent) : QWidget(parent), bar_(new CompactTabBar(this)), bottom_(bottom) {
    bar_->setShape(bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    bar_->setDrawBase(false);
    // Expanding tabs would be stretched over the bar's width instead of keeping the size from
    // tabSizeHint.
    bar_->setExpanding(false);
  }
  QTabBar* bar() const { return bar_; }
  // The order matters: FitWidth measures the texts in the font ApplyFont sets, and the height is
  // asked for once font and style are settled. Bottom tabs sit at the frame's lower edge, the
  // others at 0. It must run again whenever a tab is added, as HostTabInsert does.
  void Layout() {
    bar_->ApplyFont();
    bar_->FitWidth(width());
    int h = bar_->sizeHint().height();
    bar_->setGeometry(0, bottom_ ? height() - h : 0, width(), h);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Layout(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so both are
    // reduced to keep the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::Show) Layout();
    return QWidget::event(e);
  }

 private:
  CompactTabBar* bar_;
  bool bottom_;
};

// Rows whose texts the parent window supplies when they are shown.
class OwnerDataModel : public QAbstractTableModel {
 public:
  explicit OwnerDataModel(HostWindow list) : list_(list) {}
  // The table is flat: a valid parent is a cell, and cells have no children. Without this answer
  // the tree view would find the same rows again below each row.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
  }
  // Asks the parent window with a kMsgNotify each time the view wants a text, and keeps no copy.
  // The parent writes into the buffer on this stack frame, so the pointer is good just during the
  // call; a parent that writes nothing leaves an empty cell.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    WindowRecord* r = Find(list_);
    if (!r || !r->parent) return {};
    char16_t text[256] = {};
    HostListDisplayInfo info{{list_, r->id, kListGetDisplayInfo}, index.row(), index.column(), text, 256};
    Send(r->parent, kMsgNotify, r->id, reinterpret_cast<uintptr_t>(&info));
    // Ends the text even when the parent filled all 256 places, so at most 255 characters are
    // shown.
    text[255] = 0;
    return QString::fromUtf16(text);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(titles_.size()))
      return {};
    return titles_[static_cast<size_t>(section)];
  }
  bool InsertColumn(int index, const QString& title) {
    // An index past the end appends. HostListInsertColumn applies the same limit when it sets the
    // new column's width.
    index = std::clamp(index, 0, static_cast<int>(titles_.size()));
    // The begin and end calls must enclose the change to titles_: the view and its header learn of
    // the new column from them and keep their sections in step.
    beginInsertColumns(QModelIndex(), index, index);
    titles_.insert(titles_.begin() + index, title);
    endInsertColumns();
    return true;
  }
  // A reset makes the view forget its selection and current row, and the selection model does so
  // without a signal. The parent therefore gets no kListItemChanged and must select again if it
  // wants a row selected. A negative count becomes 0.
  void SetCount(int count) {
    beginResetModel();
    count_ = std::max(0, count);
    endResetModel();
  }
  int Count() const { return count_; }
  HostWindow list() const { return list_; }
  // As no text is cached, announcing the change is enough: the view asks data() again for the
  // row's cells if they are visible. A row outside the count is ignored.
  void RowChanged(int row) {
    if (row >= 0 && row < count_) emit dataChanged(index(row, 0), index(row, columnCount({}) - 1));
  }

 private:
  HostWindow list_;
  int count_ = 0;
  std::vector<QString> titles_;
};

class ListView : public QTreeView {
 public:
  explicit ListView(HostWindow list, QWidget* parent) : QTreeView(parent), model_(list) {
    setModel(&model_);
    setRootIsDecorated(false);
    // Lets the view take one row's height for all rows, so it need not ask the parent for the
    // texts of rows that are not shown just to measure them.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The last column would otherwise grow to fill the list, and HostListColumnWidth would not
    // give back the width that was set.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
  }
  OwnerDataModel& ownerData() { return model_; }

 protected:
  // A list given a tip query answers for its rows as other windows do: the
  // help event reaches the viewport, so its position is taken into the
  // list's own coordinates.
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      QHelpEvent mapped(QEvent::ToolTip, viewport()->mapTo(this, help->pos()), help->globalPos());
      if (ShowToolTip(model_.list(), &mapped)) return true;
    }
    return QTreeView::viewportEvent(event);
  }

 private:
  OwnerDataModel model_;
};

// 11 pixels at zoom 1, 22 at zoom 2. The size is fixed when the font is made; RezoomControl scales
// the fonts of existing controls.
QFont DefaultControlFont() {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(11 * Zoom());
  return f;
}

// Null for a handle with no record, a widget already deleted, or a widget of another class. The
// functions below rely on this to ignore calls meant for a different kind of control.
template <class T>
T* As(HostWindow w) {
  WindowRecord* r = Find(w);
  return r && r->widget ? qobject_cast<T*>(r->widget.data()) : nullptr;
}

// ListView declares no meta-object of its own, so qobject_cast cannot recognise it; the control
// kind in the record justifies the static cast instead. CreateControl must go on making a ListView
// for kList.
ListView* AsList(HostWindow w) {
  WindowRecord* r = Find(w);
  return r && r->cls->control == ControlKind::kList ? static_cast<ListView*>(r->widget.data()) : nullptr;
}
// TabFrame is recognised by the control kind too, and the widget is tested as well because bar()
// is called on it.
QTabBar* AsTabs(HostWindow w) {
  WindowRecord* r = Find(w);
  return r && r->cls->control == ControlKind::kTab && r->widget ? static_cast<TabFrame*>(r->widget.data())->bar()
                                                                : nullptr;
}

// Pen and key input made by the program, for controls: a press, the moves and
// the release go to the widget the press hit, as the desktop would send them.
QPointer<QWidget> g_penGrab;

void SyntheticPen(WindowRecord* r, uint32_t type, uintptr_t lparam) {
  HostPoint p = HostUnpackPoint(lparam);
  const int zoom = Zoom();
  // Takes the middle of the zoomed pixel: device position (10, 5) at zoom 2 becomes (21, 11).
  QPoint local(p.x * zoom + zoom / 2, p.y * zoom + zoom / 2);
  QWidget* target = g_penGrab;
  // A press always looks for a new target. A move or release without a recorded press, or whose
  // target has been deleted, is aimed at the widget under the position.
  if (type == kMsgPenDown || !target) {
    target = r->widget->childAt(local);
    if (!target) target = r->widget;
  }
  QPointF at = target->mapFrom(r->widget, QPointF(local));
  QPointF global = r->widget->mapToGlobal(QPointF(local));
  QEvent::Type qtType = type == kMsgPenDown ? QEvent::MouseButtonPress
                        : type == kMsgPenUp ? QEvent::MouseButtonRelease
                                            : QEvent::MouseMove;
  // Qt expects a move to name no button of its own but to list those held down, and a release to
  // list the button as no longer held.
  Qt::MouseButton button = type == kMsgPenMove ? Qt::NoButton : Qt::LeftButton;
  Qt::MouseButtons held = type == kMsgPenUp ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(qtType, at, at, global, button, held, Qt::NoModifier);
  // Recorded before the event goes out, so that pen input sent from within its handling already
  // finds the new state: the target after a press, none after a release.
  g_penGrab = type == kMsgPenUp ? nullptr : target;
  SendSynthetic(target, &event);
}

void SyntheticKey(WindowRecord* r, uint32_t type, uint32_t word) {
  // The focus may lie on a widget inside the control, such as the line edit of an editable combo
  // box; keys must go there to have an effect.
  QWidget* target = r->widget->focusWidget() ? r->widget->focusWidget() : r->widget.data();
  if (type == kMsgChar) {
    // Control characters act through their keys, not as text.
    if (word < 0x20 || word == 0x7F) return;
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(static_cast<char16_t>(word))));
    SendSynthetic(target, &event);
    return;
  }
  // This event carries no text, so a letter key types nothing by itself; the character comes with
  // the separate kMsgChar above.
  QKeyEvent event(type == kMsgKeyDown ? QEvent::KeyPress : QEvent::KeyRelease, QtKeyFromKey(word), Qt::NoModifier);
  SendSynthetic(target, &event);
}

}  // namespace

// Makes the widget for the record's control kind and connects its signals to messages for the
// parent. The handlers capture the handle, not the record, and look the record up when the signal
// comes, so they end quietly once the control has no record or no parent. Returns null for kNone,
// leaving the record as it was.
QWidget* CreateControl(WindowRecord* r, QWidget* parent) {
  const uint32_t style = r->style;
  const HostWindow h = r->handle;
  QWidget* w = nullptr;
  switch (r->cls->control) {
    case ControlKind::kButton: {
      QAbstractButton* b = nullptr;
      switch (style & kButtonTypeMask) {
        case kButtonAutoCheckBox: b = new QCheckBox(parent); break;
        case kButtonAutoRadio: {
          // Exclusive within its group (kStyleGroup), not within its parent.
          auto* radio = new QRadioButton(parent);
          radio->setAutoExclusive(false);
          b = radio;
          break;
        }
        default: {
          auto* push = new QPushButton(parent);
          push->setAutoDefault(false);
          push->setDefault((style & kButtonTypeMask) == kButtonDefault);
          b = push;
        }
      }
      b->setFocusPolicy(Qt::StrongFocus);
      // The group is settled before the parent hears of the click, so a handler that asks
      // HostButtonChecked sees the new state. Checking buttons from code does not emit clicked, so
      // CheckInGroup causes no further notices.
      QObject::connect(b, &QAbstractButton::clicked, [h] {
        CheckInGroup(h);
        Command(h, kButtonClicked);
      });
      w = b;
      break;
    }
    case ControlKind::kStatic: {
      auto* label = new QLabel(parent);
      switch (style & kStaticTypeMask) {
        case kStaticCentre: label->setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
        case kStaticRight: label->setAlignment(Qt::AlignRight | Qt::AlignTop); break;
        case kStaticIcon:
        case kStaticBitmap: label->setAlignment(Qt::AlignLeft | Qt::AlignTop); break;
        default: label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      }
      // The comparison relies on the values of the constants: text types must lie at or below
      // kStaticRight, icon and bitmap types above it.
      label->setWordWrap((style & kStaticTypeMask) <= kStaticRight);
      w = label;
      break;
    }
    case ControlKind::kEdit: {
      if (style & kEditMultiLine) {
        auto* e = new QPlainTextEdit(parent);
        e->setReadOnly(style & kEditReadOnly);
        if (!(style & kStyleBorder)) e->setFrameShape(QFrame::NoFrame);
        // Emitted for changes made by the program as well as by typing, so setting a text also
        // reports kEditChange. ApplyControlText skips equal texts for this reason.
        QObject::connect(e, &QPlainTextEdit::textChanged, [h] { Command(h, kEditChange); });
        w = e;
      } else {
        auto* e = new QLineEdit(parent);
        e->setReadOnly(style & kEditReadOnly);
        e->setFrame(style & kStyleBorder);
        QObject::connect(e, &QLineEdit::textChanged, [h] { Command(h, kEditChange); });
        w = e;
      }
      break;
    }
    case ControlKind::kCombo: {
      auto* c = new QComboBox(parent);
      c->setEditable((style & kComboTypeMask) == kComboDropDown);
      c->setMaxVisibleItems(8);
      // Emitted for a choice by the user, even of the item already selected, but not for
      // setCurrentIndex, so HostComboSelect sends no message.
      QObject::connect(c, &QComboBox::activated, [h] { Command(h, kComboSelChange); });
      w = c;
      break;
    }
    case ControlKind::kScrollBar: {
      auto* s = new QScrollBar((style & kScrollVertical) ? Qt::Vertical : Qt::Horizontal, parent);
      // The signal comes after the slider position has moved but before the value follows, so the
      // position is what the parent must be told. It is sent in the high 16 bits of the word; a
      // larger position has to be read as trackPosition from HostScrollGetInfo.
      QObject::connect(s, &QAbstractSlider::actionTriggered, [h, s](int action) {
        uint16_t code;
        switch (action) {
          case QAbstractSlider::SliderSingleStepSub: code = kScrollLineUp; break;
          case QAbstractSlider::SliderSingleStepAdd: code = kScrollLineDown; break;
          case QAbstractSlider::SliderPageStepSub: code = kScrollPageUp; break;
          case QAbstractSlider::SliderPageStepAdd: code = kScrollPageDown; break;
          case QAbstractSlider::SliderToMinimum: code = kScrollTop; break;
          case QAbstractSlider::SliderToMaximum: code = kScrollBottom; break;
          case QAbstractSlider::SliderMove: code = kScrollThumbTrack; break;
          default: return;
        }
        WindowRecord* r = Find(h);
        if (!r || !r->parent) return;
        BusyScope busy(s);
        Send(r->parent, kMsgVScroll, code | static_cast<uint32_t>(static_cast<uint16_t>(s->sliderPosition())) << 16,
             reinterpret_cast<uintptr_t>(h));
      });
      // Ends a drag: the moves before it were reported as kScrollThumbTrack, and this gives the
      // place where the thumb was let go.
      QObject::connect(s, &QAbstractSlider::sliderReleased, [h, s] {
        WindowRecord* r = Find(h);
        if (!r || !r->parent) return;
        BusyScope busy(s);
        Send(r->parent, kMsgVScroll,
             kScrollThumbPosition | static_cast<uint32_t>(static_cast<uint16_t>(s->sliderPosition())) << 16,
             reinterpret_cast<uintptr_t>(h));
      });
      w = s;
      break;
    }
    case ControlKind::kTab: {
      auto* frame = new TabFrame(style & kTabBottom, parent);
      QTabBar* bar = frame->bar();
      // Also emitted when code changes the current tab, which is why HostTabInsert and
      // HostTabSelect block the bar's signals.
      QObject::connect(bar, &QTabBar::currentChanged, [h, bar](int) {
        WindowRecord* r = Find(h);
        if (!r || !r->parent) return;
        BusyScope busy(bar);
        HostNotice notice{h, r->id, kTabSelChange};
        Send(r->parent, kMsgNotify, r->id, reinterpret_cast<uintptr_t>(&notice));
      });
      w = frame;
      break;
    }
    case ControlKind::kList: {
      auto* list = new ListView(h, parent);
      QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged,
                       [h, list](const QModelIndex& now, const QModelIndex& before) {
                         WindowRecord* r = Find(h);
                         if (!r || !r->parent) return;
                         BusyScope busy(list);
                         // One message covers both rows. Moving from row 2 to row 5 sends item 5
                         // with kListSelected as new and old state; the first selection has old
                         // state 0, and losing the current row sends item -1 with new state 0. The
                         // number of the row left behind is not sent.
                         HostListChange change{{h, r->id, kListItemChanged}, now.isValid() ? now.row() : -1,
                                               now.isValid() ? kListSelected : 0u,
                                               before.isValid() ? kListSelected : 0u};
                         Send(r->parent, kMsgNotify, r->id, reinterpret_cast<uintptr_t>(&change));
                       });
      w = list;
      break;
    }
    case ControlKind::kNone:
      return nullptr;
  }
  w->setFont(DefaultControlFont());
  w->setEnabled(true);
  // Must come before ApplyControlText, which finds the widget through the record. The signals are
  // connected by now, so a non-empty first text of an edit already runs its textChanged handler.
  r->widget = w;
  ApplyControlText(r);
  return w;
}

// Copies the record's text into the widget. Kinds that show no such text, such as lists, tabs and
// scroll bars, keep it in the record alone, where ControlText finds it.
void ApplyControlText(WindowRecord* r) {
  QWidget* w = r->widget;
  if (!w) return;
  const QString text = ToQt(r->text);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    // Setting a text would remove the label's picture, so a label showing one keeps it.
    if (l->pixmap().isNull()) l->setText(text);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // Setting an equal text would still move the cursor and drop the undo history.
    if (e->text() != text) e->setText(text);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    if (e->toPlainText() != text) e->setPlainText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable()) c->setEditText(text);
  }
}

// Where the user can change the text, the widget holds the current one and the record may be out
// of date, so the widget is asked first. Labels, other kinds and a record without a widget give
// the stored text.
std::u16string ControlText(WindowRecord* r) {
  QWidget* w = r->widget;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return FromQt(b->text());
  if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQt(e->text());
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return FromQt(e->toPlainText());
  if (auto* c = qobject_cast<QComboBox*>(w)) return FromQt(c->currentText());
  return r->text;
}

uintptr_t ControlDefault(WindowRecord* r, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (!r->widget) return 0;
  switch (type) {
    case kMsgSetFont:
      if (lparam) {
        r->widget->setFont(ControlFont(reinterpret_cast<const HostFont*>(lparam)));
        PlaceWidget(r);  // a combo box's height follows its font
      }
      return 0;
    case kMsgSetFocus:
    case kMsgKillFocus:
      if (r->cls->control == ControlKind::kEdit)
        Command(r->handle, type == kMsgSetFocus ? kEditSetFocus : kEditKillFocus);
      else if (r->cls->control == ControlKind::kCombo)
        Command(r->handle, type == kMsgSetFocus ? kComboSetFocus : kComboKillFocus);
      return 0;
    case kMsgPenDown:
    case kMsgPenMove:
    case kMsgPenUp:
    case kMsgKeyDown:
    case kMsgKeyUp: {
      const HostMessage* m = CurrentMessage();
      // The desktop's own event is replayed just when the message being handled is this very one.
      // A message for another window, with another type or with a changed lparam is played as
      // synthetic input instead, so a handler can alter a position and have it respected.
      if (m && m->input && m->window == r->handle && m->type == type && m->lparam == lparam) {
        ReplayInput(m->input);
      } else if (type >= kMsgPenMove) {
        SyntheticPen(r, type, lparam);
      } else {
        SyntheticKey(r, type, word);
      }
      return 0;
    }
    case kMsgChar:
      SyntheticKey(r, type, word);
      return 0;
    case kMsgPenHold:
    case kMsgWheel: {
      // The desktop's turn or right press goes to the control it was made
      // over (a list selects the row under a right press).
      const HostMessage* m = CurrentMessage();
      // There is no synthetic form of these two: a hold or wheel message made by the program does
      // nothing here.
      if (m && m->input && m->window == r->handle && m->type == type) ReplayInput(m->input);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace hostqt

using namespace hostqt;

// A push button ignores setChecked until it is checkable, and stays checkable from then on.
// Neither call emits clicked, so the parent is not told, and the other radio buttons of the group
// keep their state.
void HostButtonSetCheck(HostWindow button, bool checked) {
  if (auto* b = As<QAbstractButton>(button)) {
    b->setCheckable(true);
    b->setChecked(checked);
  }
}
bool HostButtonChecked(HostWindow button) {
  auto* b = As<QAbstractButton>(button);
  return b && b->isChecked();
}

void HostButtonSetDefault(HostWindow button, bool isDefault) {
  if (auto* b = As<QPushButton>(button)) b->setDefault(isDefault);
}

void HostControlSetTextColour(HostWindow control, uint32_t colour) {
  WindowRecord* r = Find(control);
  if (!r || !r->widget || r->cls->control == ControlKind::kNone) return;
  QPalette palette = r->widget->palette();
  // The colour is 0xRRGGBB, as HostGetSystemColour returns it; the top byte is replaced to make it
  // opaque.
  const QColor c = QColor::fromRgb(0xFF000000u | (colour & 0xFFFFFF));
  // Labels, edits and push buttons draw their text with different palette roles, so the three are
  // set together.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, c);
  r->widget->setPalette(palette);
}

// A null image changes nothing rather than clearing the picture. Once a picture is set,
// ApplyControlText no longer replaces it with text.
void HostStaticSetImage(HostWindow control, const HostSurface* image) {
  auto* l = As<QLabel>(control);
  if (!l || !image) return;
  const int zoom = Zoom();
  // The picture at one device pixel a pixel, for a later zoom change.
  l->setProperty("hostImage", image->image);
  l->setPixmap(QPixmap::fromImage(image->image.scaled(image->image.width() * zoom, image->image.height() * zoom)));
}

// Scales what was fixed in screen pixels when it was set. Fonts go from 22 to 33 pixels for zoom 2
// to 3, never below 1; a font sized in points has no pixel size and is left alone. The picture is
// scaled from the stored original, so repeated changes do not blur it.
void hostqt::RezoomControl(WindowRecord* r, int32_t from, int32_t to) {
  QWidget* w = r->widget;
  if (!w || from <= 0 || to <= 0) return;
  QFont f = w->font();
  if (f.pixelSize() > 0) {
    f.setPixelSize(std::max(1, f.pixelSize() * to / from));
    w->setFont(f);
  }
  if (auto* l = qobject_cast<QLabel*>(w)) {
    const QImage image = l->property("hostImage").value<QImage>();
    if (!image.isNull()) l->setPixmap(QPixmap::fromImage(image.scaled(image.width() * to, image.height() * to)));
  }
  if (r->cls->control == ControlKind::kList) {
    QHeaderView* header = static_cast<ListView*>(w)->header();
    // Multiplies before dividing: a column of 160 pixels at zoom 2 becomes 240 at zoom 3. A width
    // that is no multiple of the old zoom, as after a drag of the header, is rounded down.
    for (int i = 0; i < header->count(); ++i) header->resizeSection(i, header->sectionSize(i) * to / from);
  }
  w->updateGeometry();
}

// Works on single-line edits. A negative start removes the selection and a negative or too large
// end means the end of the text, so (0, -1) selects everything; with "hello", (1, 99) selects the
// four characters from the second on.
void HostEditSetSelection(HostWindow edit, int32_t start, int32_t end) {
  if (auto* e = As<QLineEdit>(edit)) {
    int length = static_cast<int>(e->text().size());
    if (start < 0) {
      e->deselect();
      return;
    }
    if (end < 0 || end > length) end = length;
    e->setSelection(start, end - start);
  }
}
// Zero or less brings back Qt's own default of 32767. A text already longer than the new limit is
// cut.
void HostEditSetLimit(HostWindow edit, int32_t limit) {
  if (auto* e = As<QLineEdit>(edit)) e->setMaxLength(limit > 0 ? limit : 32767);
}
void HostEditSetDigitsOnly(HostWindow edit, bool digitsOnly) {
  auto* e = As<QLineEdit>(edit);
  if (!e) return;
  if (!digitsOnly) {
    e->setValidator(nullptr);
    return;
  }
  // The pattern also matches the empty text, so the user can clear the field.
  static const QRegularExpression kDigits(QStringLiteral("[0-9]*"));
  e->setValidator(new QRegularExpressionValidator(kDigits, e));
}
// Line numbers count from 1 and those outside the text are skipped. The new marks replace the
// earlier ones, so an empty list clears them. The cursor goes to the first valid line in the order
// given, which need not be the topmost.
void HostEditMarkLines(HostWindow edit, const std::vector<int32_t>& lines) {
  auto* e = As<QPlainTextEdit>(edit);
  if (!e) return;
  QList<QTextEdit::ExtraSelection> marks;
  const QColor wrong(255, 214, 214);
  for (int32_t line : lines) {
    const QTextBlock block = e->document()->findBlockByNumber(line - 1);
    if (!block.isValid()) continue;
    QTextEdit::ExtraSelection mark;
    mark.format.setBackground(wrong);
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    mark.cursor = QTextCursor(block);
    marks.append(mark);
  }
  e->setExtraSelections(marks);
  if (!marks.isEmpty()) {
    e->setTextCursor(marks.first().cursor);
    e->ensureCursorVisible();
  }
}
int32_t HostEditLimit(HostWindow edit) {
  auto* e = As<QLineEdit>(edit);
  return e ? e->maxLength() : 0;
}

int32_t HostComboAdd(HostWindow combo, const char16_t* text, uint32_t data) {
  auto* c = As<QComboBox>(combo);
  if (!c || !text) return -1;
  QSignalBlocker quiet(c);
  c->addItem(QString::fromUtf16(text), QVariant::fromValue(data));
  // Qt makes the first item added to an empty combo box current. For a list-only box this is
  // undone, so nothing is selected until the user or HostComboSelect chooses.
  if (!c->isEditable() && c->count() == 1) c->setCurrentIndex(-1);
  return c->count() - 1;
}
void HostComboReset(HostWindow combo) {
  if (auto* c = As<QComboBox>(combo)) c->clear();
}
int32_t HostComboCount(HostWindow combo) {
  auto* c = As<QComboBox>(combo);
  return c ? c->count() : 0;
}
int32_t HostComboSelection(HostWindow combo) {
  auto* c = As<QComboBox>(combo);
  return c ? c->currentIndex() : -1;
}
bool HostComboSelect(HostWindow combo, int32_t index) {
  auto* c = As<QComboBox>(combo);
  // An index of -1 is allowed and clears the selection.
  if (!c || index < -1 || index >= c->count()) return false;
  c->setCurrentIndex(index);
  return true;
}
bool HostComboSetTop(HostWindow combo, int32_t index) {
  auto* c = As<QComboBox>(combo);
  return c && index >= 0 && index < c->count();
}
// 0 also stands for an index out of range, so a caller that stores 0 as data cannot tell the two
// apart.
uint32_t HostComboData(HostWindow combo, int32_t index) {
  auto* c = As<QComboBox>(combo);
  return c && index >= 0 && index < c->count() ? c->itemData(index).toUInt() : 0;
}

void HostScrollSetInfo(HostWindow bar, const HostScrollInfo& info) {
  auto* s = As<QScrollBar>(bar);
  if (!s) return;
  // The parent set these values itself and must not receive them back as scrolling.
  QSignalBlocker quiet(s);
  const int page = std::max(1, info.page);
  // The range covers the thumb's top positions: maximum - page + 1 at most.
  s->setRange(info.minimum, std::max(info.minimum, info.maximum - page + 1));
  s->setPageStep(page);
  s->setSingleStep(1);
  // Comes after setRange, because the value is limited to the range in force. With minimum 0,
  // maximum 99 and page 10 the range is 0 to 90, so position 95 ends up as 90.
  s->setValue(info.position);
}
bool HostScrollGetInfo(HostWindow bar, HostScrollInfo* info) {
  auto* s = As<QScrollBar>(bar);
  if (!s || !info) return false;
  info->minimum = s->minimum();
  info->page = s->pageStep();
  // Reverses the calculation in HostScrollSetInfo: 90 + 10 - 1 gives 99 again. This holds while
  // the page is no longer than the whole range.
  info->maximum = s->maximum() + s->pageStep() - 1;
  info->position = s->value();
  info->trackPosition = s->sliderPosition();
  return true;
}

HostColour HostGetSystemColour(HostSystemColour which) {
  // The palette belongs to the application object, so the host is started before it is read.
  HostStart();
  const QPalette palette = QApplication::palette();
  QColor c;
  switch (which) {
    case HostSystemColour::kWindow: c = palette.color(QPalette::Active, QPalette::Base); break;
    case HostSystemColour::kWindowText: c = palette.color(QPalette::Active, QPalette::Text); break;
    case HostSystemColour::kHighlight: c = palette.color(QPalette::Active, QPalette::Highlight); break;
    case HostSystemColour::kHighlightText: c = palette.color(QPalette::Active, QPalette::HighlightedText); break;
    case HostSystemColour::kWindowFrame: c = palette.color(QPalette::Active, QPalette::WindowText); break;
    case HostSystemColour::kButtonFace: c = palette.color(QPalette::Active, QPalette::Button); break;
    case HostSystemColour::kButtonText: c = palette.color(QPalette::Active, QPalette::ButtonText); break;
    case HostSystemColour::kDarkShadow: c = palette.color(QPalette::Active, QPalette::Shadow); break;
  }
  return static_cast<HostColour>(c.rgb() & 0xFFFFFF);
}

int32_t HostScrollBarWidth() { return 11; }

int32_t HostTabInsert(HostWindow tabs, int32_t index, const char16_t* text, uint32_t data) {
  QTabBar* bar = AsTabs(tabs);
  if (!bar || !text) return -1;
  // The first tab inserted becomes current, which would otherwise reach the parent as
  // kTabSelChange.
  QSignalBlocker quiet(bar);
  int at = bar->insertTab(index, QString::fromUtf16(text));
  bar->setTabData(at, QVariant::fromValue(data));
  // The new tab may outgrow the width, and Layout is what narrows the bar then. The cast holds
  // because the TabFrame constructor makes the bar its own child.
  static_cast<TabFrame*>(bar->parentWidget())->Layout();
  return at;
}
int32_t HostTabCount(HostWindow tabs) {
  QTabBar* bar = AsTabs(tabs);
  return bar ? bar->count() : 0;
}
int32_t HostTabSelection(HostWindow tabs) {
  QTabBar* bar = AsTabs(tabs);
  return bar ? bar->currentIndex() : -1;
}
bool HostTabSelect(HostWindow tabs, int32_t index) {
  QTabBar* bar = AsTabs(tabs);
  if (!bar || index < 0 || index >= bar->count()) return false;
  // Selecting from the program does not report, as on the handheld.
  QSignalBlocker quiet(bar);
  bar->setCurrentIndex(index);
  return true;
}
uint32_t HostTabData(HostWindow tabs, int32_t index) {
  QTabBar* bar = AsTabs(tabs);
  return bar && index >= 0 && index < bar->count() ? bar->tabData(index).toUInt() : 0;
}
bool hostqt::TabRect(HostWindow tabs, int32_t index, HostRect* out) {
  QTabBar* bar = AsTabs(tabs);
  if (!bar || !out || index < 0 || index >= bar->count()) return false;
  // The rectangle is moved from the bar's coordinates into the frame's, which differ for tabs at
  // the bottom. Since right() and bottom() name the last pixel inside, 1 is added before dividing:
  // a right() of 59 at zoom 2 gives 30.
  const QRect r = bar->tabRect(index).translated(bar->pos());
  const int zoom = Zoom();
  *out = {r.left() / zoom, r.top() / zoom, (r.right() + 1) / zoom, (r.bottom() + 1) / zoom};
  return true;
}

bool HostListInsertColumn(HostWindow list, int32_t index, int32_t width, const char16_t* title) {
  ListView* l = AsList(list);
  if (!l || index < 0) {
    HostSetLastError(kHostErrorInvalidParameter);
    return false;
  }
  l->ownerData().InsertColumn(index, QString::fromUtf16(title ? title : u""));
  // An index past the end was appended by InsertColumn, so the width goes to the last column:
  // index 9 in a list of two columns resizes column 2.
  l->header()->resizeSection(std::min(index, l->ownerData().columnCount({}) - 1), width * Zoom());
  return true;
}
int32_t HostListColumnCount(HostWindow list) {
  ListView* l = AsList(list);
  return l ? l->ownerData().columnCount({}) : 0;
}
int32_t HostListColumnWidth(HostWindow list, int32_t index) {
  ListView* l = AsList(list);
  if (!l || index < 0 || index >= l->ownerData().columnCount({})) return -1;
  return l->header()->sectionSize(index) / Zoom();
}
std::u16string HostListColumnTitle(HostWindow list, int32_t index) {
  ListView* l = AsList(list);
  if (!l || index < 0 || index >= l->ownerData().columnCount({})) return {};
  const QString title = l->ownerData().headerData(index, Qt::Horizontal, Qt::DisplayRole).toString();
  return std::u16string(reinterpret_cast<const char16_t*>(title.utf16()), static_cast<size_t>(title.size()));
}
void HostListSetCount(HostWindow list, int32_t count) {
  if (ListView* l = AsList(list)) l->ownerData().SetCount(count);
}
int32_t HostListCount(HostWindow list) {
  ListView* l = AsList(list);
  return l ? l->ownerData().Count() : 0;
}
int32_t HostListSelection(HostWindow list) {
  ListView* l = AsList(list);
  if (!l) return -1;
  QModelIndexList rows = l->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}
bool HostListSelect(HostWindow list, int32_t item) {
  ListView* l = AsList(list);
  if (!l || item < 0 || item >= l->ownerData().Count()) return false;
  QModelIndex index = l->ownerData().index(item, 0);
  // Unlike HostTabSelect this is not silent: when the current row changes, the parent gets
  // kListItemChanged, and it gets it before the focus moves to the list.
  l->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  HostSetFocus(list);
  return true;
}
bool HostListEnsureVisible(HostWindow list, int32_t item) {
  ListView* l = AsList(list);
  if (!l || item < 0 || item >= l->ownerData().Count()) return false;
  l->scrollTo(l->ownerData().index(item, 0));
  return true;
}
void HostListRedrawItem(HostWindow list, int32_t item) {
  if (ListView* l = AsList(list)) l->ownerData().RowChanged(item);
}
bool HostListItemRect(HostWindow list, int32_t item, HostRect* rect) {
  ListView* l = AsList(list);
  if (!l || item < 0 || item >= l->ownerData().Count()) return false;
  QRect row = l->visualRect(l->model()->index(item, 0));
  // Empty when the list has no column yet, as there is then no cell to measure.
  if (row.isEmpty()) return false;
  // The whole row across every column, in the list's client coordinates.
  row.setLeft(0);
  row.setRight(l->viewport()->width() - 1);
  // The viewport begins below the header, so its coordinates are shifted into those of the list.
  row.moveTopLeft(l->viewport()->mapTo(l, row.topLeft()));
  // Left and top are rounded down, right and bottom up, so the result covers the row completely: a
  // bottom() of 40 at zoom 2 gives 21, not 20.
  const int zoom = Zoom();
  *rect = {row.left() / zoom, row.top() / zoom, (row.right() + 1 + zoom - 1) / zoom, (row.bottom() + 1 + zoom - 1) / zoom};
  return true;
}

int32_t HostListItemAt(HostWindow list, int32_t x, int32_t y) {
  ListView* l = AsList(list);
  if (!l) return -1;
  const int zoom = Zoom();
  // Uses the middle of the zoomed pixel as SyntheticPen does, so a click and this question agree
  // on the row. A position below the last row gives -1.
  QPoint at = l->viewport()->mapFrom(l, QPoint(x * zoom + zoom / 2, y * zoom + zoom / 2));
  QModelIndex index = l->indexAt(at);
  return index.isValid() ? index.row() : -1;
}
