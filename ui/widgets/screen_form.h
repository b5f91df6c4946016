// What every full-screen form of the main window shares (the editor, the
// debugger, the program list, the stack view, the preferences): its widget
// operations built on the pane's, its making, the command bar and its OK (the
// done button) while it is on screen, and a change of its height, which the
// lists below its top take up while the controls under them move with the
// bottom. A form may also fill its window: it then takes the window's whole
// height below its top, never less than its own, and follows the window when
// that changes, so its lists show as many rows as the room holds rather than
// leave a band under them. Each form keeps one ScreenForm for its kind.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/status.h"
#include "ui/widgets/widget.h"

struct ScreenFormParts {
  uint32_t tag = 0;  // the factory tag: EDIT, DBUG ...
  // The base class: the pane's, or the native widget's for a form of its own record.
  const WidgetOps* base = &kPaneOps;
  // The form's own handling; it hands what it leaves to the base itself.
  uint32_t (*handleEvent)(Widget* w, const WidgetEvent& event, uintptr_t* result) = nullptr;
  // Its own tear-down, before the done button goes and the base destroys it (may be null).
  void (*tearDown)(Widget* w) = nullptr;
  // Replacements for the base's painting and activation (may be null).
  void (*paint)(Widget* w, const Rect& update) = nullptr;
  void (*activate)(Widget* w, const WidgetEvent& event) = nullptr;
  // The form's height changed by change logical units since it was loaded or
  // last changed (may be null: the layout stays).
  void (*heightChanged)(Pane* form, int32_t change) = nullptr;
  // The form fills its window's height from when it is followed.
  bool fillsWindow = false;
  // The shell's hooks, read each time (a form's hooks are set after install).
  void (*const* setMenuBar)(uint16_t menuId) = nullptr;
  void (*const* setDoneButton)(bool shown) = nullptr;
  uint16_t menuBar = 0;  // the bar ShowBar puts up
};

class ScreenForm {
 public:
  explicit ScreenForm(const ScreenFormParts& parts) : parts_(parts) {}
  ScreenForm(const ScreenForm&) = delete;
  ScreenForm& operator=(const ScreenForm&) = delete;

  // The form's operations: the base's with the parts' in place, built once.
  const WidgetOps* Ops();
  // Makes a pane of this kind as a child (the factory's maker); the done
  // button shows once it is made.
  Pane* MakePane(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                 const char16_t* caption, Status* status);

  // Its bar and the done button, as when it comes on screen.
  void ShowBar() const;
  void ShowDone(bool shown) const;

  // Follows this form's height from now on (its form-loaded handling calls
  // it): later changes reach heightChanged. The form is forgotten when it goes.
  // A form that fills its window takes the window's height now.
  void TrackHeight(Pane* form);

 private:
  static void Destroy(Widget* w, uint32_t deleteSelf);
  static void SetBounds(Widget* w, const Rect& bounds);
  static void SetFrame(Widget* w, int32_t x, int32_t y, int32_t width, int32_t height);
  static ScreenForm* Of(const Widget* w);
  void HeightNow(Widget* w, int32_t height);
  void Fill();
  friend void ScreenFormsFollowWindow(Widget* parent);

  ScreenFormParts parts_;
  WidgetOps ops_{};
  bool built_ = false;
  Widget* tracked_ = nullptr;  // the form whose height is followed
  int32_t height_ = 0;         // its height when last seen
  int32_t ownHeight_ = 0;      // its height as built, the least it fills
};

// The window of parent (the main pane) changed its size: the followed forms
// under it that fill their window take its new height.
void ScreenFormsFollowWindow(Widget* parent);

// The pieces of a form's reaction to a height change, for the widgets with
// these ids (and tag; 0 for any) among the form's children: lists grow or
// shrink by change, keeping their top; what sits under them moves by it.
void ScreenFormGrow(Pane* form, uint32_t tag, std::initializer_list<uint16_t> ids, int32_t change);
void ScreenFormMoveDown(Pane* form, uint32_t tag, std::initializer_list<uint16_t> ids, int32_t change);
// The native controls of the form's window with ids first to last move by change.
void ScreenFormMoveControls(Pane* form, uint16_t first, uint16_t last, int32_t change);
