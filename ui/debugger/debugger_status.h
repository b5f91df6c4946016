// The debugger's status line: in words, where the loaded program stands —
// ready, at a breakpoint, stopped by an error (and why), waiting for input,
// ended (and with what in X) — numbering steps as the step list does.
#pragma once

#include <string>

// What the line says about the last thing the user did besides the state.
enum class DebuggerNote {
  kNone,
  kRestarted,  // Step or Go came after the end: the run began again at the top
  kMoved,      // the user chose a row: Run to Here runs from where it stood
};

// The text for the runner's state now; positionRow is the step list's row of
// the position (-1 past the last step), restRow the row the last run left it
// on (for kMoved).
std::u16string DebuggerStatusText(int positionRow, DebuggerNote note = DebuggerNote::kNone, int restRow = -1);
