/*
 * Turns form and layout records into trees of widgets. buildForm and buildLayout walk their
 * records and hand each one to createWidget or createComponent, which choose by tag between a
 * plugged-in maker and the general constructors of the widget model. The plugged makers sit in one
 * shared Factory and must be set before a record naming their tag is built, or that build stops
 * with ERR_CLASS_NOT_AVAILABLE.
 */
#include "ui/widgets/widget_factory.h"

#include <iterator>

#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "platform/resources.h"

namespace {

constexpr uint32_t kPluggedTags[] = {FourCC("Tabl"), FourCC("SLst"), FourCC("StkF"), FourCC("Fram"), FourCC("Fold"),
                                     FourCC("PREF"), FourCC("sDSP"), FourCC("sKEY"), FourCC("EDIT"), FourCC("Asgn"), FourCC("PLst"),
                                     FourCC("DBUG"), FourCC("TapF")};
constexpr uint32_t kPluggedComponents[] = {kComponentSoftRow, kResBar};

// Tags that are a NativeWidget of their class and nothing more.
constexpr uint32_t kPlainNativeTags[] = {
    FourCC("Tab "), FourCC("VScl"), FourCC("cBox"), FourCC("eTxt"), FourCC("PBtn"), FourCC("RLab"),
    FourCC("SelT"), FourCC("PopT"), FourCC("NatV"), FourCC("LVue"), FourCC("Labl"), FourCC("List"), FourCC("Lvcl"),
    FourCC("Gadg"), FourCC("LLab"), FourCC("Icon"), FourCC("Chec"), FourCC("DBtn"),
    FourCC("BFld"), FourCC("CLab"), FourCC("Btn "), FourCC("Fld "), FourCC("fgWg"), FourCC("asWg"), FourCC("ImgM")};

struct Factory {
  // Each slot belongs to the tag at the same index of the list above, and the size follows the
  // list.
  WidgetMaker makers[std::size(kPluggedTags)] = {};
  ComponentMaker components[std::size(kPluggedComponents)] = {};
};

Factory& F() {
  static Factory f;
  return f;
}

template <size_t N>
int IndexIn(const uint32_t (&list)[N], uint32_t tag) {
  for (size_t i = 0; i < N; ++i)
    if (list[i] == tag) return static_cast<int>(i);
  return -1;
}

}  // namespace

// False for a tag outside the plugged list. A null maker makes its tag unavailable again.
bool WidgetSetFactory(uint32_t tag, WidgetMaker maker) {
  int i = IndexIn(kPluggedTags, tag);
  if (i < 0) return false;
  F().makers[i] = maker;
  return true;
}

bool WidgetSetComponentFactory(uint32_t type, ComponentMaker maker) {
  int i = IndexIn(kPluggedComponents, type);
  if (i < 0) return false;
  F().components[i] = maker;
  return true;
}

void WidgetFactoryReset() { F() = Factory{}; }

Widget* createWidget(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                     const char16_t* caption, Status* status) {
  if (int i = IndexIn(kPluggedTags, tag); i >= 0) {
    if (!F().makers[i]) {
      *status = ERR_CLASS_NOT_AVAILABLE;
      return nullptr;
    }
    return F().makers[i](parent, tag, id, bounds, style, extra, caption, status);
  }
  // The button bar has no window of its own: its buttons draw in the pane's.
  if (tag == kComponentButtonBar) return newWidget(parent, tag, id, bounds, status);
  if (IndexIn(kPlainNativeTags, tag) >= 0)
    return newNativeWidget(parent, tag, id, bounds, style, extra, caption, status);
  // An unknown tag leaves status as the caller set it: buildForm starts from ERR_NONE, so it skips
  // such a record and goes on.
  return nullptr;
}

Widget* createComponent(Widget* pane, uint32_t type, uint16_t id, const Rect& bounds, Status* status) {
  if (type == kComponentButtonBar) return createWidget(pane, type, id, &bounds, 0, 0, u"", status);
  if (type == kResDisplay || type == kResKeypad)
    return createWidget(pane, type, id, &bounds, 0, kExtraLayoutComponent, u"", status);
  if (int i = IndexIn(kPluggedComponents, type); i >= 0) {
    if (!F().components[i]) {
      *status = ERR_CLASS_NOT_AVAILABLE;
      return nullptr;
    }
    return F().components[i](pane, id, bounds, status);
  }
  return nullptr;
}

Widget* buildForm(Widget* root, uint16_t formId, Status* status) {
  *status = ERR_NONE;
  const FormRecord* record = FormFind(formId);
  if (!record) {
    *status = ERR_RES_NOT_FOUND;
    return nullptr;
  }
  // The last digit of the id gives the density of the form's coordinates.
  const int32_t scaleClass = formId % 10;
  Widget* first = nullptr;
  Widget* previous = nullptr;
  for (; record->tag != 0; ++record) {
    Widget* parent = root;
    if (record->parent != 0) {
      // Climbs from the last widget made, so a record's parent must be that widget or one of its
      // ancestors. With form 1000 holding pane 10 holding button 11, a next record with parent
      // 1000 is found by way of 11, 10, 1000; an id not met on the way puts the widget under root.
      for (Widget* p = previous; p; p = p->parent) {
        if (p->id == record->parent) {
          parent = p;
          break;
        }
      }
    }
    const Rect bounds = ResourceRect(record->left, record->top, record->width, record->height, scaleClass);
    Status made = ERR_NONE;
    Widget* w = createWidget(parent, record->tag, record->id, &bounds, record->style, record->extra, record->text, &made);
    if (!first) first = w;
    if (w) previous = w;
    if (made) {
      // What was built so far stays in the tree, and the caller gets its first widget marked as
      // failed, or null if there is none.
      if (first) first->flags |= kWidgetFailed;
      *status = made;
      return first;
    }
  }
  if (first) {
    HostWindow window = first->ops->nativeWindow(first);
    // Posted, not sent: the form handles loaded, then opened, once its whole tree is in place.
    // They carry a plain pointer, so the form must still exist when they are handled.
    HostPostMessage(window, kEvFormLoaded, formId, reinterpret_cast<uintptr_t>(first));
    HostPostMessage(window, kEvFormOpened, formId, reinterpret_cast<uintptr_t>(first));
  }
  return first;
}

int32_t LayoutRecordScaleClass(const LayoutRecord& layout) {
  // Class 1 wins when both flags are set.
  return (layout.flags & kLayoutScaleClass1) ? 1 : (layout.flags & kLayoutScaleClass2) ? 2 : 0;
}

Status buildLayout(Widget* pane, uint16_t layoutId, int32_t originX, int32_t originY) {
  const LayoutRecord* layout = ResourceGet<LayoutRecord>(layoutId);
  if (!layout) return ERR_RES_NOT_FOUND;
  const int32_t scaleClass = LayoutRecordScaleClass(*layout);
  LayoutSetScaleClass(scaleClass);
  Status status = reserveChildren(pane, static_cast<uint16_t>(layout->componentCount + 1));
  // Stops at the first failure; components already made stay in the pane, and the layout is
  // released either way.
  for (uint32_t i = 0; !status && i < layout->componentCount; ++i) {
    const LayoutComponent& c = layout->components[i];
    Rect bounds = ResourceRect(c.x, c.y, c.width, c.height, scaleClass);
    // The origin is added after scaling, so it is not scaled itself: 10, 20, 40, 60 with origin 5,
    // 100 becomes 15, 120, 45, 160.
    bounds = {bounds.left + originX, bounds.top + originY, bounds.right + originX, bounds.bottom + originY};
    createComponent(pane, c.type, c.id, bounds, &status);
  }
  ResourceRelease(layout);
  return status;
}
