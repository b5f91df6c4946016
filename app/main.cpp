// Numbrel Pro: the desktop calculator.
#include "app/app_shell.h"

int main() { return AppMain(); }
