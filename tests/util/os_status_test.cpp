// Failed platform calls say which path failed and why, with the system's
// error number: the reason reaches the run's text instead of a bare false.

#include "os/file_ops.h"

#include "test_env.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Converts a Qt path to the local byte encoding through QFile::encodeName, which is the form the
// os layer's calls take.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

// Each case makes one platform call fail in a known way and checks that the error names the path
// that failed. Where a code is given, the error must carry that error number and the system's own
// wording for it.
TEST(OsStatus, AFailedCallCarriesItsPathAndTheSystemsReason) {
    TestSandbox sandbox;
    sandbox.writeFile("file.txt", "x");
    const std::string file = Native(sandbox.file("file.txt"));
    const std::string missing = Native(sandbox.file("missing"));
    struct Case {
        const char* what;
        std::function<os::Status()> call;
        // A code of 0 means no particular error number is required: only the path and a non-empty
        // reason are checked.
        int code;
        std::string path;
    } const cases[] = {
        {"a folder below a file", [&] { return os::MakeFolders(file + "/sub"); }, ENOTDIR, file + "/sub"},
        {"a rename of nothing", [&] { return os::RenameReplacing(missing, file); }, ENOENT, file},
        {"times of nothing", [&] { return os::SetPathTimes(missing, 0, 0); }, ENOENT, missing},
        {"a file as a link", [&] { std::string t; return os::ReadSymLink(file, t); }, EINVAL, file},
        {"a link over a file", [&] { return os::MakeSymLink("target", file); }, EEXIST, file},
        {"a unique file in no folder", [&] { std::string p; return os::CreateUniqueFile(missing + "/", "~", p); },
         0, missing + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const os::Status status = c.call();
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().path, c.path);
        if (c.code != 0) {
            EXPECT_EQ(status.error().code, c.code);
            // The reason must be exactly strerror's text for the code, so the system's reason
            // reaches the message unchanged.
            EXPECT_EQ(status.error().text, std::strerror(c.code));
        }
        EXPECT_FALSE(status.error().text.empty());
        // Describe joins the path and the reason as "path: reason".
        EXPECT_EQ(status.error().Describe(), c.path + ": " + status.error().text);
    }
}

// Removing a file or a tree that does not exist counts as success, not as a failure with ENOENT.
TEST(OsStatus, RemovingWhatIsAbsentSucceeds) {
    TestSandbox sandbox;
    EXPECT_TRUE(os::RemoveFile(Native(sandbox.file("none"))).ok());
    EXPECT_TRUE(os::RemoveTree(Native(sandbox.file("none"))).ok());
}
