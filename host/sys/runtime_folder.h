// The folder for the user's sockets and locks. Whoever can write in it can
// put a socket or a lock of their own where the application looks for its
// running copy, and so keep it from starting or hand its requests to
// somebody else: it must be the user's own and writable by nobody else.
#pragma once

#include <string>

namespace host {

// 0 when path is a folder (not a link to one) owned by this user that neither
// its group nor others may write in; else why not, as an errno value
// (ENOENT, ENOTDIR, EPERM for another owner, EACCES for a folder others may
// write in).
int CheckPrivateFolder(const std::string& path);

// $XDG_RUNTIME_DIR when it is an absolute path that passes the check. Else
// a folder named `name` (plus "-<uid>" in the shared temporary folder) made
// for this user with mode 0700: first in $TMPDIR (default /tmp), then, when
// that name is taken by somebody else or was ever open to others, in
// $XDG_CACHE_HOME (default ~/.cache). A folder that fails the check is never
// repaired (what others put in it while they could is still there). Empty
// when none passes.
std::string UserRuntimeFolder(const std::string& name);

}  // namespace host
