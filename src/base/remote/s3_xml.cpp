/*
 * Reads the few S3 XML answers the store needs and writes the body that completes a multipart
 * upload. Each reader gives Walk the expected root name and a callback that picks values by their
 * parent and element name. The list readers also pass an opened callback that appends a fresh
 * record at each entry's start tag, so the fields that follow fill the last record. Text is
 * appended with +=, so an element whose text arrives in several pieces keeps all of it.
 */
#include "remote/s3_xml.h"

#include <QXmlStreamReader>

#include <functional>

namespace {

// Walks the document and hands every element's text, with its parent's name,
// to `take`. S3's answers are flat enough that (parent, name) says what a value is.
bool Walk(const QByteArray& body, const QString& rootName,
          const std::function<void(const QString& parent, const QString& name, const QString& text)>& take,
          const std::function<void(const QString& name)>& opened = {})
{
    // path is the stack of open element names, and the first start tag must carry rootName or the
    // walk fails at once. Only text nested at least two levels deep reaches take, and
    // whitespace-only text is skipped. Example: <Error><Code>NoSuchKey</Code></Error> calls
    // take("Error", "Code", "NoSuchKey").
    QXmlStreamReader xml(body);
    QStringList path;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (path.isEmpty()) {
                if (xml.name() != rootName)
                    return false;
                rootSeen = true;
            }
            path << xml.name().toString();
            if (opened)
                opened(path.last());
            break;
        case QXmlStreamReader::EndElement:
            path.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (path.size() >= 2 && !xml.isWhitespace())
                take(path[path.size() - 2], path.last(), xml.text().toString());
            break;
        default:
            break;
        }
    }
    // A body with no root element, or with broken XML, fails. A correct root with no known
    // children succeeds with nothing read.
    return rootSeen && !xml.hasError();
}

} // namespace

// Keeps only Code and Message found directly under the root. Because both are appended to, error
// should start empty.
bool ReadS3Error(const QByteArray& body, TS3Error& error)
{
    return Walk(body, QStringLiteral("Error"), [&](const QString& parent, const QString& name, const QString& text) {
        if (parent != QLatin1String("Error"))
            return;
        if (name == QLatin1String("Code"))
            error.Code += text;
        else if (name == QLatin1String("Message"))
            error.Message += text;
    });
}

// IsTruncated counts as true only for the exact text true. A Size or LastModified that does not
// parse gives 0 or an invalid date instead of failing the page.
bool ReadS3ListPage(const QByteArray& body, TS3ListPage& page)
{
    return Walk(
        body, QStringLiteral("ListBucketResult"),
        [&](const QString& parent, const QString& name, const QString& text) {
            // The isEmpty check keeps last() from running on an empty list.
            if (parent == QLatin1String("Contents") && !page.Objects.isEmpty()) {
                TS3ListedObject& o = page.Objects.last();
                if (name == QLatin1String("Key"))
                    o.Key += text;
                else if (name == QLatin1String("Size"))
                    o.Size = text.toLongLong();
                else if (name == QLatin1String("LastModified"))
                    o.Modified = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
            } else if (parent == QLatin1String("ListBucketResult")) {
                if (name == QLatin1String("IsTruncated"))
                    page.Truncated = text == QLatin1String("true");
                else if (name == QLatin1String("NextContinuationToken"))
                    page.NextContinuationToken += text;
            }
        },
        [&](const QString& name) {
            if (name == QLatin1String("Contents"))
                page.Objects.append(TS3ListedObject());
        });
}

// The result of Walk is discarded, so a body that is not this answer, or that holds no UploadId,
// yields an empty id. That empty id is the only sign of failure.
QString ReadS3UploadId(const QByteArray& body)
{
    QString id;
    Walk(body, QStringLiteral("InitiateMultipartUploadResult"),
         [&](const QString& parent, const QString& name, const QString& text) {
             if (parent == QLatin1String("InitiateMultipartUploadResult") && name == QLatin1String("UploadId"))
                 id += text;
         });
    return id;
}

// Each Upload start tag appends a record that Key and UploadId then fill. The next-markers are
// appended to, so page must start empty.
bool ReadS3UploadPage(const QByteArray& body, TS3UploadPage& page)
{
    return Walk(
        body, QStringLiteral("ListMultipartUploadsResult"),
        [&](const QString& parent, const QString& name, const QString& text) {
            if (parent == QLatin1String("Upload") && !page.Uploads.isEmpty()) {
                if (name == QLatin1String("Key"))
                    page.Uploads.last().Key += text;
                else if (name == QLatin1String("UploadId"))
                    page.Uploads.last().UploadId += text;
            } else if (parent == QLatin1String("ListMultipartUploadsResult")) {
                if (name == QLatin1String("IsTruncated"))
                    page.Truncated = text == QLatin1String("true");
                else if (name == QLatin1String("NextKeyMarker"))
                    page.NextKeyMarker += text;
                else if (name == QLatin1String("NextUploadIdMarker"))
                    page.NextUploadIdMarker += text;
            }
        },
        [&](const QString& name) {
            if (name == QLatin1String("Upload"))
                page.Uploads.append(TS3Upload());
        });
}

// Parts are numbered from 1 in list order, so partETags[i] must be the ETag of part i+1, and each
// tag is put back in quotes. Example: tags a and b give
// <Part><PartNumber>1</PartNumber><ETag>"a"</ETag></Part> followed by the same element with 2 and
// b.
QByteArray S3CompleteBody(const QList<QByteArray>& partETags)
{
    QByteArray body = "<CompleteMultipartUpload>";
    for (qsizetype i = 0; i < partETags.size(); ++i)
        body += "<Part><PartNumber>" + QByteArray::number(i + 1) + "</PartNumber><ETag>\"" + partETags[i] +
                "\"</ETag></Part>";
    body += "</CompleteMultipartUpload>";
    return body;
}
