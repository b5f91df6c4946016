// One running copy per user. The running copy listens on a local socket that
// only its user can reach, named from the user id and a fixed key, in the
// user's runtime folder; a second start asks it to come to the front and
// exits. The request is one fixed word: nothing else from a peer is read as a
// request, and nothing a peer sends is executed.
#pragma once

#include <string>

// A second start: brings the top-level window of that class and caption to
// the front when this process has one, else asks the running copy to. True
// when a running copy was found and told; the caller then exits with 0.
bool HostSingleInstanceActivateExisting(const char16_t* className, const char16_t* caption);

// The running copy: starts answering requests by bringing the top-level
// window of that class and caption, with the windows it owns, to the front
// (a request that comes before the window exists does nothing). A socket
// left by a copy that crashed is replaced. False when another live copy
// already listens, or the socket cannot be made; calling it again while
// listening only changes the window looked for.
bool HostSingleInstanceListen(const char16_t* className, const char16_t* caption);

// Stops listening and removes the socket (at exit).
void HostSingleInstanceStop();

// The socket's path.
std::string HostSingleInstanceSocketPath();
