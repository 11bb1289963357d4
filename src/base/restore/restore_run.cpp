/*
 * Restores the chosen entries of one version into folders. RunRestore builds a Restorer, whose Run
 * gets the version's tree, opens the archive if there is one, picks the requested entries and
 * totals their files and bytes. It then makes the restore roots, starts prefetching, notes which
 * folders are missing and restores each entry in tree order. A file is written to a temporary file
 * in its held parent folder, checked and then committed under its final name. The existing-item
 * rule decides whether to skip, replace or keep both. fHeld and fHeldKey reuse one opened folder
 * across consecutive entries and must be forgotten whenever the tree changes. New folders get
 * their modes and times last.
 */
#include "restore/restore_run.h"

#include "archive/entry_check.h"
#include "archive/entry_prefetch.h"
#include "archive/segmented_input.h"
#include "archive/zip_directory.h"
#include "os/file_ops.h"
#include "os/held_writes.h"
#include "os/trash.h"
#include "restore/restore_names.h"
#include "restore/version_tree.h"
#include "util/native_path.h"

#include <QSet>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace {

// Prefix of the temporary files made beside each file while it is written.
const std::string kTempPrefix = ".norvane-restore-";
// Upper bound on an archive link's stored target, checked before its data is read.
constexpr std::size_t kMaxLinkTarget = 4096;
constexpr std::size_t kCopyBlock = 1 << 20;
// Room left on a volume beyond the file itself, for the file system's own records.
constexpr std::uint64_t kSpaceMargin = 1 << 16;

// Joins the first count names with '/'. A count of 0 gives "".
std::string Joined(const std::vector<std::string>& names, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path += (i ? "/" : "") + names[i];
    return path;
}

// Unlike the listing code's helper, an empty folder becomes "/" here, so an empty root means the
// file system root.
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

QString Shown(const std::string& path) { return PathFromNative(path); }

// Where an entry goes: the restore folder it stays inside and its names below it.
struct Target {
    std::string root;
    std::vector<std::string> names;
    // Both members need at least one name. Parent joins all but the last.
    std::string Parent() const { return Joined(names, names.size() - 1); }
    std::string Path() const { return root + Joined(names, names.size()); }
};

// What is done at one target.
struct Decision {
    TRestoreAction action = TRestoreAction::Created;
    std::string leaf;     // the name to write in the parent folder
    bool replace = false; // the existing item goes to the Trash first
};

class Restorer {
public:
    // The request is held by reference and must outlive the Restorer.
    Restorer(const TRestoreRequest& request, TVersionTreeCache& cache) : fRequest(request), fCache(cache) {}

    // In a dry run, roots are not made, nothing is prefetched or finished, and each entry is still
    // decided and reported. NoteNewFolders runs before any entry is restored, so it sees only
    // folders that were missing beforehand.
    TRestoreReport Run() {
        const TRestoreVersion& version = fRequest.Version;
        fReport.Folder = Shown(fRequest.ToFolder.empty() ? version.OriginalRoot : fRequest.ToFolder);
        const TVersionTreePtr tree = fCache.Tree(version);
        if (!tree->Ok) {
            fReport.Problem = tree->Problem;
            return fReport;
        }
        if (version.Kind == TVersionKind::Archive && !OpenArchive())
            return fReport;
        std::vector<const TVersionEntry*> chosen = Choose(*tree);
        // The totals count files only and are complete before the first progress callback.
        for (const TVersionEntry* entry : chosen)
            if (entry->Kind == TVersionEntry::Type::File) {
                ++fProgress.FilesTotal;
                fProgress.BytesTotal += entry->Size;
            }
        if (!fRequest.DryRun && !PrepareRoots(chosen))
            return fReport;
        if (version.Kind == TVersionKind::Archive && !fRequest.DryRun)
            StartPrefetch(chosen);
        NoteNewFolders(chosen);
        for (const TVersionEntry* entry : chosen) {
            // Checked between entries. Copying and archive checks also poll Stopped, so one large
            // file can stop partway through.
            if (Stopped()) {
                fReport.Stopped = true;
                break;
            }
            Restore(*entry);
            if (fRequest.Progress)
                fRequest.Progress(fProgress);
        }
        if (!fRequest.DryRun)
            FinishFolders();
        return fReport;
    }

private:
    bool Stopped() const { return fRequest.Stop && fRequest.Stop->load(); }

    // fCentral is indexed by each entry's ArchiveIndex. The checker reads through fInput, which
    // spans every segment, and polls Stopped while it reads.
    bool OpenArchive() {
        archive::ArchiveDirectory directory = archive::ReadArchiveDirectory(fRequest.Version.Files);
        if (!directory.ok) {
            fReport.Problem = QString::fromStdString(directory.fault.problem);
            return false;
        }
        fCentral = std::move(directory.entries);
        fInput = std::make_unique<archive::SegmentedInput>(fRequest.Version.Files);
        fChecker = std::make_unique<archive::EntryChecker>(*fInput, fRequest.Version.Password,
                                                           [this] { return Stopped(); });
        return true;
    }

    // The files to restore are inflated ahead on a second thread, in the
    // order they are written.
    void StartPrefetch(const std::vector<const TVersionEntry*>& chosen) {
        std::vector<archive::CentralEntry> entries;
        for (const TVersionEntry* entry : chosen)
            if (entry->Kind == TVersionEntry::Type::File && entry->ArchiveIndex < fCentral.size()) {
                fPrefetchPosition[entry] = entries.size();
                entries.push_back(fCentral[entry->ArchiveIndex]);
            }
        if (!entries.empty())
            fPrefetch = std::make_unique<archive::EntryPrefetch>(fRequest.Version.Files, fRequest.Version.Password,
                                                                 std::move(entries), fRequest.Stop);
    }

    // The entries the request names, in the version's order; a name that is
    // in no entry is reported.
    std::vector<const TVersionEntry*> Choose(const TVersionTree& tree) {
        std::vector<const TVersionEntry*> chosen;
        std::vector<bool> matched(fRequest.Paths.size(), false);
        for (const TVersionEntry& entry : tree.Entries) {
            bool take = fRequest.Paths.empty();
            for (std::size_t i = 0; i < fRequest.Paths.size(); ++i) {
                std::string path = fRequest.Paths[i];
                while (!path.empty() && path.back() == '/')
                    path.pop_back();
                if (entry.Name == path || (entry.Name.size() > path.size() && entry.Name.rfind(path + "/", 0) == 0) ||
                    path.empty()) {
                    take = true;
                    matched[i] = true;
                }
            }
            if (take)
                chosen.push_back(&entry);
        }
        for (std::size_t i = 0; i < matched.size(); ++i)
            if (!matched[i])
                Fail(Shown(fRequest.Paths[i]), QStringLiteral("this version holds nothing of that name"));
        return chosen;
    }

    // ToFolder puts everything below it. Otherwise an entry covered by a full-path prefix goes
    // under "/". Example: with the prefix "etc/hosts", the entry "etc/hosts" is joined to
    // "etc/hosts/", matches, and is restored at /etc/hosts. All other entries go under
    // OriginalRoot.
    Target Place(const std::vector<std::string>& names) const {
        if (!fRequest.ToFolder.empty())
            return {WithSlash(fRequest.ToFolder), names};
        const std::string joined = Joined(names, names.size()) + "/";
        for (const std::string& prefix : fRequest.Version.FullPathPrefixes)
            if (joined.rfind(prefix, 0) == 0 || prefix == joined)
                return {"/", names};
        return {WithSlash(fRequest.Version.OriginalRoot), names};
    }

    // The restore folders are made when missing (the user named them, or they are the original places).
    bool PrepareRoots(const std::vector<const TVersionEntry*>& chosen) {
        // Unsafe names are left out here. Restore reports them when it reaches them.
        std::set<std::string> roots;
        for (const TVersionEntry* entry : chosen) {
            std::string problem;
            const std::vector<std::string> names = SafeNamesOf(entry->Name, problem);
            if (problem.empty())
                roots.insert(Place(names).root);
        }
        for (const std::string& root : roots)
            if (const os::Status made = os::MakeFolders(root); !made) {
                fReport.Problem = Shown(root) + QStringLiteral(": the restore folder cannot be made (") +
                                  QString::fromStdString(made.error().text) + QLatin1Char(')');
                return false;
            }
        return true;
    }

    // Folder entries whose folder is not there yet get the version's mode and time at the end.
    void NoteNewFolders(const std::vector<const TVersionEntry*>& chosen) {
        for (const TVersionEntry* entry : chosen) {
            if (entry->Kind != TVersionEntry::Type::Folder)
                continue;
            std::string problem;
            const std::vector<std::string> names = SafeNamesOf(entry->Name, problem);
            if (!problem.empty())
                continue;
            const Target target = Place(names);
            if (os::StatusOf(target.Path()).kind == os::PathKind::Missing)
                fNewFolders[target.Path()] = entry;
        }
    }

    // Each report line adds to exactly one counter.
    void Add(TRestoreAction action, const QString& path, const QString& problem = {}) {
        fReport.Lines.push_back({action, path, problem});
        switch (action) {
        case TRestoreAction::Created: ++fReport.Created; break;
        case TRestoreAction::Replaced: ++fReport.Replaced; break;
        case TRestoreAction::KeptBoth: ++fReport.KeptBoth; break;
        case TRestoreAction::Skipped: ++fReport.Skipped; break;
        case TRestoreAction::Failed: ++fReport.Failed; break;
        }
    }

    void Fail(const QString& entry, const QString& problem) { Add(TRestoreAction::Failed, entry, problem); }
    void Fail(const TVersionEntry& entry, const std::string& problem) {
        Fail(Shown(entry.Name), QString::fromStdString(problem));
    }

    // The steps run in order: check the name, reject a second entry with the same final path,
    // handle folders apart, hold the parent, examine what exists, decide, then write. Files count
    // toward progress whether they are skipped, written or failed, so FilesDone can reach
    // FilesTotal.
    void Restore(const TVersionEntry& entry) {
        std::string problem;
        const std::vector<std::string> names = SafeNamesOf(entry.Name, problem);
        if (!problem.empty())
            return Fail(entry, problem);
        const Target target = Place(names);
        if (!fSeen.insert(target.Path()).second)
            return Fail(entry, "the version holds this name more than once; only the first was restored");
        if (entry.Kind == TVersionEntry::Type::Folder)
            return RestoreFolder(entry, target);

        if (!fRequest.DryRun && !HoldParent(target))
            return Fail(entry, "its folder " + target.root + target.Parent() +
                                   " cannot be made or entered (a link or a file stands on the way: " +
                                   fHeld.errorText() + ")");
        const os::HeldFolder& parent = fHeld;
        // A real run examines the name inside the held folder, not by full path. A dry run has no
        // held folder and uses the path.
        const os::PathStatus existing = fRequest.DryRun ? os::StatusOf(target.Path())
                                                        : os::StatusIn(parent, target.names.back());
        if (existing.kind == os::PathKind::Error)
            return Fail(entry, "what stands at " + target.Path() + " cannot be examined: " + existing.errorText);
        Decision decision;
        if (!Decide(entry, target, existing, parent, decision))
            return;
        // Uses decision.leaf, so a "keep both" line shows the new name.
        const std::string path = target.root + (target.Parent().empty() ? "" : target.Parent() + "/") + decision.leaf;
        if (decision.action == TRestoreAction::Skipped || fRequest.DryRun) {
            if (entry.Kind == TVersionEntry::Type::File)
                Count(entry);
            return Add(decision.action, Shown(path));
        }
        const bool written = entry.Kind == TVersionEntry::Type::Link ? WriteLink(entry, target, parent, decision)
                                                                     : WriteFile(entry, target, parent, decision);
        if (written)
            Add(decision.action, Shown(path));
        if (entry.Kind == TVersionEntry::Type::File)
            Count(entry);
    }

    // The folder an entry goes into, held open: the entries of one folder
    // follow each other, so it is made and walked to once for all of them.
    bool HoldParent(const Target& target) {
        // The zero byte separates root from parent so two different splits cannot give the same
        // key. SafeNamesOf refuses zero bytes in names. The key is cleared before the attempt, so
        // a failed attempt leaves nothing that matches later.
        std::string key = target.root;
        key += '\0';
        key += target.Parent();
        if (fHeld.ok() && key == fHeldKey)
            return true;
        fHeldKey.clear();
        if (!os::MakeFoldersBelow(target.root, target.Parent(), &fHeld))
            return false;
        fHeldKey = std::move(key);
        return true;
    }
    // After the tree changed other than by a new file (an item moved to the
    // Trash, a folder or link made) the held folder is walked to again.
    void ForgetHeldParent() { fHeldKey.clear(); }

    void Count(const TVersionEntry& entry) {
        ++fProgress.FilesDone;
        fProgress.BytesDone += entry.Size;
    }

    // Checked by full path. A folder already there is used as it is and adds no report line.
    void RestoreFolder(const TVersionEntry& entry, const Target& target) {
        const os::PathStatus existing = os::StatusOf(target.Path());
        if (existing.kind == os::PathKind::Folder)
            return; // restored into as it is
        if (existing.kind != os::PathKind::Missing)
            return Fail(entry, "something other than a folder stands at " + target.Path());
        if (fRequest.DryRun)
            return Add(TRestoreAction::Created, Shown(target.Path() + "/"));
        // The new folder is held: the files inside it usually come next.
        ForgetHeldParent();
        const std::string below = Joined(target.names, target.names.size());
        if (const os::Status made = os::MakeFoldersBelow(target.root, below, &fHeld); !made)
            return Fail(entry, "the folder cannot be made (a link or a file stands on the way: " +
                                   made.error().Describe() + ")");
        fHeldKey = target.root + '\0' + below;
        Add(TRestoreAction::Created, Shown(target.Path() + "/"));
    }

    // Applies the rule for an existing item; false when the entry is done (skipped or failed).
    bool Decide(const TVersionEntry& entry, const Target& target, const os::PathStatus& existing,
                const os::HeldFolder& parent, Decision& decision) {
        decision.leaf = target.names.back();
        if (existing.kind == os::PathKind::Missing)
            return true;
        TExistingRule rule = fForAll ? *fForAll : fRequest.Existing;
        if (rule == TExistingRule::Ask) {
            bool forAll = false;
            rule = fRequest.Ask ? fRequest.Ask(Shown(target.Path()), forAll) : TExistingRule::Skip;
            if (rule == TExistingRule::Ask)
                rule = TExistingRule::Skip;
            if (forAll)
                fForAll = rule;
        }
        switch (rule) {
        case TExistingRule::Ask:
        case TExistingRule::Skip: decision.action = TRestoreAction::Skipped; return true;
        case TExistingRule::Newer:
            if (entry.ModifiedNs <= existing.modifiedNs) {
                decision.action = TRestoreAction::Skipped;
                return true;
            }
            [[fallthrough]];
        case TExistingRule::Replace:
            decision.action = TRestoreAction::Replaced;
            decision.replace = true;
            return true;
        case TExistingRule::Both: {
            const std::string stamp = fRequest.Version.Date.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
            const std::string dir = target.root + (target.Parent().empty() ? "" : target.Parent() + "/");
            for (int n = 1; n < 1000; ++n) {
                const std::string name =
                    NameWithSuffix(target.names.back(), n == 1 ? stamp : stamp + "-" + std::to_string(n));
                const os::PathStatus other =
                    fRequest.DryRun ? os::StatusOf(dir + name) : os::StatusIn(parent, name);
                if (other.kind == os::PathKind::Missing) {
                    decision.leaf = name;
                    decision.action = TRestoreAction::KeptBoth;
                    return true;
                }
            }
            Fail(entry, "no free name beside " + target.Path());
            return false;
        }
        }
        return true;
    }

    // The item in the way goes to the Trash; false (and reported) when it cannot.
    bool TrashExisting(const TVersionEntry& entry, const Target& target) {
        std::string inTrash, error;
        ForgetHeldParent();
        if (os::MoveToTrash(target.Path(), inTrash, error))
            return true;
        Fail(entry, "the item at " + target.Path() + " cannot be moved to the Trash, so it was kept: " + error);
        return false;
    }

    // exists tells apart an item that took the place meanwhile from any other commit failure.
    bool Commit(const TVersionEntry& entry, os::NewFileIn& file, const Decision& decision) {
        bool exists = false;
        if (file.Commit(decision.leaf, false, exists))
            return true;
        Fail(entry, exists ? "an item appeared at its place while it was restored; it was kept"
                           : "it cannot be put in place: " + file.errorText());
        return false;
    }

    // The free-space check comes first, with a 64 KiB margin. The existing item goes to the Trash
    // only after the new data is complete, checked and sized, so a failed read never loses it. A
    // stored mode of 0 becomes 0644.
    bool WriteFile(const TVersionEntry& entry, const Target& target, const os::HeldFolder& parent,
                   const Decision& decision) {
        const std::uint64_t needed = static_cast<std::uint64_t>(entry.Size) + kSpaceMargin;
        if (const std::uint64_t free = os::FreeBytesIn(parent); free < needed) {
            Fail(entry, "there is not enough free space for its " + std::to_string(entry.Size) + " bytes (" +
                            std::to_string(free) + " free)");
            return false;
        }
        os::NewFileIn file(parent, kTempPrefix);
        if (!file.ok()) {
            Fail(entry, "its temporary file cannot be made: " + file.errorText());
            return false;
        }
        std::string problem = fRequest.Version.Kind == TVersionKind::Archive ? ReadEntryInto(entry, file)
                                                                              : CopySourceInto(entry, file);
        // A stop ends the entry without a failure line and without committing the temporary file.
        if (problem == archive::EntryChecker::kStopped) {
            fReport.Stopped = true;
            return false;
        }
        std::int64_t size = 0;
        const std::uint32_t permissions = entry.Permissions ? entry.Permissions : 0644;
        if (problem.empty() && !file.Finish(permissions, entry.ModifiedNs, entry.ModifiedNs, size))
            problem = "it cannot be written: " + file.errorText();
        if (problem.empty() && size != entry.Size)
            problem = "it was written with " + std::to_string(size) + " bytes where " + std::to_string(entry.Size) +
                      " are stated";
        if (!problem.empty()) {
            Fail(entry, problem);
            return false;
        }
        if (decision.replace && !TrashExisting(entry, target))
            return false;
        return Commit(entry, file, decision);
    }

    // The entry's data, decrypted, inflated and checked by the archive reader, into file.
    std::string ReadEntryInto(const TVersionEntry& entry, os::NewFileIn& file) {
        const auto stated = static_cast<std::uint64_t>(entry.Size);
        if (const auto at = fPrefetchPosition.find(&entry); fPrefetch && at != fPrefetchPosition.end()) {
            const archive::EntryPrefetch::Entry ready = fPrefetch->Take(at->second);
            if (ready.prefetched) {
                // Nothing is written of an entry that failed its check.
                if (!ready.problem.empty())
                    return ready.problem;
                if (ready.data.size() > stated)
                    return "it holds more data than its stated " + std::to_string(stated) + " bytes";
                if (!ready.data.empty() && !file.Write(ready.data.data(), ready.data.size()))
                    return "it cannot be written: " + file.errorText();
                return {};
            }
        }
        std::uint64_t written = 0;
        fChecker->SetSink([&](const unsigned char* data, std::size_t size) -> std::string {
            written += size;
            if (written > stated)
                return "it holds more data than its stated " + std::to_string(stated) + " bytes";
            if (!file.Write(data, size))
                return "it cannot be written: " + file.errorText();
            return {};
        });
        std::string problem = fChecker->Check(fCentral[entry.ArchiveIndex]);
        // The sink is cleared because the checker is shared with WriteLink, which installs its
        // own.
        fChecker->SetSink({});
        return problem;
    }

    // A storage or Trash copy, checked by its size and time before and after.
    std::string CopySourceInto(const TVersionEntry& entry, os::NewFileIn& file) {
        const os::PathStatus before = os::StatusOf(entry.Source);
        if (before.kind != os::PathKind::File)
            return "its copy " + entry.Source + " is no longer a file";
        std::ifstream in(entry.Source, std::ios::binary);
        if (!in)
            return "its copy " + entry.Source + " cannot be opened";
        std::vector<char> block(kCopyBlock);
        std::int64_t copied = 0;
        // The final short read sets failbit and ends the loop, but its gcount bytes are still
        // written first.
        while (in) {
            if (Stopped())
                return archive::EntryChecker::kStopped;
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            const std::streamsize got = in.gcount();
            if (got > 0 && !file.Write(block.data(), static_cast<std::size_t>(got)))
                return "it cannot be written: " + file.errorText();
            copied += got;
        }
        if (in.bad())
            return "its copy " + entry.Source + " cannot be read";
        const os::PathStatus after = os::StatusOf(entry.Source);
        if (after.size != before.size || after.modifiedNs != before.modifiedNs || copied != before.size ||
            before.size != entry.Size)
            return "its copy " + entry.Source + " changed while it was read";
        return {};
    }

    // An archive link's target is the entry's data, capped by kMaxLinkTarget and checked with
    // LinkStaysInside. A storage or Trash link's target is read from its copy.
    bool WriteLink(const TVersionEntry& entry, const Target& target, const os::HeldFolder& parent,
                   const Decision& decision) {
        std::string linkTarget, problem;
        if (fRequest.Version.Kind == TVersionKind::Archive) {
            if (entry.Size > static_cast<std::int64_t>(kMaxLinkTarget)) {
                Fail(entry, "it is a link with a target longer than " + std::to_string(kMaxLinkTarget) + " bytes");
                return false;
            }
            fChecker->SetSink([&](const unsigned char* data, std::size_t size) -> std::string {
                if (linkTarget.size() + size > static_cast<std::size_t>(entry.Size))
                    return "it holds more data than its stated " + std::to_string(entry.Size) + " bytes";
                linkTarget.append(reinterpret_cast<const char*>(data), size);
                return {};
            });
            problem = fChecker->Check(fCentral[entry.ArchiveIndex]);
            fChecker->SetSink({});
            if (problem.empty())
                LinkStaysInside(target.names, linkTarget, problem);
        } else if (!os::ReadSymLink(entry.Source, linkTarget)) {
            problem = "its link " + entry.Source + " cannot be read";
        }
        if (problem == archive::EntryChecker::kStopped) {
            fReport.Stopped = true;
            return false;
        }
        if (!problem.empty()) {
            Fail(entry, problem);
            return false;
        }
        if (decision.replace && !TrashExisting(entry, target))
            return false;
        bool exists = false;
        // Making the link changes the held folder's contents, so it is walked to again for the
        // next entry.
        ForgetHeldParent();
        if (!os::MakeSymLinkIn(parent, decision.leaf, linkTarget, exists, problem)) {
            Fail(entry, exists ? "an item appeared at its place while it was restored; it was kept"
                               : "the link cannot be made: " + problem);
            return false;
        }
        os::SetTimesIn(parent, decision.leaf, entry.ModifiedNs, entry.ModifiedNs);
        return true;
    }

    // Folders made by this restore get their modes and times last, the deepest
    // first, so that writing inside them neither fails nor changes them.
    void FinishFolders() {
        for (auto at = fNewFolders.rbegin(); at != fNewFolders.rend(); ++at) {
            const TVersionEntry& entry = *at->second;
            std::string problem;
            const std::vector<std::string> names = SafeNamesOf(entry.Name, problem);
            const Target target = Place(names);
            os::HeldFolder parent;
            if (!os::MakeFoldersBelow(target.root, target.Parent(), &parent) ||
                os::StatusIn(parent, names.back()).kind != os::PathKind::Folder)
                continue;
            if (entry.Permissions)
                os::SetFolderPermissionsIn(parent, names.back(), entry.Permissions | 0700);
            if (entry.ModifiedNs)
                os::SetTimesIn(parent, names.back(), entry.ModifiedNs, entry.ModifiedNs);
        }
    }

    const TRestoreRequest& fRequest;
    TVersionTreeCache& fCache;
    TRestoreReport fReport;
    TRestoreProgress fProgress;
    std::vector<archive::CentralEntry> fCentral;
    std::unique_ptr<archive::SegmentedInput> fInput;
    std::unique_ptr<archive::EntryChecker> fChecker;
    std::unique_ptr<archive::EntryPrefetch> fPrefetch;
    // Keys are entries of the cached tree, whose addresses stay fixed for the run.
    std::unordered_map<const TVersionEntry*, std::size_t> fPrefetchPosition;
    // Final paths already restored, used to refuse a second entry with the same path.
    std::set<std::string> fSeen;
    os::HeldFolder fHeld;
    std::string fHeldKey; // the restore folder and the folder below it that fHeld is
    // By path, so the deepest come last in order and first when walked backwards.
    std::map<std::string, const TVersionEntry*> fNewFolders;
    // Set once the user answered a question "for all". It then overrides the request's rule.
    std::optional<TExistingRule> fForAll;
};

} // namespace

// Matching is exact and case-sensitive, and "ask" is not accepted. Unknown text returns false and
// leaves rule unchanged.
bool ParseExistingRule(const QString& text, TExistingRule& rule) {
    static const std::pair<const char*, TExistingRule> kRules[] = {{"skip", TExistingRule::Skip},
                                                                    {"both", TExistingRule::Both},
                                                                    {"newer", TExistingRule::Newer},
                                                                    {"replace", TExistingRule::Replace}};
    for (const auto& [name, value] : kRules)
        if (text == QLatin1String(name)) {
            rule = value;
            return true;
        }
    return false;
}

QString RestoreActionWord(TRestoreAction action) {
    switch (action) {
    case TRestoreAction::Created: return QStringLiteral("created");
    case TRestoreAction::Replaced: return QStringLiteral("replaced");
    case TRestoreAction::KeptBoth: return QStringLiteral("kept both");
    case TRestoreAction::Skipped: return QStringLiteral("skipped");
    case TRestoreAction::Failed: return QStringLiteral("failed");
    }
    return {};
}

// Each call gets a fresh Restorer, so nothing carries over between runs apart from the shared tree
// cache.
TRestoreReport RunRestore(const TRestoreRequest& request, TVersionTreeCache& cache) {
    return Restorer(request, cache).Run();
}
