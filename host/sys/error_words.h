// The system's reasons for failures, in words that read well after a colon.
#pragma once

#include <string>

namespace host {

// The reason for a system error number in lower case ("permission denied"),
// so that it can end a sentence of the program's own. ENOTSUP, which the file
// replacement and ReadRegularFile give for a device, a FIFO or a socket, is
// "it is not a regular file".
std::string ErrorWords(int error);

}  // namespace host
