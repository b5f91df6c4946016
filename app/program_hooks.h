// What a running program needs from the desktop: the Input dialog for its
// prompts, a look at the queue for a tap or key that asks it to stop, and the
// display kept up to date while it pauses or shows a text.
#pragma once

#include <string>

void InstallProgramHooks();

// The interruption test the runner calls about every 100 ms: takes the first
// queued tap or key (other queued messages stay, paint requests are served)
// and describes it. Exposed for tests.
bool ProgramInterruption(std::u16string* description);
