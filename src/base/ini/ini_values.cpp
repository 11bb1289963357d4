/*
 * Reads and writes typed INI values through IniDocument. The integer, boolean and choice readers
 * and IniValueIsInteger all pass the stored text through ParseIniInteger, so each accepts the same
 * decimal, "$" and "0x" forms and falls back to the caller's default when parsing fails. The date
 * readers go through StampToDateTime, and the reported variants pass problems to a TLoadSkipSink.
 * PackList and UnpackList form a pair: packing turns lines into CR LF-terminated UTF-8, compresses
 * it and hex-encodes it, and unpacking reverses those steps within kMaxPackedListSize.
 */
#include "ini/ini_values.h"

#include "util/code_page.h"
#include "util/zstream.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

struct TByteOrderMark {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

// Lists written by other tools may carry a byte-order mark; it names the encoding.
constexpr TByteOrderMark kByteOrderMarks[] = {
    {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

// A leading mark chooses the decoder and is cut off before decoding. Without one the bytes are
// tried as UTF-8, and if the decoder flags any error the whole buffer is decoded again by
// DecodeAnsi, so a list written in the 8-bit code page still reads.
QString DecodePackedText(const QByteArray& raw) {
    for (const TByteOrderMark& mark : kByteOrderMarks)
        if (raw.startsWith(mark.bytes)) {
            QStringDecoder decoder(mark.encoding, QStringConverter::Flag::Stateless);
            return decoder.decode(QByteArrayView(raw).sliced(mark.bytes.size()));
        }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(raw);
    return utf8.hasError() ? DecodeAnsi(raw) : text;
}

} // namespace

bool ParseIniInteger(const QString& text, qint64& value) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Qt accepts a sign after the prefix ("$-1"); the program does not.
    if (ok && !t.startsWith(QLatin1Char('-')) && !t.startsWith(QLatin1Char('+')) && v >= 0 &&
        (t.contains(QLatin1Char('-')) || t.contains(QLatin1Char('+'))))
        ok = false;
    // value is written only on success, so a refused text such as "0x+10" (converted to 16 but
    // rejected for its inner sign) leaves the caller's variable unchanged.
    if (ok)
        value = v;
    return ok;
}

int IniReadInteger(const IniDocument& ini, const QString& section, const QString& key, int defaultValue) {
    qint64 v = 0;
    // The value is parsed as 64-bit first, so a stored value beyond int, such as 3000000000, gives
    // defaultValue instead of wrapping in the cast.
    if (!ParseIniInteger(ini.Value(section, key), v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(v);
}

qint64 IniReadInt64(const IniDocument& ini, const QString& section, const QString& key, qint64 defaultValue) {
    qint64 v = 0;
    return ParseIniInteger(ini.Value(section, key), v) ? v : defaultValue;
}

bool IniReadBool(const IniDocument& ini, const QString& section, const QString& key, bool defaultValue) {
    qint64 v = 0;
    // Any nonzero integer counts as true, so "2" or "-1" read as true, while text such as "yes"
    // gives defaultValue.
    return ParseIniInteger(ini.Value(section, key), v) ? v != 0 : defaultValue;
}

QString IniReadString(const IniDocument& ini, const QString& section, const QString& key, const QString& defaultValue) {
    return ini.Value(section, key, defaultValue);
}

TDateTime IniReadDateTime(const IniDocument& ini, const QString& section, const QString& key) {
    return StampToDateTime(ini.Value(section, key).trimmed());
}

TDateTime IniReadReportedDateTime(const IniDocument& ini, const QString& section, const QString& key,
                                  const TLoadSkipSink& skipped) {
    const QString stored = ini.Value(section, key);
    const QString text = stored.trimmed();
    // "0" is how older files wrote never.
    if (skipped && !text.isEmpty() && text != QLatin1String("0") && text.length() != 14)
        skipped({TLoadSkipKind::lsNotADate, section, key, stored, {}, {}});
    // A stamp of the wrong length is only reported above and is still converted here. An
    // impossible date is reported too, and the EConvertError is rethrown to the caller.
    try {
        return StampToDateTime(text);
    } catch (const EConvertError&) {
        ReportSkip(skipped, {TLoadSkipKind::lsImpossibleDate, section, key, stored, {}, {}});
        throw;
    }
}

int IniReadChoice(const IniDocument& ini, const QString& section, const QString& key,
                  std::initializer_list<int> choices, int fallback, const TLoadSkipSink& skipped) {
    // A missing key is the ordinary default case and is not reported; only a key that is present
    // with a bad value is reported, with the fallback as the value used.
    if (!ini.HasKey(section, key))
        return fallback;
    qint64 v = 0;
    if (!ParseIniInteger(ini.Value(section, key), v)) {
        ReportSkip(skipped, {TLoadSkipKind::lsNotANumber, section, key, ini.Value(section, key), {},
                             QString::number(fallback)});
        return fallback;
    }
    // v is compared as a 64-bit value, so a value outside int never matches, and a matched v is
    // exactly an int choice, so the cast keeps it. For example, choices {0, 1, 2} with a stored
    // "5" report lsUnknownChoice and give fallback.
    if (std::find(choices.begin(), choices.end(), v) != choices.end())
        return static_cast<int>(v);
    ReportSkip(skipped, {TLoadSkipKind::lsUnknownChoice, section, key, ini.Value(section, key), {},
                         QString::number(fallback)});
    return fallback;
}

bool IniValueIsInteger(const IniDocument& ini, const QString& section, const QString& key, bool fitsInt) {
    qint64 v = 0;
    if (!ParseIniInteger(ini.Value(section, key), v))
        return false;
    return !fitsInt || (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max());
}

void IniWriteInteger(IniDocument& ini, const QString& section, const QString& key, qint64 value) {
    ini.SetValue(section, key, QString::number(value));
}

void IniWriteBool(IniDocument& ini, const QString& section, const QString& key, bool value) {
    ini.SetValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniWriteDateTime(IniDocument& ini, const QString& section, const QString& key, TDateTime value) {
    ini.SetValue(section, key, DateTimeToStamp(value));
}

QString PackList(const QStringList& lines, bool* ok) {
    QByteArray text;
    for (const QString& line : lines) {
        // A line cannot hold a line break: a UID with one is written as the
        // settings file writes its name (each break a space), so both agree.
        QByteArray bytes = line.toUtf8();
        // CR LF is replaced first so that the pair becomes one space rather than two; each
        // remaining lone CR or LF then becomes a space.
        if (bytes.contains('\r') || bytes.contains('\n'))
            bytes.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');
        text += bytes + "\r\n";
    }
    const QByteArray packed = CompressStream(text);
    // ok reports only whether CompressStream returned any bytes; the hex text is returned either
    // way.
    if (ok)
        *ok = !packed.isEmpty();
    return QString::fromLatin1(packed.toHex().toUpper());
}

QStringList UnpackList(const QString& value) {
    const QByteArray hex = value.trimmed().toLatin1();
    // The hex is checked up front because QByteArray::fromHex skips characters it cannot read,
    // which would silently turn a damaged value into different bytes.
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return {};
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    QByteArray raw;
    // Any false return from the bounded decompression gives an empty list, just as bad hex does.
    if (!DecompressStream(QByteArray::fromHex(hex), raw, kMaxPackedListSize))
        return {};
    QStringList lines = DecodePackedText(raw).split(QStringLiteral("\r\n"));
    // The text ends with CR LF, so the split leaves one empty tail.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
