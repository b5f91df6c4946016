// Programs as text files on the desktop: importing a .nbr program text as a
// new function set, and exporting a function set's program as text. The same
// text format and checks as numbrel-cli's import and export; nothing is
// written when anything is wrong, and an existing program is replaced only
// when the user agrees.
#pragma once

#include <cstdint>
#include <string>

#include "host/window.h"
#include "platform/status.h"

// Asks for a file and imports it; the catalogue index of the new set, or -1
// (cancelled or failed; failures are shown in a message box over owner).
int32_t ImportProgramFromFile(HostWindow owner);
// Asks where to write the program of catalogue entry `row` and writes it;
// false when cancelled or failed (failures shown).
bool ExportProgramToFile(HostWindow owner, int32_t row);

// The work of both without dialogs. Import: the text at path becomes a
// function set named after its header; when a set of that name exists,
// replace(name) decides (false: nothing changes), and the old program stays
// whole until the new one is complete in its place. On failure *message says
// why (one line per wrong line of the text); after a success it may say what
// was left undone. *row receives the new entry's catalogue index.
bool ImportProgramText(const std::string& path, bool (*replace)(const std::u16string& displayName),
                       int32_t* row, std::string* message);
bool ExportProgramText(int32_t row, const std::string& path, std::string* message);
