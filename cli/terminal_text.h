// Text from outside (paths, arguments, a program's names and texts) made fit
// for a terminal.
#pragma once

#include <string>

#include "host/sys/utf8.h"

namespace cli {

// Control characters (C0, DEL, C1) and bytes that are not UTF-8 written as
// \n, \t, \r or \xHH, so that no file name, argument or program text can move
// the cursor, clear the screen or set the window title. Nothing is cut: where
// input is quoted, TextExcerpt cuts it too.
inline std::string TerminalText(const std::string& utf8) { return TextExcerpt(utf8, std::string::npos); }

}  // namespace cli
