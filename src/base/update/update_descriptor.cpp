/*
 * Turns the descriptor's raw bytes into lines and fills update items from INI-like sections.
 * DescriptorLines decodes by byte-order mark and splits at any kind of line break; ParseDescriptor
 * walks those lines, switching the current item at each exact section line and assigning the known
 * keys to it. Parsing stops with an error only on an impossible date, a malformed Sha256 or a body
 * without any section line.
 */
#include "update/update_descriptor.h"

#include "update/update_version.h"
#include "util/code_page.h"
#include "util/date_time.h"
#include "util/text_format.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

QString DecodeBody(const QByteArray& body) {
    // The mark is dropped so that it does not become part of the first line.
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    if (body.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder(body.mid(2));
    }
    if (body.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder(body.mid(2));
    }
    // A UTF-8 file without a mark is read in the system's 8-bit code page, not as UTF-8.
    return DecodeAnsi(body);
}

TLumo_UpdateVersion* SectionTarget(const QString& line, const TDescriptorTargets& targets, bool& isSection) {
    isSection = true;
    // Lines are compared exactly, without trimming, so " [Beta]" or "[beta]" is not a section
    // line.
    if (line == QLatin1String("[Application]"))
        return targets.Application;
    if (line == QLatin1String("[Beta]"))
        return targets.Beta;
    if (line == QLatin1String("[Database]"))
        return targets.Database;
    isSection = false;
    return nullptr;
}

bool ReadSha256(const QString& value, QByteArray& digest) {
    static const QRegularExpression kHex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!kHex.match(value).hasMatch())
        return false;
    // The pattern admits exactly 64 hex digits, so the digest is always 32 bytes.
    digest = QByteArray::fromHex(value.toLatin1());
    return true;
}

} // namespace

QStringList DescriptorLines(const QByteArray& body) {
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = DecodeBody(body).split(kLineBreak);
    // A final line break ends the last line; it does not open another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool ParseDescriptor(const QByteArray& body, const TDescriptorTargets& targets, QString& error) {
    bool sawSection = false;
    TLumo_UpdateVersion* current = nullptr;
    for (const QString& line : DescriptorLines(body)) {
        bool isSection = false;
        TLumo_UpdateVersion* target = SectionTarget(line, targets, isSection);
        if (isSection) {
            sawSection = true;
            current = target;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Keys before the first section, in a section whose target is null, and lines without '='
        // are skipped.
        if (!current || equals < 0)
            continue;
        // Splitting at the first '=' lets a value contain '='; the name is not trimmed, so
        // "Version = 1" is not read as Version.
        const QString name = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (name == QLatin1String("Version")) {
            current->FVersion = value;
            // A key repeated in a section overwrites the earlier value.
            current->MakeVersionMini();
        } else if (name == QLatin1String("Date")) {
            try {
                current->FDate = Text8ToDate(value);
            } catch (const EConvertError&) {
                error = QStringLiteral("impossible date \"%1\"").arg(value);
                return false;
            }
        } else if (name == QLatin1String("Size")) {
            current->FSize = TextToInt64(value);
        } else if (name == QLatin1String("FileUrl")) {
            current->FFileUrl = value;
        } else if (name == QLatin1String("Sha256")) {
            if (!ReadSha256(value, current->FSha256)) {
                error = QStringLiteral("Sha256 is not 64 hexadecimal digits");
                return false;
            }
        }
    }
    // A body with sections but no keys passes; one with keys but no section line fails.
    if (!sawSection) {
        error = QStringLiteral("the descriptor has no section");
        return false;
    }
    return true;
}
