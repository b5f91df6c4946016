#include "platform/console_alerts.h"

#include <string>

#include "host/sys/utf8.h"
#include "resources/records.h"

namespace {

// Alerts name programs, and a program's name comes from its file: control
// characters in it are written as \xHH, so a file name cannot drive the
// terminal.
void Append(std::string& out, std::u16string_view text) {
  out += TextExcerpt(Utf16ToUtf8(std::u16string(text)), std::string::npos);
}

}  // namespace

int ConsoleAlertPresent(void* context, const AlertMessage& message) {
  static const ConsoleAlertSettings kDefaults;
  const ConsoleAlertSettings& settings = context ? *static_cast<const ConsoleAlertSettings*>(context) : kDefaults;
  std::string line;
  Append(line, message.title);
  line += ": ";
  Append(line, message.text);
  line += '\n';
  for (size_t i = 0; i < message.buttonCount; ++i) {
    line += i ? " / " : "  [";
    Append(line, message.buttons[i]);
    if (i + 1 == message.buttonCount) line += "]\n";
  }
  std::FILE* out = settings.out ? settings.out : stderr;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
  // Named buttons: the first goes ahead, the last holds back.
  if (message.buttonCount > 0) return settings.answerNo ? static_cast<int>(message.buttonCount) : 1;
  bool offersCancel = (message.style & kAlertStyleButtons) == kAlertStyleOkCancel;
  return settings.answerNo && offersCancel ? kAlertCancel : kAlertOk;
}
