#pragma once

#include "profiles/engine_events.h"
#include "sync/sync_file_element.h"
#include "util/scan_listing.h"

#include <QString>

#include <map>
#include <string>
#include <utility>
#include <vector>

class TSyncElement;

// One folder pair's two sides as the scanner listed them, compactly: a
// no-change analysis of a million files keeps only these. Once the analysis
// is done they no longer change, and the run's entries and the result list's
// rows (TRunEntry) name their entries by place in them.
struct TPairScan {
    TSyncElement* pair = nullptr; // the run's own pair: only the run may use it
    qint32 listIndex = 0;         // the pair's number among the scanned pairs
    QString sourceRoot;           // resolved folders, with their trailing separator
    QString storageRoot;
    TLumo_ScanListing source;
    TLumo_ScanListing storage;
    // The first name (relative path) of each group of hard links in the
    // source, by the group's device and inode: the other names of the group
    // are made links to its storage copy.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> linkFirst;
    // What the comparison found of the storage side for the mass-deletion
    // guard: the entries and files of the pair's own part (not those of a
    // nested pair's storage folder, nor anything kept), the files the run
    // would replace and those it would leave empty where they had bytes.
    struct TStorageShare {
        qint64 ownEntries = 0;
        qint64 ownFiles = 0;
        qint64 replaced = 0;
        qint64 emptied = 0;
    } share;

    const TLumo_ScanListing& Side(bool storageSide) const { return storageSide ? storage : source; }
    const QString& Root(bool storageSide) const { return storageSide ? storageRoot : sourceRoot; }
};
using TPairScans = std::vector<TPairScan>;

// The entry's path relative to its side's root, as text.
QString RelativePathOf(const TPairScans& scans, const TRunEntry& entry);
// The values of the entry as a result list gives them out.
TSyncFileElement ValuesOf(const TPairScans& scans, const TRunEntry& entry);
// The entry as a row event carries it.
TResultRow RowOf(const TPairScans& scans, const TRunEntry& entry);

// The rows of many entries taken in listing order, as RowOf gives them: the
// text of a folder's path is made once for the entries in it, not once each.
class TRowMaker {
public:
    explicit TRowMaker(const TPairScans& scans) : fScans(scans) {}
    TResultRow RowOf(const TRunEntry& entry);

private:
    const TPairScans& fScans;
    const TLumo_ScanListing* fListing = nullptr;
    std::uint32_t fFolder = 0;
    QString fFolderText; // fFolder's path in fListing, with its closing separator
};

// Drops from the listings what none of the entries needs (their own
// entries, and the folders their paths go through), when that is most of
// them, and renumbers the entries to match: what a run keeps after an
// analysis that found a few changes in a large tree is then small.
void KeepOnlyWhatEntriesNeed(TPairScans& scans, std::vector<TRunEntry>& first, std::vector<TRunEntry>& second);
