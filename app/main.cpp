// Numbrel Pro: the desktop calculator. The window is not built yet; for now
// the program loads the saved calculator state, reports what it found and
// saves it back, so start-up and shutdown already follow their final path.
#include <cstdio>

#include "engine/calc_state.h"
#include "engine/notifier.h"

int main() {
  NotifyReset();
  CalcReset();
  CalcLoadState();
  std::printf("Numbrel Pro %s\n", NUMBREL_VERSION);
  std::printf("The calculator window is not built yet; the engine is ready (X = %.17g).\n",
              CalcGetLevel(0));
  CalcSaveState();
  return 0;
}
