/*
 * Exercises a table that maps INI keys to members of a record being read and to getters of an
 * object being written. Each row is built from a typed kind (time stamp, bool, int with a range,
 * text, or a custom pair of read and write callbacks). Read fills every row's member from one
 * section and falls back to the member initialisers of the record when a key is missing or
 * unreadable. Write emits the rows in table order, and each row's at-default setting decides
 * whether a value equal to the default is written, kept out, or removed.
 */
#include "ini/ini_fields.h"

#include <gtest/gtest.h>

namespace {

// Its member initialisers are the defaults of the keys.
struct TRecord {
    bool Flag = true;
    int Size = 20;
    QString Name;
    TDateTime When = 0;
    QString Odd;
};

struct TObject {
    bool flag = true;
    int size = 42;
    QString name = "n";
    TDateTime when = 45000.5;
    bool Flag() const { return flag; }
    int Size() const { return size; }
    const QString& Name() const { return name; }
    TDateTime When() const { return when; }
};

using TFields = TIniFields<TRecord, TObject>;

// A function-local static, so the table is built once on first use and shared by every test below.
const TFields& Fields() {
    // The rows are deliberately not in alphabetical order (When comes first), so the write-order
    // test can tell table order from any sorting.
    static const TFields fields{
        {"When", TFields::TStamp{&TRecord::When, &TObject::When}},
        {"Flag", TFields::TBool{&TRecord::Flag, &TObject::Flag}},
        {"Size", TFields::TInt{&TRecord::Size, &TObject::Size, 10, 99}},
        {"Name", TFields::TText{&TRecord::Name, &TObject::Name}},
        {"Odd", TFields::TCustom{[](const IniDocument& ini, const QString& section, const QString& key,
                                    TRecord& r, const TLoadSkipSink&) { r.Odd = "read " + ini.Value(section, key); },
                                 [](IniDocument& ini, const QString& section, const QString& key, const TObject&) {
                                     ini.SetValue(section, key, "written");
                                 }}},
    };
    return fields;
}

TEST(IniFields, MissingOrUnreadableKeysGiveTheirDefaults) {
    // Size is present but not a number, and every other key is missing, so every member must take
    // its default.
    IniDocument ini = IniDocument::FromBytes("[s]\r\nSize=many\r\n");
    TRecord r;
    // The record is preset to non-default values to show that Read overwrites each member rather
    // than leaving it alone when its key is absent.
    r.Flag = false;
    r.Size = 0;
    r.Name = "left over";
    Fields().Read(ini, "s", r);
    EXPECT_TRUE(r.Flag);
    EXPECT_EQ(r.Size, 20);
    EXPECT_EQ(r.Name, "");
    EXPECT_EQ(r.When, 0);
    // The custom reader still runs for a missing key and gets an empty value, so the result is
    // only its own prefix.
    EXPECT_EQ(r.Odd, "read ");
}

TEST(IniFields, WhatIsWrittenReadsBackInTheTableOrder) {
    IniDocument ini;
    const TObject object;
    Fields().Write(ini, "s", object);
    const QByteArray text = ini.ToBytes();
    // The keys must appear in the order of the rows, from When down to Odd.
    EXPECT_LT(text.indexOf("When="), text.indexOf("Flag="));
    EXPECT_LT(text.indexOf("Flag="), text.indexOf("Size="));
    EXPECT_LT(text.indexOf("Size="), text.indexOf("Name="));
    EXPECT_LT(text.indexOf("Name="), text.indexOf("Odd="));

    TRecord r;
    // The bytes are parsed again from scratch, so the round trip goes through the text form and
    // not through the same document.
    Fields().Read(IniDocument::FromBytes(text), "s", r);
    EXPECT_EQ(r.Flag, object.flag);
    EXPECT_EQ(r.Size, object.size);
    EXPECT_EQ(r.Name, object.name);
    EXPECT_DOUBLE_EQ(r.When, object.when);
    // The custom writer stored "written", and the custom reader prefixed it with "read ".
    EXPECT_EQ(r.Odd, "read written");
}

TEST(IniFields, ANumberOutsideItsRangeBecomesTheDefault) {
    struct Case {
        int given;
        int kept;
    };
    // The range 10..99 is inclusive at both ends. 9, 100 and -5 fall outside it and give the
    // record's default of 20, not the nearer bound.
    for (const Case c : {Case{9, 20}, Case{10, 10}, Case{99, 99}, Case{100, 20}, Case{-5, 20}})
        EXPECT_EQ(Fields().Clamped(&TRecord::Size, c.given), c.kept) << c.given;
}

// Keys added after files were stored (Omitted): a file without them saves as
// it was while they keep their defaults, and once a key is set (or the file
// has it) it is written, also when it is set back to the default. Keys that
// stand only while set (Removed) are taken out again at their default.
TEST(IniFields, AKeyAtItsDefaultIsStoredAsItsRowSays) {
    struct TLateRecord {
        bool Flag = true;
        int Size = 42;
        QString Name;
    };
    using TLate = TIniFields<TLateRecord, TObject>;
    // Builds a three-row table in which every row carries the same at-default rule. The text row
    // sets it through a member, the bool and int rows through a constructor argument.
    auto fields = [](TAtDefault atDefault) {
        TLate::TText name{&TLateRecord::Name, &TObject::Name};
        name.AtDefault = atDefault;
        return TLate{
            {"Flag", TLate::TBool{&TLateRecord::Flag, &TObject::Flag, atDefault}},
            {"Size", TLate::TInt{&TLateRecord::Size, &TObject::Size, 10, 99, atDefault}},
            {"Name", name},
        };
    };
    struct Case {
        TAtDefault atDefault;
        const char* stored;
        bool flag;
        int size;
        const char* name;
        const char* written;
    };
    // Each row gives the stored file, the object's values and the exact text expected after Write.
    // For example, Omitted with Size=11 already stored and an object size of 42 (the default)
    // rewrites Size=42 in its old place, whereas the same size against a file without Size adds
    // nothing.
    const Case cases[] = {
        {TAtDefault::Omitted, "[s]\r\nA=1\r\n", true, 42, "", "[s]\r\nA=1\r\n"},
        {TAtDefault::Omitted, "[s]\r\nA=1\r\n", false, 42, "", "[s]\r\nA=1\r\nFlag=0\r\n"},
        {TAtDefault::Omitted, "[s]\r\nA=1\r\n", true, 11, "", "[s]\r\nA=1\r\nSize=11\r\n"},
        {TAtDefault::Omitted, "[s]\r\nSize=11\r\nA=1\r\n", true, 42, "", "[s]\r\nSize=42\r\nA=1\r\n"},
        {TAtDefault::Removed, "[s]\r\nA=1\r\n", true, 42, "", "[s]\r\nA=1\r\n"},
        {TAtDefault::Removed, "[s]\r\nA=1\r\n", false, 11, "x",
         "[s]\r\nA=1\r\nFlag=0\r\nSize=11\r\nName=x\r\n"},
        {TAtDefault::Removed, "[s]\r\nSize=11\r\nA=1\r\nFlag=0\r\nName=x\r\n", true, 42, "", "[s]\r\nA=1\r\n"},
        {TAtDefault::Written, "[s]\r\nA=1\r\n", true, 42, "", "[s]\r\nA=1\r\nFlag=1\r\nSize=42\r\nName=\r\n"},
    };
    for (const Case& c : cases) {
        IniDocument ini = IniDocument::FromBytes(c.stored);
        TObject object;
        object.flag = c.flag;
        object.size = c.size;
        // An empty name equals the record's default, so only the at-default rule decides whether
        // Name is written.
        object.name = QString::fromUtf8(c.name);
        fields(c.atDefault).Write(ini, "s", object);
        // ToBytes always starts with a UTF-8 byte order mark, so it is prefixed to each expected
        // text.
        EXPECT_EQ(ini.ToBytes(), QByteArray("\xEF\xBB\xBF") + c.written)
            << static_cast<int>(c.atDefault) << " " << c.stored << " " << c.flag << " " << c.size << " " << c.name;
    }
}

} // namespace

namespace {

// Options that are themselves what is written: rows without getters write
// the members, and a read-only key is read but never written back.
TEST(IniFields, ARecordWrittenAsItselfSkipsItsReadOnlyKeys) {
    struct TOptions {
        bool Shown = true;
        QString Address;
    };
    using TOwn = TIniFields<TOptions, TOptions>;
    // With the record type used as its own source, a null getter makes the row write the member
    // itself. The extra true marks Address as read-only.
    const TOwn own{
        {"Shown", TOwn::TBool{&TOptions::Shown, nullptr}},
        {"Address", TOwn::TText{&TOptions::Address, nullptr, true}},
    };
    TOptions read;
    own.Read(IniDocument::FromBytes("[s]\r\nShown=0\r\nAddress=https://x/\r\n"), "s", read);
    EXPECT_FALSE(read.Shown);
    EXPECT_EQ(read.Address, "https://x/");

    IniDocument ini;
    own.Write(ini, "s", read);
    // Only Shown is written. Address was read into the record but leaves no line.
    EXPECT_EQ(ini.ToBytes(), QByteArray("\xEF\xBB\xBF[s]\r\nShown=0\r\n"));
}

} // namespace
