// The editor's entry controls: the row of labels, fields and pop-ups under
// the lists that shows the operands of the selected step, and applies every
// change of them to the program at once.
#pragma once

#include <cstdint>
#include <string>

#include "host/window.h"

struct Program;

// Fills a pop-up with a string list's entries.
void StepEntryFillList(HostWindow form, uint16_t id, uint16_t listId);
// Fills the operand pop-ups from their string lists (once per form).
void StepEntryFillPopups(HostWindow form);
// Hides the controls shown so far and shows those of step index (none for
// -1), filled from the program without writing anything back. focusField
// gives a shown text field the input focus.
void StepEntryShowStep(HostWindow form, Program* program, int index, bool focusField);
void StepEntryHide(HostWindow form);
// Gives the shown step's text field the input focus, its text selected;
// false when the step shows none.
bool StepEntryFocusField(HostWindow form);
// The step whose controls are shown, -1 for none.
int StepEntryShownStep();
// Forgets the shown step (a new program, or the form gone).
void StepEntryReset();

// Changes of the controls, by control id; true when the id is an entry
// control's.
bool StepEntryTextChanged(HostWindow form, Program* program, uint16_t id);
bool StepEntryPopupChanged(HostWindow form, Program* program, uint16_t id);
bool StepEntryButtonClicked(HostWindow form, Program* program, uint16_t id);

// The field texts a step accepts: one line of printable Latin-1 characters
// (U+0020 to U+007E, U+00A0 to U+00FF). Returns the text without the others;
// *refused tells whether any went.
std::u16string StepEntryAcceptedText(const std::u16string& text, bool* refused);
