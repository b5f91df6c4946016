// What the table modules share among themselves.
#pragma once

struct Widget;

// Whether w is a scroll table.
bool IsScrollTable(const Widget* w);
// Plug the simple table into the widget factory, and the XEQ list into the
// keypad (called by TablesInstall).
void SimpleTableInstall();
void XeqListInstall();
