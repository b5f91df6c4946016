// The desktop's file dialogs, for importing and exporting files: modal over
// the window, each returning the chosen path, or false when the user
// cancelled. The path is the user's own choice: callers open it as they
// would any path the user typed.
#pragma once

#include <string>

#include "host/window.h"

// filter: the desktop's filter text, e.g. "Programs (*.nbr);;All files (*)".
bool HostChooseFileToOpen(HostWindow owner, const char16_t* title, const char16_t* filter, std::string* path);
// suggested: a file name offered in the dialog. The dialog asks before a
// file is replaced.
bool HostChooseFileToSave(HostWindow owner, const char16_t* title, const char16_t* filter,
                          const std::string& suggested, std::string* path);

// Tests: answers every file dialog without showing one (save is true for a
// save dialog); null restores the dialogs.
using HostFileDialogAnswer = bool (*)(bool save, const std::string& suggested, std::string* path);
void HostFileDialogSetAnswerForTesting(HostFileDialogAnswer answer);
