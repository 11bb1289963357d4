/*
 * Chooses the files and folders an archive takes and the names they are stored under. SelectFiles
 * builds a Selector, whose Run hands each file mask to AddMask. AddMask splits a mask into a
 * folder and a name pattern, and Walk and WalkContent list that folder and, when recursing, its
 * subfolders. Every candidate passes through Consider, which applies IsExcluded and StoredNameOf.
 * The Selector shares three pieces of state across the walk: fItems is the result in order, fSeen
 * keeps each path once, and fOpenFolders is the stack of folders being listed, which is used to
 * spot links that lead back up the path.
 */
#include "archive/file_selection.h"

#include "archive/archive_output.h"
#include "archive/set_swap.h"
#include "archive/writer_leftovers.h"
#include "os/utf8.h"

#include <algorithm>
#include <unordered_set>

namespace archive {

namespace {

// Only ASCII letters are folded, so the bytes of multi-byte UTF-8 characters compare exactly and
// non-ASCII letters stay case-sensitive.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// UTF-8 continuation bytes have the bit form 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// On Windows a mask may be written with either separator ("sub/" excludes sub\).
bool SameChar(char maskChar, char textChar) {
    return Fold(maskChar) == Fold(textChar) || (IsSeparator(maskChar) && IsSeparator(textChar));
}

// Greedy matching that backtracks only to the most recent '*'. For example, mask "a*c" against
// "abxc": 'a' matches; '*' sets starMask=2 and starText=1; 'c' fails against 'b' and against 'x',
// and each failure lets the star absorb one more byte; 'c' then matches 'c', and m reaches the end
// of the mask, so the result is true.
bool MatchFrom(std::string_view mask, std::string_view text) {
    std::size_t m = 0, t = 0;
    std::size_t starMask = std::string_view::npos, starText = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            // starMask is the mask position just after the star, and starText is where the star's
            // run begins in text.
            starMask = ++m;
            starText = t;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            ++t;
            // A '?' takes a whole UTF-8 character: the lead byte and its continuation bytes.
            while (t < text.size() && IsContinuationByte(text[t]))
                ++t;
        } else if (m < mask.size() && SameChar(mask[m], text[t])) {
            ++m;
            ++t;
        } else if (starMask != std::string_view::npos) {
            // The star absorbs one more byte of text, and matching resumes right after the star.
            m = starMask;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Trailing stars can match nothing, so "abc*" matches "abc".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// The index of the last separator, or npos when there is none; an empty path gives npos.
std::size_t LastSeparator(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i - 1;
    return std::string_view::npos;
}

bool HasSeparator(std::string_view s) { return LastSeparator(s) != std::string_view::npos; }

// An empty path stays empty rather than becoming a bare separator.
std::string WithTrailingSeparator(std::string path) {
    if (!path.empty() && !IsSeparator(path.back()))
        path += kSeparator;
    return path;
}

// Length of the root of an absolute path: "/" here; "C:\" or "\\server\share\" on Windows.
std::size_t RootLength(std::string_view path) {
#ifdef _WIN32
    // "C:" alone gives 2 and "C:\x" gives 3. For UNC paths the two parts after "\\" are skipped,
    // each with its separator: "\\srv\sh\a" gives 9, the length of "\\srv\sh\".
    if (path.size() >= 2 && path[1] == ':')
        return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::size_t i = 2;
        for (int part = 0; part < 2 && i < path.size(); ++part) {
            while (i < path.size() && !IsSeparator(path[i]))
                ++i;
            if (i < path.size())
                ++i;
        }
        return i;
    }
#endif
    // Elsewhere the root is the run of leading separators, so "/a" gives 1, "//a" gives 2 and "a"
    // gives 0.
    std::size_t n = 0;
    while (n < path.size() && IsSeparator(path[n]))
        ++n;
    return n;
}

// On Windows the comparison ignores case and treats both separators as equal; elsewhere it
// compares bytes exactly.
bool StartsWithPath(std::string_view path, std::string_view prefix) {
    if (path.size() < prefix.size())
        return false;
#ifdef _WIN32
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = path[i], b = prefix[i];
        if (IsSeparator(a) && IsSeparator(b))
            continue;
        if (Fold(a) != Fold(b))
            return false;
    }
    return true;
#else
    return path.substr(0, prefix.size()) == prefix;
#endif
}

class Selector {
public:
    // The rules, the handler and the callback are held by reference, so they must outlive the
    // Selector. fBase gets a trailing separator so that a base of "/data" does not take in
    // "/database/x".
    Selector(const SelectionRules& rules, const FolderFailureHandler& onFolderFailure,
             const std::function<bool()>& stopRequested)
        : fRules(rules), fOnFolderFailure(onFolderFailure), fStopRequested(stopRequested),
          fBase(rules.baseDir.empty() ? std::string() : WithTrailingSeparator(rules.baseDir)) {}

    // Stopping is checked before each mask. fItems is moved out at the end.
    std::vector<SelectedItem> Run() {
        for (const std::string& mask : fRules.fileMasks) {
            if (fStopRequested && fStopRequested())
                break;
            AddMask(mask);
        }
        return std::move(fItems);
    }

private:
    void AddMask(const std::string& mask) {
        if (mask.empty())
            return;
        // A plain absolute path is taken directly, still through the exclusions. If it names a
        // folder, or nothing exists there, it selects nothing.
        if (IsAbsolutePath(mask) && !HasWildcards(mask)) {
            const FileFacts facts = QueryFile(mask);
            if (facts.kind != FileKind::Missing && facts.kind != FileKind::Folder)
                Consider(mask, LastSeparator(mask) == std::string::npos ? mask : mask.substr(LastSeparator(mask) + 1),
                         facts);
            return;
        }
        const std::size_t split = LastSeparator(mask);
        std::string folder = split == std::string::npos ? std::string() : mask.substr(0, split + 1);
        std::string pattern = split == std::string::npos ? mask : mask.substr(split + 1);
        if (pattern.empty())
            pattern = "*";
        if (!IsAbsolutePath(folder))
            folder.insert(0, fBase);
        if (folder.empty())
            folder = std::string(".") + kSeparator;
        folder = WithTrailingSeparator(folder);
        // The mask's own folder is the bottom of fOpenFolders, so a link back to it is caught too.
        Walk(folder, pattern, QueryFile(folder));
    }

    // True for a folder already being walked further up the current path.
    bool IsOnCurrentPath(const FileFacts& facts) const {
        // A fileId of 0 means the identity is unknown, and such a folder never counts as a loop.
        return facts.fileId != 0 && std::any_of(fOpenFolders.begin(), fOpenFolders.end(), [&](const FileFacts& open) {
                   return open.device == facts.device && open.fileId == facts.fileId;
               });
    }

    // False when the folder could not be listed.
    bool Walk(const std::string& folder, const std::string& pattern, const FileFacts& self) {
        // The push and pop keep fOpenFolders holding just the ancestors of the folder being
        // listed.
        fOpenFolders.push_back(self);
        const bool listed = WalkContent(folder, pattern);
        fOpenFolders.pop_back();
        return listed;
    }

    bool WalkContent(const std::string& folder, const std::string& pattern) {
        // A stop is reported as success, so the caller keeps this folder's own entry.
        if (fStopRequested && fStopRequested())
            return true;
        std::vector<FolderItem> items;
        std::string error;
        // The listing is retried for as long as the handler returns true. With no handler, or when
        // it returns false, the folder counts as not listed.
        while (!ListFolder(folder, items, error)) {
            if (!fOnFolderFailure || !fOnFolderFailure(folder, error))
                return false;
        }
        // Sorting by name bytes makes the order independent of the order the system lists in.
        std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
        // Folders are never matched against the pattern; they enter only through recursion below.
        // So a folder's matching files come before anything from its subfolders, and without
        // recurse no folder is selected.
        for (const FolderItem& item : items) {
            if (item.facts.kind != FileKind::Folder && MatchesMask(pattern, item.name))
                Consider(folder + item.name, item.name, item.facts);
        }
        if (!fRules.recurse)
            return true;
        for (const FolderItem& item : items) {
            if (item.facts.kind != FileKind::Folder)
                continue;
            // A link to a folder is archived with its content, as the folder
            // would be; where the platform cannot tell folders apart it is not followed.
            if (item.facts.isLink && item.facts.fileId == 0)
                continue;
            const std::string path = folder + item.name;
            // The loop check comes before Consider, so a looping link is recorded only as left
            // out.
            if (IsOnCurrentPath(item.facts)) {
                LeaveOutLoop(path, item.name, item.facts);
                continue;
            }
            // If Consider excludes the folder, its whole subtree is skipped. If the walk fails,
            // the entry this call added is removed. The check on fItems[before] leaves alone an
            // entry for the same path that an earlier mask had already added.
            const std::size_t before = fItems.size();
            if (!Consider(path, item.name, item.facts) || Walk(path + kSeparator, pattern, item.facts))
                continue;
            // Left out and reported: stored empty, the folder would restore
            // as if it had nothing in it.
            if (fItems.size() > before && fItems[before].path == path)
                fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(before));
        }
        return true;
    }

    void LeaveOutLoop(const std::string& path, const std::string& name, const FileFacts& facts) {
        // A left-out loop is still subject to the exclusions and to the one-entry-per-path rule.
        if (IsExcluded(path, name, true) || !fSeen.insert(path).second)
            return;
        SelectedItem item{path, StoredNameOf(path, fRules.baseDir, true, fRules.storePath), true, facts,
                          "it leads back to a folder that contains it"};
        fItems.push_back(std::move(item));
    }

    // Adds the entry unless excluded; returns false when excluded.
    bool Consider(const std::string& path, const std::string& name, const FileFacts& facts) {
        const bool isFolder = facts.kind == FileKind::Folder;
        if (IsExcluded(path, name, isFolder))
            return false;
        // Paths are deduplicated by exact string. A repeated path still returns true, so its
        // folder is walked again.
        if (fSeen.insert(path).second)
            fItems.push_back({path, StoredNameOf(path, fRules.baseDir, isFolder, fRules.storePath), isFolder, facts, {}});
        return true;
    }

    bool IsExcluded(const std::string& path, const std::string& name, bool isFolder) const {
        // The writer's own files, of this run or of one that was killed, are never data.
        if (!isFolder && (IsWriterTemporaryName(name) || IsSwapJournalName(name)))
            return true;
        if (!fRules.archivePath.empty() &&
            (path == fRules.archivePath ||
             StartsWithPath(path, ArchiveOutput::TemporaryPrefix(fRules.archivePath))))
            return true;
        for (const std::string& mask : fRules.exclusionMasks) {
            if (mask.empty())
                continue;
            // A mask without a separator is matched against the bare name at any depth, so "*.tmp"
            // excludes every .tmp file.
            if (!HasSeparator(mask)) {
                if (MatchesMask(mask, name))
                    return true;
                continue;
            }
            std::string subject = path;
            if (!IsAbsolutePath(mask)) {
                if (!fBase.empty() && StartsWithPath(path, fBase))
                    subject = path.substr(fBase.size());
                else
                    subject = path.substr(RootLength(path));
            }
            // Adding the separator lets a mask like "sub/" exclude the folder itself, and with it
            // everything inside.
            if (MatchesMask(mask, subject) || (isFolder && MatchesMask(mask, subject + kSeparator)))
                return true;
        }
        return false;
    }

    const SelectionRules& fRules;
    const FolderFailureHandler& fOnFolderFailure;
    const std::function<bool()>& fStopRequested;
    const std::string fBase;
    std::vector<SelectedItem> fItems;
    std::unordered_set<std::string> fSeen;
    // fSeen holds every path already added to fItems.
    std::vector<FileFacts> fOpenFolders; // from the mask's folder down to the one being listed
};

} // namespace

bool MatchesMask(std::string_view mask, std::string_view text) {
    // These are short-cut because MatchFrom("*.*", "abc") would be false, since it requires a dot.
    if (mask == "*.*" || mask == "*")
        return true;
    return MatchFrom(mask, text);
}

bool HasWildcards(std::string_view mask) { return mask.find_first_of("*?") != std::string_view::npos; }

bool IsAbsolutePath(std::string_view path) {
#ifdef _WIN32
    // On Windows a drive letter or a leading separator counts as absolute; on other systems only a
    // leading '/'.
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0]));
#else
    return !path.empty() && path[0] == '/';
#endif
}

std::string StoredNameOf(const std::string& path, const std::string& baseDir, bool isFolder, TZWStorePath storePath) {
    std::string name;
    const std::string base = baseDir.empty() ? std::string() : WithTrailingSeparator(baseDir);
    switch (storePath) {
    // For example, spNoPath keeps only the last component: "/a/b.txt" gives "b.txt".
    case TZWStorePath::spNoPath: {
        const std::size_t split = LastSeparator(path);
        name = split == std::string::npos ? path : path.substr(split + 1);
        break;
    }
    case TZWStorePath::spRelativePath:
        // On Windows, "C:\data\a.txt" with base "C:\data" gives "a.txt". A path outside the base
        // falls through and loses only its root: "D:\x\b.txt" gives "x/b.txt".
        if (!base.empty() && StartsWithPath(path, base)) {
            name = path.substr(base.size());
            break;
        }
        [[fallthrough]];
    case TZWStorePath::spFullPath:
    case TZWStorePath::spFullPathWithDrive:
        // Both full-path modes drop the root here, including any drive letter.
        name = path.substr(RootLength(path));
        break;
    }
#ifdef _WIN32
    std::replace(name.begin(), name.end(), '\\', '/');
#endif
    // A folder name gets exactly one trailing '/'.
    if (isFolder && (name.empty() || name.back() != '/'))
        name += '/';
    return name;
}

EncodedName EncodeStoredName(const std::string& name) {
    bool ascii = true;
    // Any byte of 0x80 or above rules out plain ASCII.
    for (const char c : name)
        ascii = ascii && (static_cast<unsigned char>(c) < 0x80);
    if (ascii)
        return {name, false};
    // Bytes that are not UTF-8 keep no flag: a reader on the same kind of
    // system writes them back as they are.
    return {name, os::IsValidUtf8(name)};
}

std::vector<SelectedItem> SelectFiles(const SelectionRules& rules, const FolderFailureHandler& onFolderFailure,
                                      const std::function<bool()>& stopRequested) {
    // The Selector is a temporary, so its state lasts for one selection only.
    return Selector(rules, onFolderFailure, stopRequested).Run();
}

} // namespace archive
