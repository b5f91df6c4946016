// Ending the process from outside: the desktop session ending, kill, Ctrl+C
// in a terminal. Instead of dying with unsaved state, the application gets
// its main window's close request and quits the way Ctrl+Q does.
#pragma once

#include "host/window.h"

// From now on SIGTERM, SIGINT and SIGHUP post kMsgClose to window (null:
// back to the signals' default actions), or the quit message once that
// window is gone. The request waits in the queue like any other message.
void HostCloseOnTerminationSignal(HostWindow window);

// Whether one of those signals has come since the last call above: nobody
// is there to answer a question any more (the session is ending, or the
// process is being stopped), so quitting must not ask one.
bool HostTerminationSignalled();
