/*
 * Finds the mount point or automounter folder above a path that has no volume mounted on it,
 * working only on the text of paths and fstab without touching the disk. ParseFstabMountPoints
 * splits each fstab line with FieldsOf and keeps the second field. UnmountedPlaceAboveIn splits
 * the path with Components and checks each ancestor against the mounted list, the expected list
 * and the automounter layouts. WithoutTrailingSeparators normalises every point before it is
 * compared.
 */
#include "os/mount_places.h"

#include <algorithm>

namespace os {

namespace {

// fstab separates its fields by blanks or tabs and escapes them in names as octal codes.
std::vector<std::string> FieldsOf(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::string field;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            // The first digit is limited to 0–3 so the decoded value stays within one byte, and
            // the test on i + 3 makes sure all three digits are present. A backslash that is not
            // followed by such digits is kept as it is.
            if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '3' &&
                line[i + 2] >= '0' && line[i + 2] <= '7' && line[i + 3] >= '0' && line[i + 3] <= '7') {
                // For example, "\040" gives 0*64 + 4*8 + 0 = 32, a space, so "/mnt/My\040Disk"
                // becomes one field.
                field += static_cast<char>((line[i + 1] - '0') * 64 + (line[i + 2] - '0') * 8 + (line[i + 3] - '0'));
                i += 4;
                continue;
            }
            field += line[i++];
        }
        if (!field.empty())
            fields.push_back(std::move(field));
    }
    return fields;
}

// A lone "/" is kept rather than emptied; "/mnt/usb//" becomes "/mnt/usb".
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        // Empty pieces from a leading slash or doubled slashes are skipped, so "/a//b/" gives "a"
        // and "b".
        const std::size_t end = std::min(path.find('/', i), path.size());
        if (end > i)
            parts.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

// An automounter makes one folder per drive at a fixed depth below these.
bool IsAutomountFolder(const std::vector<std::string>& parts, std::size_t depth) {
    // depth counts the components of the place, so parts holds at least depth entries here;
    // "/media/alice/USB" is depth 3.
    if (depth == 3 && parts[0] == "media")
        return true;
    return depth == 4 && parts[0] == "run" && parts[1] == "media";
}

} // namespace

std::vector<std::string> ParseFstabMountPoints(std::string_view text) {
    std::vector<std::string> points;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::vector<std::string> fields = FieldsOf(line);
        // FieldsOf never yields an empty field, so front() is safe; a line of blanks gives no
        // fields and is skipped.
        if (fields.size() < 3 || fields[0].front() == '#')
            continue;
        const std::string point = WithoutTrailingSeparators(fields[1]);
        // A relative or empty field such as "none" fails the leading-slash test.
        if (point.empty() || point.front() != '/' || point == "/" || fields[2] == "swap")
            continue;
        points.push_back(point);
    }
    return points;
}

std::string UnmountedPlaceAboveIn(const std::string& path, const std::vector<std::string>& mounted,
                                  const std::vector<std::string>& expected) {
    if (path.empty() || path.front() != '/')
        return {};
    const std::vector<std::string> parts = Components(path);
    std::vector<std::string> mountedPlain;
    for (const std::string& point : mounted)
        mountedPlain.push_back(WithoutTrailingSeparators(point));
    // From the deepest folder up: the first mounted one holds the path, the
    // first expected one that is not mounted is the place left behind.
    std::vector<std::string> places;
    std::string place;
    for (const std::string& part : parts)
        places.push_back(place += '/' + part);
    // Trace for "/media/alice/USB/backup" with nothing mounted: depth 4 matches nothing, and depth
    // 3 gives "/media/alice/USB". Had "/media/alice/USB/" been mounted, depth 3 would return
    // empty, because the trailing slash is stripped first.
    for (std::size_t depth = places.size(); depth >= 1; --depth) {
        const std::string& here = places[depth - 1];
        if (std::find(mountedPlain.begin(), mountedPlain.end(), here) != mountedPlain.end())
            return {};
        const bool expectedHere = IsAutomountFolder(parts, depth) ||
                                  std::any_of(expected.begin(), expected.end(), [&](const std::string& point) {
                                      return WithoutTrailingSeparators(point) == here;
                                  });
        if (expectedHere)
            return here;
    }
    return {};
}

} // namespace os
