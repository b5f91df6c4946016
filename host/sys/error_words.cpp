#include "host/sys/error_words.h"

#include <cerrno>
#include <cstring>

namespace host {

std::string ErrorWords(int error) {
  if (error == ENOTSUP) return "it is not a regular file";
  std::string text = std::strerror(error);
  // "Permission denied", but not an abbreviation such as "I/O error".
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace host
