#pragma once

#include <QtGlobal>

#include <atomic>

// How far a run has got, in files and bytes; -1 where a total is not known.
struct TRunCounts {
    qint64 FilesDone = 0;
    qint64 FilesTotal = -1;
    qint64 BytesDone = 0;
    qint64 BytesTotal = -1;

    bool operator==(const TRunCounts&) const = default;
};

// The counts of one run, set by its worker as it works and read from any
// thread by whoever shows progress (the command-line tool's progress line).
// A run may work in parts, one archive after another: a part's counts are set
// as it goes, and when it ends they join what the earlier parts did, so the
// done counts keep growing; the totals are those the current part gives.
class TRunMeter {
public:
    // The counts of the part under way (done within the part, totals as known).
    void SetPart(const TRunCounts& part);
    // The part under way has ended: its done counts stay with the run's.
    void EndPart();
    TRunCounts Read() const;

private:
    std::atomic<qint64> fEndedFiles{0};
    std::atomic<qint64> fEndedBytes{0};
    std::atomic<qint64> fFilesDone{0};
    std::atomic<qint64> fFilesTotal{-1};
    std::atomic<qint64> fBytesDone{0};
    std::atomic<qint64> fBytesTotal{-1};
};
