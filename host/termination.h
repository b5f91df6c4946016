// Ending the process from outside: the desktop session ending, kill, Ctrl+C
// in a terminal. Instead of dying with unsaved state, the application gets
// its main window's close request and quits the way Ctrl+Q does.
#pragma once

#include "host/window.h"

// From now on SIGTERM, SIGINT and SIGHUP post kMsgClose to window (null:
// back to the signals' default actions). The request waits in the queue like
// any other message.
void HostCloseOnTerminationSignal(HostWindow window);
