// What a running program needs from the desktop: the Input dialog for its
// prompts, a look at the queue for a key or tap that asks it to stop or a
// request to close the application, and the display kept up to date while it
// pauses or shows a text.
#pragma once

#include "programs/runner.h"

void InstallProgramHooks();

// The interruption test the runner calls about every 100 ms. It looks past
// every message that waits for the loop (an activation, a timer): kStop when
// the application is to close (the window's close request, a termination
// signal, Ctrl+Q), which stays queued for the main loop; else kAsk
// when a key, tap or command-bar choice waits, which is taken (it does not
// reach the calculator afterwards). Pen moves, releases and key releases are
// dropped; paint requests are served. Exposed for tests.
RunnerInterruption ProgramInterruption();
