// The one rule for every path: what it refuses, how paths are made normal as
// text, and how folders are compared through their real locations, also
// where the folder does not exist yet.

#include "test_env.h"
#include "util/native_path.h"
#include "util/path_rule.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A path is refused when it is empty, when it is relative, or when it holds a control character.
// NUL, tab, newline, DEL and U+0085 all count as control characters. A lone high surrogate, or a
// low one such as U+DC10, is broken text. Bytes that are not UTF-8 pass when they come through
// PathFromNative.
TEST(PathRule, ZeroBytesControlCharactersAndBrokenTextAreRefused) {
    const struct {
        QString path;
        TPathFault fault;
    } cases[] = {
        {"/home/u/Docs/", TPathFault::pfNone},
        {QString::fromUtf8("/home/u/Документы/ü/"), TPathFault::pfNone},
        {PathFromNative("/x/\xff\xc0\xaf-caf\xe9/"), TPathFault::pfNone}, // kept as bytes
        {QString::fromUtf8("/x/\xf0\x9f\x98\x80/"), TPathFault::pfNone},  // a pair of halves
        {"", TPathFault::pfEmpty},
        {"home/u/Docs/", TPathFault::pfRelative},
        {QString("/x/decoy") + QChar(0) + "-storage/", TPathFault::pfControl},
        {"/x/a\tb/", TPathFault::pfControl},
        {"/x/a\nb/", TPathFault::pfControl},
        {"/x/a\x7f/", TPathFault::pfControl},
        {QString("/x/a") + QChar(0x85) + "/", TPathFault::pfControl},
        {QString("/x/a") + QChar(0xD800) + "/", TPathFault::pfBrokenText},
        {QString("/x/a") + QChar(0xDC10) + "/", TPathFault::pfBrokenText},
    };
    // The failure message shows the path through VisiblePath, so a control character appears
    // escaped instead of breaking the output.
    for (const auto& c : cases)
        EXPECT_EQ(PathFault(c.path), c.fault) << VisiblePath(c.path).toStdString();
    // With the second argument false, a relative path is no longer a fault.
    EXPECT_EQ(PathFault("relative/file.txt", false), TPathFault::pfNone);
    // VisiblePath writes a control character as a backslash-x hex escape, here U+0001 as \x01.
    EXPECT_EQ(VisiblePath(QString("/x/a") + QChar(1) + "b"), "/x/a\\x01b");
    // HasEscapedBytes tells a path that keeps raw bytes from a non-UTF-8 name apart from plain
    // text, even text with accented letters.
    EXPECT_TRUE(HasEscapedBytes(PathFromNative("/x/\xff")));
    EXPECT_FALSE(HasEscapedBytes(QString::fromUtf8("/x/é")));
}

// NormalPath works on the text alone. It drops "." parts, collapses repeated slashes and resolves
// ".." against the name before it. A trailing slash stays as given, and ".." stops at the root. A
// relative path keeps a ".." it cannot resolve, so "a/../../b/" becomes "../b/".
TEST(PathRule, NormalPathsResolveDotsAndRepeatedSeparatorsAsText) {
    const struct {
        QString path, normal;
    } cases[] = {
        {"/f/src1/sub/", "/f/src1/sub/"},
        {"/f/dst1/../src1/sub/", "/f/src1/sub/"},
        {"//f//src1///sub/", "/f/src1/sub/"},
        {"/f/./src1/./sub", "/f/src1/sub"},
        {"/../../f/", "/f/"},
        {"/f/..", "/"},
        {"/", "/"},
        {"a/../../b/", "../b/"},
        // Escaped bytes that form UTF-8 once joined are the characters they form.
        {QString("/x/") + QChar(0xDCC3) + QChar(0xDCA9) + "/", QString::fromUtf8("/x/é/")},
    };
    // Failures print the input path, so the table row that broke can be found.
    for (const auto& c : cases)
        EXPECT_EQ(NormalPath(c.path), c.normal) << c.path.toStdString();
}

// Folders are compared after normalising and through their real locations. A link to src1 counts
// as src1, and a missing name before ".." still cancels out. A path below a link that is not made
// yet resolves through the link's target.
TEST(PathRule, FoldersMeetAfterNormalisingAndThroughLinksAlsoBeforeTheyExist) {
    TestSandbox sandbox;
    ASSERT_TRUE(QDir().mkpath(sandbox.file("f/src1")));
    ASSERT_TRUE(QDir().mkpath(sandbox.file("f/dst1")));
    // f/link points at src1's absolute path, so the link resolves to src1 wherever the sandbox
    // lies.
    ASSERT_EQ(::symlink(QFile::encodeName(sandbox.file("f/src1")).constData(),
                        QFile::encodeName(sandbox.file("f/link")).constData()),
              0);
    const QString root = sandbox.path();
    // Every storage path in the table is compared with this one source folder.
    const TFolderPlace source(root + "/f/src1/");
    const struct {
        QString storage;
        bool overlaps, inside;
    } cases[] = {
        {root + "/f/dst1/", false, false},
        {root + "/f/src1x/", false, false},
        {root + "/f/src1/", true, false},
        {root + "/f/src1/sub/", true, true},
        {root + "/f/dst1/../src1/sub/", true, true},
        {root + "/f/missing/../src1/sub/", true, true},
        {"/" + root + "//f/src1/sub/", true, true},
        {root + "/f/./src1/sub/deeper/", true, true},
        {root + "/f/link/sub/", true, true},  // through the link, not made yet
        {root + "/f/link/", true, false},      // the same folder in its real location
        {root + "/f/", true, false},           // the source inside it
    };
    for (const auto& c : cases) {
        const TFolderPlace storage(c.storage);
        // Overlap holds when one folder contains the other or both are the same. For root/f/ it
        // holds only because the source lies inside it.
        EXPECT_EQ(PlacesOverlap(source, storage), c.overlaps) << c.storage.toStdString();
        // PlaceInside asks whether the storage lies strictly below the source, so src1/ itself and
        // link/ are not inside.
        EXPECT_EQ(PlaceInside(storage, source), c.inside) << c.storage.toStdString();
    }
    // The existing part of the path is resolved and the missing tail is appended, so link/new/
    // becomes src1's real location plus "new/".
    EXPECT_EQ(RealLocation(root + "/f/link/new/"), RealLocation(root + "/f/src1/") + "new/");
}

} // namespace
