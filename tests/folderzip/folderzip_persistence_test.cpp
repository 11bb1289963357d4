/*
 * Checks how folder-archiving profiles move between INI documents and memory. LoadFolderZip builds
 * profiles in a context from the [ZipFolderList] entries and each UID's own sections.
 * ReadFolderZipSettings reads one profile from sections named after a base: "F", "F_st", "F_Ex"
 * and "F_FolderEx". WriteFolderZipProfile writes a profile's settings and WriteFolderZipStates
 * writes its per-subfolder states. The writer fixture builds one profile through ApplyNewSettings,
 * and the round-trip tests write it out, load it into a fresh context and compare the two.
 */
#include "app/save_steps.h"
#include "app/settings_loader.h"
#include "folderzip/folderzip_persistence.h"
#include "folderzip/folderzip_task.h"
#include "profiles/backup_profile.h"

#include "../sync/kind_test_support.h"

namespace {

using FolderZipPersistenceTest = KindTest;

// The writers name every section after this UID, as in "[FZP202403051430001111_st]".
const QString kUid = QStringLiteral("FZP202403051430001111");

// A profile that has only its [ZipFolderList] entry still loads, with these defaults: compression
// 7, no cleaning but to the trash, splitting off at 1900 and no elements. Loading queues no save
// request.
TEST_F(FolderZipPersistenceTest, ProfileWithoutSettingsSectionGetsTheReadDefaults) {
    LoadFolderZip(*ctx, IniOf({"[ZipFolderList]", "FZP202403051430001111=Projects"}));
    ASSERT_EQ(ctx->Profiles().size(), 1u);
    const TLumo_FolderZip& fz = *ctx->Profiles().front()->FolderZip();
    EXPECT_EQ(fz.UID(), kUid);
    EXPECT_EQ(fz.Title(), "Projects");
    EXPECT_EQ(fz.SourceFolder(), "");
    EXPECT_EQ(fz.StorageFolder(), "");
    EXPECT_EQ(fz.Compression(), 7);
    EXPECT_FALSE(fz.CleanFolder());
    EXPECT_TRUE(fz.CleanFolderToTrash());
    EXPECT_FALSE(fz.SpanningEnabled());
    EXPECT_EQ(fz.SpanningSizeValue(), 1900);
    EXPECT_EQ(fz.LastActive(), 0);
    EXPECT_TRUE(fz.Elements().empty());
    EXPECT_TRUE(Requests().empty());
}

// Values are read leniently: "yes" and "$0" read as false and "0x1" as true. An unreadable size
// falls back to 1900. An out-of-range compression is kept as read.
TEST_F(FolderZipPersistenceTest, OddValuesAreCorrectedOnTheWayIn) {
    const TFolderZip_Settings s = ReadFolderZipSettings(
        IniOf({"[F_st]", "Compression=12", "CleanFolder=yes", "CleanFolderToTrash=$0", "SpanningEnabled=0x1",
               "SpanningSizeValue=abc", "LastActive=2024030514300", "FolderZip=/home/u/P/", "SaveTo=/media/usb/P/"}),
        "F");
    // No [ZipFolderList] entry names "F", so the title reads as "-".
    EXPECT_EQ(s.nTitle, "-");
    EXPECT_EQ(s.nCompression, 12); // corrected by ApplyNewSettings
    EXPECT_FALSE(s.nCleanFolder);
    EXPECT_FALSE(s.nDeleteToRecycle);
    EXPECT_TRUE(s.nSpanningEnabled);
    EXPECT_EQ(s.nSpanningSizeValue, 1900);
    // Thirteen digits is no yyyyMMddhhmmss stamp, so the time reads as 0, yet fSetLastActive is
    // still set.
    EXPECT_EQ(s.fLastActive, 0);
    EXPECT_TRUE(s.fSetLastActive);
    EXPECT_TRUE(s.fReplaceElList);
    EXPECT_EQ(s.nSourceFolder, "/home/u/P/");
    EXPECT_EQ(s.nSaveToFolder, "/media/usb/P/");
}

// Elements are read from n_1 upward and stop at the first missing index, so n_4 is lost after the
// gap at n_3. Exclusion key names don't matter. Values are trimmed, and empty ones and case-only
// repeats are dropped: " *.O " and "TMP" go, and the first spelling keeps its place.
TEST_F(FolderZipPersistenceTest, ElementsAndBothExclusionListsAreRead) {
    const TFolderZip_Settings s = ReadFolderZipSettings(
        IniOf({"[F]", "n_1=Alpha", "d_1=20240301120000", "s_1=3", "n_2=Beta", "n_4=Lost", "[F_Ex]", "v0=*.o",
               "k= *.O ", "v1=", "[F_FolderEx]", "a= tmp ", "b=TMP", "c=Archive"}),
        "F");
    ASSERT_EQ(s.fElementsList.size(), 2u);
    EXPECT_EQ(s.fElementsList[0].pFolder, "Alpha");
    EXPECT_EQ(s.fElementsList[0].pDateModified, EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(s.fElementsList[0].pSpanCount, 3); // read although splitting is off
    // No key feeds pNewDateModified, so it stays 0.
    EXPECT_EQ(s.fElementsList[0].pNewDateModified, 0);
    EXPECT_EQ(s.fElementsList[1].pFolder, "Beta");
    EXPECT_EQ(s.fElementsList[1].pDateModified, 0);
    EXPECT_EQ(s.fElementsList[1].pSpanCount, 0);
    EXPECT_EQ(s.nExcludeList, QStringList({"*.o"}));
    EXPECT_EQ(s.nExcludeFolderList, QStringList({"tmp", "Archive"}));
}

// The d_2 stamp is February 31, which is no date. Loading stops at that profile: "First" stays,
// while "Broken" and "Third", which is listed after it, are both left out.
TEST_F(FolderZipPersistenceTest, ABadElementStampStopsTheFamilyKeepingEarlierProfiles) {
    LoadFolderZip(*ctx, IniOf({"[ZipFolderList]", "FZP202403051430001111=First", "FZP202403051430002222=Broken",
                               "FZP202403051430003333=Third", "[FZP202403051430002222]", "n_1=A", "n_2=B",
                               "d_2=20240231000000"}));
    ASSERT_EQ(ctx->Profiles().size(), 1u);
    EXPECT_EQ(ctx->Profiles().front()->UID(), kUid);
}

// One profile filled through ApplyNewSettings. It holds a blank folder-exclusion name "  " and a
// second element, Beta, that has no date.
class FolderZipWriterTest : public KindTest {
protected:
    FolderZipWriterTest() : fz(TLumo_FolderZip::Create(*ctx, kUid)) {
        TFolderZip_Settings s;
        s.nTitle = "Projects";
        s.fSetLastActive = true;
        s.fLastActive = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
        s.nSourceFolder = "/home/u/Projects/";
        s.nSaveToFolder = "/media/usb/Projects/";
        s.nCompression = 9;
        s.nPassword = "STORED";
        s.nCleanFolder = true;
        s.nDeleteToRecycle = false;
        s.nSpanningEnabled = false;
        s.nSpanningSizeValue = 100;
        s.nDiskStorageID = "1234:5678";
        s.nExcludeFolderList = {"Archive", "  ", "tmp"};
        s.fReplaceElList = true;
        s.fElementsList.resize(2);
        s.fElementsList[0].pFolder = "Alpha";
        s.fElementsList[0].pDateModified = EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 0, 0);
        s.fElementsList[0].pSpanCount = 2;
        s.fElementsList[1].pFolder = "Beta";
        fz.ApplyNewSettings(s, false);
    }
    TLumo_FolderZip& fz;
};

// The _st keys come in a fixed order, with booleans as 1/0 and the time as a 14-digit stamp. The
// existing _FolderEx keys (v0, v7) are replaced by v0, v1…. The blank name is skipped, and with an
// empty file-exclusion list no _Ex section is written.
TEST_F(FolderZipWriterTest, ProfileKeysAreWrittenInTheirOrder) {
    IniDocument out = IniOf({"[FZP202403051430001111_FolderEx]", "v0=Old", "v7=Older"});
    WriteFolderZipProfile(out, fz);
    EXPECT_EQ(out.ToBytes(),
              IniBytes({"[ZipFolderList]", "FZP202403051430001111=Projects", "[FZP202403051430001111_st]",
                        "LastActive=20240305143000", "SaveTo=/media/usb/Projects/", "FolderZip=/home/u/Projects/",
                        "Compression=9", "Password=STORED", "CleanFolder=1", "CleanFolderToTrash=0",
                        "SpanningEnabled=0", "SpanningSizeValue=100", "DiskSourceID=", "DiskStorageID=1234:5678",
                        "[FZP202403051430001111_FolderEx]", "v0=Archive", "v1=tmp"}));
}

// The states section is rewritten whole, so the old n_3 disappears. A zero date is written as
// 18991230000000, the zero day of the date encoding. An s_i key appears only while splitting is
// on, and then even when its value is 0.
TEST_F(FolderZipWriterTest, SegmentCountsAreWrittenOnlyWhileSplitting) {
    IniDocument out = IniOf({"[FZP202403051430001111]", "n_1=Gone", "d_1=20200101000000", "n_3=Gone too"});
    WriteFolderZipStates(out, fz);
    EXPECT_EQ(out.ToBytes(), IniBytes({"[FZP202403051430001111]", "n_1=Alpha", "d_1=20240301120000", "n_2=Beta",
                                       "d_2=18991230000000"}));

    TFolderZip_Settings splitting = fz.GetSettings();
    splitting.nSpanningEnabled = true;
    fz.ApplyNewSettings(splitting, false);
    IniDocument split;
    WriteFolderZipStates(split, fz);
    EXPECT_EQ(split.ToBytes(), IniBytes({"[FZP202403051430001111]", "n_1=Alpha", "d_1=20240301120000", "s_1=2",
                                         "n_2=Beta", "d_2=18991230000000", "s_2=0"}));
}

// Goes through the same save request as a full profile save, then loads the bytes into a second
// context.
TEST_F(FolderZipWriterTest, WrittenProfileReadsBackWithTheSameSettingsAndStates) {
    TFolderZip_Settings more = fz.GetSettings();
    more.nExcludeList = {"*.o", "*.tmp"};
    more.nSpanningEnabled = true;
    fz.ApplyNewSettings(more, false);

    IniDocument out;
    ApplySaveRequest(out, TSaveTask{TSaveSetType::stFullProfile, kUid}, *ctx);
    auto second = NewContext();
    LoadFolderZip(*second, IniDocument::FromBytes(out.ToBytes()));
    ASSERT_EQ(second->Profiles().size(), 1u);
    const TLumo_FolderZip& loaded = *second->Profiles().front()->FolderZip();

    TFolderZip_Settings expected = fz.GetSettings();
    expected.nExcludeFolderList = {"Archive", "tmp"}; // the blank name is never stored
    EXPECT_EQ(loaded.GetSettings(), expected);
    EXPECT_EQ(loaded.LastActive(), fz.LastActive());
    ASSERT_EQ(loaded.Elements().size(), 2u);
    EXPECT_EQ(loaded.Elements()[0]->pFolder, "Alpha");
    EXPECT_EQ(loaded.Elements()[0]->pDateModified, fz.Elements()[0]->pDateModified);
    EXPECT_EQ(loaded.Elements()[0]->pSpanCount, 2);
    EXPECT_EQ(loaded.Elements()[1]->pFolder, "Beta");
    EXPECT_EQ(loaded.Elements()[1]->pDateModified, 0);
}

// AES-256 is stored as EncryptionMethod=1 and loads back as AES-256. The traditional method stores
// no key at all.
TEST_F(FolderZipWriterTest, AnAesPasswordKeepsItsMethodThroughASaveAndLoad) {
    TFolderZip_Settings aes = fz.GetSettings();
    aes.nEncryptionMethod = TArchiveEncryption::aeAes256;
    fz.ApplyNewSettings(aes, false);
    IniDocument out;
    WriteFolderZipProfile(out, fz);
    EXPECT_EQ(out.Value("FZP202403051430001111_st", "EncryptionMethod"), "1");
    auto second = NewContext();
    LoadFolderZip(*second, IniDocument::FromBytes(out.ToBytes()));
    ASSERT_EQ(second->Profiles().size(), 1u);
    EXPECT_EQ(second->Profiles().front()->FolderZip()->EncryptionMethod(), TArchiveEncryption::aeAes256);

    aes.nEncryptionMethod = TArchiveEncryption::aeTraditional;
    fz.ApplyNewSettings(aes, false);
    // Writing into the same document again removes the key instead of leaving the old "1".
    WriteFolderZipProfile(out, fz);
    EXPECT_FALSE(out.HasKey("FZP202403051430001111_st", "EncryptionMethod"));
}

} // namespace
