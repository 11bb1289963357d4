/*
 * Tests how schedule entries are read from and written to an INI document. ReadCronSettings turns
 * one entry section into a TCroneSettings, filling defaults and clamping or rejecting bad values.
 * LoadCrons walks the CronList section and creates entries only for profiles that exist.
 * WriteCronList rebuilds that list and the entry sections from the live schedule and leaves other
 * sections alone. The CronTest fixture supplies ctx and sandbox. SetUp creates kProfile, so
 * entries naming it are kept, while kOther is never created and so stands for a deleted profile.
 */
#include "cron_test_support.h"
#include "scheduler/cron_persistence.h"
#include "settings/save_settings.h"

#include <QFile>

namespace {

// Created in SetUp before every test, so any entry whose CronList value is this text belongs to an
// existing profile.
const QString kProfile = QStringLiteral("SNK202401011200001234");
// Never created by any test here, so an entry sent by this profile is treated as belonging to a
// deleted one.
const QString kOther = QStringLiteral("ZIP202401011200005678");
// The section name that ReadEntry wraps its keys in; ReadCronSettings returns it as the entry's
// UID.
const QString kEntry = QStringLiteral("CRN202401311530070421");

// Takes the bytes exactly as written, so each test spells out its own CRLF line ends and section
// order.
IniDocument Ini(const char* text) { return IniDocument::FromBytes(QByteArray(text)); }

class CronStorage : public CronTest {
protected:
    // Runs before each test. Without it, LoadCrons and WriteCronList would drop every kProfile
    // entry as belonging to a missing profile.
    void SetUp() override { MakeProfile(kProfile); }

    // Reads one entry stored as "[CRN...]" + the given keys.
    TCroneSettings ReadEntry(const QString& keys) {
        // The header is prepended here, so an empty keys string still yields an existing but empty
        // section. Each key line the caller passes must end in CRLF.
        const IniDocument ini = IniDocument::FromBytes(("[" + kEntry + "]\r\n" + keys).toUtf8());
        // kProfile goes in as the profile argument and comes back as CronSender.SenderUID, which
        // is what the defaults test checks.
        return ReadCronSettings(ini, kEntry, kProfile);
    }
};

// In an empty section every field comes from a default: the UID from the section name, the sender
// from the profile argument, Once as the repeat kind, Enabled and ExpiredCron true, and both
// stamps zero.
TEST_F(CronStorage, MissingKeysGiveTheDefaults) {
    const TCroneSettings s = ReadEntry({});
    EXPECT_EQ(s.UID, kEntry);
    EXPECT_EQ(s.CronSender.SenderUID, kProfile);
    EXPECT_FALSE(s.System);
    EXPECT_EQ(s.CronRepeat, TCronRepeat::trOnce);
    EXPECT_TRUE(s.Enabled);
    EXPECT_TRUE(s.ExpiredCron);
    EXPECT_EQ(s.LastAction, 0);
    EXPECT_EQ(s.OnceDateTime, 0);
}

// Only the values 0 to 3 select the four kinds; out-of-range, negative, non-numeric and empty
// values all fall back to Once. "$2" reads as 2 and gives Daily, so the integer reader accepts
// that prefixed form.
TEST_F(CronStorage, RepeatOtherThanAKnownKindIsOnce) {
    const struct {
        const char* value;
        TCronRepeat expected;
    } cases[] = {
        {"0", TCronRepeat::trOnce},  {"1", TCronRepeat::trEveryTime}, {"2", TCronRepeat::trDaily},
        {"3", TCronRepeat::trOnConnect}, {"4", TCronRepeat::trOnce},  {"-1", TCronRepeat::trOnce},
        {"daily", TCronRepeat::trOnce},
        {"", TCronRepeat::trOnce},   {"$2", TCronRepeat::trDaily},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // QLatin1String keeps the raw bytes, so the value reaches the reader exactly as in the
        // table.
        EXPECT_EQ(ReadEntry(QStringLiteral("Repeat=%1\r\n").arg(QLatin1String(c.value))).CronRepeat, c.expected);
    }
}

// The least interval of a "when the drive is connected" entry may be 0 (none).
TEST_F(CronStorage, TheLeastIntervalOfADriveEntryIsZeroToOneDay) {
    // On-connect entries clamp IntervalValue to 0..1440, where 0 means no minimum: -5 reads 0,
    // 1441 is cut to 1440 minutes (one day), and a missing or unparsable value reads 0.
    const struct {
        const char* line;
        int expected;
    } cases[] = {
        {"", 0}, {"IntervalValue=0\r\n", 0}, {"IntervalValue=-5\r\n", 0}, {"IntervalValue=90\r\n", 90},
        {"IntervalValue=1441\r\n", 1440}, {"IntervalValue=abc\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Repeat=3 must come first in the section so that the on-connect bounds apply instead of
        // the every-N-minutes ones.
        const TCroneSettings s = ReadEntry(QStringLiteral("Repeat=3\r\n") + QLatin1String(c.line));
        EXPECT_EQ(s.CronRepeat, TCronRepeat::trOnConnect);
        EXPECT_EQ(s.RepeatIntervalValue, c.expected);
    }
}

// Every-N-minutes entries (Repeat=1) have a lower bound of 1. A missing value, 0, -5 and "abc" all
// read 1, while 1441 is cut to 1440.
TEST_F(CronStorage, IntervalValueIsClampedToOneDay) {
    const struct {
        const char* line;
        int expected;
    } cases[] = {
        {"", 1}, {"IntervalValue=0\r\n", 1}, {"IntervalValue=-5\r\n", 1}, {"IntervalValue=1\r\n", 1},
        {"IntervalValue=30\r\n", 30}, {"IntervalValue=1440\r\n", 1440}, {"IntervalValue=1441\r\n", 1440},
        {"IntervalValue=abc\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TCroneSettings s = ReadEntry(QStringLiteral("Repeat=1\r\n") + QLatin1String(c.line));
        EXPECT_EQ(s.RepeatIntervalValue, c.expected);
        // The interval unit is always minutes, whatever value was stored.
        EXPECT_EQ(s.RepeatInterval, TRepeatInterval::riMinute);
    }
}

// Both flags are parsed as integers that default to true. Any nonzero number is true, text that
// does not parse ("yes", "false") is true, and "0x0" parses as zero and gives false.
TEST_F(CronStorage, BooleansReadIntegersAndFallBackToTrue) {
    const struct {
        const char* value;
        bool expected;
    } cases[] = {{"0", false}, {"1", true}, {"2", true}, {"yes", true}, {"false", true}, {"0x0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const TCroneSettings s =
            ReadEntry(QStringLiteral("Expired=%1\r\nEnabled=%1\r\n").arg(QLatin1String(c.value)));
        EXPECT_EQ(s.ExpiredCron, c.expected);
        EXPECT_EQ(s.Enabled, c.expected);
    }
}

// A stamp is 14 digits in the form yyyyMMddhhmmss and is turned into EncodeDate plus EncodeTime.
// For example, 20240131153007 becomes EncodeDate(2024, 1, 31) + EncodeTime(15, 30, 7, 0).
TEST_F(CronStorage, OnceMomentAndLastActionAreStamps) {
    const TCroneSettings s = ReadEntry("DateTime=20240131153007\r\nLastAction=20240130080000\r\n");
    EXPECT_EQ(s.OnceDateTime, EncodeDate(2024, 1, 31) + EncodeTime(15, 30, 7, 0));
    EXPECT_EQ(s.LastAction, EncodeDate(2024, 1, 30) + EncodeTime(8, 0, 0, 0));
    EXPECT_EQ(ReadEntry("DateTime=0\r\n").OnceDateTime, 0);
    // A 13-digit DateTime reads as 0 and an empty LastAction is accepted; neither throws.
    EXPECT_EQ(ReadEntry("DateTime=2024013115300\r\nLastAction=\r\n").OnceDateTime, 0);
}

// DaysRepeatTime is read as hhmmss or hhmm: 235959 gives 23:59:59 and 1030 gives 10:30:00. A
// missing value or 0 means midnight. DaysRepeat is kept as its seven-character text.
TEST_F(CronStorage, DailyTimeDefaultsToMidnightAndReadsPairs) {
    const struct {
        const char* line;
        TDateTime expected;
    } cases[] = {
        {"", 0},
        {"DaysRepeatTime=0\r\n", 0},
        {"DaysRepeatTime=235959\r\n", EncodeTime(23, 59, 59, 0)},
        {"DaysRepeatTime=1030\r\n", EncodeTime(10, 30, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TCroneSettings s =
            ReadEntry(QStringLiteral("Repeat=2\r\nDaysRepeat=0110000\r\n") + QLatin1String(c.line));
        // Compared as doubles, which these time values are; the EXPECT_NEAR checks further down
        // treat them the same way.
        EXPECT_DOUBLE_EQ(s.DaysRepeatTime, c.expected);
        EXPECT_EQ(s.DaysRepeat, QStringLiteral("0110000"));
    }
}

// Values that have the right shape but name an impossible date or time throw EConvertError: month
// 13, 30 February, and hour 25 in the hhmm form 2500.
TEST_F(CronStorage, ImpossibleDatesAndTimesAreErrors) {
    // No Repeat key means Once, so DateTime is parsed here and month 13 throws.
    EXPECT_THROW(ReadEntry("DateTime=20241331000000\r\n"), EConvertError);
    EXPECT_THROW(ReadEntry("LastAction=20240230000000\r\n"), EConvertError);
    EXPECT_THROW(ReadEntry("Repeat=2\r\nDaysRepeatTime=2500\r\n"), EConvertError);
    // The moment of a once-entry is not read for the other kinds.
    EXPECT_NO_THROW(ReadEntry("Repeat=2\r\nDateTime=20241331000000\r\n"));
}

// Entries are created in the order of the CronList keys. Each key names a section and each value
// names a profile.
TEST_F(CronStorage, LoaderMakesEntriesOfExistingProfilesWiredToTheProfile) {
    const IniDocument ini = Ini("[CronList]\r\n"
                                "CRN1=SNK202401011200001234\r\n"
                                "CRN2=SNK202401011200001234\r\n"
                                "[CRN1]\r\nRepeat=1\r\nIntervalValue=15\r\nEnabled=1\r\n"
                                "[CRN2]\r\nRepeat=2\r\nDaysRepeat=0000011\r\nDaysRepeatTime=0930\r\nEnabled=0\r\n");
    LoadCrons(ctx.Schedule(), ini);
    ASSERT_EQ(ctx.Schedule().Entries().size(), 2u);
    const TLumo_Crone& every = *ctx.Schedule().Entries()[0];
    const TLumo_Crone& daily = *ctx.Schedule().Entries()[1];
    EXPECT_EQ(every.pUID, QStringLiteral("CRN1"));
    EXPECT_EQ(every.pRepeatIntervalValue, 15);
    EXPECT_TRUE(every.pEnabled);
    EXPECT_EQ(daily.pRepeat, TCronRepeat::trDaily);
    EXPECT_EQ(DaysRepeatToText(daily.pDailyRepeat), QStringLiteral("0000011"));
    // The four-digit 0930 is read as 09:30:00.
    EXPECT_DOUBLE_EQ(daily.pDaylyRepeatTime, EncodeTime(9, 30, 0, 0));
    EXPECT_FALSE(daily.pEnabled);
    EXPECT_EQ(daily.SenderUID(), kProfile);

    // The loader installs pOnAction. Calling it with the entry's own sender leaves exactly one
    // waiting save request, of type stCrone.
    ASSERT_TRUE(every.pOnAction);
    every.pOnAction(every.CronSender());
    const auto waiting = ctx.Saver().WaitingRequests();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].fType, TSaveSetType::stCrone);
}

// CRN2's LastAction has month 99, which stops the loader at that entry. CRN1 is kept, CRN3 is
// never created, and the test expects nothing to escape LoadCrons.
TEST_F(CronStorage, BadStampStopsLoadingAndKeepsTheEntriesMadeSoFar) {
    const IniDocument ini = Ini("[CronList]\r\n"
                                "CRN1=SNK202401011200001234\r\n"
                                "CRN2=SNK202401011200001234\r\n"
                                "CRN3=SNK202401011200001234\r\n"
                                "[CRN1]\r\nRepeat=1\r\n"
                                "[CRN2]\r\nLastAction=20249999000000\r\n"
                                "[CRN3]\r\nRepeat=1\r\n");
    LoadCrons(ctx.Schedule(), ini);
    ASSERT_EQ(ctx.Schedule().Entries().size(), 1u);
    EXPECT_EQ(ctx.Schedule().Entries()[0]->pUID, QStringLiteral("CRN1"));
}

// The file opens with a UTF-8 BOM and an unrelated Main section. CRN1 names a profile that was
// never created, so the loader leaves that key out.
TEST_F(CronStorage, KeysOfDeletedProfilesAreLeftOutAndTheFileIsNotTouched) {
    const QByteArray file = "\xEF\xBB\xBF[Main]\r\nLanguage=Eng\r\n"
                            "[CronList]\r\n"
                            "CRN1=SNK209901010000000000\r\n"
                            "CRN2=SNK202401011200001234\r\n"
                            "[CRN1]\r\nRepeat=1\r\n"
                            "[CRN2]\r\nRepeat=1\r\n";
    sandbox.writeFile("Backup.ini", file);
    // Loading only reads: a reader (list, export) must leave the file alone.
    EXPECT_TRUE(LoadCrons(ctx.Schedule(), IniDocument::FromBytes(file)));
    ASSERT_EQ(ctx.Schedule().Entries().size(), 1u);
    EXPECT_EQ(ctx.Schedule().Entries()[0]->pUID, QStringLiteral("CRN2"));
    EXPECT_EQ(sandbox.readFile("Backup.ini"), file);

    // The next schedule write keeps only the entries that were made.
    IniDocument written = IniDocument::FromBytes(file);
    // Writing drops CRN1's list key and its section but leaves Main untouched.
    WriteCronList(written, ctx.Schedule());
    EXPECT_EQ(written.Keys("CronList"), QStringList{"CRN2"});
    EXPECT_FALSE(written.HasSection("CRN1"));
    EXPECT_TRUE(written.HasSection("CRN2"));
    EXPECT_EQ(written.Value("Main", "Language"), QStringLiteral("Eng"));

    // Cleared so that the second load starts empty. Nothing is left out of the rewritten list, and
    // LoadCrons returns false.
    ctx.Schedule().Entries().clear();
    EXPECT_FALSE(LoadCrons(ctx.Schedule(), written));
}

// CronList keys that name Main or the profile's "_st" section create no entries. With no entries
// in the schedule, the write removes the CronList section itself but keeps both of those sections
// and their keys.
TEST_F(CronStorage, KeyNamingAnotherFamilysSectionIsNeitherLoadedNorErased) {
    const QString profileSt = kProfile + "_st";
    const IniDocument loaded = Ini("[CronList]\r\nMain=SNK202401011200001234\r\n"
                                   "SNK202401011200001234_st=SNK202401011200001234\r\n"
                                   "[Main]\r\nLanguage=Eng\r\n");
    LoadCrons(ctx.Schedule(), loaded);
    EXPECT_TRUE(ctx.Schedule().Entries().empty());

    IniDocument ini = Ini("[CronList]\r\nMain=SNK202401011200001234\r\n"
                          "SNK202401011200001234_st=SNK202401011200001234\r\n"
                          "[Main]\r\nLanguage=Eng\r\n[SNK202401011200001234_st]\r\nTitle=Docs\r\n");
    WriteCronList(ini, ctx.Schedule());
    EXPECT_FALSE(ini.HasSection("CronList"));
    EXPECT_EQ(ini.Value("Main", "Language"), QStringLiteral("Eng"));
    EXPECT_EQ(ini.Value(profileSt, "Title"), QStringLiteral("Docs"));
}

// Builds a daily entry for the days "0101010" at 10:05:09, with expired runs off and a past last
// run. Both the writer test and the round-trip test use it.
TCroneSettings DailySettings(const QString& uid, const QString& profile) {
    TCroneSettings s;
    s.UID = uid;
    s.Enabled = true;
    s.CronRepeat = TCronRepeat::trDaily;
    s.DaysRepeat = QStringLiteral("0101010");
    s.DaysRepeatTime = EncodeTime(10, 5, 9, 0);
    s.ExpiredCron = false;
    s.LastAction = EncodeDate(2024, 1, 30) + EncodeTime(10, 5, 9, 0);
    s.CronSender.SenderUID = profile;
    return s;
}

// Five entries are created, and only the two user entries of an existing profile are written, in
// creation order. The system entry, CRN3 (whose profile is gone) and CRN4 (with no profile) are
// left out. Stale sections from the old list are removed and unrelated sections survive.
TEST_F(CronStorage, WriterStoresUserEntriesOfExistingProfilesInTableOrder) {
    TLumo_Crone& daily = CreateCron(ctx.Schedule(), DailySettings(kEntry, kProfile));
    // Set after creation, so the written DateTime is this next moment, 20240201100509, not the
    // settings' OnceDateTime.
    daily.pActionDateTime = EncodeDate(2024, 2, 1) + EncodeTime(10, 5, 9, 0);
    // The system entry has an empty UID and profile and is still left out of the file.
    TCroneSettings system = DailySettings({}, {});
    system.System = true;
    CreateCron(ctx.Schedule(), system);
    CreateCron(ctx.Schedule(), DailySettings(QStringLiteral("CRN3"), kOther)); // profile gone
    CreateCron(ctx.Schedule(), DailySettings(QStringLiteral("CRN4"), {}));     // serves nobody
    TCroneSettings every;
    every.UID = QStringLiteral("CRN5");
    every.CronRepeat = TCronRepeat::trEveryTime;
    every.RepeatIntervalValue = 45;
    every.Enabled = false;
    every.ExpiredCron = true;
    every.CronSender.SenderUID = kProfile;
    CreateCron(ctx.Schedule(), every);

    IniDocument ini = Ini("[CronList]\r\nCRN_OLD=SNK202401011200001234\r\nCRN3=ZIP202401011200005678\r\n"
                          "[CRN_OLD]\r\nRepeat=0\r\n[CRN3]\r\nRepeat=2\r\n[Unrelated]\r\nKeep=1\r\n");
    WriteCronList(ini, ctx.Schedule());

    EXPECT_EQ(ini.Keys("CronList"), (QStringList{kEntry, "CRN5"}));
    EXPECT_EQ(ini.Value("CronList", kEntry), kProfile);
    EXPECT_FALSE(ini.HasSection("CRN_OLD"));
    EXPECT_FALSE(ini.HasSection("CRN3"));
    EXPECT_FALSE(ini.HasSection("CRN4"));
    EXPECT_EQ(ini.Value("Unrelated", "Keep"), QStringLiteral("1"));

    // Every key is written for every kind, in this fixed order. A daily entry writes IntervalValue
    // 0, and its day time is written as hhmmss.
    const std::vector<std::pair<QString, QString>> expectedDaily{
        {"Repeat", "2"},         {"IntervalValue", "0"},          {"DateTime", "20240201100509"},
        {"Expired", "0"},        {"Enabled", "1"},                {"LastAction", "20240130100509"},
        {"DaysRepeat", "0101010"}, {"DaysRepeatTime", "100509"},
    };
    EXPECT_EQ(ini.Values(kEntry), expectedDaily);
    // Unset stamps are written as 18991230000000, the date of TDateTime zero. The empty day set is
    // written as Monday only, "1000000", and the day time as 000000.
    const std::vector<std::pair<QString, QString>> expectedEvery{
        {"Repeat", "1"},         {"IntervalValue", "45"},         {"DateTime", "18991230000000"},
        {"Expired", "1"},        {"Enabled", "0"},                {"LastAction", "18991230000000"},
        {"DaysRepeat", "1000000"}, {"DaysRepeatTime", "000000"},
    };
    EXPECT_EQ(ini.Values("CRN5"), expectedEvery);
}

// Writes into an empty document and loads it into a second context with its own sandbox and
// kProfile, so the profile check passes there. EXPECT_NEAR allows for times passing through
// 14-digit text.
TEST_F(CronStorage, WrittenScheduleLoadsBackTheSame) {
    CreateCron(ctx.Schedule(), DailySettings(kEntry, kProfile));
    TCroneSettings once;
    once.UID = QStringLiteral("CRN2");
    once.Enabled = false;
    once.OnceDateTime = EncodeDate(2024, 3, 4) + EncodeTime(5, 6, 7, 0);
    once.CronSender.SenderUID = kProfile;
    CreateCron(ctx.Schedule(), once);
    IniDocument ini;
    WriteCronList(ini, ctx.Schedule());

    TestSandbox otherBox;
    TAppContext other(TAppPaths{otherBox.path() + "/", otherBox.path() + "/Lang/"});
    // Creates kProfile in the second context; without it, LoadCrons would drop both entries as
    // belonging to a missing profile.
    TLumo_Sync::Create(other, kProfile);
    LoadCrons(other.Schedule(), ini);
    ASSERT_EQ(other.Schedule().Entries().size(), 2u);
    const TLumo_Crone& d = *other.Schedule().Entries()[0];
    EXPECT_EQ(d.pUID, kEntry);
    EXPECT_EQ(d.pRepeat, TCronRepeat::trDaily);
    EXPECT_EQ(DaysRepeatToText(d.pDailyRepeat), QStringLiteral("0101010"));
    EXPECT_NEAR(d.pDaylyRepeatTime, EncodeTime(10, 5, 9, 0), 1e-9);
    EXPECT_NEAR(d.pLastAction, EncodeDate(2024, 1, 30) + EncodeTime(10, 5, 9, 0), 1e-9);
    EXPECT_FALSE(d.pExpiredCron);
    const TLumo_Crone& o = *other.Schedule().Entries()[1];
    EXPECT_EQ(o.pRepeat, TCronRepeat::trOnce);
    // The once entry's OnceDateTime comes back as the loaded entry's pActionDateTime.
    EXPECT_NEAR(o.pActionDateTime, once.OnceDateTime, 1e-9);
    EXPECT_FALSE(o.pEnabled);
}

} // namespace
