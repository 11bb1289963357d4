// The marker a profile leaves in its storage folder: its text, and reading
// it back only from a regular file that holds one.

#include "profiles/storage_marker.h"

#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(StorageMarker, TextRoundTripsAndOnlyAMarkersTextParses) {
    const TStorageMarker marker{{QStringLiteral("SNK202401051200001111"), QStringLiteral("ZIP202401051200002222")},
                                QStringLiteral("1A2B:3C4D")};
    const QByteArray text = StorageMarkerText(marker);
    EXPECT_EQ(text, "Norvane Backup storage folder\nProfile=SNK202401051200001111\nProfile=ZIP202401051200002222\n"
                    "Volume=1A2B:3C4D\n");
    TStorageMarker read;
    ASSERT_TRUE(ParseStorageMarker(text, read));
    EXPECT_EQ(read, marker);
    // Written elsewhere with CR LF, or without a volume: still this profile's.
    ASSERT_TRUE(ParseStorageMarker("Norvane Backup storage folder\r\nProfile=ZIP1\r\n", read));
    EXPECT_EQ(read, (TStorageMarker{{QStringLiteral("ZIP1")}, QString()}));
    for (const char* bad : {"", "Profile=SNK1\n", "Norvane Backup storage folder\nVolume=1\n",
                            "Norvane Backup storage folder\nProfile=\n", "something else\nProfile=SNK1\n"}) {
        TStorageMarker untouched = marker;
        EXPECT_FALSE(ParseStorageMarker(bad, untouched)) << bad;
        EXPECT_EQ(untouched, marker);
    }
}

TEST(StorageMarker, WrittenBesideAndReadOnlyFromARegularFile) {
    TestSandbox sandbox;
    const QString folder = sandbox.file("store/");
    ASSERT_TRUE(QDir().mkpath(folder));
    TStorageMarker read;
    QString error;
    EXPECT_EQ(ReadStorageMarker(folder, read, error), TMarkerRead::mrAbsent);

    // A link at the marker's name is replaced, not written through.
    sandbox.writeFile("elsewhere.txt", "keep");
    ASSERT_EQ(::symlink(QFile::encodeName(sandbox.file("elsewhere.txt")).constData(),
                        QFile::encodeName(folder + kStorageMarkerName).constData()),
              0);
    EXPECT_EQ(ReadStorageMarker(folder, read, error), TMarkerRead::mrFailed);
    EXPECT_TRUE(error.contains(kStorageMarkerName)) << error.toStdString();
    const TStorageMarker marker{{QStringLiteral("FZP202401051200001111")}, QString()};
    ASSERT_TRUE(WriteStorageMarker(folder, marker, error)) << error.toStdString();
    EXPECT_EQ(sandbox.readFile("elsewhere.txt"), "keep");
    EXPECT_FALSE(QFileInfo(folder + kStorageMarkerName).isSymLink());
    ASSERT_EQ(ReadStorageMarker(folder, read, error), TMarkerRead::mrRead) << error.toStdString();
    EXPECT_EQ(read, marker);
    // Nothing but the marker is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{kStorageMarkerName});

    sandbox.writeFile("store/.norvane-backup-storage", "not a marker");
    EXPECT_EQ(ReadStorageMarker(folder, read, error), TMarkerRead::mrFailed);
    EXPECT_FALSE(WriteStorageMarker(sandbox.file("missing/"), marker, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
