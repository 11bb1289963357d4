/*
 * Exercises the S3 store against a local S3-compatible server that the fixture loads, with a fresh
 * bucket for each test and the place fixed at the backups/ prefix. Archives are real zip files of
 * random data. Results are checked through the store's List and Download and also through the
 * server's own view: object keys, unfinished multipart uploads and raw downloads by curl. Cases
 * cover single-request and multipart uploads, paced uploads, paged listing, removal, refusals, a
 * full quota, a user stop, and a network cut followed by the next run's clean-up.
 */
#include "remote/s3_store.h"

#include "s3_test_server.h"
#include "test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Returns the tool's exit code, or -1 when it does not finish within 120 s or does not exit
// normally. A hang or a crash therefore never matches an expected 0.
int RunTool(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

QByteArray RandomBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The generator is seeded with the size, so a given size always yields the same bytes.
    QRandomGenerator generator(static_cast<quint32>(size));
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Each test loads the server and takes its own bucket from MakeBucket, and all of the test's work
// happens under backups/ in that bucket.
class S3Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString reason;
        // Without a loaded server every test stops here.
        ASSERT_TRUE(fServer.Load(reason)) << reason.toStdString();
        fBucket = fServer.MakeBucket();
        ASSERT_FALSE(fBucket.isEmpty());
        fPlace.Kind = TRemoteKind::rkS3;
        fPlace.Bucket = fBucket;
        fPlace.Path = QStringLiteral("backups/");
        // Short waits: the server is on this computer.
        fOptions.ConnectTimeoutSec = 5;
        fOptions.StallTimeoutSec = 10;
        // One retry with a 100 ms delay keeps the failure cases from waiting long.
        fOptions.Retries = 1;
        fOptions.RetryDelayMs = 100;
    }

    // Each call builds a store from the current fPlace and fOptions, so tests change these before
    // calling Store().
    TS3Store Store(const TRemoteCredentials& credentials) { return TS3Store(fPlace, credentials, fOptions, fStop); }
    TS3Store Store() { return Store(fServer.Credentials()); }

    // A ZIP archive of incompressible data, about `size` bytes, made by zip(1).
    QString MakeArchive(const QString& name, qint64 size)
    {
        // The data always goes to src/data.bin and zip runs inside src, so the archive holds one
        // uncompressed entry named data.bin.
        fSandbox.writeFile(QStringLiteral("src/data.bin"), RandomBytes(size));
        const QString archive = fSandbox.file(name);
        EXPECT_EQ(RunTool(QStringLiteral("zip"), {"-q", "-0", archive, "data.bin"}, fSandbox.file("src")), 0);
        return archive;
    }

    QByteArray ServerCopy(const QString& key)
    {
        QByteArray body;
        // Fetches the object straight from the server by curl, bypassing the store. A status other
        // than 200 fails the check, and whatever body arrived is returned.
        EXPECT_EQ(fServer.Curl({fServer.Endpoint + "/" + fBucket + "/" + key}, &body), 200);
        return body;
    }

    // Downloads `name` through the store and checks it with unzip and 7-Zip
    // and against the local original.
    void ExpectDownloadsIntact(TS3Store& store, const QString& name, const QString& original)
    {
        // Downloads go into a back/ folder of their own, so the entry-list check at the end sees
        // only this download.
        const QString back = fSandbox.file("back/" + name);
        QDir().mkpath(fSandbox.file("back"));
        qint64 lastDone = 0, lastTotal = 0;
        const TRemoteResult got = store.Download(name, back, [&](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
        });
        ASSERT_TRUE(got.Ok()) << got.Reason.toStdString();
        // The last progress report must give the original size as both done and total.
        EXPECT_EQ(lastDone, QFileInfo(original).size());
        EXPECT_EQ(lastTotal, QFileInfo(original).size());
        EXPECT_EQ(RunTool(QStringLiteral("unzip"), {"-tq", back}), 0);
        EXPECT_EQ(RunTool(QStringLiteral("7zz"), {"t", back}), 0);
        QFile a(original), b(back);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll());
        // Nothing of the download's temporary file stays beside it.
        EXPECT_EQ(QDir(fSandbox.file("back")).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    TestSandbox fSandbox;
    TS3TestServer fServer;
    QString fBucket;
    TRemotePlace fPlace;
    TRemoteOptions fOptions;
    std::atomic<bool> fStop{false};
};

TEST_F(S3Store, UploadsASmallArchiveInOneRequestAndDownloadsItBack)
{
    const QString archive = MakeArchive(QStringLiteral("small.zip"), 300 * 1024);
    TS3Store store = Store();
    ASSERT_TRUE(store.Open().Ok());
    // lastDone starts at -1, so a first report of 0 still passes the never-backwards check.
    qint64 lastDone = -1, lastTotal = 0;
    const TRemoteResult sent = store.Upload(archive, QStringLiteral("Profile 2026-12-14.zip"), [&](qint64 done, qint64 total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_TRUE(sent.Ok()) << sent.Reason.toStdString();
    EXPECT_EQ(lastDone, QFileInfo(archive).size());
    EXPECT_EQ(lastTotal, QFileInfo(archive).size());
    // The key as the server shows it to another client: under the prefix, the name encoded.
    EXPECT_EQ(fServer.ObjectKeys(fBucket), QStringList{"backups/Profile 2026-12-14.zip"});

    QList<TRemoteObject> objects;
    ASSERT_TRUE(store.List(objects).Ok());
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0].Name, QStringLiteral("Profile 2026-12-14.zip"));
    EXPECT_EQ(objects[0].Size, QFileInfo(archive).size());
    // The listed modification time must lie within five minutes of the local clock.
    EXPECT_LE(qAbs(objects[0].Modified.secsTo(QDateTime::currentDateTimeUtc())), 300);
    ExpectDownloadsIntact(store, QStringLiteral("Profile 2026-12-14.zip"), archive);
}

TEST_F(S3Store, UploadsALargeArchiveInPartsThatMakeOneObject)
{
    // The smallest part the server takes, and an archive a little over one part.
    fOptions.S3PartSize = 5 * kMiB;
    const QString archive = MakeArchive(QStringLiteral("large.zip"), 5 * kMiB + 300 * 1024);
    // This confirms the archive really needs two parts: one full 5 MiB part and a short one of
    // about 300 KiB.
    ASSERT_GT(QFileInfo(archive).size(), 5 * kMiB);
    TS3Store store = Store();
    qint64 lastDone = -1;
    const TRemoteResult sent = store.Upload(archive, QStringLiteral("large.zip"), [&](qint64 done, qint64 total) {
        EXPECT_GE(done, lastDone);
        EXPECT_LE(done, total);
        lastDone = done;
    });
    ASSERT_TRUE(sent.Ok()) << sent.Reason.toStdString();
    EXPECT_EQ(lastDone, QFileInfo(archive).size());
    EXPECT_EQ(fServer.ObjectKeys(fBucket), QStringList{"backups/large.zip"});
    // No unfinished multipart upload is left once the object is complete.
    EXPECT_EQ(fServer.UploadKeys(fBucket), QStringList{});
    // The server marks an object made of parts with their count in its ETag.
    QByteArray listing;
    fServer.Curl({fServer.Endpoint + "/" + fBucket + "?list-type=2"}, &listing);
    // The ETag ends in -2, for two parts. Both the escaped and the plain quote form are accepted.
    EXPECT_TRUE(listing.contains("-2&quot;</ETag>") || listing.contains("-2\"</ETag>")) << listing.toStdString();
    QFile original(archive);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ServerCopy(QStringLiteral("backups/large.zip")) == original.readAll());
    ExpectDownloadsIntact(store, QStringLiteral("large.zip"), archive);
}

// The bandwidth limit holds a single request and parts sent side by side
// alike: the upload cannot end sooner than its bytes at that rate allow.
TEST_F(S3Store, UploadsKeepToTheBandwidthLimit)
{
    struct TCase {
        const char* what;
        qint64 size;
        qint64 limit; // bytes per second
    };
    // Worked numbers: 600 KiB at 200 KiB/s takes about 3 s, so the check below requires at least
    // about 2.25 s. 10.3 MiB in three 5 MiB-sized parts at 4 MiB/s takes about 2.57 s, so it
    // requires at least about 1.93 s.
    const TCase cases[] = {
        {"one request", 600 * 1024, 200 * 1024},
        {"parts", 10 * kMiB + 300 * 1024, 4 * kMiB},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        fOptions.S3PartSize = 5 * kMiB;
        // Part size and limit are set before Store() so that the store built below uses them.
        fOptions.BandwidthLimit = c.limit;
        const QString archive = MakeArchive(QStringLiteral("paced.zip"), c.size);
        TS3Store store = Store();
        QElapsedTimer clock;
        clock.start();
        const TRemoteResult sent = store.Upload(archive, QStringLiteral("paced.zip"), {});
        const qint64 elapsedMs = clock.elapsed();
        ASSERT_TRUE(sent.Ok()) << sent.Reason.toStdString();
        QFile original(archive);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ServerCopy(QStringLiteral("backups/paced.zip")) == original.readAll());
        // A quarter below the exact time leaves room for the first burst.
        EXPECT_GE(elapsedMs, original.size() * 1000 / c.limit * 3 / 4);
    }
}

TEST_F(S3Store, ListsEveryPageAndOnlyNamesDirectlyBelowThePlace)
{
    fSandbox.writeFile(QStringLiteral("one.txt"), "x");
    const QString file = fSandbox.file("one.txt");
    QStringList expected;
    for (int i = 0; i < 5; ++i)
        expected << QStringLiteral("a%1.zip").arg(i);
    // Five keys sit directly under the prefix, so a page size of 2 takes at least three pages to
    // list them all.
    for (const QString& name : expected)
        ASSERT_EQ(fServer.Curl({"-T", file, fServer.Endpoint + "/" + fBucket + "/backups/" + name}), 200);
    // Neither a deeper folder nor a key beside the prefix belongs to the place.
    ASSERT_EQ(fServer.Curl({"-T", file, fServer.Endpoint + "/" + fBucket + "/backups/deeper/b.zip"}), 200);
    ASSERT_EQ(fServer.Curl({"-T", file, fServer.Endpoint + "/" + fBucket + "/backups-other.zip"}), 200);

    TS3Store store = Store();
    // Page size 2 takes effect only through this setter; it has to cover every page without losing
    // or repeating a name.
    store.SetListPageSize(2);
    QList<TRemoteObject> objects;
    const TRemoteResult listed = store.List(objects);
    ASSERT_TRUE(listed.Ok()) << listed.Reason.toStdString();
    QStringList names;
    for (const TRemoteObject& o : objects)
        names << o.Name;
    // The names are sorted because the listing's order is not under test.
    names.sort();
    EXPECT_EQ(names, expected);
}

TEST_F(S3Store, RemovesOneObjectAndSaysWhenItIsMissing)
{
    fSandbox.writeFile(QStringLiteral("one.txt"), "x");
    ASSERT_EQ(fServer.Curl({"-T", fSandbox.file("one.txt"), fServer.Endpoint + "/" + fBucket + "/backups/old.zip"}), 200);
    ASSERT_EQ(fServer.Curl({"-T", fSandbox.file("one.txt"), fServer.Endpoint + "/" + fBucket + "/backups/keep.zip"}), 200);
    TS3Store store = Store();
    ASSERT_TRUE(store.Remove(QStringLiteral("old.zip")).Ok());
    EXPECT_EQ(fServer.ObjectKeys(fBucket), QStringList{"backups/keep.zip"});
    // Removing a key that no longer exists reports rsNotFound.
    EXPECT_EQ(store.Remove(QStringLiteral("old.zip")).Status, TRemoteStatus::rsNotFound);
}

// One refusal case: the status it must give and a fragment its reason must contain.
struct TRefusal {
    const char* what;
    TRemoteStatus status;
    const char* reason; // what the run's text must carry
};

TEST_F(S3Store, NamesWhyTheServerRefuses)
{
    // Each case changes one thing from a working setup: the secret, the access key, the bucket, or
    // the endpoint. One endpoint is plain http to a non-loopback address, which the store refuses;
    // the other is a loopback port with no listener. The expected fragments are the server's error
    // codes, https, and libcurl.
    const TRefusal cases[] = {
        {"wrong secret", TRemoteStatus::rsAuth, "SignatureDoesNotMatch"},
        {"unknown access key", TRemoteStatus::rsAuth, "InvalidAccessKeyId"},
        {"missing bucket", TRemoteStatus::rsNotFound, "NoSuchBucket"},
        {"plain http to another computer", TRemoteStatus::rsBadPlace, "https"},
        {"nobody listening", TRemoteStatus::rsConnect, "libcurl"},
    };
    fSandbox.writeFile(QStringLiteral("one.txt"), "x");
    for (const TRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        TRemoteCredentials credentials = fServer.Credentials();
        // fPlace is saved here and restored at the end of the pass, because the missing-bucket
        // case changes it.
        const TRemotePlace kept = fPlace;
        const std::string what = c.what;
        if (what == "wrong secret")
            credentials.S3Secret += QStringLiteral("x");
        else if (what == "unknown access key")
            credentials.S3AccessKey = QStringLiteral("NOSUCHKEY00000000000");
        else if (what == "missing bucket")
            fPlace.Bucket = fBucket + QStringLiteral("-missing");
        else if (what == "plain http to another computer")
            credentials.S3Endpoint = QStringLiteral("http://192.0.2.1:7480");
        else if (what == "nobody listening")
            credentials.S3Endpoint = QStringLiteral("http://127.0.0.1:1");
        TS3Store store = Store(credentials);
        // Open and Upload must refuse in the same way, so a check made at Open matches what the
        // first transfer would meet.
        for (const TRemoteResult& r : {store.Open(), store.Upload(fSandbox.file("one.txt"), "a.zip", {})}) {
            EXPECT_EQ(r.Status, c.status) << r.Reason.toStdString();
            EXPECT_TRUE(r.Reason.contains(QLatin1String(c.reason))) << r.Reason.toStdString();
        }
        fPlace = kept;
    }
    // None of the refused uploads created an object.
    EXPECT_EQ(fServer.ObjectKeys(fBucket), QStringList{});
}

TEST_F(S3Store, NamesAFullQuota)
{
    // A bucket quota of 100000 bytes, below the 300 KiB upload that follows.
    ASSERT_TRUE(fServer.Admin({"quota", "set", "--quota-scope=bucket", "--bucket=" + fBucket, "--max-size=100000"}));
    ASSERT_TRUE(fServer.Admin({"quota", "enable", "--quota-scope=bucket", "--bucket=" + fBucket}));
    fSandbox.writeFile(QStringLiteral("big.bin"), RandomBytes(300 * 1024));
    TS3Store store = Store();
    const TRemoteResult r = store.Upload(fSandbox.file("big.bin"), QStringLiteral("a.zip"), {});
    // A full quota is reported as rsNoSpace, with the server's QuotaExceeded code in the reason.
    EXPECT_EQ(r.Status, TRemoteStatus::rsNoSpace) << r.Reason.toStdString();
    EXPECT_TRUE(r.Reason.contains(QLatin1String("QuotaExceeded"))) << r.Reason.toStdString();
    EXPECT_EQ(fServer.ObjectKeys(fBucket), QStringList{});
}

TEST_F(S3Store, AStopDuringPartsLeavesNeitherObjectNorUpload)
{
    fOptions.S3PartSize = 5 * kMiB;
    // Worked numbers: 11 MiB at 4 MiB/s takes about 2.75 s, and the stop is raised once more than
    // 1 MiB has gone, well before the end.
    fOptions.BandwidthLimit = 4 * kMiB; // slow enough for the stop to come mid-way
    const QString archive = MakeArchive(QStringLiteral("large.zip"), 11 * kMiB);
    TS3Store store = Store();
    const TRemoteResult r = store.Upload(archive, QStringLiteral("large.zip"), [&](qint64 done, qint64) {
        if (done > kMiB)
            fStop = true;
    });
    EXPECT_EQ(r.Status, TRemoteStatus::rsStopped) << r.Reason.toStdString();
    EXPECT_EQ(fServer.ObjectKeys(fBucket), QStringList{});
    // After a stop the multipart upload is aborted as well, so neither an object nor an unfinished
    // upload is left.
    EXPECT_EQ(fServer.UploadKeys(fBucket), QStringList{});
}

// The network cut part-way through a multipart upload: the previous version
// stays, no new object appears, and the upload the cut store could not abort
// is removed by the next run's clean-up, which spares other profiles' uploads.
TEST_F(S3Store, ACutUploadKeepsThePreviousVersionAndItsLeftoverIsRemovedLater)
{
    fSandbox.writeFile(QStringLiteral("v1.zip"), "previous version");
    ASSERT_EQ(fServer.Curl({"-T", fSandbox.file("v1.zip"), fServer.Endpoint + "/" + fBucket + "/backups/Home.zip"}), 200);
    // Another profile's unfinished upload in the same place.
    ASSERT_EQ(fServer.Curl({"-X", "POST", fServer.Endpoint + "/" + fBucket + "/backups/Work.zip?uploads="}), 200);

    QProcess proxy;
    const QUrl endpoint(fServer.Endpoint);
    // A helper proxy is placed between the store and the server. It is given the server's host and
    // port plus a 3 MiB count, which is smaller than one 5 MiB part, and it prints the port it
    // listens on as its first line.
    proxy.start(QStringLiteral("python3"), {QStringLiteral(NORVANE_CUTTING_PROXY), endpoint.host(),
                                            QString::number(endpoint.port()), QString::number(3 * kMiB)});
    ASSERT_TRUE(proxy.waitForReadyRead(10000));
    const int proxyPort = proxy.readLine().trimmed().toInt();
    TRemoteCredentials cutCredentials = fServer.Credentials();
    // Only the cut store goes through the proxy; the clean-up store below connects directly.
    cutCredentials.S3Endpoint = QStringLiteral("http://127.0.0.1:%1").arg(proxyPort);

    fOptions.S3PartSize = 5 * kMiB;
    const QString archive = MakeArchive(QStringLiteral("v2.zip"), 11 * kMiB);
    TS3Store cut = Store(cutCredentials);
    const TRemoteResult r = cut.Upload(archive, QStringLiteral("Home.zip"), {});
    EXPECT_FALSE(r.Ok());
    // Depending on where the cut lands, it shows as either a transfer failure or a connection
    // failure.
    EXPECT_TRUE(r.Status == TRemoteStatus::rsTransfer || r.Status == TRemoteStatus::rsConnect) << r.Reason.toStdString();
    proxy.kill();
    proxy.waitForFinished();

    EXPECT_EQ(fServer.ObjectKeys(fBucket), QStringList{"backups/Home.zip"});
    EXPECT_EQ(ServerCopy(QStringLiteral("backups/Home.zip")), QByteArray("previous version"));
    QStringList uploads = fServer.UploadKeys(fBucket);
    uploads.sort();
    // Home.zip's unfinished upload is still present beside Work's, because the cut store could not
    // abort it.
    ASSERT_EQ(uploads, (QStringList{"backups/Home.zip", "backups/Work.zip"}));

    TS3Store next = Store();
    int removed = 0;
    // Clean-up for Home removes exactly one upload, Home.zip's, and spares Work.zip's.
    const TRemoteResult cleaned = next.RemoveLeftovers(QStringLiteral("Home"), &removed);
    ASSERT_TRUE(cleaned.Ok()) << cleaned.Reason.toStdString();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(fServer.UploadKeys(fBucket), QStringList{"backups/Work.zip"});
}

} // namespace
