// The Input dialog (3501) of the program steps PROMPT and PROMPT*: shows the
// step's text and lets the user key a number into the engine with the
// dialog's keypad (image map 3525) or the keyboard, through the engine's key
// path, so the number is entered as from the calculator's own keys.
#pragma once

#include <string>

// Runs the dialog over the current form window (AlertCurrentOwner). keepsX:
// PROMPT, whose value line shows X while nothing is keyed; PROMPT* shows
// "0.0". Returns true for Enter, false for Cancel (the Cancel button,
// Escape, or the dialog closed). What Enter and Cancel then do to the entry
// is the interpreter's part.
bool RunInputDialog(const std::u16string& prompt, bool keepsX);

// The same, shaped for RunnerHooks::prompt (context unused). RunnerSetHooks
// replaces every hook at once, so the shell installs it with the others.
bool InputDialogPrompt(void* context, const std::u16string& prompt, bool keepsX);

// Dialog and control ids.
constexpr uint16_t kInputDialogId = 3501;
constexpr uint16_t kInputPromptId = 3502;
constexpr uint16_t kInputValueId = 3503;
constexpr uint16_t kInputKeypadId = 3525;
constexpr uint16_t kInputEnterId = 3518;
constexpr uint16_t kInputCancelId = 3519;
