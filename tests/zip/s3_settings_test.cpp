// The keys of an s3:// place in the settings section of both archive kinds:
// they read back as written, the secret scrambled where no keyring answers
// (these contexts have none), and none of them stands in the section of a
// profile that does not use them, also after it stopped using them.

#include "app/save_steps.h"
#include "app/settings_loader.h"
#include "folderzip/folderzip_persistence.h"
#include "folderzip/folderzip_task.h"
#include "profiles/backup_profile.h"
#include "util/scramble.h"
#include "zip/zip_persistence.h"
#include "zip/zip_task.h"

#include "../sync/kind_test_support.h"

namespace {

using S3SettingsTest = KindTest;

// One UID for each archive kind. ProfileSettingsSection turns each into that profile's settings
// section, the only place S3KeysIn looks.
const QString kZipUid = QStringLiteral("ZIP202403051430001111");
const QString kFolderZipUid = QStringLiteral("FZP202403051430001111");
// Both profiles get this same secret through SetS3, and ExpectSameAccess compares every loaded
// secret against it.
const QString kSecret = QStringLiteral("wJnqn/WUcqDAFE+Q5BICWU/uSnElaJA");
// Every key an S3 target may write in a settings section. S3KeysIn reports them in this order, so
// expected lists must follow it.
const QStringList kS3Keys = {"S3Endpoint", "S3Region", "S3AccessKey", "S3Secret", "S3SecretHex", "S3SecretInKeyring"};

// Fills the S3 fields that both settings types share through TS3Settings. The last test sets
// nS3SecretModified with no secret and expects the secret to end up empty.
void SetS3(TS3Settings& s) {
    s.nS3Endpoint = QStringLiteral("https://s3.eu-central-1.example.com");
    s.nS3Region = QStringLiteral("eu-central-1");
    s.nS3AccessKey = QStringLiteral("AKIAEXAMPLE");
    s.nS3Secret = kSecret;
    s.nS3SecretModified = true;
}

TZip_Settings ZipSettings(const QString& folder) {
    TZip_Settings s;
    s.nTitle = QStringLiteral("Off-site");
    s.nFilename = QStringLiteral("Docs.zip");
    s.nFolder = folder;
    s.nValueList = {QStringLiteral("1"), QStringLiteral("/home/u/Docs/")};
    return s;
}

// A folder archive takes a source folder and a save-to folder, and its S3 target goes in
// nSaveToFolder.
TFolderZip_Settings FolderZipSettings(const QString& folder) {
    TFolderZip_Settings s;
    s.nTitle = QStringLiteral("Projects");
    s.nSourceFolder = QStringLiteral("/home/u/Projects/");
    s.nSaveToFolder = folder;
    return s;
}

// An empty result means the profile's section holds none of the S3 keys.
QStringList S3KeysIn(const IniDocument& ini, const QString& uid) {
    QStringList found;
    for (const QString& key : kS3Keys)
        if (ini.HasKey(ProfileSettingsSection(uid), key))
            found << key;
    return found;
}

// The secret is compared with kSecret rather than the written profile's own, and it must load back
// as kept in the settings file.
void ExpectSameAccess(const TS3Access& loaded, const TS3Access& written) {
    EXPECT_EQ(loaded.Endpoint(), written.Endpoint());
    EXPECT_EQ(loaded.Region(), written.Region());
    EXPECT_EQ(loaded.AccessKey(), written.AccessKey());
    EXPECT_EQ(loaded.Credentials().S3Secret, kSecret);
    EXPECT_EQ(loaded.SecretPlace(), TPasswordPlace::ppSettings);
}

} // namespace

TEST_F(S3SettingsTest, TheKeysOfBothArchiveKindsReadBackAsWritten) {
    TZip_Settings zs = ZipSettings(QStringLiteral("s3://bucket/nightly/"));
    SetS3(zs);
    TLumo_Zip& zip = TLumo_Zip::Create(*ctx, kZipUid);
    zip.ApplyNewSettings(zs, false);
    TFolderZip_Settings fs = FolderZipSettings(QStringLiteral("s3://bucket/projects/"));
    SetS3(fs);
    TLumo_FolderZip& folderZip = TLumo_FolderZip::Create(*ctx, kFolderZipUid);
    folderZip.ApplyNewSettings(fs, false);

    IniDocument out;
    // Both saves go into one document, so the second save must leave the first profile's keys in
    // place.
    ApplySaveRequest(out, TSaveTask{TSaveSetType::stFullProfile, kZipUid}, *ctx);
    ApplySaveRequest(out, TSaveTask{TSaveSetType::stFullProfile, kFolderZipUid}, *ctx);
    for (const QString& uid : {kZipUid, kFolderZipUid}) {
        const QString section = ProfileSettingsSection(uid);
        EXPECT_EQ(out.Value(section, "S3Endpoint"), zs.nS3Endpoint);
        EXPECT_EQ(out.Value(section, "S3Region"), zs.nS3Region);
        EXPECT_EQ(out.Value(section, "S3AccessKey"), zs.nS3AccessKey);
        // Scrambled (as hex where that form spans lines); the clear text is nowhere.
        EXPECT_EQ(ReadStoredSecret(out, section, S3SecretKeys()), ScrambleText(kSecret));
        // Searching the whole serialized document catches the clear secret under any key or
        // section.
        EXPECT_FALSE(out.ToBytes().contains(kSecret.toUtf8()));
        // The keyring flag is not written at all, not even as false.
        EXPECT_FALSE(out.HasKey(section, "S3SecretInKeyring"));
    }

    auto second = NewContext();
    // Going through the bytes makes the load read what a saved file would hold.
    const IniDocument stored = IniDocument::FromBytes(out.ToBytes());
    LoadZip(*second, stored);
    LoadFolderZip(*second, stored);
    // Each loader adds its own kind, so two profiles show neither one dropped or doubled the
    // other's.
    ASSERT_EQ(second->Profiles().size(), 2u);
    const TLumo_Zip& loadedZip = *second->FindProfileByUID(kZipUid)->Zip();
    const TLumo_FolderZip& loadedFolderZip = *second->FindProfileByUID(kFolderZipUid)->FolderZip();
    EXPECT_EQ(loadedZip.GetSettings(), zip.GetSettings());
    EXPECT_EQ(loadedFolderZip.GetSettings(), folderZip.GetSettings());
    // Besides the whole settings, the S3 access is compared field by field.
    ExpectSameAccess(loadedZip.S3(), zip.S3());
    ExpectSameAccess(loadedFolderZip.S3(), folderZip.S3());
}

TEST_F(S3SettingsTest, TheKeysStandOnlyWhileAProfileUsesThem) {
    TLumo_Zip& zip = TLumo_Zip::Create(*ctx, kZipUid);
    zip.ApplyNewSettings(ZipSettings(QStringLiteral("/media/usb/Backups/")), false);
    IniDocument out;
    ApplySaveRequest(out, TSaveTask{TSaveSetType::stFullProfile, kZipUid}, *ctx);
    EXPECT_EQ(S3KeysIn(out, kZipUid), QStringList{}) << "a local folder writes none";

    TZip_Settings s3 = ZipSettings(QStringLiteral("s3://bucket/"));
    SetS3(s3);
    // With this secret the expected keys hold S3Secret but neither S3SecretHex nor
    // S3SecretInKeyring.
    s3.nS3Secret = QStringLiteral("plain");
    zip.ApplyNewSettings(s3, false);
    // Saving into the same document again shows the keys are added to a section that was already
    // written.
    ApplySaveRequest(out, TSaveTask{TSaveSetType::stFullProfile, kZipUid}, *ctx);
    EXPECT_EQ(S3KeysIn(out, kZipUid), (QStringList{"S3Endpoint", "S3Region", "S3AccessKey", "S3Secret"}));

    // Back to a local folder, as the editor gives it: every key goes again.
    TZip_Settings local = ZipSettings(QStringLiteral("/media/usb/Backups/"));
    // An empty secret marked as modified is what clears the credentials checked below.
    local.nS3SecretModified = true;
    zip.ApplyNewSettings(local, false);
    // The section still holds the four S3 keys from the save above, so an empty result shows stale
    // keys are removed, not just left unwritten.
    ApplySaveRequest(out, TSaveTask{TSaveSetType::stFullProfile, kZipUid}, *ctx);
    EXPECT_EQ(S3KeysIn(out, kZipUid), QStringList{});
    // The secret in the profile is cleared too, not only the keys in the file.
    EXPECT_EQ(zip.S3().Credentials().S3Secret, QString());
}
