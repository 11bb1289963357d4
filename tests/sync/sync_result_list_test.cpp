#include "sync/sync_result_list.h"
#include "util/mega_scan.h"
#include "util/native_path.h"

#include "qt_app.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

// The result list's rows name entries of the run's listings; these tests
// build real listings of a sandbox tree and check what the rows give back
// after rows go, after the list compacts itself and after the listings are
// cut down to what the entries need.

namespace {

class ResultRowsTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }

    // A tree of folders a0..a9, each with files f0..f(n-1) of n + 1 bytes.
    void MakeTree(int filesPerFolder) {
        for (int a = 0; a < 10; ++a)
            for (int f = 0; f < filesPerFolder; ++f)
                sandbox.writeFile(QStringLiteral("src/a%1/f%2.txt").arg(a).arg(f),
                                  QByteArray(f + 1, 'x'));
    }

    std::shared_ptr<TPairScans> Listed() {
        auto scans = std::make_shared<TPairScans>(1);
        TPairScan& scan = scans->front();
        scan.sourceRoot = sandbox.path() + "/src/";
        scan.storageRoot = sandbox.path() + "/dst/";
        scan.listIndex = 3;
        TLumo_MegaScan scanner;
        scanner.ListTree(scan.sourceRoot, {}, {}, 0, false, scan.source);
        return scans;
    }

    // Source-side rows for every listed entry, numbered from 1.
    static std::vector<TRunEntry> EveryEntry(const TPairScans& scans) {
        std::vector<TRunEntry> rows;
        for (std::uint32_t i = 0; i < scans[0].source.Entries.size(); ++i) {
            TRunEntry& row = rows.emplace_back();
            row.Entry = i;
            row.Id = i + 1;
            row.SetStatus(TLumo_FileStatus::flsNew);
        }
        return rows;
    }

    // Relative path -> size of what the list gives out, in its order.
    static std::vector<std::pair<QString, qint64>> Shown(const TSyncResultList& list) {
        std::vector<std::pair<QString, qint64>> shown;
        for (const auto& element : list)
            shown.emplace_back(element->SepPath, element->Size);
        return shown;
    }

    TestSandbox sandbox;
};

} // namespace

TEST_F(ResultRowsTest, RowsGiveTheirEntrysValuesAndLeaveInAnyOrder) {
    MakeTree(3);
    const auto scans = Listed();
    const std::vector<TRunEntry> rows = EveryEntry(*scans);
    ASSERT_EQ(rows.size(), 40u);
    std::vector<std::pair<QString, qint64>> expected;
    for (const TRunEntry& row : rows) {
        const TSyncFileElement values = ValuesOf(*scans, row);
        expected.emplace_back(values.SepPath, values.Size);
    }
    TSyncResultList list;
    list.Fill(scans, rows);
    EXPECT_EQ(Shown(list), expected);

    const TSyncFileElement& first = **list.begin();
    EXPECT_EQ(first.Root, sandbox.path() + "/src/");
    EXPECT_EQ(first.ListIndex, 3);
    EXPECT_EQ(first.ResultId, 1u);
    EXPECT_EQ(first.Status, TLumo_FileStatus::flsNew);
    // Every file's size is the one written; every folder is a0..a9.
    for (const auto& [path, size] : expected) {
        if (path.contains('/')) {
            EXPECT_EQ(size, path.section('f', -1).section('.', 0, 0).toInt() + 1) << path.toStdString();
        } else {
            EXPECT_TRUE(path.startsWith('a')) << path.toStdString();
        }
    }

    // Take out the rows with odd numbers, last first, and one twice.
    for (int id = 39; id >= 1; id -= 2)
        EXPECT_TRUE(list.Remove(static_cast<quint32>(id)));
    EXPECT_FALSE(list.Remove(39));
    EXPECT_EQ(list.Find(39), nullptr);
    ASSERT_NE(list.Find(40), nullptr);
    list.Find(40)->Error = true;
    std::vector<std::pair<QString, qint64>> even;
    for (std::size_t i = 1; i < expected.size(); i += 2)
        even.push_back(expected[i]);
    EXPECT_EQ(Shown(list), even);
    EXPECT_EQ(list.size(), 20u);
    bool lastHasError = false;
    for (const auto& element : list)
        lastHasError = element->Error;
    EXPECT_TRUE(lastHasError);
}

// Rows that went make room now and then; those left must keep their
// numbers and values, and the listings go with the last row.
TEST_F(ResultRowsTest, CompactingKeepsTheRowsLeftAndTheLastRowReleasesTheListings) {
    MakeTree(300);
    std::shared_ptr<TPairScans> scans = Listed();
    const std::vector<TRunEntry> rows = EveryEntry(*scans);
    ASSERT_EQ(rows.size(), 3010u);
    const std::weak_ptr<TPairScans> listings = scans;
    TSyncResultList list;
    list.Fill(std::move(scans), rows);
    std::map<quint32, QString> left;
    for (const TRunEntry& row : rows)
        if (row.Id % 7 == 0)
            left[row.Id] = list.ValuesOf(row).SepPath;
    for (const TRunEntry& row : rows) {
        if (row.Id % 7 != 0) {
            ASSERT_TRUE(list.Remove(row.Id)) << row.Id;
        }
    }
    ASSERT_EQ(list.size(), left.size());
    for (const auto& [id, path] : left) {
        const TRunEntry* row = list.Find(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(list.ValuesOf(*row).SepPath, path);
    }
    std::map<quint32, QString> shown;
    for (const auto& element : list)
        shown[element->ResultId] = element->SepPath;
    EXPECT_EQ(shown, left);

    EXPECT_FALSE(listings.expired());
    for (const auto& [id, path] : left)
        ASSERT_TRUE(list.Remove(id));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.begin() == list.end());
    EXPECT_TRUE(listings.expired()) << "an empty result list still holds the run's listings";
}

// A few entries of a large tree keep only what their paths need, and give
// the same values as before.
TEST_F(ResultRowsTest, FewEntriesKeepOnlyWhatTheirPathsNeed) {
    MakeTree(50);
    sandbox.writeFile("src/a4/deep/er/file.bin", "12345");
    std::shared_ptr<TPairScans> scans = Listed();
    TPairScans& listed = *scans;
    const std::size_t before = listed[0].source.Entries.size();
    std::vector<TRunEntry> changed, gone;
    for (std::uint32_t i = 0; i < before; ++i) {
        const QString path = listed[0].source.RelativePathText(i);
        if (path == "a4/deep/er/file.bin" || path == "a7/f12.txt" || path == "a2") {
            TRunEntry& row = (path == "a2" ? gone : changed).emplace_back();
            row.Entry = i;
            row.StorageSide = false;
        }
    }
    ASSERT_EQ(changed.size() + gone.size(), 3u);
    std::vector<TSyncFileElement> valuesBefore;
    for (const auto* rows : {&changed, &gone})
        for (const TRunEntry& row : *rows)
            valuesBefore.push_back(ValuesOf(listed, row));

    KeepOnlyWhatEntriesNeed(listed, changed, gone);

    // The three entries, the folders on their way (a4, deep, er, a7) and nothing else.
    EXPECT_EQ(listed[0].source.Entries.size(), 7u);
    std::size_t k = 0;
    for (const auto* rows : {&changed, &gone})
        for (const TRunEntry& row : *rows) {
            const TSyncFileElement after = ValuesOf(listed, row);
            EXPECT_EQ(after.SepPath, valuesBefore[k].SepPath);
            EXPECT_EQ(after.Size, valuesBefore[k].Size);
            EXPECT_EQ(after.IsFolder, valuesBefore[k].IsFolder);
            EXPECT_EQ(after.ModifiedNs, valuesBefore[k].ModifiedNs);
            ++k;
        }
}

TEST_F(ResultRowsTest, ManyEntriesKeepTheWholeListing) {
    MakeTree(3);
    std::shared_ptr<TPairScans> scans = Listed();
    std::vector<TRunEntry> rows = EveryEntry(*scans);
    rows.resize(12);
    std::vector<TRunEntry> none;
    KeepOnlyWhatEntriesNeed(*scans, rows, none);
    EXPECT_EQ((*scans)[0].source.Entries.size(), 40u);
    EXPECT_EQ(rows[11].Entry, 11u);
}

// Rows made many at a time reuse their folder's text: each must still name
// its own entry, in listing order and in any other, across nesting levels
// and names that are not UTF-8 (kept as their bytes).
TEST_F(ResultRowsTest, RowsMadeManyAtATimeNameEachTheirOwnEntry) {
    const QByteArray src = QFile::encodeName(sandbox.path()) + "/src/";
    const std::vector<QByteArray> files = {"top.txt",       "caf\xe9/inner.txt", "caf\xe9/na\xefve",
                                           "a/b/c/deep.bin", "a/b/side.txt",     "a/z.txt",
                                           "\xff\xfe.raw"};
    ASSERT_TRUE(QDir().mkpath(sandbox.file("src")));
    for (const QByteArray& file : files) {
        // Folders made byte by byte: QDir would not keep a name that is not UTF-8.
        for (qsizetype slash = file.indexOf('/'); slash >= 0; slash = file.indexOf('/', slash + 1))
            ::mkdir((src + file.left(slash)).constData(), 0755);
        const int fd = ::open((src + file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << file.toHex().constData();
        ::close(fd);
    }
    const auto scans = Listed();
    std::vector<TRunEntry> rows = EveryEntry(*scans);
    ASSERT_EQ(rows.size(), files.size() + 4); // and the folders café, a, a/b and a/b/c
    for (const bool reversed : {false, true}) {
        if (reversed)
            std::reverse(rows.begin(), rows.end());
        TRowMaker maker(*scans);
        std::set<QString> made;
        for (const TRunEntry& row : rows) {
            const TResultRow result = maker.RowOf(row);
            EXPECT_EQ(result.Path, RelativePathOf(*scans, row));
            EXPECT_EQ(result.Id, row.Id);
            EXPECT_EQ(result.Root, scans->front().sourceRoot);
            made.insert(result.Path);
        }
        for (const QByteArray& file : files)
            EXPECT_TRUE(made.count(PathFromNative(file.toStdString()))) << file.toHex().constData();
    }
}
