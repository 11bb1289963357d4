// The descriptor's text: byte-order marks, sections, names and the values
// that fail a check.

#include "update/update_descriptor.h"
#include "update/update_version.h"
#include "util/code_page.h"
#include "util/date_time.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// The three items receive the Application, Beta and Database sections. Targets hands
// ParseDescriptor their addresses in that order.
struct Items {
    TLumo_UpdateVersion app, beta, db;
    TDescriptorTargets Targets() { return {&app, &beta, &db}; }
};

// The text is encoded without a mark, and the given mark is put in front, so each body starts with
// exactly the bytes chosen.
QByteArray Utf16(const QString& text, QStringEncoder::Encoding encoding, const QByteArray& mark) {
    QStringEncoder encoder(encoding);
    return mark + QByteArray(encoder(text));
}

} // namespace

TEST(UpdateDescriptor, SectionsFillTheirItems) {
    Items items;
    QString error;
    // The body covers a Version line before any section, which is ignored, and one section each
    // ending lines in CRLF, LF and CR. It also has an unknown key, a line without '=', and a size
    // written with spaces.
    const QByteArray body = "Version=9.9.9.9\r\n"
                            "[Application]\r\nVersion=2.6.0.0\r\nDate=05022024\r\nSize=1 234 567\r\n"
                            "FileUrl=https://host/a.deb?x=1\r\nComment=ignored\r\nno equals sign\r\n"
                            "[Beta]\nVersion=2.7.0.1\nSize=-12\n"
                            "[Database]\rVersion=5.0.0.0\rSha256=" +
                            QByteArray(64, 'a') + "\r";
    ASSERT_TRUE(ParseDescriptor(body, items.Targets(), error)) << error.toStdString();
    EXPECT_EQ(items.app.FVersion, "2.6.0.0");
    EXPECT_EQ(items.app.FVersionMini, "2.6");
    EXPECT_EQ(items.app.FDate, EncodeDate(2024, 2, 5));
    // Spaces inside Size are dropped, so "1 234 567" reads as 1234567. A negative size such as −12
    // is kept as it is.
    EXPECT_EQ(items.app.FSize, 1234567);
    EXPECT_EQ(items.app.FFileUrl, "https://host/a.deb?x=1");
    EXPECT_TRUE(items.app.FSha256.isEmpty());
    EXPECT_EQ(items.beta.FVersion, "2.7.0.1");
    EXPECT_EQ(items.beta.FVersionMini, "2.7.0.1");
    EXPECT_EQ(items.beta.FSize, -12);
    EXPECT_EQ(items.beta.FDate, 0);
    EXPECT_EQ(items.db.FVersion, "5.0.0.0");
    // Each pair of hex digits makes one byte, so the 64 'a' digits become 32 bytes of 0xAA.
    EXPECT_EQ(items.db.FSha256, QByteArray(32, '\xAA'));
}

TEST(UpdateDescriptor, NamesAndSectionLinesAreExact) {
    Items items;
    QString error;
    // The lowercase section, the section line with a trailing space, the lowercase key and the key
    // with a space before '=' are all passed over. The seven-digit date is not a date.
    const QByteArray body = "[application]\r\nVersion=1.0.0.0\r\n[Application] \r\nVersion=1.0.0.1\r\n"
                            "[Application]\r\nversion=3.0.0.0\r\nVersion =3.0.0.0\r\nDate=5022024\r\n"
                            "FileUrl=a=b\r\n";
    ASSERT_TRUE(ParseDescriptor(body, items.Targets(), error)) << error.toStdString();
    EXPECT_EQ(items.app.FVersion, "0.0.0.0");
    EXPECT_EQ(items.app.FVersionMini, "0");
    EXPECT_EQ(items.app.FDate, 0) << "a date of another length is no date";
    EXPECT_EQ(items.app.FFileUrl, "a=b") << "split at the first equals sign";
}

TEST(UpdateDescriptor, WhatFailsTheCheck) {
    // The bodies that fail are: an empty body, lines outside any section, an unknown section, 31
    // February, a date with letters, and digests of 63 digits, 65 digits, or 64 non-hex
    // characters.
    const QByteArray bodies[] = {
        "",
        "Version=2.6.0.0\r\nDate=05022024\r\n",
        "[Applications]\r\nVersion=2.6.0.0\r\n",
        "[Application]\r\nDate=31022024\r\n",
        "[Application]\r\nDate=ab0c2024\r\nVersion=2.6.0.0\r\n",
        "[Beta]\r\nSha256=" + QByteArray(63, '0') + "\r\n",
        "[Beta]\r\nSha256=" + QByteArray(64, 'g') + "\r\n",
        "[Beta]\r\nSha256=" + QByteArray(65, '0') + "\r\n",
    };
    for (const QByteArray& body : bodies) {
        Items items;
        QString error;
        EXPECT_FALSE(ParseDescriptor(body, items.Targets(), error)) << body.toStdString();
        // Every rejected body also fills the error text.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(UpdateDescriptor, ByteOrderMarksChooseTheEncoding) {
    // The Cyrillic part of the address comes back intact only if the body is decoded in the
    // encoding its mark names.
    const QString text = QStringLiteral("[Application]\r\nVersion=2.6.0.0\r\nFileUrl=https://host/Установка.deb\r\n");
    const QByteArray bodies[] = {
        "\xEF\xBB\xBF" + text.toUtf8(),
        Utf16(text, QStringEncoder::Utf16LE, "\xFF\xFE"),
        Utf16(text, QStringEncoder::Utf16BE, "\xFE\xFF"),
    };
    for (const QByteArray& body : bodies) {
        Items items;
        QString error;
        ASSERT_TRUE(ParseDescriptor(body, items.Targets(), error)) << error.toStdString();
        EXPECT_EQ(items.app.FVersion, "2.6.0.0");
        EXPECT_EQ(items.app.FFileUrl, "https://host/Установка.deb");
    }
    // Without a mark the bytes are the 8-bit code page's, as the mark-less text always was.
    Items items;
    QString error;
    const QByteArray ansi = "[Application]\r\nFileUrl=https://host/\xE9.deb\r\n";
    ASSERT_TRUE(ParseDescriptor(ansi, items.Targets(), error));
    // The expected text is built with DecodeAnsi itself, so the check holds whatever 8-bit code
    // page the machine uses.
    EXPECT_EQ(items.app.FFileUrl, "https://host/" + DecodeAnsi("\xE9") + ".deb");
}

TEST(UpdateDescriptor, ResetStateForgetsTheLastDescriptor) {
    TLumo_UpdateVersion item;
    item.SetDownloadTo("/cache/Setup");
    item.FCurrentVersion = "2.5.3.1";
    item.FDontUse = true;
    item.FAvalible = true;
    item.FDate = 45000;
    item.FSize = 10;
    item.FFileUrl = "https://host/a.deb";
    item.FDownloadError = true;
    item.FVersion = "2.6.0.0";
    item.FVersionMini = "2.6";
    item.FSha256 = QByteArray(32, 'x');
    item.ResetState();
    EXPECT_FALSE(item.FAvalible);
    EXPECT_EQ(item.FDate, 0);
    EXPECT_EQ(item.FSize, -1);
    EXPECT_TRUE(item.FFileUrl.isEmpty());
    EXPECT_FALSE(item.FDownloadError);
    EXPECT_EQ(item.FVersion, "0.0.0.0");
    EXPECT_EQ(item.FVersionMini, "0");
    EXPECT_TRUE(item.FSha256.isEmpty());
    // What the program set up stays.
    EXPECT_EQ(item.FDownloadTo, "/cache/Setup");
    // SetDownloadTo sets FUsed from whether the path is empty: "/cache/Setup" turns it on, and an
    // empty path turns it off again.
    EXPECT_TRUE(item.FUsed);
    EXPECT_EQ(item.FCurrentVersion, "2.5.3.1");
    EXPECT_TRUE(item.FDontUse);
    item.SetDownloadTo(QString());
    EXPECT_FALSE(item.FUsed);
}
