#include "ui/program_list/program_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/calc_state.h"
#include "host/file_dialog.h"
#include "host/sys/atomic_file.h"
#include "host/sys/error_words.h"
#include "host/sys/utf8.h"
#include "platform/db_store.h"
#include "programs/constant_text.h"
#include "programs/function_set_catalog.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/program_text.h"
#include "ui/dialogs/message_box.h"

namespace {

constexpr char16_t kFilter[] = u"Program texts (*.nbr);;All files (*)";
constexpr uint32_t kStyleStop = 0x10;
constexpr uint32_t kStyleWarning = 0x30;
constexpr uint32_t kStyleQuestionOkCancel = 0x21;
// As numbrel-cli: at most one line of 128 bytes per possible step.
constexpr size_t kTextMaxBytes = (size_t{kProgramMaxCode} + 1) * 128;

std::string Problem(int error) { return host::ErrorWords(error); }

// AskReplace is passed as a plain function pointer and has no argument for the owner window, so
// ImportProgramFromFile stores it here before importing.
HostWindow g_owner = nullptr;
bool AskReplace(const std::u16string& displayName) {
  return MessageBoxShow(g_owner, u"Import Program",
                        u"A program named \u201C" + displayName + u"\u201D exists. Replace it?",
                        kStyleQuestionOkCancel) == 1;
}

// Puts the finished program (made, already written) in the place of the
// catalogue's entry `existing`. The old program stays whole until the new one
// is complete in its place: one rename over its file, or, where that cannot
// be (another volume), the new one under its name in its own folder first and
// the old one deleted only then. False (with *message) when nothing changed.
bool Replace(int32_t existing, const ProgramInfoResult& made, const std::u16string& name, uint32_t* id,
             int32_t* row, std::string* message) {
  const CatalogEntry* old = CatalogEntryAt(existing);
  if (!old) {
    *message = "The existing program could not be replaced.";
    return false;
  }
  const uint16_t oldFolder = old->folder;
  uint32_t placed = made.id;
  Status status = DbReplace(&placed, old->id, name);
  if (status == ERR_NONE) {
    *id = placed;
    CatalogRefresh(existing);
    *row = existing;
    return true;
  }
  if (status != static_cast<Status>(EXDEV)) {
    *message = "The existing program could not be replaced: " + StatusText(status) + ".";
    return false;
  }
  if ((status = DbRename(&placed, name)) != ERR_NONE) {
    *message = "The existing program could not be replaced: " + StatusText(status) + ".";
    return false;
  }
  // The new one is in place; the old one goes now.
  if (CatalogDelete(existing) != ERR_NONE)
    *message = "The new program is in place, but the old one in " + StoreFolderPath(oldFolder) +
               " could not be removed.";
  *id = placed;
  if (CatalogAdd(CatalogCount(), made.folder, placed, name, row) != ERR_NONE) *row = -1;
  return true;
}

}  // namespace

bool ImportProgramText(const std::string& path, bool (*replace)(const std::u16string&), int32_t* row,
                       std::string* message) {
  *row = -1;
  std::vector<uint8_t> bytes;
  // A text chosen to import is a file: a FIFO would hold the calculator until
  // something wrote to it.
  if (!host::ReadRegularFile(path, &bytes, kTextMaxBytes)) {
    *message = errno == EFBIG ? path + ": too big for a program text" : path + ": " + Problem(errno);
    return false;
  }
  StoredSeparators separators;
  ProgramSource source;
  std::vector<ProgramTextError> errors;
  size_t omitted = 0;
  if (!ProgramTextParse(std::string(bytes.begin(), bytes.end()), &source, &errors, &omitted)) {
    message->clear();
    for (const ProgramTextError& e : errors) *message += "line " + std::to_string(e.line) + ": " + e.message + "\n";
    if (omitted) *message += "... and " + std::to_string(omitted) + " more errors\n";
    return false;
  }
  const std::u16string name = u"nbrQ" + source.name;
  if (IsBuiltInSetName(name)) {
    *message = "The built-in set cannot be replaced; give the program another name.";
    return false;
  }
  uint16_t folder = 0;
  const int32_t existing = CatalogFind(name, &folder);
  if (existing >= 0 && !(replace && replace(source.name))) return false;

  // Made under a new program's name and renamed only when complete, so a
  // failure leaves the store as it was.
  Program* program = nullptr;
  Status status = ProgramCreate(&program);
  if (status != ERR_NONE) {
    *message = "Couldn't create new program.";
    return false;
  }
  const ProgramInfoResult made = ProgramInfo(program);
  ProgramTextError problem;
  const bool built = ProgramTextBuild(program, source, &problem);
  status = ProgramClose(program);
  if (!built || status != ERR_NONE) {
    DbDelete(made.folder, made.id);
    *message = built ? "The program could not be written: " + StatusText(status) + "."
                     : "line " + std::to_string(problem.line) + ": " + problem.message;
    return false;
  }
  uint32_t id = made.id;
  if (existing >= 0) {
    if (!Replace(existing, made, name, &id, row, message)) {
      DbDelete(made.folder, made.id);
      return false;
    }
    return true;
  }
  if ((status = DbRename(&id, name)) != ERR_NONE) {
    DbDelete(made.folder, made.id);
    *message = "The program could not be named \u201C" + Utf16ToUtf8(source.name) + "\u201D: " + StatusText(status) + ".";
    return false;
  }
  if (CatalogAdd(CatalogCount(), made.folder, id, name, row) != ERR_NONE) {
    // On the store all the same: a refresh of the list finds it.
    *row = -1;
  }
  return true;
}

bool ExportProgramText(int32_t row, const std::string& path, std::string* message) {
  const CatalogEntry* e = CatalogEntryAt(row);
  if (!e || e->id == 0) {
    *message = "The built-in set has no program to export.";
    return false;
  }
  StoredSeparators separators;
  Program* program = nullptr;
  Status status = ProgramOpenByName(e->name, kDbModeReadOnly, &program);
  if (status != ERR_NONE) {
    *message = "The program could not be opened: " + StatusText(status) + ".";
    return false;
  }
  const std::string text = ProgramToText(program, ProgramDisplayName(e->name));
  ProgramClose(program);
  if (!host::AtomicWriteFile(path, text.data(), text.size())) {
    *message = path + ": " + Problem(errno);
    return false;
  }
  return true;
}

int32_t ImportProgramFromFile(HostWindow owner) {
  std::string path;
  if (!HostChooseFileToOpen(owner, u"Import Program", kFilter, &path)) return -1;
  g_owner = owner;
  int32_t row = -1;
  std::string message;
  // A message after a success says what was left undone.
  const bool imported = ImportProgramText(path, AskReplace, &row, &message);
  if (!message.empty()) MessageBoxShow(owner, u"Import Program", Utf8ToUtf16(message), imported ? kStyleWarning : kStyleStop);
  return row;
}

bool ExportProgramToFile(HostWindow owner, int32_t row) {
  const CatalogEntry* e = CatalogEntryAt(row);
  if (!e) return false;
  std::string message;
  if (e->id == 0) {
    // Called just for its message: with id 0 it returns before the empty path is used.
    ExportProgramText(row, {}, &message);
    MessageBoxShow(owner, u"Export Program", Utf8ToUtf16(message), kStyleStop);
    return false;
  }
  std::string path;
  const std::string suggested = Utf16ToUtf8(ProgramDisplayName(e->name)) + ".nbr";
  if (!HostChooseFileToSave(owner, u"Export Program", kFilter, suggested, &path)) return false;
  if (ExportProgramText(row, path, &message)) return true;
  MessageBoxShow(owner, u"Export Program", Utf8ToUtf16(message), kStyleStop);
  return false;
}
