#include "ui/program_list/assign_button.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/operations.h"
#include "host/message_loop.h"
#include "platform/resources.h"
#include "resources/records.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/dialog_pane.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/draw/text.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/widgets/geometry.h"
#include "ui/widgets/widget_events.h"
#include "ui/widgets/window_handlers.h"

namespace {

constexpr uint16_t kDialogAssign = 5500;
constexpr uint16_t kArea = 5503;
constexpr uint16_t kOk = 5504;
constexpr uint16_t kCancel = 5505;
constexpr uint16_t kNoButton = 5506;
constexpr uint16_t kBuiltInKeypad = 1000;
constexpr uint8_t kOpF = 91;
constexpr uint8_t kOpG = 92;
constexpr uint8_t kLabelFont = 6;
constexpr uint8_t kLabelGlyphs = 3;
constexpr uint8_t kSmallFont = 2;
constexpr char16_t kAreaClass[] = u"AssignKeys";

struct MiniKey {
  Rect rect;         // logical units in the area
  int row = 0, column = 0;  // its grid cell; 0 for none
  uint8_t op = 0;    // unshifted operation
  uint32_t labels = 0;  // kKeyShowsF | kKeyShowsG of keypad 1000
};

struct Assign {
  std::vector<MiniKey> keys;
  int row = 0, column = 0;  // the chosen cell; 0 while none
  uint8_t level = kLevelUnshifted;
  HostWindow area = nullptr;
};
Assign* g_assign = nullptr;

bool Chosen(const Assign& a) { return a.row && a.column; }
uint8_t PositionOf(const Assign& a) {
  return Chosen(a) ? static_cast<uint8_t>(a.level | a.column << 3 | a.row) : 0;
}

// The grid cell of key index k of keypad 1000 (f and g are shift toggles:
// never a cell of their own here).
void CellOfKey(int k, int* row, int* column) {
  *row = *column = 0;
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c)
      if (const ButtonCell* cell = ButtonCellAt(r, c); cell && cell->key == k) {
        *row = r;
        *column = c;
      }
}

// The keys of keypad 1000 scaled into the area, keeping their proportions.
void Layout(Assign* a, const Rect& area) {
  a->keys.clear();
  const auto* keypad = ResourceGet<KeypadRecord>(kBuiltInKeypad);
  if (!keypad) return;
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (uint32_t i = 0; i < keypad->keyCount; ++i) {
    const KeyRecord& k = keypad->keys[i];
    left = std::min<int32_t>(left, k.x);
    top = std::min<int32_t>(top, k.y);
    right = std::max<int32_t>(right, k.x + k.width);
    bottom = std::max<int32_t>(bottom, k.y + k.height);
  }
  if (right > left && bottom > top) {
    const double factor = std::min(static_cast<double>(RectWidth(area)) / (right - left),
                                   static_cast<double>(RectHeight(area)) / (bottom - top));
    for (uint32_t i = 0; i < keypad->keyCount; ++i) {
      const KeyRecord& k = keypad->keys[i];
      MiniKey m;
      const auto x = static_cast<int32_t>((k.x - left) * factor), y = static_cast<int32_t>((k.y - top) * factor);
      m.rect = {area.left + x, area.top + y, area.left + x + static_cast<int32_t>(k.width * factor),
                area.top + y + static_cast<int32_t>(k.height * factor)};
      CellOfKey(static_cast<int>(i), &m.row, &m.column);
      m.op = k.ops[0];
      m.labels = k.labels;
      a->keys.push_back(m);
    }
  }
  ResourceRelease(keypad);
}

bool Inverted(const Assign& a, const MiniKey& k) {
  if (!Chosen(a)) return false;
  if (k.row == a.row && k.column == a.column) return true;
  return (k.op == kOpF && a.level == kLevelF) || (k.op == kOpG && a.level == kLevelG);
}

void Paint(HostWindow window) {
  beginPaint(window);
  HostRect client{};
  HostClientRect(window, &client);
  setBackColour(MakeColour(255, 255, 255));
  setForeColour(MakeColour(0, 0, 0));
  setTextColour(MakeColour(0, 0, 0));
  eraseRect(FromDeviceRect(client));
  if (g_assign) {
    for (const MiniKey& k : g_assign->keys) {
      frameRect(k.rect);
      const std::u16string label = OperationLabel(k.op);
      // The miniature's keys are small: a label too wide for its key takes
      // the smaller bitmap face rather than losing letters.
      const uint8_t font =
          labelWidth(kLabelFont, kLabelGlyphs, label.c_str()) <= RectWidth(k.rect) - 2 * OnePixel() ? kLabelFont
                                                                                                     : kSmallFont;
      // A tall key (ENTER) stacks its letters, as on the keypad.
      if (2 * RectHeight(k.rect) > 3 * RectWidth(k.rect))
        drawStackedLabel(kSmallFont, kLabelGlyphs, label.c_str(), k.rect);
      else
        drawLabel(font, kLabelGlyphs, label.c_str(), k.rect);
      if (Inverted(*g_assign, k)) invertRect(k.rect);
    }
  }
  endPaint(window);
}

// A level the chosen key shows no label for falls back to unshifted.
void FitLevel(Assign* a) {
  for (const MiniKey& k : a->keys) {
    if (k.row != a->row || k.column != a->column) continue;
    if (a->level == kLevelF && !(k.labels & kKeyShowsF)) a->level = kLevelUnshifted;
    if (a->level == kLevelG && !(k.labels & kKeyShowsG)) a->level = kLevelUnshifted;
    return;
  }
}

void Tap(Assign* a, int32_t x, int32_t y) {
  const MiniKey* hit = nullptr;
  for (const MiniKey& k : a->keys)
    if (x >= k.rect.left && x < k.rect.right && y >= k.rect.top && y < k.rect.bottom) {
      hit = &k;
      break;
    }
  if (!hit) return;
  const bool chosen = Chosen(*a);
  if (hit->op == kOpF || hit->op == kOpG) {
    const uint8_t shift = hit->op == kOpF ? kLevelF : kLevelG;
    a->level = chosen && a->level == shift ? kLevelUnshifted : shift;
    if (!chosen) {
      a->row = 3;  // "5"
      a->column = 3;
    }
  } else if (hit->row && hit->column) {
    a->row = hit->row;
    a->column = hit->column;
  } else {
    return;
  }
  FitLevel(a);
  HostInvalidate(a->area, nullptr, false);
}

uintptr_t AreaProc(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  switch (type) {
    case kMsgPaint:
      Paint(window);
      return 0;
    case kMsgPenDown:
      if (g_assign) {
        const HostPoint p = HostUnpackPoint(lparam);
        Tap(g_assign, DeviceToLogical(p.x), DeviceToLogical(p.y));
      }
      return 0;
    case kMsgEraseBackground:
      return 1;
    default:
      return HostDefaultProc(window, type, word, lparam);
  }
}

uint32_t AssignHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  dialogPaneBinding(w, event, result);
  switch (event.type) {
    case kEvDialogInit:
      if (g_assign) {
        g_assign->area = HostChildById(event.window, kArea);
        HostRect r{};
        if (g_assign->area) HostClientRect(g_assign->area, &r);
        Layout(g_assign, FromDeviceRect(r));
      }
      return 0;
    case kEvButtonClicked:
      if (event.word == kOk || event.word == kCancel || event.word == kNoButton) {
        DialogEnd(event.window, static_cast<int32_t>(event.word));
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

const WidgetOps& AssignPaneOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = DialogPaneOps();
    o.handleEvent = AssignHandleEvent;
    return o;
  }();
  return ops;
}

}  // namespace

bool AssignButton(HostWindow owner, uint8_t current, uint8_t* chosen) {
  // Registered once; later calls only find the name taken.
  HostRegisterClass(kAreaClass, AreaProc, 0, false);
  Assign state;
  state.row = PositionRow(current);
  state.column = PositionColumn(current);
  if (!ButtonCellAt(state.row, state.column)) state.row = state.column = 0;
  if (Chosen(state)) state.level = PositionLevel(current) == 0xC0 ? kLevelUnshifted : PositionLevel(current);

  auto* pane = static_cast<DialogPane*>(WidgetAlloc(sizeof(DialogPane)));
  if (!pane) return false;
  const Rect none{};
  if (initDialogPane(pane, &AssignPaneOps(), kDialogAssign, &none) != ERR_NONE) {
    pane->ops->destroy(pane, 1);
    return false;
  }
  Assign* previous = g_assign;
  g_assign = &state;
  const int32_t end = DialogRun(kDialogAssign, owner, pane);
  g_assign = previous;
  pane->ops->destroy(pane, 1);
  if (end == kOk) {
    *chosen = PositionOf(state);
    return true;
  }
  if (end == kNoButton) {
    *chosen = 0;
    return true;
  }
  return false;
}

bool AssignButtonKeyCentreForTesting(uint8_t op, HostPoint* at) {
  if (!g_assign) return false;
  for (const MiniKey& k : g_assign->keys)
    if (k.op == op) {
      *at = {LogicalToDevice((k.rect.left + k.rect.right) / 2), LogicalToDevice((k.rect.top + k.rect.bottom) / 2)};
      return true;
    }
  return false;
}
