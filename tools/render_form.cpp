// numbrel-render-form: builds a form from its 'dLog' resource in a main
// window, lets it paint, and saves what the desktop would show as a PNG.
//
//   numbrel-render-form [FORM-ID [OUT.png]]     (default: 101 form-101.png)
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Classes that other modules will provide are stood in for here: the form
// root is a plain native widget, and the radio push buttons draw a framed
// label with the drawing service, the first of each group selected.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/controls.h"
#include "host/draw_surface.h"
#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "platform/resources.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/draw/text.h"
#include "ui/widgets/class_registry.h"
#include "ui/widgets/widget_factory.h"
#include "ui/widgets/window_handlers.h"

namespace {

Widget* FormRoot(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                 const char16_t* caption, Status* status) {
  return newNativeWidget(parent, tag, id, bounds, style | kStyleVisible, extra, caption, status);
}

void SelectInGroup(HostWindow window) {
  // The group runs from the nearest earlier sibling with the group bit.
  HostWindow parent = HostParent(window);
  struct Walk {
    HostWindow target;
    std::vector<HostWindow> group;
    bool found;
  } walk{window, {}, false};
  HostForEachChild(
      parent,
      [](HostWindow child, void* context) {
        auto* w = static_cast<Walk*>(context);
        if (w->found) return;
        char16_t name[32];
        HostClassName(child, name, 32);
        if (std::u16string(name) != u"RadioPushBtn") return;
        if (HostStyle(child) & kStyleGroup) w->group.clear();
        w->group.push_back(child);
        if (child == w->target) w->found = true;
      },
      &walk);
  for (HostWindow w : walk.group) {
    HostSetExtra(w, 0, w == window ? 1 : 0);
    HostInvalidate(w, nullptr, false);
  }
}

uintptr_t RadioPushButton(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  switch (type) {
    case kMsgCreate:
      HostSetExtra(window, 0, (reinterpret_cast<HostCreateRecord*>(lparam)->style & kStyleGroup) ? 1 : 0);
      break;
    case kMsgPaint: {
      beginPaint(window);
      HostRect client;
      HostClientRect(window, &client);
      const Rect all = FromDeviceRect(client);
      const int32_t p = OnePixel();
      const bool on = HostGetExtra(window, 0) != 0;
      const ColourValue black = MakeColour(0, 0, 0), white = MakeColour(255, 255, 255);
      setForeColour(black);
      setBackColour(on ? black : white);
      setTextColour(on ? white : black);
      eraseRect(all);
      frameRect(Rect{all.left, all.top, all.right - p, all.bottom - p});
      char16_t text[16];
      HostGetText(window, text, 16);
      drawLabel(6, 1, text, Rect{all.left + p, all.top + p, all.right - p, all.bottom - p});
      endPaint(window);
      return 0;
    }
    case kMsgPenUp:
      SelectInGroup(window);
      return 0;
    default:
      break;
  }
  return genericWindowHandler(window, type, word, lparam);
}

// What the preferences pane does when it loads: every control gets font 6,
// the skin list is filled and the current settings are shown.
void FillPreferences(HostWindow form) {
  HostForEachChild(
      form,
      [](HostWindow child, void*) {
        HostSendMessage(child, kMsgSetFont, 0, reinterpret_cast<uintptr_t>(fontPlatformHandle(6)));
      },
      nullptr);
  HostWindow skins = HostChildById(form, 1007);
  uint16_t id = 0;
  for (uint32_t i = 0; const void* data = ResourceAt(kResSkin, i, &id); ++i)
    HostComboAdd(skins, static_cast<const SkinRecord*>(data)->name, id);
  HostComboSelect(skins, 4);
  HostSetText(HostChildById(form, 1032), u"16");
  HostButtonSetCheck(HostChildById(form, 1043), true);
}

}  // namespace

int main(int argc, char** argv) {
  const int formId = argc > 1 ? std::atoi(argv[1]) : 101;
  const std::string out = argc > 2 ? argv[2] : "form-" + std::to_string(formId) + ".png";
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  HostStart();
  ScreenSetScaleClass(1);
  loadFonts();
  WidgetSetFactory(FourCC("PREF"), FormRoot);
  ClassSetHandler(FourCC("Tab "), RadioPushButton);

  Status status = ERR_NONE;
  NativeWidget* main = newNativeWidget(nullptr, FourCC("NatV"), 1000, nullptr, kStyleVisible, 0, u"Numbrel Pro",
                                       &status);
  if (status) {
    std::fprintf(stderr, "numbrel-render-form: the main window cannot be made (%u)\n", status);
    return 1;
  }
  HostMoveWindow(main->window, 0, 0, kScreenWidth, kScreenHeight, true);
  Widget* form = buildForm(main, static_cast<uint16_t>(formId), &status);
  if (status || !form) {
    std::fprintf(stderr, "numbrel-render-form: form %d cannot be built (status 0x%X)\n", formId, status);
    return 1;
  }
  // Forms fill the screen below the menu bar, as the shell shows them.
  form->ops->setFrame(form, 0, 0, DeviceToLogical(kScreenWidth), DeviceToLogical(kScreenHeight - 26));
  form->ops->show(form);
  HostPumpMessages();
  if (formId == 101) FillPreferences(form->ops->nativeWindow(form));
  HostPumpMessages();
  if (!HostSaveWindowPng(main->window, out.c_str())) {
    std::fprintf(stderr, "numbrel-render-form: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
