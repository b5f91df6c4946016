// Stack and register operations that need no arithmetic: roll, drop, swap,
// clear, last X, pi, and the codes that do nothing.
#pragma once

// Installs the handlers into the operation table.
void StackOpsInstall();

// CLX: finishes the entry, X <- 0, and the next number replaces X.
void StackClearX();
