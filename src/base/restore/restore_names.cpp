/*
 * Turns stored archive names into path components that cannot leave the restore folder. Split
 * breaks a path at '/', dropping empty and "." parts. SafeNamesOf refuses zero bytes, backslashes,
 * absolute names, drive letters and ".." before returning the components. LinkStaysInside checks a
 * link's target against how deep the link sits. NameWithSuffix builds the name a "keep both"
 * restore writes.
 */
#include "restore/restore_names.h"

#include <cctype>

namespace {

// Example: "a//./b/" gives {"a", "b"}. The loop condition start <= size still examines the empty
// piece after a trailing slash.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!name.empty() && name != ".")
            names.push_back(name);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return names;
}

} // namespace

// Only the first matching problem is reported. ".." is checked after splitting, so "a/../b" is
// refused, and a name such as "./." ends up empty.
std::vector<std::string> SafeNamesOf(const std::string& stored, std::string& problem) {
    problem.clear();
    if (stored.find('\0') != std::string::npos)
        problem = "its name holds a zero byte";
    else if (stored.find('\\') != std::string::npos)
        problem = "its name holds a backslash";
    else if (!stored.empty() && stored.front() == '/')
        problem = "its name is absolute";
    else if (stored.size() >= 2 && std::isalpha(static_cast<unsigned char>(stored[0])) && stored[1] == ':')
        problem = "its name begins with a drive letter";
    if (!problem.empty())
        return {};
    std::vector<std::string> names = Split(stored);
    for (const std::string& name : names)
        if (name == "..") {
            problem = "its name climbs out of the folder with \"..\"";
            return {};
        }
    if (names.empty())
        problem = "its name is empty";
    return names;
}

bool LinkStaysInside(const std::vector<std::string>& names, const std::string& target, std::string& problem) {
    if (target.empty() || target.find('\0') != std::string::npos) {
        problem = "it is a link without a usable target";
        return false;
    }
    if (target.front() == '/') {
        problem = "it is a link to the absolute path " + target + ", outside the restore folder";
        return false;
    }
    // Climbing is allowed only at the start, through the real folders above
    // the link: after a name that may itself be a link, ".." could lead
    // anywhere, so a target such as "a/../.." is refused.
    std::size_t depth = names.size() - 1;
    bool descended = false;
    for (const std::string& name : Split(target)) {
        if (name != "..") {
            descended = true;
            continue;
        }
        if (descended) {
            problem = "it is a link to " + target + ", which climbs with \"..\" after a name";
            return false;
        }
        if (depth == 0) {
            problem = "it is a link to " + target + ", which leaves the restore folder";
            return false;
        }
        --depth;
    }
    return true;
}

// A leading dot is not an extension, so ".bashrc" becomes ".bashrc (S)" and "report.pdf" becomes
// "report (S).pdf". Only the last dot counts: "a.tar.gz" becomes "a.tar (S).gz".
std::string NameWithSuffix(const std::string& name, const std::string& stamp) {
    const std::size_t dot = name.find_last_of('.');
    const bool extension = dot != std::string::npos && dot > 0;
    const std::string suffix = " (" + stamp + ")";
    return extension ? name.substr(0, dot) + suffix + name.substr(dot) : name + suffix;
}
