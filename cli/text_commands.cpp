#include "cli/text_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/program_commands.h"
#include "host/sys/atomic_file.h"
#include "host/sys/file_lock.h"
#include "host/sys/utf8.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "platform/pdb_file.h"
#include "platform/status.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/program_text.h"

namespace cli {

const char kExportHelp[] =
    "Usage: numbrel-cli export FILE\n"
    "\n"
    "Prints the program of the function set in FILE (a .pdb file) as plain text\n"
    "on standard output: a header naming the program and its stack, then one\n"
    "step per line as the editor lists it, indented by block level. Constants are\n"
    "written with '.' as the decimal point whatever the locale. The text reads\n"
    "back with 'numbrel-cli import'; docs/program-text.md describes it.\n";

const char kImportHelp[] =
    "Usage: numbrel-cli import TEXTFILE [-o OUT] [--force]\n"
    "\n"
    "Makes a function set from a program text (.nbr) with the editor's own\n"
    "operations, so the editor's limits apply, validates it and writes it to\n"
    "OUT (a .pdb file), by default to the program's name in the application's\n"
    "folder (Documents/Numbrel Pro). Prints the path written.\n"
    "\n"
    "Every wrong line is reported as TEXTFILE:LINE: message (the first 20, then\n"
    "how many more), and then nothing is written (exit status 1). A text whose\n"
    "steps take more room than a program has is refused at the line where they\n"
    "pass it, and read no further.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  the file to write\n"
    "  --force           replace OUT when it exists (never replaced otherwise);\n"
    "                    a read-only OUT, or one that is or leads to a device\n"
    "                    or a FIFO, is never replaced; a run of OUT in\n"
    "                    progress finishes first\n";

namespace {

// No program text is larger: a program holds at most kProgramMaxCode (32,767)
// bytes of step code, so at most that many steps, one line each, and 128 bytes
// a line on average leaves room for indentation, the longest texts, comments
// and blank lines. A file past this (4 MiB) is refused as soon as that is
// clear, before it fills memory: a device such as /dev/zero never ends.
constexpr size_t kProgramTextMaxBytes = (size_t{kProgramMaxCode} + 1) * 128;

void StartStore() {
  MemStop();
  MemStart();
  StoreShutdown();
}


void ReportErrors(Context& c, const std::string& file, const std::vector<ProgramTextError>& errors,
                  size_t omitted = 0) {
  for (const ProgramTextError& e : errors)
    c.err << TerminalText(file) << ":" << e.line << ": " << TerminalText(e.message) << "\n";
  if (omitted) c.err << TerminalText(file) << ": ... and " << omitted << " more errors\n";
}

// Moves the finished file into place: never over an existing file unless
// replace, and durably (the folder is flushed too).
bool Place(const std::string& from, const std::string& to, bool replace) {
  if (replace) {
    // Checked again: a device or a FIFO put in the file's place since the
    // first look is not replaced either.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
      return false;
    }
    // The turn this process holds at the old file goes on with the new one.
    host::FileLockHandOver handOver(to, from);
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    handOver.Finish(true);
  } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;  // fails when `to` exists
    ::unlink(from.c_str());
  }
  const int folder = ::open(std::filesystem::path(to).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace

int ExportProgram(Context& c, const std::vector<std::string>& args) {
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') return c.Usage("unknown option for export: " + TextExcerpt(a));
    files.push_back(a);
  }
  if (files.size() != 1) return c.Usage("export takes one FILE");
  // Constants are written in their stored form, which has "." and ",".
  StartEngine(u'.', u',');
  StartStore();
  Program* program = nullptr;
  if (int status = OpenFunctionSetFile(c, files[0], FileAccess::kRead, &program)) return status;
  c.out << ProgramToText(program, ProgramOwnName(program));
  ProgramClose(program);
  StoreShutdown();
  return kOk;
}

int ImportProgram(Context& c, const std::vector<std::string>& args) {
  std::string textPath, out;
  bool force = false, options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "-o" || a == "--output")) {
      if (i + 1 >= args.size()) return c.Usage(TextExcerpt(a) + " needs a value");
      out = args[++i];
    } else if (options && a == "--force") {
      force = true;
    } else if (options && a.size() > 1 && a[0] == '-') {
      return c.Usage("unknown option for import: " + TextExcerpt(a));
    } else if (textPath.empty()) {
      textPath = a;
    } else {
      return c.Usage("import takes one TEXTFILE");
    }
  }
  if (textPath.empty()) return c.Usage("import needs a TEXTFILE");
  if (!out.empty() && std::filesystem::path(out).extension() != ".pdb")
    return c.Usage("the output must be a .pdb file: " + out);

  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(textPath, &bytes, kProgramTextMaxBytes)) {
    if (errno == EFBIG)
      return c.Fail(textPath + ": too big for a program text (more than " + std::to_string(kProgramTextMaxBytes) +
                    " bytes)");
    return c.Fail(ReadFailure(textPath, errno));
  }
  StartEngine(u'.', u',');
  ProgramSource source;
  std::vector<ProgramTextError> errors;
  size_t omitted = 0;
  if (!ProgramTextParse(std::string(bytes.begin(), bytes.end()), &source, &errors, &omitted)) {
    ReportErrors(c, textPath, errors, omitted);
    return kFileError;
  }

  StartStore();
  if (out.empty()) {
    StoreInit();
    if (StoreFolderCount() == 0) return c.Fail("no folder to write programs in");
    out = StoreFolderPath(0) + "/" + Utf16ToUtf8(u"nbrQ" + source.name) + ".pdb";
  }
  namespace fs = std::filesystem;
  std::error_code error;
  out = fs::absolute(out, error).string();
  struct stat st;
  std::string placeAt = out;  // the file replaced: where a link leads
  if (::lstat(out.c_str(), &st) == 0) {
    if (!force) return c.Fail(out + " exists; give --force to replace it");
    if (!host::ReplacementTarget(out, &placeAt)) return c.Fail(WriteFailure(out, errno));
    // --force replaces a program, as the calculator's import does: never a
    // read-only file, nor one this user may not write.
    if (const int why = host::CheckReplaceable(placeAt)) return c.Fail(WriteFailure(out, why));
  }

  // The program is made in a private folder beside the output and moved
  // into place only when complete, so a failure leaves nothing behind.
  std::string temp = fs::path(placeAt).parent_path().string() + "/.numbrel-import-XXXXXX";
  if (!::mkdtemp(temp.data())) {
    const std::string folder = fs::path(placeAt).parent_path().string();
    return c.Fail("cannot write in " + folder + ": " + FileProblem(folder, errno));
  }
  auto cleanUp = [&] {
    StoreShutdown();
    fs::remove_all(temp, error);
  };
  auto failed = [&](const std::string& message) {
    cleanUp();
    return message.empty() ? kFileError : c.Fail(message);
  };
  StoreShutdown();
  StoreAddFolder(temp);  // folder 0, where new programs are made
  Program* program = nullptr;
  if (Status s = ProgramCreate(&program)) {
    const int why = errno;
    const std::string folder = fs::path(placeAt).parent_path().string();
    return failed(s == ERR_NO_MEMORY || s == ERR_DB_MEMORY
                      ? std::string("cannot make a function set: out of memory")
                      : "cannot make a function set in " + folder + ": " + FileProblem(temp, why));
  }
  const ProgramInfoResult info = ProgramInfo(program);
  ProgramTextError problem;
  const bool built = ProgramTextBuild(program, source, &problem);
  const Status closed = ProgramClose(program);
  const int closeError = errno;
  if (!built) {
    ReportErrors(c, textPath, {problem});
    return failed("");
  }
  const std::string folder = fs::path(placeAt).parent_path().string();
  if (closed) return failed("cannot write the function set in " + folder + ": " + FileProblem(temp, closeError));
  const std::u16string databaseName = u"nbrQ" + source.name;
  if (DbSetInfo(0, info.id, &databaseName, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr) != ERR_NONE) {
    const int why = errno;
    return failed("cannot name the function set in " + folder + ": " + FileProblem(temp, why));
  }
  const std::string made = temp + "/" + Utf16ToUtf8(info.name) + ".pdb";
  // A program being run from the file, or written back by Numbrel Pro, is
  // done with it first: its write-back then goes into the old program and is
  // replaced with it, rather than the old program being written over the new.
  host::FileLock turn;
  if (force) {
    if (int status = TakeTurn(c, turn, placeAt)) {
      cleanUp();
      return status;
    }
  }
  if (!Place(made, placeAt, force)) {
    const int why = errno;
    return failed(why == EEXIST ? out + " exists; give --force to replace it" : WriteFailure(out, why));
  }
  cleanUp();
  c.out << TerminalText(out) << "\n";
  return kOk;
}

}  // namespace cli
