// numbrel-render-form: builds a form from its 'dLog' resource in a main
// window, lets it paint, and saves what the desktop would show as a PNG.
//
//   numbrel-render-form [FORM-ID [OUT.png]]     (default: 101 form-101.png)
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// The preferences form's root is a plain native widget here (the real pane
// fills itself from the calculator); its radio push buttons are the real
// ones, the first of each group selected.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/controls.h"
#include "host/draw_surface.h"
#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "platform/resources.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/widgets/class_registry.h"
#include "ui/widgets/radio_push_button.h"
#include "ui/widgets/widget_factory.h"

namespace {

Widget* FormRoot(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                 const char16_t* caption, Status* status) {
  return newNativeWidget(parent, tag, id, bounds, style | kStyleVisible, extra, caption, status);
}

// What the preferences pane does when it loads: every control gets font 6,
// the skin list is filled, the current settings are shown and OK is the
// default button.
void FillPreferences(HostWindow form) {
  HostForEachChild(
      form,
      [](HostWindow child, void*) {
        HostSendMessage(child, kMsgSetFont, 0, reinterpret_cast<uintptr_t>(fontPlatformHandle(6)));
      },
      nullptr);
  HostForEachChild(
      form,
      [](HostWindow child, void*) {
        if (IsRadioPushButton(child) && (HostStyle(child) & kStyleGroup)) RadioSelectInGroup(child);
      },
      nullptr);
  HostWindow skins = HostChildById(form, 1007);
  uint16_t id = 0;
  for (uint32_t i = 0; const void* data = ResourceAt(kResSkin, i, &id); ++i)
    HostComboAdd(skins, static_cast<const SkinRecord*>(data)->name, id);
  HostComboSelect(skins, 4);
  HostSetText(HostChildById(form, 1032), u"16");
  HostButtonSetCheck(HostChildById(form, 1043), true);
  HostButtonSetDefault(HostChildById(form, 1034), true);
  HostButtonSetDefault(HostChildById(form, 1035), false);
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
  RadioPushButtonInstall();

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
