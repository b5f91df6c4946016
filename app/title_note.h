// The words after the caption in the main window's title bar: why "-e-"
// shows (the display's tip says it too), and a copy or paste that was
// refused. A desktop user looks there; the handheld's display had no room.
#pragma once

#include <string>

#include "host/window.h"

// Follows the engine's error on window's title; the note is emptied.
void TitleNoteStart(HostWindow window);
// A note beside the error's cause until it is replaced, empty for none.
void TitleNoteSet(const char16_t* note);
// The words after the caption as they stand (empty for none).
std::u16string TitleNoteText();
