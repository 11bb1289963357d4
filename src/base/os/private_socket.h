#pragma once

// Where a program's local socket can live so that only its own user reaches
// it, and who is at the other end of a connected one. A socket in a folder
// that anyone can write to can be taken over before the program starts, or
// answered by another user's program.

#include <cstdint>
#include <string>

namespace os {

// The folder for this user's sockets of the program called name:
// "$XDG_RUNTIME_DIR/name" when that runtime folder belongs to this user alone,
// otherwise "<temporary folder>/name-<user id>" ($TMPDIR or /tmp). Empty
// where local sockets are not files (Windows pipes: the pipe's own access
// list keeps other users out).
std::string PrivateSocketFolder(const std::string& name);

// Makes folder when missing (mode 0700) and checks it. Empty when it is a
// real folder (not a link), owned by this user and closed to every other
// user; otherwise what is wrong with it. An empty folder passes.
std::string EnsurePrivateFolder(const std::string& folder);

// The same check without making anything: for the side that only connects.
std::string CheckPrivateFolder(const std::string& folder);

// Whether the process at the other end of the connected local socket runs
// as this user. False with error set when it runs as another user or the
// system cannot tell.
bool PeerIsThisUser(std::intptr_t socketDescriptor, std::string& error);

} // namespace os
