#include "remote/remote_store.h"

#include <gtest/gtest.h>

namespace {

// One accepted input, holding the fields the parse must give and the text Text() must write back;
// fields the kind does not use are empty strings.
struct TGoodPlace {
    const char* text;
    TRemoteKind kind;
    const char* bucket;
    const char* user;
    const char* host;
    int port;
    const char* path;
    const char* canonical;
};

TEST(RemotePlace, ReadsWellFormedPlacesAndWritesThemBack)
{
    // The cases show these rules. The scheme's letter case is ignored and it is written in lower
    // case. Spaces around the text are dropped. Any path gains a trailing slash. A missing path
    // becomes / for sftp and stays empty for s3. Port 22 is reported even for s3. %40 in the user
    // decodes to @ and is encoded again on output. Brackets around an IPv6 host are removed and
    // put back.
    const TGoodPlace cases[] = {
        {"s3://my-bucket/daily/", TRemoteKind::rkS3, "my-bucket", "", "", 22, "daily/", "s3://my-bucket/daily/"},
        {"S3://my.bucket", TRemoteKind::rkS3, "my.bucket", "", "", 22, "", "s3://my.bucket/"},
        {"s3://abc/a/b", TRemoteKind::rkS3, "abc", "", "", 22, "a/b/", "s3://abc/a/b/"},
        {"sftp://ann@host.example/backups/", TRemoteKind::rkSftp, "", "ann", "host.example", 22, "/backups/",
         "sftp://ann@host.example/backups/"},
        {" sftp://ann@127.0.0.1:2222/srv/x ", TRemoteKind::rkSftp, "", "ann", "127.0.0.1", 2222, "/srv/x/",
         "sftp://ann@127.0.0.1:2222/srv/x/"},
        {"sftp://ann@[::1]:10022/~/b/", TRemoteKind::rkSftp, "", "ann", "::1", 10022, "/~/b/",
         "sftp://ann@[::1]:10022/~/b/"},
        {"sftp://a%40b@h", TRemoteKind::rkSftp, "", "a@b", "h", 22, "/", "sftp://a%40b@h/"},
    };
    for (const TGoodPlace& c : cases) {
        SCOPED_TRACE(c.text);
        QString reason;
        const auto place = ParseRemotePlace(QString::fromUtf8(c.text), &reason);
        ASSERT_TRUE(place.has_value()) << reason.toStdString();
        EXPECT_EQ(place->Kind, c.kind);
        EXPECT_EQ(place->Bucket, QString::fromUtf8(c.bucket));
        EXPECT_EQ(place->User, QString::fromUtf8(c.user));
        EXPECT_EQ(place->Host, QString::fromUtf8(c.host));
        EXPECT_EQ(place->Port, c.port);
        EXPECT_EQ(place->Path, QString::fromUtf8(c.path));
        EXPECT_EQ(place->Text(), QString::fromUtf8(c.canonical));
        EXPECT_TRUE(IsRemotePlaceText(QString::fromUtf8(c.text)));
        // The canonical text reads back to the same place.
        EXPECT_EQ(ParseRemotePlace(place->Text()), place);
    }
}

TEST(RemotePlace, RefusesMalformedPlacesWithAReason)
{
    // The rejects include buckets that are too short, upper-case or start with a dash; .. or empty
    // path segments; sftp with no user, an empty user or an empty host; ports 0, over 65535 or
    // empty; an unclosed bracket; local paths; and other schemes.
    const char* bad[] = {
        "s3://", "s3://ab/", "s3://Upper/", "s3://-bucket/", "s3://bucket/../x/", "s3://bucket//x/",
        "sftp://host/path/", "sftp://@host/", "sftp://ann@/x/", "sftp://ann@h:0/", "sftp://ann@h:99999/",
        "sftp://ann@h:/x", "sftp://ann@[::1/x", "sftp://ann@h/a/../b/", "/home/ann/backups", "ftp://ann@h/",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        QString reason;
        EXPECT_FALSE(ParseRemotePlace(QString::fromUtf8(text), &reason).has_value());
        EXPECT_FALSE(reason.isEmpty());
    }
    // A scheme appearing later in the text does not make it a remote place.
    EXPECT_FALSE(IsRemotePlaceText(QStringLiteral("/home/ann/s3://x")));
    EXPECT_FALSE(IsRemotePlaceText(QStringLiteral("C:\\sftp")));
}

TEST(RemotePlace, PartNamesAreRecognised)
{
    // A name carrying a part suffix after the archive name counts as a part, while the bare
    // archive name does not.
    EXPECT_TRUE(IsRemotePartName(QStringLiteral("Docs_1.zip.nvpart-3f2a")));
    EXPECT_FALSE(IsRemotePartName(QStringLiteral("Docs_1.zip")));
}

} // namespace
