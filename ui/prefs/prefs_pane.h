// The preferences pane (form 101, tag 'PREF', native class "PrefPane"): the
// colour scheme, display format and digits, angle unit, base, payment timing,
// word size and three switches, shown over the calculator and run modally.
// The form is filled from the calculator state on form loaded; OK applies the
// choices (the word size is checked first: outside 1 to 48 an alert says so
// and nothing changes), Cancel changes nothing.
#pragma once

#include <cstdint>

#include "platform/status.h"
#include "ui/widgets/widget.h"

constexpr uint16_t kFormPrefsPane = 101;
constexpr uint16_t kPrefsSchemeList = 1007;
constexpr uint16_t kPrefsFirstFormat = 1008;   // FIX, SCI, ENG
constexpr uint16_t kPrefsFirstDigits = 1011;   // "0" to "9", then "All" (1021)
constexpr uint16_t kPrefsDigitsAll = 1021;
constexpr uint16_t kPrefsFirstAngle = 1022;    // RAD, DEG, GRD
constexpr uint16_t kPrefsFirstBase = 1025;     // HEX, DEC, OCT, BIN
constexpr uint16_t kPrefsFirstPayment = 1029;  // BEGIN, END
constexpr uint16_t kPrefsWordSize = 1032;
constexpr uint16_t kPrefsQuietButtons = 1042;
constexpr uint16_t kPrefsFourLevelStack = 1043;
constexpr uint16_t kPrefsMoreStack = 1044;
constexpr uint16_t kPrefsOk = 1034;
constexpr uint16_t kPrefsCancel = 1035;
constexpr uint16_t kAlertWordSizeRange = 5011;

// Help opens the bundled guide at its preferences section.
inline constexpr char16_t kPrefsHelpCommandLine[] = u"file:Numbrel Pro help.htm#preferences";

// What the pane asks of the application shell.
struct PrefsPaneHooks {
  void (*setMenuBar)(uint16_t menuId) = nullptr;  // menu bar 129 while the pane is active
  void (*setDoneButton)(bool shown) = nullptr;    // the title-bar OK
  void (*shown)(HostWindow pane) = nullptr;       // the pane shows and its loop starts
};
void PrefsPaneSetHooks(const PrefsPaneHooks& hooks);

// Plugs 'PREF' into the widget factory and installs the radio push button's
// handler.
void PrefsPaneInstall();

// Shows the pane built from form 101 and runs a nested loop until OK or
// Cancel ends it: kPrefsOk or kPrefsCancel, or 0 when the loop ended because
// the application quits (the pane may then be gone). The caller destroys it.
uint16_t runPreferences(Widget* pane);
// 0 while open, then kPrefsOk or kPrefsCancel.
uint16_t prefsPaneResult(Widget* pane);

// Reads a word-size text as the pane does: a decimal number of at most 19
// digits; anything else (empty, a sign, a letter) reads as 0.
uint64_t PrefsWordSizeFromText(const char16_t* text);
