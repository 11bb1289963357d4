#pragma once

// Writing files and links inside a held folder (see file_ops.h) from data
// that is not a file of its own, such as an archive entry being inflated:
// the data goes into a new file under a temporary name beside its target,
// which takes the target's name only once it is complete, closed and given
// its times and permissions. Nothing here follows a link at the last name.

#include "os/file_ops.h"

#include <cstdint>
#include <string>

namespace os {

class NewFileIn {
public:
    // Creates the temporary file (its name begins with prefix) in folder; see ok().
    NewFileIn(const HeldFolder& folder, const std::string& prefix);
    // Removes the temporary file unless it was committed.
    ~NewFileIn();
    NewFileIn(const NewFileIn&) = delete;
    NewFileIn& operator=(const NewFileIn&) = delete;

    bool ok() const { return fHandle >= 0 || fClosed; }
    // The system's reason of the last failure.
    const std::string& errorText() const { return fErrorText; }
    const std::string& tempName() const { return fTempName; }

    bool Write(const void* data, std::size_t size);
    // Closes the file after giving it the permission bits and times; size
    // receives its size as the file system has it.
    bool Finish(std::uint32_t permissions, std::int64_t accessedNs, std::int64_t modifiedNs, std::int64_t& size);
    // Gives the finished file the name; with replace a file or link there is
    // replaced, otherwise an item there makes it fail (exists then true).
    bool Commit(const std::string& name, bool replace, bool& exists);

private:
    const HeldFolder& fFolder;
    int fHandle = -1;
    bool fClosed = false;
    bool fCommitted = false;
    std::string fTempName;
    std::string fErrorText;
};

// The status of name inside folder itself (a link is not followed).
PathStatus StatusIn(const HeldFolder& folder, const std::string& name);

// Makes a symbolic link name -> target in folder, never over an existing
// item; exists is true when something stood there.
bool MakeSymLinkIn(const HeldFolder& folder, const std::string& name, const std::string& target, bool& exists,
                   std::string& errorText);

// Sets the permission bits of the folder name inside folder (never through a link).
bool SetFolderPermissionsIn(const HeldFolder& folder, const std::string& name, std::uint32_t permissions);

// The bytes that can still be written to the volume of folder; the largest
// value when the system does not tell.
std::uint64_t FreeBytesIn(const HeldFolder& folder);

} // namespace os
