// The SFTP store against OpenSSH's sshd on a loopback port.

#include "archive_test_support.h"
#include "remote/sftp_store.h"
#include "sshd_test.h"
#include "test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using namespace archive_test;

// Builds on a running sshd. The base SetUp supplies server and remote. The fixture keeps folder,
// which is remote minus its last character, so the tests can join "/" and a name to it and read
// the server's files through the local file system.
class SftpStoreTest : public TSshdTest<> {
protected:
    void SetUp() override
    {
        TSshdTest::SetUp();
        // If the base SetUp fails fatally there is no server, so setup stops here and gtest skips
        // the test body.
        if (HasFatalFailure())
            return;
        folder = remote.chopped(1);
        // Short timeouts and a 50 ms retry delay keep the failing cases quick on loopback.
        options.ConnectTimeoutSec = 10;
        options.StallTimeoutSec = 10;
        options.RetryDelayMs = 50;
    }

    std::unique_ptr<TRemoteStore> Store(const QString& where = QString())
    {
        // Each call parses a fresh place and makes a new store. The store gets the fixture's
        // options and stop flag as they are at that moment, so tests change options before calling
        // this. An empty argument means the fixture's folder.
        const auto place = ParseRemotePlace(server->PlaceText(where.isEmpty() ? folder : where));
        EXPECT_TRUE(place.has_value());
        return MakeRemoteStore(*place, {}, options, stop);
    }

    // A real archive of `size` random bytes in one entry, made with zip.
    QString MakeArchive(const QString& name, std::size_t size, unsigned seed)
    {
        // The source file's name includes the archive name, so several archives made in one test
        // never share a source file.
        const std::string content = sandbox.path().toStdString() + "/content-" + name.toStdString();
        WriteFile(content, RandomBytes(size, seed));
        const QString archive = sandbox.file(name);
        // An old archive of the same name is deleted first, because zip adds to an existing
        // archive instead of replacing it.
        QFile::remove(archive);
        // The cd keeps a bare file name inside the archive, and -0 stores the data uncompressed,
        // so the archive is about size bytes plus headers.
        EXPECT_EQ(RunCommand("cd " + Quote(sandbox.path().toStdString()) + " && zip -q -0 " + Quote(archive.toStdString())
                             + " " + Quote("content-" + name.toStdString()))
                      .exitCode,
                  0);
        return archive;
    }

    QStringList ServerFiles() const
    {
        // Hidden files are listed too, so leftover parts whose names start with a dot show up in
        // the checks.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    TestSandbox sandbox;
    QString folder;
    TRemoteOptions options;
    std::atomic<bool> stop{false};
};

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    // A missing or unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(SftpStoreTest, UploadsListsDownloadsAndReplacesArchives)
{
    auto store = Store();
    ASSERT_TRUE(store->Open().Ok());
    const QString first = MakeArchive(QStringLiteral("first.zip"), 3 * 1024 * 1024 + 17, 1);
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    // Progress must never go backwards, and its last report must give the full file size as both
    // done and total.
    const TRemoteResult sent = store->Upload(first, QStringLiteral("Docs_1.zip"), [&](qint64 done, qint64 total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_TRUE(sent.Ok()) << sent.Reason.toStdString();
    EXPECT_EQ(lastDone, QFileInfo(first).size());
    EXPECT_EQ(lastTotal, QFileInfo(first).size());
    EXPECT_EQ(ServerFiles(), QStringList{QStringLiteral("Docs_1.zip")});

    QList<TRemoteObject> objects;
    ASSERT_TRUE(store->List(objects).Ok());
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0].Name, QStringLiteral("Docs_1.zip"));
    EXPECT_EQ(objects[0].Size, QFileInfo(first).size());
    // The listed modification time may differ from the server file's own time by at most one
    // second.
    EXPECT_LE(qAbs(objects[0].Modified.secsTo(QFileInfo(folder + QStringLiteral("/Docs_1.zip")).lastModified())), 1);

    // A newer archive under the same name replaces the old one whole.
    const QString second = MakeArchive(QStringLiteral("second.zip"), 700 * 1024, 2);
    // This upload uses the same remote name with a 700 KiB archive after a 3 MiB one. An exact
    // byte match on download therefore also proves that nothing of the longer first version is
    // left at the tail.
    const TRemoteResult replaced = store->Upload(second, QStringLiteral("Docs_1.zip"), {});
    ASSERT_TRUE(replaced.Ok()) << replaced.Reason.toStdString();
    const QString back = sandbox.file(QStringLiteral("back.zip"));
    const TRemoteResult fetched = store->Download(QStringLiteral("Docs_1.zip"), back, {});
    ASSERT_TRUE(fetched.Ok()) << fetched.Reason.toStdString();
    EXPECT_EQ(Bytes(back), Bytes(second));
    EXPECT_EQ(RunCommand("unzip -tq " + Quote(back.toStdString())).exitCode, 0);
    ASSERT_FALSE(SevenZipTool().empty());
    // Both unzip and 7-Zip must accept the fetched archive, not just the byte comparison.
    EXPECT_EQ(RunCommand(SevenZipTool() + " t " + Quote(back.toStdString())).exitCode, 0);

    EXPECT_TRUE(store->Remove(QStringLiteral("Docs_1.zip")).Ok());
    // A second removal and a download of the removed name both report rsNotFound, not a general
    // failure.
    EXPECT_EQ(store->Remove(QStringLiteral("Docs_1.zip")).Status, TRemoteStatus::rsNotFound);
    EXPECT_EQ(store->Download(QStringLiteral("Docs_1.zip"), back, {}).Status, TRemoteStatus::rsNotFound);
    EXPECT_TRUE(ServerFiles().isEmpty());
}

// With a bandwidth limit an upload cannot end sooner than its bytes at that
// rate allow, and it arrives whole.
TEST_F(SftpStoreTest, UploadsKeepToTheBandwidthLimit)
{
    const QString archive = MakeArchive(QStringLiteral("paced.zip"), 1024 * 1024, 5);
    // Worked numbers: just over 1 MiB at 300 KiB/s takes about 3.41 s, so the check below requires
    // at least about 2.56 s.
    options.BandwidthLimit = 300 * 1024;
    auto store = Store();
    QElapsedTimer clock;
    clock.start();
    const TRemoteResult sent = store->Upload(archive, QStringLiteral("paced.zip"), {});
    const qint64 elapsedMs = clock.elapsed();
    ASSERT_TRUE(sent.Ok()) << sent.Reason.toStdString();
    EXPECT_EQ(Bytes(folder + QStringLiteral("/paced.zip")), Bytes(archive));
    // A quarter below the exact time leaves room for the first burst.
    EXPECT_GE(elapsedMs, QFileInfo(archive).size() * 1000 / options.BandwidthLimit * 3 / 4);
}

// An upload cut by the network or stopped by the user keeps the previous
// version; nothing of the new one is listed, and its part goes away.
TEST_F(SftpStoreTest, CutOrStoppedUploadsKeepThePreviousVersion)
{
    const QString previous = MakeArchive(QStringLiteral("previous.zip"), 200 * 1024, 3);
    // The new archive is 8 MiB, so a cut after the first MiB leaves most of it unsent.
    const QString next = MakeArchive(QStringLiteral("next.zip"), 8 * 1024 * 1024, 4);
    {
        auto store = Store();
        ASSERT_TRUE(store->Upload(previous, QStringLiteral("Docs_1.zip"), {}).Ok());
    }
    enum class Cut { Connection, StopFlag };
    for (const Cut cut : {Cut::Connection, Cut::StopFlag}) {
        SCOPED_TRACE(cut == Cut::Connection ? "connection killed" : "stop flag");
        // With retries off, the cut ends the upload instead of starting it again.
        options.Retries = 0;
        // The flag is cleared at the start of every pass because the stop pass sets it.
        stop = false;
        auto store = Store();
        bool cutDone = false;
        const TRemoteResult result = store->Upload(next, QStringLiteral("Docs_1.zip"), [&](qint64 done, qint64) {
            // cutDone makes the cut happen only once, even though progress reports keep arriving
            // after it.
            if (done > 1024 * 1024 && !cutDone) {
                cutDone = true;
                if (cut == Cut::Connection)
                    server->CutConnections();
                else
                    stop = true;
            }
        });
        ASSERT_FALSE(result.Ok());
        // A cut connection counts as a transfer failure that may be retried, while a user stop
        // gives rsStopped and is not retryable.
        EXPECT_EQ(result.Status, cut == Cut::Connection ? TRemoteStatus::rsTransfer : TRemoteStatus::rsStopped)
            << result.Reason.toStdString();
        EXPECT_EQ(result.Retryable, cut == Cut::Connection);
        // The server file still holds exactly the previous version's bytes.
        EXPECT_EQ(Bytes(folder + QStringLiteral("/Docs_1.zip")), Bytes(previous));
        // stop is cleared before the next store is made, because that store is handed the same
        // flag.
        stop = false;
        auto later = Store();
        QList<TRemoteObject> objects;
        ASSERT_TRUE(later->List(objects).Ok());
        ASSERT_EQ(objects.size(), 1);
        EXPECT_EQ(objects[0].Size, QFileInfo(previous).size());
        int removed = -1;
        // Clean-up is scoped by the profile name Docs and reports how many files it deleted.
        ASSERT_TRUE(later->RemoveLeftovers(QStringLiteral("Docs"), &removed).Ok());
        EXPECT_EQ(removed, cut == Cut::Connection ? 1 : 0); // a stopped upload removed its part itself
        EXPECT_EQ(ServerFiles(), QStringList{QStringLiteral("Docs_1.zip")});
    }
}

// With retries, a cut connection is reconnected, the upload sent again and
// the cut attempt's part removed.
TEST_F(SftpStoreTest, RetriesACutUploadOnANewConnection)
{
    const QString next = MakeArchive(QStringLiteral("next.zip"), 4 * 1024 * 1024, 5);
    // Two retries leave room for the cut attempt plus a second attempt that completes.
    options.Retries = 2;
    auto store = Store();
    int cuts = 0;
    const TRemoteResult result = store->Upload(next, QStringLiteral("Docs_2.zip"), [&](qint64 done, qint64) {
        // Once cuts reaches 1 the callback no longer cuts, so a later attempt can finish.
        if (done > 1024 * 1024 && cuts == 0) {
            ++cuts;
            server->CutConnections();
        }
    });
    ASSERT_TRUE(result.Ok()) << result.Reason.toStdString();
    EXPECT_EQ(cuts, 1);
    // Only the finished archive is left; the part from the cut attempt is gone.
    EXPECT_EQ(ServerFiles(), QStringList{QStringLiteral("Docs_2.zip")});
    EXPECT_EQ(Bytes(folder + QStringLiteral("/Docs_2.zip")), Bytes(next));
}

TEST_F(SftpStoreTest, RefusesUnknownAndChangedHostKeysWithTheirFingerprint)
{
    const QString knownHosts = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
    struct TCase {
        const char* what;
        bool foreignLine;
        TRemoteStatus status;
    };
    for (const TCase& c : {TCase{"unknown", false, TRemoteStatus::rsHostKeyUnknown},
                           TCase{"changed", true, TRemoteStatus::rsHostKeyChanged}}) {
        SCOPED_TRACE(c.what);
        server->InstallClient(QDir::homePath(), true, false);
        if (c.foreignLine) {
            QFile file(knownHosts);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // QFile's WriteOnly truncates the file, so known_hosts then holds only the foreign
            // line.
            file.write(server->ForeignKnownHostsLine().toUtf8() + '\n');
        }
        // The bytes are kept from before the refused open, so the check below can show that a
        // failed trust left the file untouched.
        const QByteArray before = Bytes(knownHosts);
        const TRemoteResult refused = Store()->Open();
        EXPECT_EQ(refused.Status, c.status) << refused.Reason.toStdString();
        // Neither refusal is retryable. The server's fingerprint is returned on its own and also
        // inside the reason, so it can be shown to the user.
        EXPECT_FALSE(refused.Retryable);
        EXPECT_EQ(refused.Fingerprint, server->HostFingerprint());
        EXPECT_TRUE(refused.Reason.contains(server->HostFingerprint())) << refused.Reason.toStdString();

        // Only the fingerprint the user saw, and only for an unknown host, is trusted.
        const auto place = *ParseRemotePlace(server->PlaceText(folder));
        // A fingerprint that differs from the server's is refused, even for an unknown host.
        EXPECT_FALSE(TrustSftpHostKey(place, {}, options, QStringLiteral("SHA256:somethingelse")).Ok());
        const TRemoteResult trusted = TrustSftpHostKey(place, {}, options, server->HostFingerprint());
        // Trust succeeds only when the host was unknown; for a changed key it fails and
        // known_hosts keeps its old bytes.
        EXPECT_EQ(trusted.Ok(), !c.foreignLine) << trusted.Reason.toStdString();
        if (c.foreignLine) {
            EXPECT_EQ(Bytes(knownHosts), before);
        }
        // A new store's Open then succeeds or fails to match the trust result.
        EXPECT_EQ(Store()->Open().Ok(), !c.foreignLine);
    }
}

TEST_F(SftpStoreTest, ReportsWrongKeysAndMissingFoldersClearly)
{
    server->InstallClient(QDir::homePath(), false, true);
    const TRemoteResult wrongKey = Store()->Open();
    // A key the server rejects gives rsAuth, which is not retryable.
    EXPECT_EQ(wrongKey.Status, TRemoteStatus::rsAuth) << wrongKey.Reason.toStdString();
    EXPECT_FALSE(wrongKey.Retryable);

    server->InstallClient(QDir::homePath());
    // A folder that does not exist already fails at Open with rsNotFound, and its name appears in
    // the reason.
    const TRemoteResult missing = Store(folder + QStringLiteral("/not-there"))->Open();
    EXPECT_EQ(missing.Status, TRemoteStatus::rsNotFound) << missing.Reason.toStdString();
    EXPECT_TRUE(missing.Reason.contains(QStringLiteral("not-there"))) << missing.Reason.toStdString();

    // Nobody listens on this port: a connection failure, worth trying again.
    options.Retries = 0;
    // The server's own user on loopback port 1 means the only thing that can fail is the
    // connection itself.
    const auto nowhere = ParseRemotePlace(QStringLiteral("sftp://%1@127.0.0.1:1/x/").arg(server->User()));
    const TRemoteResult refused = MakeRemoteStore(*nowhere, {}, options, stop)->Open();
    EXPECT_EQ(refused.Status, TRemoteStatus::rsConnect) << refused.Reason.toStdString();
    EXPECT_TRUE(refused.Retryable);
}

TEST_F(SftpStoreTest, RemovesOnlyTheProfilesOwnLeftovers)
{
    // A cut replacement can leave the previous version moved aside: it goes
    // back to its name when that is free, and is dropped when the new one made it.
    const QStringList names = {QStringLiteral(".Docs_1.zip.nvpart-0000abcd"), QStringLiteral(".Other_1.zip.nvpart-1"),
                               QStringLiteral("Docs_1.zip"), QStringLiteral(".Docs_notes"),
                               QStringLiteral(".Docs_1.zip.nvpart-00000002-previous"),
                               QStringLiteral(".Docs_2.zip.nvpart-00000003-previous")};
    // Each file holds its own name as content, so after any renames the content shows which file a
    // name came from.
    for (const QString& name : names) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
    int removed = 0;
    ASSERT_TRUE(Store()->RemoveLeftovers(QStringLiteral("Docs"), &removed).Ok());
    // Two files go. One is the Docs part. The other is the moved-aside previous version of Docs_1,
    // whose name was already taken. The previous version of Docs_2 is renamed back instead,
    // because Docs_2.zip was free.
    EXPECT_EQ(removed, 2);
    // .Docs_notes shares the prefix but is not a part name, and Other's part belongs to another
    // profile, so both stay.
    EXPECT_EQ(ServerFiles(), (QStringList{QStringLiteral(".Docs_notes"), QStringLiteral(".Other_1.zip.nvpart-1"),
                                          QStringLiteral("Docs_1.zip"), QStringLiteral("Docs_2.zip")}));
    EXPECT_EQ(Bytes(folder + QStringLiteral("/Docs_2.zip")), QByteArray(".Docs_2.zip.nvpart-00000003-previous"));
    EXPECT_EQ(Bytes(folder + QStringLiteral("/Docs_1.zip")), QByteArray("Docs_1.zip"));
}

} // namespace
