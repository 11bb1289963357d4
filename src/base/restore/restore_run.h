#pragma once

// Restoring chosen files and folders of one version, to their original
// places or below a chosen folder. Every file is written under a temporary
// name beside its target, checked (size and CRC-32 for an archive entry; the
// copy's size and time for a storage copy) and only then renamed into place;
// an item that is replaced goes to the Trash first. Nothing is written
// through a link or outside the restore folder; an entry that cannot be
// restored is reported by name and the others still are. A preview reports
// the same decisions and changes nothing.

#include "restore/restore_version.h"

#include <atomic>
#include <functional>
#include <vector>

class TVersionTreeCache;

// What happens to an item that already exists where a restored one goes.
enum class TExistingRule : std::uint8_t {
    Skip,    // keep it, restore nothing there
    Both,    // keep it; the restored one gets its version's date as a suffix
    Newer,   // replace it when the version's item is newer
    Replace, // replace it (it goes to the Trash first)
    Ask      // ask TRestoreRequest::Ask
};

bool ParseExistingRule(const QString& text, TExistingRule& rule);

enum class TRestoreAction : std::uint8_t { Created, Replaced, KeptBoth, Skipped, Failed };

struct TRestoreLine {
    TRestoreAction Action = TRestoreAction::Created;
    QString Path;    // the target path (native, shown)
    QString Problem; // for Failed: the entry and why
};

struct TRestoreProgress {
    std::int64_t FilesDone = 0, FilesTotal = 0, BytesDone = 0, BytesTotal = 0;
};

struct TRestoreRequest {
    TRestoreVersion Version;
    // Paths as the version's tree names them ('/' between names); empty: everything.
    std::vector<std::string> Paths;
    // Empty: the original places; else the folder the version's tree goes below.
    std::string ToFolder;
    TExistingRule Existing = TExistingRule::Skip;
    bool DryRun = false;
    const std::atomic<bool>* Stop = nullptr;
    // For TExistingRule::Ask: the rule for the item at target (the worker
    // waits for it). forAll true keeps the answer for the rest of the run.
    std::function<TExistingRule(const QString& target, bool& forAll)> Ask;
    // Called after each item; any thread.
    std::function<void(const TRestoreProgress&)> Progress;
};

struct TRestoreReport {
    std::vector<TRestoreLine> Lines;
    int Created = 0, Replaced = 0, KeptBoth = 0, Skipped = 0, Failed = 0;
    bool Stopped = false;
    // The folder (or the first of them) that received what was restored.
    QString Folder;
    // A problem with the whole version (it cannot be read): nothing was restored.
    QString Problem;
    bool Ok() const { return Failed == 0 && Problem.isEmpty() && !Stopped; }
};

TRestoreReport RunRestore(const TRestoreRequest& request, TVersionTreeCache& cache);

// The shown word for an action ("created", "replaced", ...), as the command line prints it.
QString RestoreActionWord(TRestoreAction action);
