// One running copy per user. The running copy holds a lock on a file in the
// user's runtime folder (one that only the user can write in; see
// host/sys/runtime_folder.h) and listens on a local socket beside it that
// only its user can reach. A second start finds the lock taken, asks the
// running copy through the socket to come to the front and exits. The
// request is one fixed word: nothing else from a peer is read as a request,
// and nothing a peer sends is executed.
#pragma once

#include <string>

// A second start: brings the top-level window of that class and caption to
// the front when this process has one, else claims the lock or, when another
// copy holds it, asks that copy to come forward (waiting a few seconds for a
// copy that is starting or quitting). True when the caller must exit with 0:
// a running copy was told, or it holds the lock and does not answer (said on
// standard error; a second copy is never started). False when this process
// is the one to run; it then holds the lock until HostSingleInstanceStop.
bool HostSingleInstanceActivateExisting(const char16_t* className, const char16_t* caption);

// The running copy: takes the lock unless it holds it, then starts answering
// requests by bringing the top-level window of that class and caption, with
// the windows it owns, to the front (a request that comes before that window
// shows does nothing). A socket left by a copy that crashed is replaced.
// False when another copy holds the lock or answers on the socket, or the
// socket cannot be made; calling it again while listening only changes the
// window looked for.
bool HostSingleInstanceListen(const char16_t* className, const char16_t* caption);

// Stops answering and removes the socket, keeping the lock: a start that
// comes while the state is still being written waits for it, then runs.
void HostSingleInstanceStopListening();
// Stops listening and gives up the lock (at exit).
void HostSingleInstanceStop();

// The socket's path (empty without a private runtime folder).
std::string HostSingleInstanceSocketPath();
