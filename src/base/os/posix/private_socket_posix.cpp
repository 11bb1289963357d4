#include "os/private_socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// Empty when st is a folder of this user that nobody else may enter or change.
std::string PrivateFolderProblem(const std::string& folder, const struct stat& st) {
    if (S_ISLNK(st.st_mode))
        return folder + " is a symbolic link, not a folder of this user";
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a folder";
    if (st.st_uid != ::geteuid())
        return folder + " belongs to another user (user id " + std::to_string(st.st_uid) + ")";
    if ((st.st_mode & 077) != 0)
        return folder + " is open to other users (mode " + std::to_string((st.st_mode >> 6) & 7) +
               std::to_string((st.st_mode >> 3) & 7) + std::to_string(st.st_mode & 7) + ")";
    return {};
}

std::string Check(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return folder + ": " + std::strerror(errno);
    return PrivateFolderProblem(folder, st);
}

} // namespace

std::string PrivateSocketFolder(const std::string& name) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat st {};
        // A runtime folder that is not this user's alone is no safer than /tmp.
        if (::stat(runtime, &st) == 0 && PrivateFolderProblem(runtime, st).empty())
            return std::string(runtime) + "/" + name;
    }
    const char* temp = std::getenv("TMPDIR");
    const std::string base = temp && temp[0] == '/' ? temp : "/tmp";
    return base + "/" + name + "-" + std::to_string(::geteuid());
}

std::string EnsurePrivateFolder(const std::string& folder) {
    if (folder.empty())
        return {};
    // Made with no rights for anyone else; an existing one, whoever made it,
    // has to pass the same check.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot make " + folder + ": " + std::strerror(errno);
    return Check(folder);
}

std::string CheckPrivateFolder(const std::string& folder) { return folder.empty() ? std::string() : Check(folder); }

bool PeerIsThisUser(std::intptr_t socketDescriptor, std::string& error) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        error = std::string("the other end of the socket cannot be identified: ") + std::strerror(errno);
        return false;
    }
    if (peer.uid != ::geteuid()) {
        error = "the other end of the socket runs as another user (user id " + std::to_string(peer.uid) + ")";
        return false;
    }
    return true;
}

} // namespace os
