/*
 * Reads the S3 gateway's connection details from a file of NAME='value' lines named by
 * NORVANE_S3_INFO, then acts as an outside client. curl, signed with those keys, makes buckets and
 * lists objects and multipart uploads, and radosgw-admin runs against the state folder's
 * ceph.conf. Every other method reads the fields that Load fills, so Load must succeed first.
 */
#include "s3_test_server.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

bool TS3TestServer::Load(QString& reason)
{
    const QString infoPath = qEnvironmentVariable("NORVANE_S3_INFO");
    QFile info(infoPath);
    if (infoPath.isEmpty() || !info.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("no S3 server started (NORVANE_S3_INFO: %1)").arg(infoPath);
        return false;
    }
    // Only whole NAME='value' lines with no quote inside the value count; other lines and unknown
    // names are skipped, and a repeated name keeps its last value.
    const QRegularExpression line(QStringLiteral("^(\\w+)='([^']*)'$"));
    for (const QByteArray& raw : info.readAll().split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw.trimmed()));
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1);
        const QString value = m.captured(2);
        if (name == QLatin1String("NORVANE_S3_ENDPOINT"))
            Endpoint = value;
        else if (name == QLatin1String("NORVANE_S3_REGION"))
            Region = value;
        else if (name == QLatin1String("NORVANE_S3_ACCESS_KEY"))
            AccessKey = value;
        else if (name == QLatin1String("NORVANE_S3_SECRET"))
            Secret = value;
        else if (name == QLatin1String("NORVANE_S3_STATE"))
            StateFolder = value;
    }
    // Region, Secret and the state folder may stay empty; only the endpoint and access key are
    // required.
    if (Endpoint.isEmpty() || AccessKey.isEmpty()) {
        reason = QStringLiteral("%1 names no server").arg(infoPath);
        return false;
    }
    return true;
}

TRemoteCredentials TS3TestServer::Credentials() const
{
    TRemoteCredentials c;
    c.S3Endpoint = Endpoint;
    c.S3Region = Region;
    c.S3AccessKey = AccessKey;
    c.S3Secret = Secret;
    return c;
}

int TS3TestServer::Curl(const QStringList& arguments, QByteArray* body) const
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               QStringList{"-s", "-w", "\n%{http_code}", "--aws-sigv4", "aws:amz:" + Region + ":s3", "-u",
                           AccessKey + ":" + Secret, "-H", "x-amz-content-sha256: UNSIGNED-PAYLOAD"} +
                   arguments);
    if (!curl.waitForFinished(60000))
        return -1;
    QByteArray out = curl.readAllStandardOutput();
    // The split is at the last newline: "<xml>\n200" gives status 200 and body "<xml>".
    const qsizetype cut = out.lastIndexOf('\n');
    const int status = out.mid(cut + 1).toInt();
    if (body)
        *body = out.left(cut);
    return status;
}

QString TS3TestServer::MakeBucket() const
{
    // Id128 gives 32 hex digits without braces; 20 of them make a 23-character name such as "nv-"
    // plus 20 hex digits.
    const QString name = QStringLiteral("nv-") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    return Curl({"-X", "PUT", Endpoint + "/" + name}) == 200 ? name : QString();
}

namespace {

QStringList Captured(const QByteArray& body, const QString& pattern)
{
    QStringList found;
    auto it = QRegularExpression(pattern).globalMatch(QString::fromUtf8(body));
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

} // namespace

QStringList TS3TestServer::ObjectKeys(const QString& bucket) const
{
    QByteArray body;
    // The status is not checked; the keys are whatever Key elements the reply body holds.
    Curl({Endpoint + "/" + bucket + "?list-type=2"}, &body);
    return Captured(body, QStringLiteral("<Key>([^<]*)</Key>"));
}

QStringList TS3TestServer::UploadKeys(const QString& bucket) const
{
    QByteArray body;
    Curl({Endpoint + "/" + bucket + "?uploads="}, &body);
    // Requiring Key right after Upload skips other Key elements in the reply.
    return Captured(body, QStringLiteral("<Upload>\\s*<Key>([^<]*)</Key>"));
}

bool TS3TestServer::Admin(const QStringList& arguments) const
{
    QProcess admin;
    admin.start(QStringLiteral("radosgw-admin"), QStringList{"-c", StateFolder + "/ceph.conf"} + arguments);
    // True only when the tool ends normally within 60 seconds with exit code 0.
    return admin.waitForFinished(60000) && admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0;
}
