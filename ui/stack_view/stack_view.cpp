/*
 * Shows the stack levels or the storage registers in one table, with a tab frame choosing between
 * them. The widget factory makes the pane, frame and tabs, so StackViewInstall has to run first;
 * when the form is loaded, FormLoaded selects the remembered tab and gives the table a cell
 * painter. Switching pages later only swaps that painter. The painters ask for a cell's text each
 * time they draw it, so no text is kept here, while g_page outlives the pane.
 */
#include "ui/stack_view/stack_view.h"

#include "engine/notifier.h"
#include "engine/calc_state.h"
#include "engine/number_format.h"
#include "host/controls.h"
#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "ui/display/display.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/draw/text.h"
#include "ui/tables/scroll_table.h"
#include "ui/tables/simple_table.h"
#include "ui/widgets/screen_form.h"
#include "ui/widgets/widget_events.h"
#include "ui/widgets/widget_factory.h"

namespace {

constexpr int kChannelCommands = 8;
constexpr uint32_t kCommandOk = 1;
constexpr uint16_t kFormCalculator = 2000;
constexpr int kLineClass = 3;
constexpr size_t kMaxCellText = 63;
constexpr int32_t kStackRows = 8;  // rows 8 and 9 of the stack page stay empty
constexpr int32_t kXRow = 7;       // X, at the foot of the first column
constexpr uint8_t kCellFont = 6;   // the table's

StackViewHooks g_hooks;
int32_t g_page = 0;

void OpenCalculator() {
  if (g_hooks.openForm) g_hooks.openForm(kFormCalculator);
}

std::u16string Cell(std::u16string label, const std::u16string& value) {
  label += u": ";
  label += value;
  if (label.size() > kMaxCellText) label.resize(kMaxCellText);
  return label;
}

// n must be 0 to 99: 7 gives "07", 15 gives "15".
std::u16string TwoDigits(int32_t n) {
  return {static_cast<char16_t>(u'0' + n / 10), static_cast<char16_t>(u'0' + n % 10)};
}

void DrawCell(const std::u16string& text, const Rect& cell) {
  eraseRect(cell);
  if (!text.empty()) drawTextInRect(text.c_str(), static_cast<uint32_t>(text.size()), cell, 0);
}

// X's cell and, for a number too long for it, the rows under it.
void StackPainter(int32_t row, int32_t column, const Rect& cell, const Rect&) {
  if (column != 0 || row < kXRow) {
    DrawCell(stackCellText(row, column), cell);
    return;
  }
  const std::vector<std::u16string> lines = stackXLines(RectWidth(cell));
  const size_t line = static_cast<size_t>(row - kXRow);
  if (line == 0 || line >= lines.size()) {
    DrawCell(line < lines.size() ? lines[line] : u"", cell);
    return;
  }
  // The rest goes under the value, after the label's width.
  const int32_t indent = textWidth(u" X: ", 4);
  eraseRect(Rect{cell.left, cell.top, cell.left + indent, cell.bottom});
  DrawCell(lines[line], Rect{cell.left + indent, cell.top, cell.right, cell.bottom});
}

void RegisterPainter(int32_t row, int32_t column, const Rect& cell, const Rect&) {
  DrawCell(registerCellText(row, column), cell);
}

SimpleTable* TableOf(Pane* pane) {
  Widget* t = pane ? findChild(pane, FourCC("Tabl"), kStackViewTable) : nullptr;
  return static_cast<SimpleTable*>(t);
}

NativeWidget* FrameOf(Pane* pane) {
  return static_cast<NativeWidget*>(pane ? findChild(pane, FourCC("Fram"), kStackViewFrame) : nullptr);
}

void ShowFolder(Pane* pane, uint32_t folderId) {
  if (folderId == kStackViewStackFolder) showStackPage(pane);
  if (folderId == kStackViewRegisterFolder) showRegisterPage(pane);
}

uint32_t StackViewHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result);
// Ends the registration FormLoaded made, so that the command channel keeps no pointer to a
// destroyed pane.
void StackViewTearDown(Widget* w) { NotifyUnregister(kChannelCommands, w); }

// The two hooks are passed by address, not by value, so functions that StackViewSetHooks stores
// after this object is built can still be reached through it.
ScreenForm g_screen{ScreenFormParts{.tag = FourCC("StkF"),
                                    .handleEvent = StackViewHandleEvent,
                                    .tearDown = StackViewTearDown,
                                    .setMenuBar = &g_hooks.setMenuBar,
                                    .setDoneButton = &g_hooks.setDoneButton,
                                    .menuBar = kStackViewMenuBar}};

int OnCommand(void*, int, uint32_t command) {
  if (command != kCommandOk) return 0;
  OpenCalculator();
  return 1;
}

void FormLoaded(Pane* pane) {
  // The table was built before the frame that holds the tabs; it goes on
  // top so the frame never covers it or takes its pen.
  if (SimpleTable* table = TableOf(pane)) HostBringToFront(table->window);
  // Selecting a tab from code sends no selection notice, so the page's painter has to be set here
  // as well.
  selectTab(FrameOf(pane), g_page);
  if (g_page == 0)
    showStackPage(pane);
  else
    showRegisterPage(pane);
  NotifyRegister(kChannelCommands, pane, OnCommand);
}

uint32_t StackViewHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* pane = static_cast<Pane*>(w);
  switch (event.type) {
    case kEvNotify: {
      const auto* notice = reinterpret_cast<const HostNotice*>(event.lparam);
      NativeWidget* frame = FrameOf(pane);
      if (!notice || !frame || notice->code != kTabSelChange) return 0;
      // The page is chosen by the folder id that MakeFolder stored with the tab, not by the tab's
      // position.
      ShowFolder(pane, HostTabData(frame->window, HostTabSelection(frame->window)));
      return 1;
    }
    case kEvButtonClicked:
      ShowFolder(pane, event.word & 0xFFFF);
      return 1;
    case kEvDisplayTapped:
      OpenCalculator();
      return 1;
    case kEvKeyDown:
      // A desktop's keys for leaving a view: either answers like the OK.
      if (event.word != kKeyEscape && event.word != kKeyReturn) return kPaneOps.handleEvent(w, event, result);
      OpenCalculator();
      return 1;
    case kEvSettingChange:
    case kEvForward:
      return forwardToParent(w, event, result);
    case kEvFormLoaded:
      FormLoaded(pane);
      return 1;
    case kEvFormOpened:
      // Opened, or on screen again after a dialog: its bar and OK again.
      if (event.word & 0xFFFF) g_screen.ShowBar();
      return 1;
    default:
      return kPaneOps.handleEvent(w, event, result);
  }
}

Widget* MakeStackView(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                      const char16_t* caption, Status* status) {
  return createStackView(parent, id, bounds, style, extra, caption, status);
}

Widget* MakeFrame(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                  const char16_t* caption, Status* status) {
  return newNativeWidget(parent, tag, id, bounds, style, extra, caption, status);
}

// A folder is a tab of its frame: the tab carries its text and, as item
// data, its id, at the place the frame's child count gives.
Widget* MakeFolder(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t, uint32_t,
                   const char16_t* caption, Status* status) {
  // Taken before the folder is made, so it counts earlier children only: 0 for a frame's first
  // folder. FormLoaded selects the tab by g_page, so the stack folder has to come first and the
  // register folder second.
  const int32_t at = parent ? parent->childCount : 0;
  Widget* folder = newWidget(parent, tag, id, bounds, status);
  if (!folder || *status != ERR_NONE) return folder;
  if (parent && parent->ops->nativeWindow(parent))
    HostTabInsert(parent->ops->nativeWindow(parent), at, caption ? caption : u"", id);
  return folder;
}

}  // namespace

void StackViewSetHooks(const StackViewHooks& hooks) { g_hooks = hooks; }

void StackViewInstall() {
  DisplayInstallClass();
  TablesInstall();
  WidgetSetFactory(FourCC("StkF"), MakeStackView);
  WidgetSetFactory(FourCC("Fram"), MakeFrame);
  WidgetSetFactory(FourCC("Fold"), MakeFolder);
}

Pane* createStackView(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                      const char16_t* caption, Status* status) {
  Pane* pane = g_screen.MakePane(parent, id, bounds, style, extra, caption, status);
  if (pane && *status == ERR_NONE) g_screen.ShowBar();
  return pane;
}

// The page is remembered even when the table is not found, and FormLoaded uses it at the next
// opening.
void showStackPage(Pane* pane) {
  g_page = 0;
  if (SimpleTable* table = TableOf(pane)) setCellPainter(table, StackPainter);
}

void showRegisterPage(Pane* pane) {
  g_page = 1;
  if (SimpleTable* table = TableOf(pane)) setCellPainter(table, RegisterPainter);
}

bool selectTab(NativeWidget* frame, int32_t index) { return frame && HostTabSelect(frame->window, index); }

int32_t stackViewPage() { return g_page; }
void setStackViewPage(int32_t page) { g_page = page == 0 ? 0 : 1; }

std::u16string stackCellText(int32_t row, int32_t column) {
  if (row < 0 || row >= kStackRows) return u"";
  // Levels climb from the foot of each column: column 0 runs from 7 in row 0 down to 0 (X) in row
  // 7, column 1 from 15 down to 8. The named labels start with a space so that they have as many
  // characters as the two-digit ones.
  const int32_t level = column * 8 + 7 - row;
  static const char16_t* const kNamed[] = {u" X", u" Y", u" Z", u" T"};
  const std::u16string label = level < 4 ? std::u16string(kNamed[level]) : TwoDigits(level);
  return Cell(label, FormatLevel(level, kLineClass));
}

std::u16string registerCellText(int32_t row, int32_t column) {
  // Registers run down the columns, ten to each: row 3 of column 1 is R13.
  const int32_t index = row + column * 10;
  return Cell(u"R" + TwoDigits(index), FormatRegister(index, kLineClass));
}

std::vector<std::u16string> stackXLines(int32_t width) {
  const std::u16string text = stackCellText(kXRow, 0);
  // The label and the digits must be measured in the font the table draws with; the caller's font
  // is put back before returning.
  const uint8_t previous = setFont(kCellFont);
  const int32_t indent = textWidth(u" X: ", 4);
  const size_t valueStart = text.find(u": ") + 2;
  std::vector<std::u16string> lines;
  size_t start = 0;
  const size_t lastLine = static_cast<size_t>(10 - kXRow) - 1;  // rows 7, 8 and 9
  while (start < text.size()) {
    const std::u16string rest = text.substr(start);
    // The first line has the whole cell; later ones lose the label's width, because StackPainter
    // indents them by it.
    int32_t room = lines.empty() ? width : width - indent;
    uint32_t count = static_cast<uint32_t>(rest.size());
    fitText(rest.c_str(), &room, &count);
    // The third line takes everything left, as there is no row below it. A count of 0 also ends
    // here, since cutting off nothing would loop for ever.
    if (count >= rest.size() || lines.size() == lastLine || count == 0) {
      lines.push_back(rest);
      break;
    }
    // Break before the exponent or after a separator, where the number
    // reads on naturally, when the line holds one.
    size_t cut = count;
    // i is the length the line would get, so rest[i] opens the next line; it is in range because
    // count is below rest.size() here. For " X: 1.234567e12" with 13 characters fitting, i steps
    // from 13 to 12, where rest[12] is the e: the line becomes " X: 1.234567" and "e12" follows.
    // When no such place is found, cut stays at count.
    for (size_t i = count; i > 1; --i) {
      const char16_t c = rest[i - 1];
      if (start + i - 1 < valueStart) break;
      if (rest[i] == u'e' || rest[i] == u'E' || c == CalcGetThousandsSeparator() || c == CalcGetDecimalSeparator()) {
        cut = i;
        break;
      }
    }
    lines.push_back(rest.substr(0, cut));
    start += cut;
  }
  setFont(previous);
  return lines;
}
