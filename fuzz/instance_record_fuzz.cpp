// The instance channel's record reader on whatever a connection sends, in
// pieces cut where the first byte says: it takes whole records off, asks for
// more or calls the stream malformed, never reads past what it was given,
// and every record it takes encodes back to the bytes it came from.

#include "app/instance_record.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    TInstanceRecordReader reader;
    qsizetype taken = 0; // bytes of the stream taken off as records
    for (qsizetype at = 0; at < stream.size(); at += static_cast<qsizetype>(piece)) {
        reader.Feed(stream.mid(at, static_cast<qsizetype>(piece)));
        for (;;) {
            TInstanceRecord record;
            const auto status = reader.Next(record);
            if (status == TInstanceRecordReader::Status::Malformed)
                return 0;
            if (status == TInstanceRecordReader::Status::NeedMore)
                break;
            const QByteArray encoded = EncodeInstanceRecord(record);
            if (stream.mid(taken, encoded.size()) != encoded)
                std::abort();
            taken += encoded.size();
        }
        if (taken + reader.Buffered() != std::min<qsizetype>(stream.size(), at + static_cast<qsizetype>(piece)))
            std::abort();
    }
    return 0;
}
