#pragma once

#include "profiles/enums.h"
#include "sync/sync_file_element.h"
#include "sync/sync_pair_scan.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

class TLumo_Sync;

// Collects a run's row and progress updates on the worker and hands them to
// the main thread in batches, at most every few tens of milliseconds, in the
// order they were made. A run over many small files would otherwise spend its
// time waiting for the main thread. The worker does not wait for a batch;
// anything that must be seen in order with a batch (a status change, the end
// of the run) goes through the same main-thread queue after Flush.
//
// The result list gets the analysis's entries as rows of its own over the
// run's listings, which no longer change: the worker goes on changing its
// entries, and each later update names the row by the entry's number (Id)
// and carries the changed values.
class TSyncUiBatch {
public:
    explicit TSyncUiBatch(TLumo_Sync& task);
    ~TSyncUiBatch() { Flush(); }
    TSyncUiBatch(const TSyncUiBatch&) = delete;
    TSyncUiBatch& operator=(const TSyncUiBatch&) = delete;

    // Lists the analysis's entries (numbered already) in the task object's
    // result list, where they are shown; listings are the run's scans they name.
    void AddResults(std::shared_ptr<const TPairScans> listings, std::vector<TRunEntry> entries);
    // Removes the row of a listed entry.
    void RemoveRow(const TRunEntry& entry);
    // Gives the row the entry's current status and error mark and shows it.
    void RefreshRow(const TRunEntry& entry);
    // Publishes both progress values (and refreshes the row of now, when set).
    void Progress(quint8 progress, quint8 progressFull, const TRunEntry* now);

    // Sends what is pending now.
    void Flush();

private:
    struct TOp {
        enum class TKind : quint8 { Fill, Remove, Refresh, Progress } kind;
        quint32 id = 0; // Id of the entry; 0: none
        TLumo_FileStatus status = TLumo_FileStatus::flsNone;
        bool error = false;
        quint8 progress = 0;
        quint8 progressFull = 0;
    };
    // What a Fill operation lists.
    struct TFill {
        std::shared_ptr<const TPairScans> listings;
        std::vector<TRunEntry> rows;
    };
    void Push(TOp op);
    static void Apply(TLumo_Sync& task, TFill& fill, std::vector<TOp>& ops);

    TLumo_Sync& fTask;
    std::vector<TOp> fOps;
    TFill fFill;
    QElapsedTimer fSinceFlush;
};
