// The checks of an s3:// place's access, shared by the editor and the import:
// the endpoint is https, or plain http to this computer's own address only,
// with no path; the access key is given. Folders that name no S3 place are not
// asked for any of it.

#include "app/profile_checks.h"
#include "app/profile_import.h"
#include "app/profile_settings_commands.h"
#include "lang/builtin_tables.h"
#include "lang/language.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the folder that may name an S3 place, the endpoint and access key to set,
// and the field the checks are expected to refuse, or nullopt when the settings must pass.
struct TCase {
    const char* folder;
    const char* endpoint;
    const char* accessKey;
    std::optional<TProfileField> refused;
};

const TCase kCases[] = {
    {"s3://bucket/", "https://s3.example.com", "AK", std::nullopt},
    {"s3://bucket/p/", "https://s3.example.com:8443/", "AK", std::nullopt},
    {"s3://bucket/", "http://127.0.0.1:7480", "AK", std::nullopt},
    {"s3://bucket/", "http://127.8.9.10", "AK", std::nullopt},
    {"s3://bucket/", "http://localhost:9000", "AK", std::nullopt},
    {"s3://bucket/", "http://[::1]:9000", "AK", std::nullopt},
    {"s3://bucket/", "http://s3.example.com", "AK", TProfileField::S3Endpoint},
    {"s3://bucket/", "http://192.168.1.10:9000", "AK", TProfileField::S3Endpoint},
    {"s3://bucket/", "http://127.0.0.1.example.com", "AK", TProfileField::S3Endpoint},
    {"s3://bucket/", "ftp://127.0.0.1", "AK", TProfileField::S3Endpoint},
    {"s3://bucket/", "s3.example.com", "AK", TProfileField::S3Endpoint},
    {"s3://bucket/", "https://s3.example.com/bucket", "AK", TProfileField::S3Endpoint},
    {"s3://bucket/", "", "AK", TProfileField::S3Endpoint},
    {"s3://bucket/", "https://s3.example.com", " ", TProfileField::S3AccessKey},
    {"sftp://u@host/backups/", "http://s3.example.com", "", std::nullopt},
    {"/media/usb/", "http://s3.example.com", "", std::nullopt},
};

// Takes the settings by value, so each row writes its endpoint and key on a fresh copy. Returns
// the field of CheckProfileSettings' failure, or nullopt when nothing fails.
template <typename Settings>
std::optional<TProfileField> Refused(Settings s, const TCase& c) {
    s.nS3Endpoint = QString::fromUtf8(c.endpoint);
    s.nS3AccessKey = QString::fromUtf8(c.accessKey);
    const std::optional<TCheckFailure> failure = CheckProfileSettings(s);
    return failure ? std::optional<TProfileField>(failure->Field) : std::nullopt;
}

} // namespace

TEST(S3Checks, TheEndpointIsHttpsOrPlainHttpToThisComputerOnly) {
    // Each row is checked twice: the zip holds the S3 place in nFolder, the folder zip in
    // nSaveToFolder. Both must be refused on the same field.
    for (const TCase& c : kCases) {
        TZip_Settings zip;
        zip.nTitle = QStringLiteral("Z");
        zip.nFilename = QStringLiteral("a.zip");
        zip.nFolder = QString::fromUtf8(c.folder);
        zip.nValueList = {QStringLiteral("1"), QStringLiteral("/home/u/Docs/")};
        // The key is printed in brackets so that a blank key stays visible in a failure message.
        EXPECT_EQ(Refused(zip, c), c.refused) << c.folder << " " << c.endpoint << " [" << c.accessKey << "]";

        TFolderZip_Settings folderZip;
        folderZip.nTitle = QStringLiteral("F");
        folderZip.nSourceFolder = QStringLiteral("/home/u/Projects/");
        folderZip.nSaveToFolder = QString::fromUtf8(c.folder);
        EXPECT_EQ(Refused(folderZip, c), c.refused) << c.folder << " " << c.endpoint << " [" << c.accessKey << "]";
    }
}

TEST(S3Checks, AnImportNamesTheKeyOfARefusedEndpoint) {
    TLanguage english;
    QString name;
    bool local = false;
    // The built-in English table is made current for the scope, so the refusal text can be
    // searched for the word https.
    SetBuiltinEnglish(english, name, local);
    const TScopedCurrentLanguage scope(english);
    const IniDocument file = IniDocument::FromBytes(
        "[ZipList]\r\nZIP202403051430001111=Z\r\n[ZIP202403051430001111_st]\r\nFilename=a.zip\r\n"
        "Folder=s3://bucket/\r\nS3Endpoint=http://s3.example.com\r\nS3AccessKey=AK\r\n"
        "[ZIP202403051430001111]\r\nf_1=/home/u/Docs/\r\ni_1=1\r\n");
    const std::optional<TImportRefusal> refusal = CheckImportFile(file);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->FileUID, QStringLiteral("ZIP202403051430001111"));
    // The refused field names both the key and the section it was read from.
    EXPECT_EQ(refusal->Field, QStringLiteral("S3Endpoint ([ZIP202403051430001111_st])"));
    EXPECT_TRUE(refusal->Text.contains(QStringLiteral("https"))) << refusal->Text.toStdString();
}
