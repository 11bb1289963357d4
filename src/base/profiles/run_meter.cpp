#include "profiles/run_meter.h"

void TRunMeter::SetPart(const TRunCounts& part) {
    fFilesDone.store(part.FilesDone, std::memory_order_relaxed);
    fFilesTotal.store(part.FilesTotal, std::memory_order_relaxed);
    fBytesDone.store(part.BytesDone, std::memory_order_relaxed);
    fBytesTotal.store(part.BytesTotal, std::memory_order_relaxed);
}

void TRunMeter::EndPart() {
    fEndedFiles.fetch_add(fFilesDone.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    fEndedBytes.fetch_add(fBytesDone.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
}

TRunCounts TRunMeter::Read() const {
    // Read value by value: a reader may see a part's counts from two moments
    // a few microseconds apart, which a progress line does not show.
    return {fEndedFiles.load(std::memory_order_relaxed) + fFilesDone.load(std::memory_order_relaxed),
            fFilesTotal.load(std::memory_order_relaxed),
            fEndedBytes.load(std::memory_order_relaxed) + fBytesDone.load(std::memory_order_relaxed),
            fBytesTotal.load(std::memory_order_relaxed)};
}
