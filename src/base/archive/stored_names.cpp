/*
 * Turns a stored name's bytes into text for display. Valid UTF-8 sequences are kept as they are;
 * any byte that does not start one, and every control byte, becomes "\xHH".
 */
#include "archive/stored_names.h"

#include "os/utf8.h"

#include <cstdio>

namespace archive {

namespace {

std::size_t SequenceLength(const std::string& bytes, std::size_t i) {
    char32_t value = 0;
    // Only the length is needed, so the decoded character is thrown away. A length of 0 is treated
    // as no valid sequence at i.
    return os::Utf8SequenceLength(bytes, i, value);
}

} // namespace

std::string ShownName(const std::string& bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = SequenceLength(bytes, i);
        const auto c = static_cast<unsigned char>(bytes[i]);
        // For example, 0xFF shows as "\xFF" and a tab as "\x09". Each escape is 4 characters plus
        // NUL, which fits in 8.
        if (length == 0 || c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
            ++i;
            continue;
        }
        shown.append(bytes, i, length);
        i += length;
    }
    return shown;
}

} // namespace archive
