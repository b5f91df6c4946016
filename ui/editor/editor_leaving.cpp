#include "ui/editor/editor_leaving.h"

#include <cerrno>
#include <string>

#include "engine/calc_state.h"
#include "host/sys/utf8.h"
#include "platform/alerts.h"
#include "platform/db_store.h"
#include "programs/function_set_catalog.h"
#include "programs/program.h"
#include "resources/records.h"

namespace {

constexpr char16_t kNamePrefix[] = u"nbrQ";
constexpr int kCopyTries = 10000;
constexpr uint32_t kStopBox = kAlertIconStop | kAlertStyleOk;
constexpr uint32_t kQuestionBox = kAlertIconWarning | kAlertStyleOk;

// The answers of the question about a file changed behind the editor's back.
constexpr int kSave = 1;
constexpr int kDiscard = 2;

std::u16string Quoted(const std::u16string& name) { return u"\u201C" + name + u"\u201D"; }

// A status as the end of a sentence: "no space left on device".
std::u16string Reason(Status status) {
  std::u16string text = Utf8ToUtf16(StatusText(status == static_cast<Status>(EEXIST) ? ERR_DB_EXISTS : status));
  if (text.size() > 1 && text[0] >= u'A' && text[0] <= u'Z' && text[1] >= u'a' && text[1] <= u'z')
    text[0] = static_cast<char16_t>(text[0] - u'A' + u'a');
  return text;
}

void Tell(const std::u16string& title, const std::u16string& text) {
  AlertShowText(AlertCurrentOwner(), kStopBox, title, text);
}

int AskAboutFile(Status onDisk, const std::u16string& shown) {
  if (onDisk == ERR_DB_NO_FILE)
    return AlertShowText(AlertCurrentOwner(), kQuestionBox, u"Program Deleted",
                         Quoted(shown) +
                             u" was deleted by another program while it was open here. Save the editor\u2019s "
                             u"version of it, or discard it?",
                         {u"Save", u"Discard", u"Cancel"});
  return AlertShowText(AlertCurrentOwner(), kQuestionBox, u"Program Changed",
                       Quoted(shown) +
                           u" was changed by another program while it was open here. Save the editor\u2019s "
                           u"version over it, or discard the editor\u2019s version and keep the other?",
                       {u"Save", u"Discard", u"Cancel"});
}

bool IsOpenSet(const ProgramInfoResult& info) {
  return CalcGetFunctionSetNumber() == info.folder && CalcGetFunctionSetName() == info.name;
}

// The editor's version is given up: the file keeps whatever another program
// left there, and the catalogue is read again, since that program may have
// changed anything about it.
bool Discard(Program** program, const ProgramInfoResult& info, Status onDisk, bool interactive) {
  ProgramDiscard(*program);
  *program = nullptr;
  CatalogDrop();
  std::u16string now;
  if (onDisk == ERR_DB_NO_FILE ||
      DbInfo(info.folder, info.id, &now, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr) != ERR_NONE) {
    if (IsOpenSet(info)) CalcSetFunctionSet(0, kBuiltInSetName);
  } else if (interactive) {
    CalcSetFunctionSet(info.folder, now);
  }
  return true;
}

// At the end of the application, a file another program changed is kept and
// the editor's version goes beside it, under the new name Details gave or a
// copy name.
Status SaveBeside(Program* program, const std::u16string& wanted) {
  std::u16string name = wanted;
  Status status = ProgramSaveAs(program, name);
  for (int tries = 0; status == ERR_DB_EXISTS && tries < kCopyTries; ++tries) {
    name = FunctionSetCopyName(name);
    status = ProgramSaveAs(program, name);
  }
  return status;
}

}  // namespace

bool EditorLeaveProgram(const EditorLeaving& leaving) {
  Program* program = leaving.program ? *leaving.program : nullptr;
  if (!program) return true;
  const ProgramInfoResult info = ProgramInfo(program);
  const std::u16string shown = ProgramDisplayName(info.name);
  const std::u16string newName = leaving.newName.empty() ? std::u16string() : kNamePrefix + leaving.newName;

  bool write = ProgramHasChanges(program) || !newName.empty();
  const Status onDisk = DbCheckFile(ProgramDatabase(program));
  bool beside = false;
  if (onDisk != ERR_NONE) {
    if (leaving.interactive) {
      const int answer = AskAboutFile(onDisk, shown);
      if (answer == kDiscard) return Discard(leaving.program, info, onDisk, true);
      if (answer != kSave) return false;  // Cancel, or no box: back to the editor
      write = true;
    } else if (!write) {
      return Discard(leaving.program, info, onDisk, false);  // nothing of the user's to keep
    } else {
      beside = onDisk == ERR_DB_CHANGED;
    }
    // The whole of the editor's version goes back, edited or not.
    DbMarkModified(ProgramDatabase(program));
  }

  if (write) {
    const Status saved = beside ? SaveBeside(program, newName.empty() ? info.name : newName) : ProgramSave(program);
    if (saved != ERR_NONE) {
      if (leaving.interactive)
        Tell(u"Not Saved", Quoted(shown) + u" could not be saved: " + Reason(saved) +
                               u". Your changes stay in the editor.");
      return false;
    }
  }

  const ProgramInfoResult placed = ProgramInfo(program);
  uint32_t id = placed.id;
  std::u16string name = placed.name;
  if (!newName.empty() && !beside) {
    if (const Status renamed = DbRename(&id, newName); renamed == ERR_NONE) {
      name = newName;
    } else if (leaving.interactive) {
      Tell(u"Not Renamed", Quoted(shown) + u" is saved but could not be renamed " + Quoted(leaving.newName) + u": " +
                               Reason(renamed) + u". Choose another name in Details.");
      return false;
    }
  }
  // Everything that is to be kept is in the file now.
  ProgramDiscard(program);
  *leaving.program = nullptr;

  // Listed under its name, added when the catalogue does not know it yet
  // (a new program); a catalogue that cannot follow is read again.
  if (CatalogAdd(CatalogCount(), placed.folder, id, name) != ERR_NONE) CatalogDrop();
  if (leaving.valid)
    CalcSetFunctionSet(placed.folder, name);
  else if (leaving.interactive)
    CalcSetFunctionSet(0, kBuiltInSetName);
  else if (IsOpenSet(info))
    CalcSetFunctionSet(placed.folder, name);  // at the end an unchecked open set stays: the next start offers the editor
  return true;
}

std::u16string EditorNameProblem(const std::u16string& displayName) {
  if (displayName.find_first_of(u"/\\") != std::u16string::npos)
    return u"A program\u2019s name cannot contain \u201C/\u201D or \u201C\\\u201D.";
  if (displayName.size() > kEditorNameMax)
    return u"A program\u2019s name can have at most " + Utf8ToUtf16(std::to_string(kEditorNameMax)) + u" characters.";
  if (!DbNameUsable(kNamePrefix + displayName)) return u"That name cannot be used for a program\u2019s file.";
  return {};
}
