/*
 * Gives each kind of form its own operations table, copied from a base table with destroy,
 * setBounds and setFrame replaced, and uses the table's address to get from a widget back to its
 * kind. Size changes run through the base and then HeightNow, which passes the difference to the
 * form's heightChanged callback. The free functions at the end let such a callback stretch lists
 * and shift what lies under them.
 */
#include "ui/widgets/screen_form.h"

#include <algorithm>
#include <vector>

#include "host/window.h"

namespace {

// The kinds built so far, found again from a widget's operations table.
std::vector<ScreenForm*>& Kinds() {
  static std::vector<ScreenForm*> kinds;
  return kinds;
}

}  // namespace

// Fills the table on the first call and enters the kind in the list, which is what lets Of find
// it. Widgets point at ops_, the list points at this object and nothing takes it out again, so a
// ScreenForm must outlive its widgets.
const WidgetOps* ScreenForm::Ops() {
  if (!built_) {
    ops_ = *parts_.base;
    if (parts_.handleEvent) ops_.handleEvent = parts_.handleEvent;
    if (parts_.paint) ops_.paint = parts_.paint;
    if (parts_.activate) ops_.activate = parts_.activate;
    ops_.destroy = Destroy;
    ops_.setBounds = SetBounds;
    ops_.setFrame = SetFrame;
    built_ = true;
    Kinds().push_back(this);
  }
  return &ops_;
}

ScreenForm* ScreenForm::Of(const Widget* w) {
  for (ScreenForm* kind : Kinds())
    if (w && w->ops == &kind->ops_) return kind;
  return nullptr;
}

Pane* ScreenForm::MakePane(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                           const char16_t* caption, Status* status) {
  auto* pane = static_cast<Pane*>(WidgetAlloc(sizeof(Pane)));
  if (!pane) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  *status = initPane(pane, Ops(), parent, parts_.tag, id, bounds, style | kStyleChild, extra, caption);
  // A pane that failed to initialise still goes back to the caller, with the status set and the
  // done button left alone.
  if (*status == ERR_NONE) ShowDone(true);
  return pane;
}

void ScreenForm::ShowBar() const {
  if (parts_.setMenuBar && *parts_.setMenuBar) (*parts_.setMenuBar)(parts_.menuBar);
  ShowDone(true);
}

void ScreenForm::ShowDone(bool shown) const {
  if (parts_.setDoneButton && *parts_.setDoneButton) (*parts_.setDoneButton)(shown);
}

void ScreenForm::TrackHeight(Pane* form) {
  tracked_ = form;
  Rect b{};
  if (form) form->ops->getBounds(form, &b);
  height_ = ownHeight_ = RectHeight(b);
  Fill();
}

// A form built 200 high with its top at 20 gets max(200, 280) = 280 in a window 300 high, and
// heightChanged hears 80 by way of SetFrame; if the window then shrinks to 150 it gets max(200,
// 130) = 200, and hears -80.
void ScreenForm::Fill() {
  auto* form = static_cast<Pane*>(tracked_);
  if (!form || !parts_.fillsWindow || !form->parent) return;
  HostRect client{};
  if (!HostClientRect(form->parent->ops->nativeWindow(form->parent), &client)) return;
  Rect b;
  form->ops->getBounds(form, &b);
  // The window below the form's top; a window shorter than the form as built
  // leaves it as built (the desktop cuts it).
  const int32_t height = std::max(ownHeight_, RectHeight(FromDeviceRect(client)) - b.top);
  if (height != RectHeight(b)) form->ops->setFrame(form, b.left, b.top, RectWidth(b), height);
}

void ScreenFormsFollowWindow(Widget* parent) {
  for (uint16_t i = 0; parent && i < parent->childCount; ++i)
    if (ScreenForm* kind = ScreenForm::Of(parent->children[i]); kind && kind->tracked_ == parent->children[i])
      kind->Fill();
}

void ScreenForm::HeightNow(Widget* w, int32_t height) {
  if (w != tracked_) return;
  // Before the form knew its height, or nothing to take up.
  if (height_ <= 0 || height <= 0 || height == height_) {
    // Going from 200 to 0 and back to 200 is only recorded, so the layout does not collapse while
    // the form has no height.
    height_ = height;
    return;
  }
  const int32_t change = height - height_;
  // Stored before the callback, so a size change made from inside it is measured from the new
  // height.
  height_ = height;
  if (parts_.heightChanged) parts_.heightChanged(static_cast<Pane*>(w), change);
}

void ScreenForm::Destroy(Widget* w, uint32_t deleteSelf) {
  ScreenForm* kind = Of(w);
  if (!kind) return;
  if (kind->parts_.tearDown) kind->parts_.tearDown(w);
  if (kind->tracked_ == w) {
    kind->tracked_ = nullptr;
    kind->height_ = 0;
  }
  kind->ShowDone(false);
  // Last, since the base may free w, which the steps above still use.
  kind->parts_.base->destroy(w, deleteSelf);
}

void ScreenForm::SetBounds(Widget* w, const Rect& bounds) {
  ScreenForm* kind = Of(w);
  if (!kind) return;
  // The base goes first, so that heightChanged finds the form with its new bounds.
  kind->parts_.base->setBounds(w, bounds);
  kind->HeightNow(w, RectHeight(bounds));
}

void ScreenForm::SetFrame(Widget* w, int32_t x, int32_t y, int32_t width, int32_t height) {
  ScreenForm* kind = Of(w);
  if (!kind) return;
  kind->parts_.base->setFrame(w, x, y, width, height);
  kind->HeightNow(w, height);
}

void ScreenFormGrow(Pane* form, uint32_t tag, std::initializer_list<uint16_t> ids, int32_t change) {
  for (uint16_t id : ids) {
    Widget* w = form ? findChild(form, tag, id) : nullptr;
    if (!w) continue;
    Rect b;
    w->ops->getBounds(w, &b);
    w->ops->setFrame(w, b.left, b.top, RectWidth(b), std::max<int32_t>(0, RectHeight(b) + change));
  }
}

void ScreenFormMoveDown(Pane* form, uint32_t tag, std::initializer_list<uint16_t> ids, int32_t change) {
  for (uint16_t id : ids) {
    Widget* w = form ? findChild(form, tag, id) : nullptr;
    if (!w) continue;
    Rect b;
    w->ops->getBounds(w, &b);
    w->ops->setFrame(w, b.left, b.top + change, RectWidth(b), RectHeight(b));
  }
}

void ScreenFormMoveControls(Pane* form, uint16_t first, uint16_t last, int32_t change) {
  const HostWindow window = form ? form->window : nullptr;
  if (!window) return;
  const int32_t dy = LogicalToDevice(change);
  // id is wider than the uint16_t limits, so the loop also ends when last is 65535.
  for (uint32_t id = first; id <= last; ++id) {
    const HostWindow control = HostChildById(window, static_cast<uint16_t>(id));
    HostRect r;
    if (!control || !HostWindowRect(control, &r)) continue;
    // The control's place in the form's client area, moved.
    HostPoint origin{r.left, r.top};
    HostScreenToClient(window, &origin);
    HostMoveWindow(control, origin.x, origin.y + dy, r.right - r.left, r.bottom - r.top, true);
  }
}
