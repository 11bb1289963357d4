// What a sync copy keeps besides content: a change of owner, mode, extended
// attributes or ACL alone is found and mended without copying content, and
// names of one source file stay names of one storage file.

#include "sync_run_support.h"

#include <QProcess>
#include <QStandardPaths>

#include <sys/xattr.h>

#include <functional>

namespace {

struct TStatOf {
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    nlink_t links = 0;
};

TStatOf StatOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mode, st.st_uid, st.st_gid, st.st_nlink};
}

QByteArray Attribute(const QString& path, const char* name) {
    char value[256];
    const ssize_t n = ::lgetxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("<none>") : QByteArray(value, static_cast<int>(n));
}

// The output of a tool, or nullopt when it is not installed or failed.
std::optional<QString> Tool(const QString& name, const QStringList& args) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct TMetadataChange {
    const char* what;
    bool needsRoot;
    std::function<bool(const QString& file)> apply; // false: the tool it needs is missing
};

class SyncMetadataTest : public SyncRunTest, public ::testing::WithParamInterface<TMetadataChange> {};

// Each kind of metadata alone: the analysis shows the file modified with
// nothing to copy, the run copies no byte and keeps the storage file (its
// inode), the metadata arrives, and the next analysis finds nothing.
TEST_P(SyncMetadataTest, AChangeOfMetadataAloneCopiesNoContent) {
    const TMetadataChange& change = GetParam();
    if (change.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    Write(src() + "a.txt", "content that stays");
    TLumo_Sync& sync = MakeSync();
    RunAndWait(sync, false);
    ASSERT_EQ(sync.LastError(), TLumo_Error::feNone);
    const TStatOf before = StatOf(dst() + "a.txt");

    if (!change.apply(src() + "a.txt"))
        GTEST_SKIP() << change.what << ": the tool is not installed";
    RunAndWait(sync, true);
    EXPECT_EQ(Entries(sync), (std::map<QString, TLumo_FileStatus>{{"a.txt", TLumo_FileStatus::flsModified}}));
    EXPECT_EQ(sync.ResultText(), "Analysis: Update - 1 [0 b]  |  To remove - 0 [0 b]");

    RunAndWait(sync, false);
    EXPECT_EQ(sync.LastError(), TLumo_Error::feNone) << sync.LastErrorText().toStdString();
    EXPECT_EQ(sync.ResultAllNewCopied(), 0);
    const TStatOf after = StatOf(dst() + "a.txt");
    const TStatOf source = StatOf(src() + "a.txt");
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.mode, source.mode);
    EXPECT_EQ(after.uid, source.uid);
    EXPECT_EQ(after.gid, source.gid);
    EXPECT_EQ(Attribute(dst() + "a.txt", "user.tag"), Attribute(src() + "a.txt", "user.tag"));
    EXPECT_EQ(Attribute(dst() + "a.txt", "system.posix_acl_access"),
              Attribute(src() + "a.txt", "system.posix_acl_access"));

    RunAndWait(sync, true);
    EXPECT_TRUE(sync.ResultElements().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SyncMetadataTest,
    ::testing::Values(
        TMetadataChange{"mode", false,
                        [](const QString& file) { return ::chmod(QFile::encodeName(file).constData(), 04751) == 0; }},
        TMetadataChange{"owner", true,
                        [](const QString& file) { return ::chown(QFile::encodeName(file).constData(), 1234, 2345) == 0; }},
        TMetadataChange{"attribute", false,
                        [](const QString& file) {
                            return ::setxattr(QFile::encodeName(file).constData(), "user.tag", "v1", 2, 0) == 0;
                        }},
        TMetadataChange{"acl", false,
                        [](const QString& file) { return Tool("setfacl", {"-m", "u:1234:rw", file}).has_value(); }}),
    [](const ::testing::TestParamInfo<TMetadataChange>& info) { return std::string(info.param.what); });

// With the key off a copy keeps only times and permission bits, as before,
// and a change of metadata alone is no change.
TEST_F(SyncRunTest, WithoutMetadataCopiesLeaveAttributesAndSeeNoMetadataChange) {
    Write(src() + "a.txt", "a");
    ASSERT_EQ(::setxattr(QFile::encodeName(src() + "a.txt").constData(), "user.tag", "v", 1, 0), 0);
    TSyncSettings settings;
    settings.nKeepMetadata = false;
    TLumo_Sync& sync = MakeSync(settings);
    RunAndWait(sync, false);
    EXPECT_EQ(Read(dst() + "a.txt"), "a");
    EXPECT_EQ(Attribute(dst() + "a.txt", "user.tag"), "<none>");
    ASSERT_EQ(::chmod(QFile::encodeName(src() + "a.txt").constData(), 0604), 0);
    RunAndWait(sync, true);
    EXPECT_TRUE(sync.ResultElements().empty());
}

// Names of one source file become names of one storage file: on the first
// run, when a name is added later (no content copied), and when the storage
// holds separate copies of them from elsewhere.
TEST_F(SyncRunTest, HardLinksStayHardLinks) {
    Write(src() + "a.txt", "shared content");
    QDir().mkpath(src() + "sub");
    ASSERT_EQ(::link(QFile::encodeName(src() + "a.txt").constData(), QFile::encodeName(src() + "sub/b.txt").constData()),
              0);
    TLumo_Sync& sync = MakeSync();
    RunAndWait(sync, false);
    ASSERT_EQ(sync.LastError(), TLumo_Error::feNone) << sync.LastErrorText().toStdString();
    EXPECT_EQ(StatOf(dst() + "a.txt").inode, StatOf(dst() + "sub/b.txt").inode);
    EXPECT_EQ(StatOf(dst() + "a.txt").links, 2u);
    EXPECT_EQ(sync.ResultAllNewCopied(), 14);

    // A third name: linked, nothing copied.
    ASSERT_EQ(::link(QFile::encodeName(src() + "a.txt").constData(), QFile::encodeName(src() + "c.txt").constData()), 0);
    RunAndWait(sync, false);
    EXPECT_EQ(StatOf(dst() + "c.txt").inode, StatOf(dst() + "a.txt").inode);
    EXPECT_EQ(sync.ResultAllNewCopied(), 0);

    // Separate storage copies of the names are joined again.
    ASSERT_TRUE(QFile::remove(dst() + "sub/b.txt"));
    ASSERT_TRUE(QFile::copy(dst() + "a.txt", dst() + "sub/b.txt"));
    struct stat st {};
    ::lstat(QFile::encodeName(src() + "a.txt").constData(), &st);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(dst() + "sub/b.txt").constData(), times, 0);
    ::chmod(QFile::encodeName(dst() + "sub/b.txt").constData(), st.st_mode & 07777);
    RunAndWait(sync, true);
    EXPECT_EQ(Entries(sync), (std::map<QString, TLumo_FileStatus>{{"sub/b.txt", TLumo_FileStatus::flsModified}}));
    RunAndWait(sync, false);
    EXPECT_EQ(StatOf(dst() + "sub/b.txt").inode, StatOf(dst() + "a.txt").inode);
    EXPECT_EQ(StatOf(dst() + "a.txt").links, 3u);
    RunAndWait(sync, true);
    EXPECT_TRUE(sync.ResultElements().empty());
}

// A file with holes keeps them: a large file of little data takes little room.
TEST_F(SyncRunTest, SparseFilesStaySparse) {
    const QString file = src() + "image.raw";
    Write(file, "");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(Q_INT64_C(4) << 30)); // 4 GiB, all hole
        ASSERT_TRUE(f.seek(Q_INT64_C(1) << 30));
        f.write(QByteArray(1 << 20, 'x'));
        ASSERT_TRUE(f.seek((Q_INT64_C(3) << 30) + 12345));
        f.write("tail");
    }
    TLumo_Sync& sync = MakeSync();
    RunAndWait(sync, false);
    ASSERT_EQ(sync.LastError(), TLumo_Error::feNone) << sync.LastErrorText().toStdString();
    struct stat a {}, b {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(dst() + "image.raw").constData(), &b), 0);
    EXPECT_EQ(b.st_size, a.st_size);
    EXPECT_LE(b.st_blocks, a.st_blocks + 16) << "the copy filled its holes";
    QFile copy(dst() + "image.raw");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.seek(Q_INT64_C(1) << 30));
    EXPECT_EQ(copy.read(1 << 20), QByteArray(1 << 20, 'x'));
    ASSERT_TRUE(copy.seek((Q_INT64_C(3) << 30) + 12340));
    EXPECT_EQ(copy.read(9), QByteArray("\0\0\0\0\0tail", 9));
}

} // namespace
