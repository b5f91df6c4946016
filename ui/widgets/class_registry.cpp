/*
 * Maps each widget tag to a native window class, registers those classes with the host and builds
 * the windows of native widgets. A constant table gives the class, handler kind and style for a
 * tag; a separate registry object holds what is installed at run time. ClassRegisterAll has to
 * succeed before ClassCreateWindow can build windows of the classes it registers, while host
 * controls need no registration. Handlers are looked up per message and creation procedures per
 * window, so either can be installed late.
 */
#include "ui/widgets/class_registry.h"

#include "host/controls.h"
#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "ui/draw/fonts.h"
#include "ui/widgets/widget.h"
#include "ui/widgets/window_handlers.h"

namespace {

constexpr ClassHandler G = ClassHandler::kGeneric;
constexpr ClassHandler P = ClassHandler::kPane;
constexpr ClassHandler O = ClassHandler::kOwn;
constexpr ClassHandler N = ClassHandler::kNone;

// Several tags may share one native class and differ only in style, as the button and static
// records do. Lookups take the first record with a tag, so a tag must not appear twice. The record
// with a null class name has extra bytes -1, which keeps it out of registration and sends creation
// to its own procedure.
constexpr ClassRecord kClasses[kClassCount] = {
    {FourCC("StkF"), u"StackView", P, 0, 0, 0},
    {FourCC("PREF"), u"PrefPane", G, 0, 0, 0},
    {FourCC("Calc"), u"CalcPane", P, 0, 0, 0},
    {FourCC("Abou"), u"AboutBox", G, 0, 0, 0},
    {FourCC("EDIT"), u"Editor", P, 0, 0, 0},
    {FourCC("Detl"), u"EditDetails", G, 0, 0, 0},
    {FourCC("Asgn"), u"AssignButton", G, 0, 0, 0},
    {FourCC("fgWg"), u"fgWidget", G, 0, 0, 0},
    {FourCC("asWg"), u"AssignWidget", G, 0, 0, 0},
    {FourCC("DBUG"), u"Debugger", P, 0, 0, 0},
    {FourCC("NatV"), u"NativePane", G, 0, 0, 0},
    {FourCC("PLst"), u"ListView", P, 0, 0, 0},
    {FourCC("TapF"), u"HistoryTape", P, 0, 0, 0},
    {FourCC("Tab "), u"RadioPushBtn", O, 4, 0, kClassNoBackground},
    {FourCC("ImgM"), u"ImageMap", O, 4, 0, 0},
    {FourCC("sDSP"), u"CalcDisplay", G, 0, 0, kStyleVisible},
    {FourCC("sKEY"), u"Keypad", P, 0, 0, kStyleVisible},
    {FourCC("Tabl"), u"SimpleTable", G, 0, 0, 0},
    {FourCC("SLst"), u"ScrollTable", G, 0, 0, 0},
    {FourCC("Lvcl"), nullptr, N, -1, 0, 0},
    {FourCC("Fram"), u"SysTabControl32", N, 0, 0, kTabBottom | kTabFocusOnPenDown},
    {FourCC("DBtn"), u"BUTTON", N, 0, 0, kButtonDefault},
    {FourCC("PBtn"), u"BUTTON", N, 0, 0, kButtonPush},
    {FourCC("Btn "), u"BUTTON", N, 0, 0, kButtonPush},
    {FourCC("Chec"), u"BUTTON", N, 0, 0, kButtonAutoCheckBox},
    {FourCC("LLab"), u"STATIC", N, 0, 0, kStaticLeft},
    {FourCC("CLab"), u"STATIC", N, 0, 0, kStaticCentre},
    {FourCC("RLab"), u"STATIC", N, 0, 0, kStaticRight},
    {FourCC("Icon"), u"STATIC", N, 0, 0, kStaticIcon},
    {FourCC("Pict"), u"STATIC", N, 0, 0, kStaticBitmap},
    {FourCC("VScl"), u"SCROLLBAR", N, 0, 0, kScrollVertical},
    {FourCC("Labl"), u"STATIC", N, 0, 0, kStaticLeft},
    {FourCC("eTxt"), u"EDIT", N, 0, 0, kEditAutoHScroll},
    {FourCC("Fld "), u"EDIT", N, 0, 0, kEditAutoHScroll},
    {FourCC("cBox"), u"COMBOBOX", N, 0, 0, kComboDropDown},
    {FourCC("PopT"), u"COMBOBOX", N, 0, 0, kComboDropDownList | kStyleVScroll},
    {FourCC("SelT"), u"BUTTON", N, 0, 0, kButtonPush},
    {FourCC("BFld"), u"EDIT", N, 0, 0, kEditReadOnly | kEditAutoHScroll},
    {FourCC("LVue"), u"SysListView32", N, 0, 0,
     kListReport | kListSingleSelection | kListOwnerData | kStyleVScroll},
};

// Both arrays are indexed by the record's position in kClasses; a null entry means nothing is
// installed.
struct Registry {
  bool registered = false;
  HostWindowProc own[kClassCount] = {};
  ClassCreateProc create[kClassCount] = {};
};

// Built on first use, so installing a handler works even while other globals are still being
// initialized.
Registry& R() {
  static Registry r;
  return r;
}

int IndexOf(uint32_t tag) {
  for (uint32_t i = 0; i < kClassCount; ++i)
    if (kClasses[i].tag == tag) return static_cast<int>(i);
  return -1;
}

// Compares without regard to case, folding only a to z. Equal units that are both zero end the
// loop with a match; a shorter name fails at its terminator, where the other still has a
// character.
bool SameName(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a >= 'a' && *a <= 'z' ? static_cast<char16_t>(*a - 32) : *a;
    char16_t y = *b >= 'a' && *b <= 'z' ? static_cast<char16_t>(*b - 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

// Windows of the classes with their own handler come here first, so that the
// handler can be installed after the classes are registered.
uintptr_t OwnHandler(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  char16_t name[128];
  HostClassName(window, name, 128);
  // The handler kind is tested first, which keeps the record with a null class name away from
  // SameName. The window is identified by class name alone, so this also works for messages that
  // arrive before a widget is attached to it.
  for (uint32_t i = 0; i < kClassCount; ++i)
    if (kClasses[i].handler == ClassHandler::kOwn && SameName(kClasses[i].nativeClass, name) && R().own[i])
      return R().own[i](window, type, word, lparam);
  return genericWindowHandler(window, type, word, lparam);
}

}  // namespace

const ClassRecord* ClassTable() { return kClasses; }

const ClassRecord* ClassFind(uint32_t tag) {
  int i = IndexOf(tag);
  return i < 0 ? nullptr : &kClasses[i];
}

void ClassSetHandler(uint32_t tag, HostWindowProc handler) {
  // An unknown tag is ignored without any report. A null handler puts the class back on the
  // generic one.
  if (int i = IndexOf(tag); i >= 0) R().own[i] = handler;
}

void ClassSetCreateProc(uint32_t tag, ClassCreateProc proc) {
  if (int i = IndexOf(tag); i >= 0) R().create[i] = proc;
}

Status ClassRegisterAll() {
  if (R().registered) return ERR_NONE;
  for (const ClassRecord& c : kClasses) {
    if (c.handler == ClassHandler::kNone || c.extraBytes == -1) continue;
    HostWindowProc proc = c.handler == ClassHandler::kGeneric ? genericWindowHandler
                          : c.handler == ClassHandler::kPane  ? paneWindowHandler
                                                              : OwnHandler;
    // The last argument asks for a background brush; it is false only for records with
    // kClassNoBackground.
    uint32_t error = HostRegisterClass(c.nativeClass, proc, c.extraBytes, !(c.classStyle & kClassNoBackground));
    // A class this process registered before (the registry was reset) is fine.
    if (error && error != kHostErrorClassExists) return error;
  }
  // Set only after the whole table went through. After a failure the next call starts again from
  // the first record, and the classes already registered then pass as existing ones.
  R().registered = true;
  return ERR_NONE;
}

Status ClassCreateWindow(NativeWidget* w, uint32_t style, uint32_t extra, const char16_t* caption) {
  const int i = IndexOf(w->tag);
  // An unknown tag returns here without setting kWidgetFailed, so the caller must look at the
  // status and not only at the flags.
  if (i < 0) {
    HostSetLastError(kHostErrorNoClass);
    return kHostErrorNoClass;
  }
  const ClassRecord& c = kClasses[i];
  Widget* parent = w->parent;
  HostWindow parentWindow = parent ? parent->ops->nativeWindow(parent) : nullptr;
  if (c.extraBytes == -1) {
    // The procedure gets the parent window and id but not the widget, so on this path w->window
    // and the flags stay as they were.
    if (!R().create[i]) return kHostErrorNoClass;
    return R().create[i](parentWindow, 1, w->id, caption);
  }
  // The no-background bit is masked out because it concerns registration only. A widget without a
  // parent gets neither the child style nor, below, an id.
  const uint32_t windowStyle = style | (c.classStyle & ~kClassNoBackground) | (parent ? kStyleChild : 0);
  const Rect& b = w->bounds;
  // The default position and size pass through unchanged.
  const int32_t x = LogicalToDevice(b.left), y = LogicalToDevice(b.top);
  // Each edge is converted before subtracting, so neighbours that share a logical edge also share
  // the device edge. At a factor of 4, edges 3 and 9 become 0 and 2, a width of 2, where
  // converting the difference of 6 would give 1.
  const int32_t width = b.right == kHostDefault ? kHostDefault : LogicalToDevice(b.right) - LogicalToDevice(b.left);
  const int32_t height =
      b.bottom == kHostDefault ? kHostDefault : LogicalToDevice(b.bottom) - LogicalToDevice(b.top);
  HostWindow window = HostCreateWindow(c.nativeClass, caption ? caption : u"", windowStyle, x, y, width, height,
                                       parentWindow, parent ? w->id : 0, w);
  if (!window) {
    w->flags |= kWidgetFailed;
    Status error = HostLastError();
    // The host may report no error code; returning that zero would look like success, so a general
    // error takes its place.
    return error ? error : kHostErrorInvalidParameter;
  }
  w->flags |= kWidgetHasWindow;
  w->window = window;
  // Bits 20 to 27 of extra hold the font number, and 0 leaves the window's font alone. For
  // example, 0x00300000 selects font 3.
  if (const uint32_t font = extra >> 20 & 0xFF)
    HostSendMessage(window, kMsgSetFont, 0, reinterpret_cast<uintptr_t>(fontPlatformHandle(font)));
  HostSetUserData(window, w);
  return ERR_NONE;
}

void ClassRegistryReset() {
  // The flag is carried over the reset, so a later ClassRegisterAll returns at once if the classes
  // were registered before.
  const bool registered = R().registered;
  R() = Registry{};
  R().registered = registered;
}
