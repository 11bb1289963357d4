#pragma once

// The freedesktop.org trash records read back: which item in a trash folder
// came from where, and when it went.

#include <QDateTime>

#include <string>
#include <vector>

struct TTrashRecord {
    std::string InTrash;  // the item in the trash's files/ folder
    std::string Original; // the absolute path it had (native bytes)
    QDateTime Deleted;    // local time
};

// The records of the trash folders (each holding files/ and info/). A
// per-volume trash names its items relative to the volume's top folder;
// they come back absolute. Records without an item or unreadable ones are left out.
std::vector<TTrashRecord> ReadTrashRecords(const std::vector<std::string>& trashFolders);

// Percent-decoding of a record's Path value; false for a malformed escape.
bool PercentDecode(const std::string& text, std::string& bytes);
