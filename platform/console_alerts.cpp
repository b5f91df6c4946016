#include "platform/console_alerts.h"

#include <string>

#include "resources/records.h"

namespace {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

}  // namespace

int ConsoleAlertPresent(void* context, const AlertMessage& message) {
  static const ConsoleAlertSettings kDefaults;
  const ConsoleAlertSettings& settings = context ? *static_cast<const ConsoleAlertSettings*>(context) : kDefaults;
  std::string line;
  AppendUtf8(line, message.title);
  line += ": ";
  AppendUtf8(line, message.text);
  line += '\n';
  for (size_t i = 0; i < message.buttonCount; ++i) {
    line += i ? " / " : "  [";
    AppendUtf8(line, message.buttons[i]);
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
