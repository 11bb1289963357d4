// A sync of a tree holding every kind of Linux metadata, compared with the
// same tree copied by rsync -aHAXS: stat, getfattr, getfacl and du agree.
// Run as an unprivileged user, what it may not set is left and the run
// succeeds; on a storage that holds no such metadata the run says so once.

#include "cli_sandbox.h"
#include "storage_marker_file.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const char kUid[] = "SNK202401020304051299";

struct Shell {
    int status = -1;
    QString out;
};

// bash -c script with the arguments as $1...
Shell RunShell(const QString& script, const QStringList& args = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("bash", QStringList{"-c", script, "bash"} + args);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

bool HaveTools(const QStringList& tools, QString& missing) {
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty() &&
            QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"}).isEmpty()) {
            missing = tool;
            return false;
        }
    return true;
}

// Every kind at once: modes with set-id and sticky bits, another owner, user
// and trusted attributes, a capability, access and default ACLs, hard links
// across folders, a sparse file, a link with its own owner, a read-only folder.
const char kEveryKind[] = R"SH(
set -e
cd "$1"
printf plain > plain; chmod 0640 plain
setfattr -n user.note -v hello plain
setfattr -n trusted.secret -v hidden plain
printf suid > suid; chmod 4755 suid
printf owned > owned; chown 1234:2345 owned; chmod 0604 owned
mkdir shared; printf s > shared/file; chmod 3775 shared
printf '#!/bin/sh\n' > captool; chmod 0755 captool; /usr/sbin/setcap cap_net_raw+ep captool
printf acl > aclfile; setfacl -m u:1234:rw,g:2345:r aclfile
mkdir acldir; setfacl -m u:1234:rwx acldir; setfacl -d -m u:1234:rx acldir; printf in > acldir/inside
printf linked > hl_a; mkdir deep; ln hl_a hl_b; ln hl_a deep/hl_c
truncate -s 64M sparse; printf tail | dd of=sparse bs=1 seek=1048576 conv=notrunc status=none
ln -s plain symlink; chown -h 1234:2345 symlink
mkdir ro; printf r > ro/file; chmod 0555 ro
)SH";

// What the comparison looks at, entry by entry in name order.
const char kDescribe[] = R"SH(
set -e
cd "$1"
find . -mindepth 1 | LC_ALL=C sort > "$2"
while IFS= read -r p; do stat -c '%n mode=%a type=%F uid=%u gid=%g links=%h blocks=%b' "$p"; done < "$2"
while IFS= read -r p; do getfattr -h -d -m - -e hex "$p" 2>/dev/null || true; done < "$2"
while IFS= read -r p; do [ -L "$p" ] || getfacl -p "$p" 2>/dev/null; done < "$2"
du -a --block-size=1 . | LC_ALL=C sort -k2
)SH";

class CliSyncMetadataTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(sandbox.file("data"));
        QDir().mkpath(sandbox.file("src"));
    }

    void WriteIni(const QString& storage) {
        QByteArray ini = "\xEF\xBB\xBF[SyncList]\r\n";
        ini += QByteArray(kUid) + "=Meta\r\n[" + kUid + "_st]\r\nDelToRecycle=0\r\nSkipHiddenSystem=0\r\n[" + kUid +
               "]\r\nf1_1=" + sandbox.file("src/").toUtf8() + "\r\nf2_1=" + storage.toUtf8() + "\r\n";
        sandbox.writeFile("data/Backup.ini", ini);
    }

    QString Describe(const QString& root) {
        const Shell shell = RunShell(kDescribe, {root, sandbox.file("list.txt")});
        EXPECT_EQ(shell.status, 0) << shell.out.toStdString();
        return shell.out;
    }

    TestSandbox sandbox;
};

TEST_F(CliSyncMetadataTest, EveryKindAgreesWithRsyncAHAXS) {
    QString missing;
    if (!HaveTools({"rsync", "setfattr", "getfattr", "setfacl", "getfacl", "setcap"}, missing))
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    if (::geteuid() != 0)
        GTEST_SKIP() << "the tree is made as root";
    const Shell made = RunShell(kEveryKind, {sandbox.file("src")});
    ASSERT_EQ(made.status, 0) << made.out.toStdString();
    WriteIni(sandbox.file("dst/"));

    QString out;
    ASSERT_EQ(RunCliIn(sandbox, {"run", kUid}, &out), 0) << out.toStdString();
    const Shell rsync = RunShell("rsync -aHAXS \"$1\" \"$2\"", {sandbox.file("src/"), sandbox.file("ref")});
    ASSERT_EQ(rsync.status, 0) << rsync.out.toStdString();
    // The storage folder's marker belongs to the folder, not to the copy rsync
    // is compared with: set aside while the trees are compared.
    const QString marker = sandbox.file("dst/") + kStorageMarkerFile;
    ASSERT_TRUE(QFile::rename(marker, sandbox.file("marker")));
    const QString ours = Describe(sandbox.file("dst"));
    ASSERT_TRUE(QFile::rename(sandbox.file("marker"), marker));
    EXPECT_EQ(ours.toStdString(), Describe(sandbox.file("ref")).toStdString());
    // The comparison saw what it must.
    EXPECT_TRUE(ours.contains("security.capability")) << ours.toStdString();
    EXPECT_TRUE(ours.contains("default:user:1234:r-x")) << ours.toStdString();
    EXPECT_TRUE(ours.contains("./hl_b mode=644 type=regular file uid=0 gid=0 links=3")) << ours.toStdString();

    // Nothing is left to do, and nothing is copied again.
    ASSERT_EQ(RunCliIn(sandbox, {"analyse", "--entries", kUid}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("Analysis: Update - 0 [0 b]  |  To remove - 0 [0 b]")) << out.toStdString();
    EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts).size(), 3) << out.toStdString();
}

TEST_F(CliSyncMetadataTest, AnUnprivilegedRunLeavesWhatItMayNotSetAndSucceeds) {
    QString missing;
    if (!HaveTools({"setfattr", "getfattr", "setfacl", "getfacl", "setcap", "setpriv"}, missing))
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    if (::geteuid() != 0)
        GTEST_SKIP() << "the tree is made as root";
    WriteIni(sandbox.file("dst/"));
    ASSERT_NO_FATAL_FAILURE(GiveSandboxToNobody(sandbox));
    const Shell made = RunShell(R"SH(
set -e
cd "$1"
printf plain > plain; printf owned > owned; printf suid > suid; printf '#!/bin/sh\n' > captool; printf acl > aclfile
mkdir ro; printf r > ro/file
# A change of owner clears set-id bits and capabilities: owners first.
chown nobody plain suid captool aclfile ro ro/file; chown 1234:2345 owned
chmod 0640 plain; chmod 0644 owned; chmod 4755 suid; chmod 0755 captool; chmod 0555 ro
setfattr -n user.note -v hello plain
setfattr -n trusted.secret -v hidden plain
/usr/sbin/setcap cap_net_raw+ep captool
setfacl -m u:1234:rw aclfile
)SH",
                                {sandbox.file("src")});
    ASSERT_EQ(made.status, 0) << made.out.toStdString();

    QString out;
    ASSERT_EQ(RunCliIn(sandbox, {"run", kUid}, &out, true), 0) << out.toStdString();
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct stat owned {}, suid {};
    ASSERT_EQ(::stat(QFile::encodeName(sandbox.file("dst/owned")).constData(), &owned), 0);
    ASSERT_EQ(::stat(QFile::encodeName(sandbox.file("dst/suid")).constData(), &suid), 0);
    EXPECT_EQ(owned.st_uid, nobody->pw_uid); // another user's owner is left as the run's
    EXPECT_EQ(suid.st_mode & 07777, 04755u);
    const Shell attributes = RunShell("cd \"$1\" && getfattr -h -d -m - plain captool && getfacl -p aclfile && stat -c %a ro",
                                      {sandbox.file("dst")});
    EXPECT_TRUE(attributes.out.contains("user.note=\"hello\"")) << attributes.out.toStdString();
    EXPECT_FALSE(attributes.out.contains("trusted.secret")) << attributes.out.toStdString();
    EXPECT_FALSE(attributes.out.contains("security.capability")) << attributes.out.toStdString();
    EXPECT_TRUE(attributes.out.contains("user:1234:rw-")) << attributes.out.toStdString();
    EXPECT_TRUE(attributes.out.endsWith("555\n")) << attributes.out.toStdString();

    // What was left is no change that a next run could mend.
    ASSERT_EQ(RunCliIn(sandbox, {"analyse", "--entries", kUid}, &out, true), 0) << out.toStdString();
    EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts).size(), 3) << out.toStdString();
    // A new file in the read-only folder still goes in.
    ASSERT_EQ(RunShell("chmod u+w \"$1\" && printf new > \"$1/new\" && chown nobody \"$1/new\" && chmod 0555 \"$1\"",
                       {sandbox.file("src/ro")})
                  .status,
              0);
    ASSERT_EQ(RunCliIn(sandbox, {"run", kUid}, &out, true), 0) << out.toStdString();
    EXPECT_EQ(sandbox.readFile("dst/ro/new"), "new");
}

// A FAT storage keeps neither owners, nor most mode bits, nor attributes, nor
// ACLs (where the kernel has no FAT, a ramfs keeps no attributes nor ACLs):
// the run copies the content, says so once per kind, and succeeds.
TEST_F(CliSyncMetadataTest, AStorageWithoutMetadataIsNotedOnceAndTheRunSucceeds) {
    QString missing;
    if (!HaveTools({"setfattr", "setfacl"}, missing))
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    const QString image = sandbox.file("fat.img");
    QDir().mkpath(sandbox.file("dst"));
    const Shell fat = RunShell("command -v mkfs.vfat >/dev/null && truncate -s 32M \"$1\" && mkfs.vfat \"$1\" >/dev/null && "
                               "mount -o loop \"$1\" \"$2\"",
                               {image, sandbox.file("dst")});
    const bool onFat = fat.status == 0;
    if (!onFat && RunShell("mount -t ramfs ramfs \"$1\"", {sandbox.file("dst")}).status != 0)
        GTEST_SKIP() << "neither a FAT image nor a ramfs can be mounted here: " << fat.out.toStdString();
    struct TUnmount {
        QString path;
        ~TUnmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{sandbox.file("dst")};

    const Shell made = RunShell(R"SH(
set -e
cd "$1"
for i in 1 2 3; do printf "file $i" > f$i; setfattr -n user.note -v $i f$i; setfacl -m u:1234:r f$i; chown 1234 f$i; chmod 0640 f$i; done
mkdir sub; printf inner > sub/inner; setfattr -n user.note -v inner sub/inner
)SH",
                                {sandbox.file("src")});
    ASSERT_EQ(made.status, 0) << made.out.toStdString();
    WriteIni(sandbox.file("dst/"));
    QString out;
    ASSERT_EQ(RunCliIn(sandbox, {"run", kUid}, &out), 0) << out.toStdString();
    EXPECT_EQ(sandbox.readFile("dst/f2"), "file 2");
    EXPECT_EQ(sandbox.readFile("dst/sub/inner"), "inner");
    for (const char* kind : {"cannot keep extended attributes", "cannot keep access control lists"})
        EXPECT_EQ(out.count(kind), 1) << kind << "\n" << out.toStdString();
    EXPECT_EQ(out.count("cannot keep owners"), onFat ? 1 : 0) << out.toStdString();
}

} // namespace
