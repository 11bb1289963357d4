/*
 * Converts between the operating system's byte file names and the QString paths the engines keep.
 * PathFromNative decodes UTF-8 into UTF-16 and turns each byte that starts no valid sequence into
 * the escape kEscapedByteBase + byte. PathToNative reverses that: escapes go back as their raw
 * bytes and everything else goes out as UTF-8, so a name read from a listing returns byte for
 * byte.
 */
#include "util/native_path.h"

#include "os/utf8.h"

#include <algorithm>

namespace {

// Encodes one code point as UTF-8 in one to four bytes, chosen by its range; for example U+00E9
// gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

} // namespace

QString PathFromNative(std::string_view bytes) { return PathFromNative(QStringView(), bytes); }

QString PathFromNative(QStringView prefix, std::string_view bytes) {
    // No byte gives more than one UTF-16 unit (a four-byte sequence gives two),
    // so the text is written straight into a buffer of the byte count: a
    // result list of a million paths is made with one allocation each.
    if (bytes.empty())
        return prefix.isNull() ? QString() : prefix.toString();
    // Qt::Uninitialized leaves the buffer unfilled; the truncate at the end trims it to the units
    // actually written.
    QString out(prefix.size() + static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* put = std::copy(prefix.utf16(), prefix.utf16() + prefix.size(), begin);
    for (std::size_t at = 0; at < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            *put++ = lead;
            ++at;
            continue;
        }
        char32_t value = 0;
        const std::size_t length = os::Utf8SequenceLength(bytes, at, value);
        // A length of 0 means no valid sequence starts here. Only the lead byte is escaped and the
        // scan moves on by one byte, so a valid sequence right after it still decodes; for example
        // byte 0xFF becomes U+DCFF.
        if (length == 0) {
            *put++ = static_cast<char16_t>(kEscapedByteBase + lead);
            ++at;
            continue;
        }
        if (value < 0x10000) {
            *put++ = static_cast<char16_t>(value);
        } else {
            *put++ = QChar::highSurrogate(value);
            *put++ = QChar::lowSurrogate(value);
        }
        at += length;
    }
    out.truncate(put - begin);
    return out;
}

std::string PathToNative(const QString& path) {
    std::string out;
    out.reserve(static_cast<std::size_t>(path.size()));
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = path.at(i).unicode();
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (IsEscapedByte(QChar(c))) {
            out += static_cast<char>(c - kEscapedByteBase);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            AppendUtf8(out, QChar::surrogateToUcs4(c, path.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            AppendUtf8(out, 0xFFFD); // a broken pair that no listing produced
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}
