// Real mounts: a backup drive (a tmpfs) mounted on a folder of another file
// system (a tmpfs too, so that nothing else writes there), then unmounted
// while its mount point stays. A run of each kind stops before it writes a
// byte to the disk beneath; a drive holding another profile's backup stops it
// as well; --new-target takes the folder found as the new place.

#include "cli_sandbox.h"
#include "storage_marker_file.h"
#include "tmpfs_mount.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <memory>

namespace {

// What a file system has free, in blocks and in inodes.
struct FreeSpace {
    unsigned long long blocks = 0, inodes = 0;
    bool operator==(const FreeSpace&) const = default;
};

FreeSpace FreeOn(const QString& folder) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return {};
    return {info.f_bfree, info.f_ffree};
}

struct Kind {
    const char* name;
    const char* uid;
    // Backup.ini for a profile from source to storage.
    QByteArray (*ini)(const char* uid, const QString& source, const QString& storage);
};

const Kind kKinds[] = {
    {"sync", "SNK202406010800001111",
     [](const char* uid, const QString& source, const QString& storage) {
         return QByteArray("[SyncList]\r\n") + uid + "=Docs\r\n[" + uid + "_st]\r\nDelToRecycle=0\r\n[" + uid +
                "]\r\nf1_1=" + source.toUtf8() + "\r\nf2_1=" + storage.toUtf8() + "\r\n";
     }},
    {"archive backup", "ZIP202406010800002222",
     [](const char* uid, const QString& source, const QString& storage) {
         return QByteArray("[ZipList]\r\n") + uid + "=Docs\r\n[" + uid + "_st]\r\nFilename=Docs.zip\r\nFolder=" +
                storage.toUtf8() + "\r\n[" + uid + "]\r\nf_1=" + source.toUtf8() + "\r\ni_1=1\r\n";
     }},
    {"folder archiving", "FZP202406010800003333",
     [](const char* uid, const QString& source, const QString& storage) {
         return QByteArray("[ZipFolderList]\r\n") + uid + "=Docs\r\n[" + uid + "_st]\r\nFolderZip=" +
                source.toUtf8() + "\r\nSaveTo=" + storage.toUtf8() + "\r\n";
     }},
};

class CliStorageMountTest : public ::testing::Test {
protected:
    void SetUp() override {
        disk = std::make_unique<TmpfsMount>(sandbox.file("disk"));
        if (!disk->mounted())
            GTEST_SKIP() << disk->why().toStdString();
        sandbox.writeFile("src/Alpha/a.txt", "alpha");
        sandbox.writeFile("src/Beta/b.txt", "beta");
    }
    void TearDown() override {
        drive.reset();
        disk.reset();
    }
    bool Plug() {
        drive = std::make_unique<TmpfsMount>(sandbox.file("disk/drive"));
        return drive->mounted();
    }
    void Unplug() { drive.reset(); }
    QString Storage() const { return sandbox.file("disk/drive/backup/"); }

    TestSandbox sandbox;
    std::unique_ptr<TmpfsMount> disk, drive;
};

TEST_F(CliStorageMountTest, AnUnpluggedDriveStopsEveryKindWithNothingWrittenBeneath) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(Plug());
        sandbox.writeFile("data/Backup.ini", kind.ini(kind.uid, sandbox.file("src/"), Storage()));
        QString output;
        ASSERT_EQ(RunCliIn(sandbox, {"run", kind.uid}, &output), 0) << output.toStdString();
        const QByteArray marker = sandbox.readFile("disk/drive/backup/.norvane-backup-storage");
        EXPECT_TRUE(marker.contains(QByteArray("Profile=") + kind.uid)) << marker.toStdString();
        EXPECT_TRUE(sandbox.readFile("data/Backup.ini").contains(QByteArray("[") + kind.uid + "_Storage]"));

        Unplug();
        ASSERT_TRUE(QFileInfo(sandbox.file("disk/drive")).isDir());
        const QString listing = TreeListingWithTimesAndMarkers(sandbox.file("disk"));
        const FreeSpace free = FreeOn(sandbox.file("disk"));
        const QStringList commands[] = {{"run", kind.uid}, {"analyse", kind.uid}};
        for (const QStringList& command : commands) {
            if (command.first() == "analyse" && QByteArray(kind.uid).startsWith("ZIP"))
                continue; // an archive backup has no analysis
            EXPECT_EQ(RunCliIn(sandbox, command, &output), 1) << output.toStdString();
            EXPECT_TRUE(output.contains("The backup folder was not found: is its drive connected?"))
                << output.toStdString();
            EXPECT_TRUE(output.contains(Storage() + ": not found")) << output.toStdString();
            EXPECT_EQ(TreeListingWithTimesAndMarkers(sandbox.file("disk")), listing);
            EXPECT_EQ(FreeOn(sandbox.file("disk")), free);
        }
        ASSERT_TRUE(QDir(sandbox.file("disk/drive")).removeRecursively());
    }
}

TEST_F(CliStorageMountTest, AnotherProfilesDriveStopsTheSyncBeforeItsGuardAndNewTargetTakesIt) {
    const Kind& kind = kKinds[0];
    ASSERT_TRUE(Plug());
    sandbox.writeFile("data/Backup.ini", kind.ini(kind.uid, sandbox.file("src/"), Storage()));
    QString output;
    ASSERT_EQ(RunCliIn(sandbox, {"run", kind.uid}, &output), 0) << output.toStdString();
    Unplug();

    // Another drive in the same place, holding another profile's backup
    // that this sync, had it gone on, would have deleted.
    ASSERT_TRUE(Plug());
    for (int i = 0; i < 30; ++i)
        sandbox.writeFile(QStringLiteral("disk/drive/backup/other%1.txt").arg(i), "theirs");
    sandbox.writeFile("disk/drive/backup/.norvane-backup-storage",
                      "Norvane Backup storage folder\nProfile=SNK209901011200009999\nVolume=\n");
    const QString listing = TreeListingWithTimesAndMarkers(sandbox.file("disk"));
    EXPECT_EQ(RunCliIn(sandbox, {"run", kind.uid}, &output), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("The backup folder found is not this backup's own: is it the right drive?"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("another profile (SNK209901011200009999)")) << output.toStdString();
    EXPECT_FALSE(output.contains("would delete")) << output.toStdString();
    EXPECT_EQ(TreeListingWithTimesAndMarkers(sandbox.file("disk")), listing);

    // Confirmed: the folder is made this profile's, and mirrored (the guard
    // now does its own work on the deletions, confirmed with them).
    EXPECT_EQ(RunCliIn(sandbox, {"run", "--new-target", "--confirm-deletions", kind.uid}, &output), 0)
        << output.toStdString();
    EXPECT_TRUE(sandbox.readFile("disk/drive/backup/.norvane-backup-storage").contains(kind.uid));
    EXPECT_EQ(sandbox.readFile("disk/drive/backup/Alpha/a.txt"), "alpha");
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("disk/drive/backup/other0.txt")));
}

TEST_F(CliStorageMountTest, AFolderBelowAnUnmountedAutomountPlaceIsRefusedAtTheFirstRun) {
    // A path of the automounter's shape, unmounted: the place the run would
    // fill is the disk beneath, which the check finds without any marker.
    const QString place = QStringLiteral("/media/norvane-test-%1/Drive").arg(::getpid());
    const QString storage = place + "/backup/";
    sandbox.writeFile("data/Backup.ini", kKinds[0].ini(kKinds[0].uid, sandbox.file("src/"), storage));
    QString output;
    EXPECT_EQ(RunCliIn(sandbox, {"run", kKinds[0].uid}, &output), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("nothing is mounted at " + place)) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(place));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(place).path()));
}

} // namespace
