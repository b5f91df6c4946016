// Edit as Text: the whole program as the text export writes (.nbr), in a
// plain text pane over the editor's lists. Apply (or Ctrl+Enter, or the
// bar's OK) replaces the program by the text; a text with errors changes
// nothing, its lines marked and the errors listed under it by line, as import
// tells them. Cancel (or Escape) leaves the program as it is. The text
// applied last, comments and blank lines included, is what the pane shows
// next time, for as long as the program stays open (programs/program_text_notes.h).
#pragma once

#include <cstdint>
#include <string>

#include "ui/widgets/widget.h"

struct Program;

constexpr uint16_t kEditorText = 5340;
constexpr uint16_t kEditorTextErrors = 5341;
constexpr uint16_t kEditorTextApply = 5342;
constexpr uint16_t kEditorTextCancel = 5343;

bool EditorTextShown();
// Shows the pane over the form with the program's text (name: the name the
// editor shows).
void EditorTextOpen(Pane* form, Program* program, const std::u16string& name);
// Closes it, changing nothing.
void EditorTextClose(Pane* form);
// Applies the text: true when the program now holds it (the pane closed; a
// new name in its header is the rename Details would record), false with
// the errors shown.
bool EditorTextApply(Pane* form, Program* program);
// The pane's buttons; true when the event was the pane's.
bool EditorTextEvent(Pane* form, Program* program, const WidgetEvent& event);
// The form's height changed: the pane fills it again.
void EditorTextResized(Pane* form);
// The program is no longer open: the text kept for it goes.
void EditorTextForget();

// What the pane shows in its error list for the text it holds, line by line
// ("Line 3: unknown operation 'sqrtt'"), empty when it has shown none.
std::u16string EditorTextErrorsShown();
