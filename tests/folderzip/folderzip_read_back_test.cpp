// Folder archiving reads each new archive back before it replaces the
// subfolder's previous one: a damaged archive fails that subfolder with the
// entry's name, keeps its previous archive byte for byte and leaves the other
// subfolders archived; good archives extract to their subfolders.

#include "folderzip_run_support.h"

#include "app/save_steps.h"
#include "app/settings_loader.h"
#include "folderzip/folderzip_persistence.h"
#include "profiles/backup_profile.h"

#include "archive_test_support.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <map>

namespace {

class FolderZipReadBack : public FolderZipRunTest {
protected:
    FolderZipReadBack() {
        WriteSource("Alpha/a.bin", QByteArray::fromStdString(archive_test::RandomBytes(60000, 1)));
        WriteSource("Alpha/deep/b.txt", "bee");
        WriteSource("Beta/c.bin", QByteArray::fromStdString(archive_test::RandomBytes(60000, 2)));
        AgeSourceTree();
    }
};

TEST_F(FolderZipReadBack, GoodArchivesPassAndExtractToTheirSubfolders) {
    TLumo_FolderZip& fz = MakeProfile([](TFolderZip_Settings& s) {
        s.nPassword = "pw";
        s.nPasswordModified = true;
    });
    Run(fz);
    ASSERT_EQ(fz.LastError(), TLumo_Error::feNone) << fz.LastErrorText().toStdString();
    EXPECT_EQ(CheckArchive("Alpha", "pw"), "");
    EXPECT_EQ(CheckArchive("Beta", "pw"), "");
}

// Each fault, in the first subfolder's new archive only: the subfolder stays
// to be archived with its previous archive as it was, the run names the
// subfolder and the entry, and the next subfolder is archived all the same.
TEST_F(FolderZipReadBack, ADamagedArchiveKeepsThePreviousOneAndNamesTheEntry) {
    for (const bool truncate : {false, true}) {
        SCOPED_TRACE(truncate ? "truncated" : "flipped byte");
        QDir(Storage()).removeRecursively();
        TLumo_FolderZip& fz = MakeProfile();
        Run(fz);
        ASSERT_EQ(fz.LastError(), TLumo_Error::feNone) << fz.LastErrorText().toStdString();
        const auto before = FileBytesIn(Storage());

        WriteSource("Alpha/a2.bin", QByteArray::fromStdString(archive_test::RandomBytes(30000, 3)));
        WriteSource("Beta/d.txt", truncate ? "dee, second" : "dee, first"); // a new Beta archive each time
        int archives = 0;
        ctx->WrittenArchiveHook = [&](const std::vector<std::string>& files) {
            if (archives++ != 0)
                return; // Alpha comes first; Beta's archive is left whole
            if (truncate)
                archive_test::TruncateFile(files.back(), std::filesystem::file_size(files.back()) - 40);
            else
                ASSERT_TRUE(archive_test::FlipEntryDataByte(files, "Alpha/a.bin", 2000));
        };
        Run(fz, false, QStringList{"Alpha", "Beta"});
        ctx->WrittenArchiveHook = nullptr;

        EXPECT_EQ(fz.LastError(), TLumo_Error::feReadBack);
        const QString text = fz.LastErrorText();
        EXPECT_TRUE(text.contains(truncate ? "'Alpha': '" : "'Alpha': 'Alpha/a.bin': ")) << text.toStdString();
        const auto after = FileBytesIn(Storage());
        EXPECT_EQ(after.at("Alpha.zip"), before.at("Alpha.zip"));
        EXPECT_NE(after.at("Beta.zip"), before.at("Beta.zip"));
        EXPECT_EQ(after.size(), 2u) << "no temporary archive is left";
        EXPECT_EQ(CheckArchive("Beta"), "");
        for (const auto& element : fz.Elements())
            EXPECT_EQ(element->pError, element->pFolder == "Alpha") << element->pFolder.toStdString();
    }
}

TEST_F(FolderZipReadBack, TheOptionSurvivesASaveAndReloadAndDefaultsToOn) {
    for (const bool verify : {false, true}) {
        TLumo_FolderZip& fz = MakeProfile([verify](TFolderZip_Settings& s) { s.nVerifyArchive = verify; });
        IniDocument out;
        ApplySaveRequest(out, TSaveTask{TSaveSetType::stFullProfile, fz.UID()}, *ctx);
        const QByteArray bytes = out.ToBytes();
        EXPECT_EQ(bytes.contains("VerifyArchive=0"), !verify) << bytes.toStdString();
        EXPECT_EQ(bytes.contains("VerifyArchive="), !verify);
        auto second = NewContext();
        LoadFolderZip(*second, IniDocument::FromBytes(bytes));
        ASSERT_EQ(second->Profiles().size(), 1u);
        EXPECT_EQ(second->Profiles().front()->FolderZip()->VerifyArchive(), verify);
    }
}

} // namespace
