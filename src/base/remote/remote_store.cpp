/*
 * Reads and writes the text of remote places, and picks the store for a place. ParseRemotePlace
 * trims the text, matches the scheme in any case, and hands the rest to ParseS3 or ParseSftp. Each
 * of those fills a TRemotePlace field by field and reports a short English reason through Fail.
 * TRemotePlace::Text writes the canonical form back, and MakeRemoteStore chooses the maker from
 * Kind.
 */
#include "remote/remote_store.h"

#include <QUrl>

namespace {

const QString kS3Scheme = QStringLiteral("s3://");
const QString kSftpScheme = QStringLiteral("sftp://");

// Writes the text only when the caller asked for a reason. It always returns false, so a parser
// can end with return Fail(...).
bool Fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// A bucket name as S3 allows it: 3 to 63 of a-z, 0-9, '.', '-', starting and
// ending with a letter or digit.
bool GoodBucket(const QString& bucket)
{
    if (bucket.size() < 3 || bucket.size() > 63)
        return false;
    for (const QChar c : bucket)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'))
            return false;
    return bucket.front() != u'.' && bucket.front() != u'-' && bucket.back() != u'.' && bucket.back() != u'-';
}

// A path may not step out of its place nor hold empty or control characters.
bool GoodPathSegments(const QString& path)
{
    // Empty parts are skipped, so leading and trailing slashes pass this loop; doubled slashes are
    // caught by the final check instead. Every part is refused if it holds a backslash or a
    // character below 0x20.
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"." || part == u"..")
            return false;
        for (const QChar c : part)
            if (c.unicode() < 0x20 || c == u'\\')
                return false;
    }
    return !path.contains(QStringLiteral("//"));
}

bool ParseS3(const QString& rest, TRemotePlace& place, QString* reason)
{
    // The first '/' splits the bucket from the key prefix. "bkt/a/b" gives bucket "bkt" and prefix
    // "a/b/"; "bkt" alone gives an empty prefix.
    const qsizetype slash = rest.indexOf(u'/');
    place.Kind = TRemoteKind::rkS3;
    place.Bucket = slash < 0 ? rest : rest.left(slash);
    place.Path = slash < 0 ? QString() : rest.mid(slash + 1);
    if (!GoodBucket(place.Bucket))
        return Fail(reason, QStringLiteral("bad bucket name \"%1\"").arg(place.Bucket));
    // The slash is added before the check, so an empty prefix stays empty and "a/b" becomes
    // "a/b/".
    if (!place.Path.isEmpty() && !place.Path.endsWith(u'/'))
        place.Path += u'/';
    // The leading '/' needs its own test. For "bkt//x" the prefix is "/x/", which holds no "//"
    // and would pass GoodPathSegments.
    if (place.Path.startsWith(u'/') || !GoodPathSegments(place.Path))
        return Fail(reason, QStringLiteral("bad key prefix \"%1\"").arg(place.Path));
    return true;
}

bool ParseSftp(const QString& rest, TRemotePlace& place, QString* reason)
{
    place.Kind = TRemoteKind::rkSftp;
    const qsizetype slash = rest.indexOf(u'/');
    const QString authority = slash < 0 ? rest : rest.left(slash);
    // The SFTP folder keeps its leading slash; with no path at all it is the root "/".
    place.Path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    // The last '@' separates the user, so "a@b@host" gives user "a@b". at <= 0 also refuses an
    // empty user, as in "@host".
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at <= 0)
        return Fail(reason, QStringLiteral("the user name is missing (sftp://USER@HOST/PATH/)"));
    // The user is percent-decoded here; Text encodes it again.
    place.User = QUrl::fromPercentEncoding(authority.left(at).toUtf8());
    QString hostPort = authority.mid(at + 1);
    QString portText;
    // A bracketed IPv6 host: "[::1]:2222" gives host "::1" and port text "2222".
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close < 0)
            return Fail(reason, QStringLiteral("unclosed '[' in the host"));
        place.Host = hostPort.mid(1, close - 1);
        const QString after = hostPort.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return Fail(reason, QStringLiteral("unexpected text after the host"));
        portText = after.mid(1);
        if (after.startsWith(u':') && portText.isEmpty())
            return Fail(reason, QStringLiteral("the port is empty"));
    } else {
        // Otherwise the first colon splits host from port: "host:2222" gives "host" and "2222".
        const qsizetype colon = hostPort.indexOf(u':');
        place.Host = colon < 0 ? hostPort : hostPort.left(colon);
        if (colon >= 0) {
            portText = hostPort.mid(colon + 1);
            if (portText.isEmpty())
                return Fail(reason, QStringLiteral("the port is empty"));
        }
    }
    if (place.Host.isEmpty())
        return Fail(reason, QStringLiteral("the host is missing"));
    for (const QChar c : place.Host)
        if (c.isSpace() || c == u'/' || c == u'@' || c.unicode() < 0x20)
            return Fail(reason, QStringLiteral("bad host \"%1\"").arg(place.Host));
    // Without port text the place keeps its default port of 22.
    if (!portText.isEmpty()) {
        bool ok = false;
        // toInt fails on text such as "22a". Only 1 to 65535 is accepted.
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return Fail(reason, QStringLiteral("bad port \"%1\"").arg(portText));
        place.Port = port;
    }
    if (!place.Path.endsWith(u'/'))
        place.Path += u'/';
    if (!GoodPathSegments(place.Path))
        return Fail(reason, QStringLiteral("bad folder \"%1\"").arg(place.Path));
    return true;
}

} // namespace

// Checks only the scheme after trimming; the rest of the text is not validated here.
bool IsRemotePlaceText(const QString& folder)
{
    const QString text = folder.trimmed();
    return text.startsWith(kS3Scheme, Qt::CaseInsensitive) || text.startsWith(kSftpScheme, Qt::CaseInsensitive);
}

std::optional<TRemotePlace> ParseRemotePlace(const QString& text, QString* reason)
{
    const QString trimmed = text.trimmed();
    TRemotePlace place;
    bool ok = false;
    if (trimmed.startsWith(kS3Scheme, Qt::CaseInsensitive))
        ok = ParseS3(trimmed.mid(kS3Scheme.size()), place, reason);
    else if (trimmed.startsWith(kSftpScheme, Qt::CaseInsensitive))
        ok = ParseSftp(trimmed.mid(kSftpScheme.size()), place, reason);
    else
        ok = Fail(reason, QStringLiteral("not an s3:// or sftp:// address"));
    if (!ok)
        return std::nullopt;
    return place;
}

QString TRemotePlace::Text() const
{
    if (Kind == TRemoteKind::rkS3)
        return kS3Scheme + Bucket + u'/' + Path;
    const QString host = Host.contains(u':') ? u'[' + Host + u']' : Host;
    const QString user = QString::fromUtf8(QUrl::toPercentEncoding(User));
    const QString port = Port == 22 ? QString() : u':' + QString::number(Port);
    return kSftpScheme + user + u'@' + host + port + Path;
}

bool IsRemotePartName(const QString& name)
{
    // A name counts as a part name wherever the marker appears in it.
    return name.contains(QLatin1String(kRemotePartMarker));
}

std::unique_ptr<TRemoteStore> MakeRemoteStore(const TRemotePlace& place, const TRemoteCredentials& credentials,
                                              const TRemoteOptions& options, const std::atomic<bool>& stop)
{
    // Every kind other than rkS3 goes to the SFTP maker.
    if (place.Kind == TRemoteKind::rkS3)
        return MakeS3Store(place, credentials, options, stop);
    return MakeSftpStore(place, credentials, options, stop);
}
