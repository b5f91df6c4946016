// Alerts: the built-in alert resources shown in a message box. Showing goes
// through a presenter hook, so headless code can raise alerts with no GUI:
// the desktop installs one over the platform message box, the command-line
// tool the console presenter (console_alerts.h). With no presenter installed
// nothing is shown and every alert answers 0, which callers take as a refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/status.h"

// Button ids an alert answers with.
constexpr int kAlertOk = 1;
constexpr int kAlertCancel = 2;

// What a presenter is asked to show. style is the alert's style word (buttons
// in bits 0-3, icon in bits 4-7, see resources/records.h); the presenter shows
// the standard buttons of that style.
struct AlertMessage {
  void* owner;  // the window the box belongs to, or null
  uint32_t style;
  std::u16string_view title;
  std::u16string_view text;
  // Buttons named by the caller, left to right (AlertShowText); none: the
  // style's standard ones.
  const std::u16string_view* buttons = nullptr;
  size_t buttonCount = 0;
  // The two buttons are the style's OK and Cancel under an alert's own names
  // (AlertShow): they answer kAlertOk and kAlertCancel.
  bool namesOkCancel = false;
};

// Shows the message modally and returns the id of the button pressed, or 0
// when it could not be shown.
using AlertPresenter = int (*)(void* context, const AlertMessage& message);

// Installs the presenter (null: none). context is handed back on every call.
void AlertSetPresenter(AlertPresenter presenter, void* context);
// The presenter installed and its context, to put back after a stretch of
// work whose failures the caller reports in its own words.
AlertPresenter AlertGetPresenter(void** context);
// Installs the query for the window that ErrorAlert's box belongs to (the
// shell's current form window); without one the box has no owner.
void AlertSetOwnerQuery(void* (*query)());
// The owner query's answer (the current form window), or null without one.
// Other modal windows (the program Input dialog) take the same owner.
void* AlertCurrentOwner();
// Drops the presenter and the owner query (tests).
void AlertReset();

// Shows alert alertId with its own message; returns the button id. An id that
// is not in the resource table shows nothing and returns 0.
int AlertShow(void* owner, uint16_t alertId);
// As AlertShow, with the first "^1", then the first "^2", then the first "^3"
// of the message replaced by text1, text2 and text3 in turn. Each step works
// on the text as the previous one left it, so a marker that a parameter
// brought in is replaced by a later step. Callers pass " " for a parameter
// they do not use.
int AlertShowWith(void* owner, uint16_t alertId, std::u16string_view text1, std::u16string_view text2,
                  std::u16string_view text3);
// A message in the program's own words rather than an alert resource, shown
// by the presenter as alerts are. buttons (at most three) name the buttons
// left to right: the first is the default (Return), the last answers Escape
// and the box's close. Returns the number of the button pressed (1 for the
// first); with no buttons named, the style's standard ones answer kAlertOk or
// kAlertCancel. 0 when nothing could be shown.
int AlertShowText(void* owner, uint32_t style, std::u16string_view title, std::u16string_view text,
                  std::initializer_list<std::u16string_view> buttons = {});
// Sounds the exclamation, shows the alert over the current form window and
// returns status, so a failing operation reports and returns in one step.
Status ErrorAlert(uint16_t alertId, Status status);
