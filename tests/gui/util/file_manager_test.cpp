// "Show in Explorer" on this desktop: the file manager's D-Bus interface on a
// bus of the test's own (a private dbus-daemon) with a file manager of the
// test's own, URIs made from the paths' bytes, and the folder opened with the
// desktop's handler when no file manager answers.

#include "gui/util/file_manager.h"
#include "gui/util/file_uri.h"
#include "util/native_path.h"

#include "../support/private_file_manager.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// What the desktop's default handler was asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QByteArray> Urls;

public slots:
    void Open(const QUrl& url) { Urls << url.toEncoded(); }
};

} // namespace

TEST(FileManager, ItemsAndFoldersGoToTheFileManagerAsUrisOfTheirBytes) {
    TPrivateBus bus;
    if (!bus.Started())
        GTEST_SKIP() << "no dbus-daemon to start a bus of the test's own";
    TRecordingFileManager manager;
    ASSERT_TRUE(bus.ServeFileManager(manager));

    // A name whose bytes are not UTF-8 reaches the file manager unchanged.
    const QString odd = PathFromNative("/data/caf\xe9 & co/report 1.pdf");
    ShowItemInFileManager(odd);
    OpenFolderInFileManager("/data/Projects/");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.Items.isEmpty() && !manager.Folders.isEmpty(); }, 10000));
    EXPECT_EQ(manager.Items, QStringList{"file:///data/caf%E9%20%26%20co/report%201.pdf"});
    EXPECT_EQ(manager.Folders, QStringList{"file:///data/Projects"});
    EXPECT_EQ(FileUri(odd), QByteArray("file:///data/caf%E9%20%26%20co/report%201.pdf"));
}

TEST(FileManager, WithoutAFileManagerTheFolderOpensWithTheDesktopsHandler) {
    TPrivateBus bus;
    if (!bus.Started())
        GTEST_SKIP() << "no dbus-daemon to start a bus of the test's own";
    bus.UseForFileManager();
    OpenedUrls opened;
    QDesktopServices::setUrlHandler("file", &opened, "Open");

    ShowItemInFileManager(PathFromNative("/data/caf\xe9/report.pdf"));
    OpenFolderInFileManager("/data/Projects/");
    const bool both = QTest::qWaitFor([&] { return opened.Urls.size() == 2; }, 15000);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_TRUE(both) << opened.Urls.size();
    // The item's own folder, and the folder itself.
    EXPECT_EQ(opened.Urls.at(0), QByteArray("file:///data/caf%E9/"));
    EXPECT_EQ(opened.Urls.at(1), QByteArray("file:///data/Projects"));
}

#include "file_manager_test.moc"
