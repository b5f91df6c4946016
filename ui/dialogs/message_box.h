// The desktop's message box for alerts, built from host windows like every
// dialog: the caption, the icon of the style, the message wrapped to the box
// and the standard buttons of the style, centred over the owner window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/window.h"
#include "platform/alerts.h"

// The widest and narrowest client area of a message box, in pixels.
constexpr int32_t kMessageBoxMaxWidth = 216;
constexpr int32_t kMessageBoxMinWidth = 140;

// The message's control; the buttons are OK (1) and Cancel (2).
constexpr uint16_t kMessageBoxTextId = 0xFFFE;

// Shows the box and returns the button pressed: 1 for OK, 2 for Cancel. The
// style is an alert's style word: buttons in bits 0-3 (0 OK, 1 OK and
// Cancel), icon in bits 4-7 (0x10 stop, 0x20 question, 0x30 warning, 0x40
// information). Return presses OK; Escape presses Cancel, or OK when there is
// no Cancel. 0 when the box could not be shown. names, when given, are the
// texts of OK and Cancel (an alert's own: "OK" and "Edit", "Stop" and
// "Continue"). A text taller than the free area allows scrolls in a read-only
// field, the buttons below it.
int MessageBoxShow(HostWindow owner, std::u16string_view caption, std::u16string_view text, uint32_t style,
                   const std::u16string_view* names = nullptr);

// The id of the first named button; the others follow it.
constexpr uint16_t kMessageBoxFirstNamed = 100;

// The same with buttons named by the caller (at most three, left to right):
// the first is the default, the last answers Escape and the box's close.
// Returns the number of the button pressed, 1 for the first; 0 when the box
// could not be shown. No texts: MessageBoxShow.
int MessageBoxChoose(HostWindow owner, std::u16string_view caption, std::u16string_view text, uint32_t style,
                     const std::u16string_view* texts, size_t count);

// The alert presenter over MessageBoxChoose; message.owner is a HostWindow.
int DesktopAlertPresent(void* context, const AlertMessage& message);
// Installs it with AlertSetPresenter.
void InstallDesktopAlerts();
