// The clipboard helpers and the filter handling of the pickers.

#include "gui/util/clipboard.h"
#include "gui/util/pickers.h"
#include "util/native_path.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

// A maximum of 0 means no cut, and a maximum past the text's 10 characters returns the text whole.
TEST(Clipboard, TextIsCutToTheMaximumOnlyWhenOneIsGiven) {
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    EXPECT_EQ(ClipboardText(4), QStringLiteral("0123"));
    EXPECT_EQ(ClipboardText(0), QStringLiteral("0123456789"));
    EXPECT_EQ(ClipboardText(50), QStringLiteral("0123456789"));
}

TEST(Clipboard, FilesGoAsAUriListAndTheGnomeListWithCopyOrCut) {
    const QStringList paths{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/dir")};
    for (const bool cut : {false, true}) {
        CopyFilesToClipboard(paths, cut);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])}));
        const QByteArray gnome = data->data(QStringLiteral("x-special/gnome-copied-files"));
        // The GNOME list starts with "copy" or "cut", followed by one percent-encoded URI per line
        // with no trailing newline; the space in "a b.txt" becomes %20.
        EXPECT_EQ(gnome, QByteArray(cut ? "cut" : "copy") + "\nfile:///tmp/a%20b.txt\nfile:///tmp/dir");
    }
}

TEST(Pickers, FilterLinesBecomeQtFiltersAndTheDefaultSuffix) {
    // "*.*" becomes "*", the "; " between patterns becomes a space, and lines are joined with
    // ";;".
    EXPECT_EQ(QtFileFilter({QStringLiteral("All files|*.*")}), QStringLiteral("All files (*)"));
    EXPECT_EQ(QtFileFilter({QStringLiteral("Zip archives|*.zip"), QStringLiteral("Application|*.exe; *.com")}),
              QStringLiteral("Zip archives (*.zip);;Application (*.exe *.com)"));
    // The suffix comes from a "*.ext" pattern; "*.*" and a plain name such as Makefile give none.
    EXPECT_EQ(DefaultSuffixOf({QStringLiteral("Zip archives|*.zip")}), QStringLiteral("zip"));
    EXPECT_EQ(DefaultSuffixOf({QStringLiteral("All files|*.*")}), QString());
    EXPECT_EQ(DefaultSuffixOf({QStringLiteral("Makefiles|Makefile")}), QString());
}

TEST(Pickers, TheFolderPickerAppendsTheSeparatorAndCancelGivesNothing) {
    {
        TScopedPickerAnswers answers([](const TPickerRequest& r) {
            EXPECT_EQ(r.StartPath, QStringLiteral("/start"));
            return QStringList{QStringLiteral("/home/anna/Music")};
        });
        // The picker's answer has no trailing separator; ChooseFolder appends '/'.
        EXPECT_EQ(ChooseFolder(QStringLiteral("/start")), QStringLiteral("/home/anna/Music/"));
    }
    TScopedPickerAnswers cancel([](const TPickerRequest&) { return QStringList{}; });
    EXPECT_EQ(ChooseFolder(QStringLiteral("/start")), QString());
    QStringList got;
    // On an empty answer the callback is never called.
    ChooseFiles(QString(), {QStringLiteral("All files|*.*")}, [&got](const QString& f) { got << f; });
    EXPECT_TRUE(got.isEmpty());
}

TEST(Clipboard, NamesThatAreNotUtf8KeepTheirBytes) {
    CopyFilesToClipboard({PathFromNative("/data/caf\xe9 1")}, true);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The URI list ends its line with CRLF while the GNOME list has nothing after its last line;
    // the raw byte stays percent-encoded in both.
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), QByteArray("file:///data/caf%E9%201\r\n"));
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")), QByteArray("cut\nfile:///data/caf%E9%201"));
}
