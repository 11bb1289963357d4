#include "os/private_socket.h"

namespace os {

// Local sockets are named pipes here, which live in no folder; the pipe is
// made with an access list that admits this user only.
std::string PrivateSocketFolder(const std::string&) { return {}; }

std::string EnsurePrivateFolder(const std::string&) { return {}; }

std::string CheckPrivateFolder(const std::string&) { return {}; }

bool PeerIsThisUser(std::intptr_t, std::string&) { return true; }

} // namespace os
