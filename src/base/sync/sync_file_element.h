#pragma once

#include "profiles/enums.h"
#include "util/date_time.h"

#include <QString>

#include <cstdint>

// The values of one entry found on either side of a folder pair by a sync
// analysis, as the result list gives them out.
class TSyncFileElement {
public:
    qint32 Attr = 0;
    TDateTime CreateTime = 0;   // UTC
    bool IsFolder = false;
    // The resolved folder of the entry's side (ending with the separator).
    QString Root;
    QString SepPath;            // relative to Root
    qint64 Size = 0;            // 0 for folders
    TDateTime ModifiedTime = 0; // UTC
    qint64 ModifiedNs = 0;      // the same instant exactly, nanoseconds since 1970 UTC
    TLumo_FileStatus Status = TLumo_FileStatus::flsNone;
    bool Error = false;
    qint32 IconIndex = -2;
    bool ResultDisabled = false;
    qint32 ListIndex = 0;
    // The entry's number in its run, by which the run names its row.
    quint32 ResultId = 0;

    QString FullPath() const { return Root + SepPath; }
};

// One entry a run copies or deletes, and one row of the result list: a new
// or changed source entry or a storage entry to delete, named by its place
// in the run's listings (TPairScan) rather than by a path of its own. 12
// bytes, so that a first run over a million files keeps its paths once.
struct TRunEntry {
    std::uint32_t Entry = 0; // in the listing of its side
    std::uint32_t Id = 0;    // the entry's number in its run (ResultId), from 1
    std::uint16_t Scan = 0;  // its pair's place among the run's scans
    std::uint8_t StatusValue = 0;
    bool StorageSide : 1 = false;
    bool Error : 1 = false;
    // The run is through with it (copied, made or deleted); in the result
    // list, a row taken out.
    bool Done : 1 = false;
    // Changed only in owner, mode, ACLs or attributes: its copy takes those
    // and leaves the content as it is.
    bool MetaOnly : 1 = false;

    TLumo_FileStatus Status() const { return static_cast<TLumo_FileStatus>(StatusValue); }
    void SetStatus(TLumo_FileStatus status) { StatusValue = static_cast<std::uint8_t>(status); }
};
static_assert(sizeof(TRunEntry) == 12);
