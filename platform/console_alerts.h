// The alert presenter of the command-line tool: prints "Title: message" on a
// stream (standard error by default) and answers without asking. It answers
// OK, or Cancel when told to answer no and the alert offers Cancel; an alert
// with only an OK button is answered OK either way. Control characters in
// the texts (a program's name comes from its file) are written as \xHH.
#pragma once

#include <cstdio>

#include "platform/alerts.h"

struct ConsoleAlertSettings {
  bool answerNo = false;  // set from the tool's --no option
  std::FILE* out = nullptr;  // null: standard error
};

// An AlertPresenter; context points to a ConsoleAlertSettings or is null for
// the defaults. Install with AlertSetPresenter(ConsoleAlertPresent, &settings).
int ConsoleAlertPresent(void* context, const AlertMessage& message);
