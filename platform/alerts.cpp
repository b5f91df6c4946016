#include "platform/alerts.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/resources.h"
#include "platform/sound.h"

namespace {

struct AlertState {
  AlertPresenter presenter = nullptr;
  void* context = nullptr;
  void* (*ownerQuery)() = nullptr;
};

// A local static is built on first use, so the setters work even during another file's static
// initialization.
AlertState& A() {
  static AlertState state;
  return state;
}

// The buttons an alert names in place of OK and Cancel ("OK" and "Edit" for a
// structure problem, "Stop" and "Continue" for a running program): their
// answers stay those of OK and Cancel. Null when it keeps the standard ones.
const std::u16string_view* NamedButtons(const AlertRecord& alert, std::u16string_view (&names)[2]) {
  if ((alert.style & kAlertStyleButtons) != kAlertStyleOkCancel || !alert.captions[0] || !alert.captions[1])
    return nullptr;
  names[0] = alert.captions[0];
  names[1] = alert.captions[1];
  if (names[0] == u"OK" && names[1] == u"Cancel") return nullptr;
  return names;
}

int Present(void* owner, const AlertRecord& alert, std::u16string_view text) {
  if (!A().presenter) return 0;
  const char16_t* title = alert.title ? alert.title : u"";
  // An alert raised where no window is known (the structure check) still
  // belongs to the screen in front, not to the desktop's corner.
  AlertMessage message{owner ? owner : AlertCurrentOwner(), alert.style, title, text};
  std::u16string_view names[2];
  if ((message.buttons = NamedButtons(alert, names))) {
    message.buttonCount = 2;
    message.namesOkCancel = true;
  }
  return A().presenter(A().context, message);
}

void ReplaceFirst(std::u16string& text, std::u16string_view marker, std::u16string_view by) {
  size_t at = text.find(marker);
  if (at != std::u16string::npos) text.replace(at, marker.size(), by);
}

}  // namespace

void AlertSetPresenter(AlertPresenter presenter, void* context) {
  A().presenter = presenter;
  A().context = presenter ? context : nullptr;
}

AlertPresenter AlertGetPresenter(void** context) {
  if (context) *context = A().context;
  return A().presenter;
}

void AlertSetOwnerQuery(void* (*query)()) { A().ownerQuery = query; }

void* AlertCurrentOwner() { return A().ownerQuery ? A().ownerQuery() : nullptr; }

void AlertReset() { A() = AlertState{}; }

int AlertShow(void* owner, uint16_t alertId) {
  const AlertRecord* alert = ResourceGet<AlertRecord>(alertId);
  if (!alert) return 0;
  int button = Present(owner, *alert, alert->message ? alert->message : u"");
  // Released only after the presenter returns, because the title and text it was given come from
  // the record.
  ResourceRelease(alert);
  return button;
}

int AlertShowWith(void* owner, uint16_t alertId, std::u16string_view text1, std::u16string_view text2,
                  std::u16string_view text3) {
  const AlertRecord* alert = ResourceGet<AlertRecord>(alertId);
  if (!alert) return 0;
  int button = 0;
  try {
    std::u16string text = alert->message ? alert->message : u"";
    // Room for the message and every parameter: the replacements never need more.
    text.reserve(text.size() + text1.size() + text2.size() + text3.size() + 1);
    // With text1 "^2" and text2 "5", the message "^1 of ^2" becomes "^2 of ^2", then "5 of ^2".
    ReplaceFirst(text, u"^1", text1);
    ReplaceFirst(text, u"^2", text2);
    ReplaceFirst(text, u"^3", text3);
    button = Present(owner, *alert, text);
  } catch (const std::bad_alloc&) {
    button = 0;  // no room for the text: nothing shown, taken as a refusal
  }
  // Reached after a caught bad_alloc too, so the record is released on both paths.
  ResourceRelease(alert);
  return button;
}

int AlertShowText(void* owner, uint32_t style, std::u16string_view title, std::u16string_view text,
                  std::initializer_list<std::u16string_view> buttons) {
  if (!A().presenter) return 0;
  AlertMessage message{owner, style, title, text};
  message.buttons = buttons.begin();
  message.buttonCount = std::min<size_t>(buttons.size(), 3);
  if (message.buttonCount == 0) message.buttons = nullptr;
  return A().presenter(A().context, message);
}

Status ErrorAlert(uint16_t alertId, Status status) {
  SoundPlay(kSoundExclamation);
  AlertShow(AlertCurrentOwner(), alertId);
  return status;
}
