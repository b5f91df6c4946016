// Record mode of the editor: the calculator's keypad under the step list, and
// every press on it, by the pen or the keyboard (the calculator's own
// keyboard map), inserts the steps it stands for after the selected step
// (programs/step_recorder.h). The entry controls of the selected step move
// above the lists so a recorded step's operands show; the window grows to the
// screen's height while there is room, so more steps show. The window's title
// tells what waits for more keys (f, g, "STO + _", a number being typed).
#pragma once

#include <cstdint>

#include "ui/widgets/widget.h"

struct Program;

// What recording asks of the editor: select a step, show its controls and
// bring it into view.
using RecordSelect = void (*)(int32_t row);

bool EditorRecording();
// Starts recording after step selected (-1: before the first), or stops.
void EditorRecordStart(Pane* form, Program* program, int32_t selected, RecordSelect select);
void EditorRecordStop(Pane* form);
// The form goes while recording: its keypad goes with it.
void EditorRecordForget();

// A key message of the step list or the catalogue while recording; true
// when it was the recorder's. Up and Down (and the pen) choose the step to
// record after; Escape takes back what waits, else leaves Record.
bool EditorRecordKeyMessage(Pane* form, uint32_t type, uint32_t word, uintptr_t lparam);
// The keypad's events reaching the form (taps, keys typed while it had the
// focus); true when taken.
bool EditorRecordEvent(Pane* form, const WidgetEvent& event);
// The step selected by the user, or inserted from the catalogue: the next
// recorded step goes after it.
void EditorRecordFollow(int32_t selected);
// A step just inserted from the catalogue while recording: the keys go to
// its first operand (a text field or a pop-up), else back to the step list.
void EditorRecordFocusOperand(Pane* form);
// The form's height changed by change while recording.
void EditorRecordResized(Pane* form, int32_t change);
