/*
 * Reads the freedesktop.org trash records of each given trash folder: every regular file
 * info/NAME.trashinfo stands for the item files/NAME, and its [Trash Info] section gives that
 * item's Path and DeletionDate. Path is percent-decoded, and a relative one is put below the
 * volume's top folder, which VolumeTopOf derives from the trash folder's own name. A record is
 * dropped when its path is empty or badly escaped, is relative in a trash with no known top, names
 * an item that is gone, or has a date that does not parse.
 */
#include "restore/trash_records.h"

#include "os/dir_listing.h"
#include "os/file_ops.h"

#include <fstream>
#include <sstream>

namespace {

// Returns -1 for any character that is not a hex digit, which PercentDecode treats as a malformed
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The top folder of the volume whose trash folder this is, ending with '/':
// "<top>/.Trash-<uid>" or "<top>/.Trash/<uid>". Empty for the home trash.
std::string VolumeTopOf(const std::string& trash) {
    // For example, "/mnt/usb/.Trash-1000" and "/mnt/usb/.Trash/1000" both give "/mnt/usb/", while
    // a home trash such as "/home/u/.local/share/Trash" gives an empty string.
    const std::size_t slash = trash.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    const std::string name = trash.substr(slash + 1);
    const std::string parent = trash.substr(0, slash);
    if (name.rfind(".Trash-", 0) == 0)
        return parent + "/";
    const std::size_t up = parent.find_last_of('/');
    if (up != std::string::npos && parent.substr(up + 1) == ".Trash")
        return parent.substr(0, up) + "/";
    return {};
}

} // namespace

bool PercentDecode(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // An escape needs two characters after the '%': in "ab%4" the '%' is at 2, and 2 + 2 is
        // not below the size 4, so it fails.
        if (i + 2 >= text.size())
            return false;
        const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // For example, "%2F" gives 2 * 16 + 15 = 47.
        bytes += static_cast<char>(high * 16 + low);
        // Together with the loop's ++i, this steps past both hex digits.
        i += 2;
    }
    return true;
}

std::vector<TTrashRecord> ReadTrashRecords(const std::vector<std::string>& trashFolders) {
    std::vector<TTrashRecord> records;
    for (const std::string& trash : trashFolders) {
        const std::string info = trash + "/info/";
        const std::string top = VolumeTopOf(trash);
        std::vector<std::string> names;
        // Keeps only regular files that have at least one character before ".trashinfo", and
        // stores each name without that suffix.
        os::ListFolder(info, [&names](const os::DirEntry& entry) {
            const std::string name(entry.name);
            constexpr std::string_view suffix = ".trashinfo";
            if (entry.kind == os::EntryKind::File && name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name.substr(0, name.size() - suffix.size()));
            return true;
        });
        for (const std::string& name : names) {
            std::ifstream file(info + name + ".trashinfo", std::ios::binary);
            std::string line, path, deleted;
            bool inSection = false;
            // Reads at most 64 lines per record. A section header sets whether the lines that
            // follow count, so only keys inside [Trash Info] are taken, and a later key overwrites
            // an earlier one.
            for (int lines = 0; lines < 64 && std::getline(file, line); ++lines) {
                // Strips the '\r' of CRLF line ends so the keys and the header still compare
                // equal.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty() && line.front() == '[')
                    inSection = line == "[Trash Info]";
                else if (inSection && line.rfind("Path=", 0) == 0)
                    path = line.substr(5);
                else if (inSection && line.rfind("DeletionDate=", 0) == 0)
                    deleted = line.substr(13);
            }
            TTrashRecord record;
            if (path.empty() || !PercentDecode(path, record.Original))
                continue;
            // front() has a character here because decoding a non-empty Path always adds at least
            // one byte.
            if (record.Original.front() != '/') {
                if (top.empty())
                    continue;
                record.Original = top + record.Original;
            }
            record.InTrash = trash + "/files/" + name;
            // A record whose item is no longer in files/ is left out.
            if (os::StatusOf(record.InTrash).kind == os::PathKind::Missing)
                continue;
            // Latin-1 maps each byte to one character, so a date with stray bytes fails to parse
            // instead of being read some other way.
            record.Deleted = QDateTime::fromString(QString::fromLatin1(deleted), Qt::ISODate);
            if (!record.Deleted.isValid())
                continue;
            records.push_back(std::move(record));
        }
    }
    return records;
}
