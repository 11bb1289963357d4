/*
 * Checks the report that loading Backup.ini leaves in LoadSkips when values are damaged. Small
 * builders put one sync profile, one zip profile or one schedule entry into a file; each case
 * loads it and compares the one TLoadSkip it produces field by field: kind, section, key, stored
 * value, allowed range and the value used instead. Further tests check that the reported
 * replacements are what the profile really keeps, that an undamaged file and its re-saved form
 * report nothing, and that profiles left unread after an impossible date survive a save unchanged.
 * The last tests check how the skips are worded for the start warning and in both built-in
 * languages.
 */
#include "app/app_context.h"
#include "app/load_report.h"
#include "app/settings_loader.h"
#include "lang/builtin_tables.h"
#include "lang/language.h"
#include "scheduler/schedule.h"
#include "settings/save_settings.h"
#include "sync/sync_settings.h"
#include "zip/zip_task.h"

#include "qt_app.h"
#include "settings_load_support.h"
#include "settings_fixture.h"
#include "test_env.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The same UIDs are used by the builders and by the expected reports; kSync1 is also the profile
// that kCron's entry starts.
const QByteArray kSync1 = "SNK202401011200000001";
const QByteArray kSync2 = "SNK202401011200000002";
const QByteArray kSync3 = "SNK202401011200000003";
const QByteArray kZip = "ZIP202401011200000001";
const QByteArray kCron = "CRN202401011200000001";

class SettingsLoadReportTest : public TSettingsLoadTestBase {
protected:
    // Reads back what a save wrote, so it can be loaded again or parsed as an IniDocument.
    QByteArray SettingsFile() const { return sandbox.readFile("data/Backup.ini"); }
};

// The section of one sync profile named in SyncList, with its settings keys.
QByteArray OneSync(const QByteArray& title, const QByteArray& settings) {
    // Passing an empty title gives the lsEmptyTitle case, reported with kSync1 itself as the
    // place.
    return "[SyncList]\r\n" + kSync1 + "=" + title + "\r\n[" + kSync1 + "_st]\r\n" + settings;
}

QByteArray OneZip(const QByteArray& settings) {
    return "[ZipList]\r\n" + kZip + "=Archive\r\n[" + kZip + "_st]\r\n" + settings;
}

// One entry starting the sync profile, with its settings keys.
QByteArray OneCron(const QByteArray& settings) {
    // The CronList line maps the entry to kSync1; without OneSync in the same file the entry has
    // no profile and is reported as an orphan.
    return "[CronList]\r\n" + kCron + "=" + kSync1 + "\r\n[" + kCron + "]\r\n" + settings;
}

TEST_F(SettingsLoadReportTest, EachDamagedValueIsReportedWithWhatIsUsedInstead) {
    struct Case {
        const char* name;
        QByteArray file;
        TLoadSkip expected;
    };
    // Profile settings sit in the "<UID>_st" section, which is what Where holds for them.
    const QString st1 = kSync1 + "_st", stZip = kZip + "_st";
    // Detail is the value used instead. Compression=12 is refused and the default 7 is used, while
    // WarnAfterDays=100000 is clamped to its bound 3650. A bad LastActive has no replacement to
    // give, an orphan entry names its missing profile, and a UID repeated in ZipList is reported
    // at ZipList with the UID as key.
    const std::vector<Case> cases = {
        {"a switch that is no number", OneSync("S", "AutoMode=yes\r\n"),
         {TLoadSkipKind::lsNotANumber, st1, "AutoMode", "yes", {}, "1"}},
        {"a count that is no number", OneSync("S", "BigFileSize=lots\r\n"),
         {TLoadSkipKind::lsNotANumber, st1, "BigFileSize", "lots", {}, QString::number(TSyncSettings::kDefaultBigFileSize)}},
        {"a number beyond int", OneZip("Compression=99999999999\r\n"),
         {TLoadSkipKind::lsNotANumber, stZip, "Compression", "99999999999", {}, "7"}},
        {"a compression level out of range is refused", OneZip("Compression=12\r\n"),
         {TLoadSkipKind::lsOutOfRange, stZip, "Compression", "12", "0..9", "7"}},
        {"an unknown version kind", OneZip("FVType=7\r\n"),
         {TLoadSkipKind::lsUnknownChoice, stZip, "FVType", "7", {}, "0"}},
        {"an unknown encryption method", OneZip("EncryptionMethod=3\r\n"),
         {TLoadSkipKind::lsUnknownChoice, stZip, "EncryptionMethod", "3", {}, "0"}},
        {"a last run that is no stamp", OneSync("S", "LastActive=2024\r\n"),
         {TLoadSkipKind::lsNotADate, st1, "LastActive", "2024", {}, {}}},
        {"a missing title", OneSync("", ""), {TLoadSkipKind::lsEmptyTitle, kSync1, {}, {}, {}, {}}},
        {"an overdue warning beyond its range is clamped", OneSync("S", "WarnAfterDays=100000\r\n"),
         {TLoadSkipKind::lsClamped, st1, "WarnAfterDays", "100000", "0..3650", "3650"}},
        {"a history length beyond its range is clamped", "[Main]\r\nHistoryDays=99999\r\n",
         {TLoadSkipKind::lsClamped, "Main", "HistoryDays", "99999", "0..36500", "36500"}},
        {"a schedule interval beyond a day is clamped",
         OneSync("S", "") + OneCron("Repeat=1\r\nIntervalValue=5000\r\n"),
         {TLoadSkipKind::lsClamped, kCron, "IntervalValue", "5000", "1..1440", "1440"}},
        {"an unknown schedule kind", OneSync("S", "") + OneCron("Repeat=9\r\n"),
         {TLoadSkipKind::lsUnknownChoice, kCron, "Repeat", "9", {}, "0"}},
        {"a schedule entry of a profile that is gone", OneCron("Repeat=2\r\n"),
         {TLoadSkipKind::lsOrphanEntry, kCron, {}, {}, {}, kSync1}},
        {"a UID listed twice", OneSync("S", "") + "[ZipList]\r\n" + kSync1 + "=Twin\r\n",
         {TLoadSkipKind::lsNameNotUsable, "ZipList", kSync1, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ctx = Load(c.file);
        // Exactly one report per case, so a damaged value must not cause follow-on reports; all
        // texts are printed if the count differs.
        ASSERT_EQ(ctx->LoadSkips.size(), 1u) << LoadSkipTexts(ctx->LoadSkips).join('\n').toStdString();
        const TLoadSkip& got = ctx->LoadSkips.front();
        EXPECT_EQ(got.Kind, c.expected.Kind);
        EXPECT_EQ(got.Where, c.expected.Where);
        EXPECT_EQ(got.Key, c.expected.Key);
        EXPECT_EQ(got.Value, c.expected.Value);
        EXPECT_EQ(got.Range, c.expected.Range);
        EXPECT_EQ(got.Detail, c.expected.Detail);
    }
}

TEST_F(SettingsLoadReportTest, ValuesReportedAsReplacedAreTheOnesTheProfileKeeps) {
    // Three damaged keys in one section give three reports in the order of the keys: Compression,
    // FVType, then FVValue, which is not a number.
    const auto ctx = Load(OneZip("Compression=12\r\nFVType=7\r\nFVValue=abc\r\n"));
    const TLumo_BackupProfile* profile = ctx->FindProfileByUID(kZip);
    ASSERT_NE(profile, nullptr);
    const TLumo_Zip* zip = profile->Zip();
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(ctx->LoadSkips.size(), 3u);
    // Comparing against the getters ties each reported replacement to what the loaded profile
    // actually holds.
    EXPECT_EQ(QString::number(zip->Compression()), ctx->LoadSkips[0].Detail);
    EXPECT_EQ(QString::number(static_cast<int>(zip->FVType())), ctx->LoadSkips[1].Detail);
    EXPECT_EQ(QString::number(zip->FVValue()), ctx->LoadSkips[2].Detail);
}

TEST_F(SettingsLoadReportTest, AnUndamagedFileReportsNothing) {
    const TSettingsFixture f = MakeSettingsFixture(9);
    const auto ctx = Load(f.Bytes);
    EXPECT_TRUE(ctx->LoadSkips.empty()) << LoadSkipTexts(ctx->LoadSkips).join('\n').toStdString();
    // What the writer writes reads back without a report as well.
    ctx->Saver().AddNewTask(TSaveSetType::stMain);
    for (const auto& profile : ctx->Profiles())
        ctx->Saver().AddNewTask(TSaveSetType::stFullProfile, profile->UID());
    ctx->Saver().AddNewTask(TSaveSetType::stCrone);
    ASSERT_TRUE(ctx->Saver().RunSaveAndWait());
    const auto again = Load(SettingsFile());
    // The same number of profiles and no reports show the loader accepts everything the writer
    // wrote.
    EXPECT_EQ(again->Profiles().size(), ctx->Profiles().size());
    EXPECT_TRUE(again->LoadSkips.empty()) << LoadSkipTexts(again->LoadSkips).join('\n').toStdString();
}

// An impossible date stops the sync family: the profile it is in and the one
// after it are reported, and a save keeps everything of theirs, their
// schedule entries too, byte for byte.
TEST_F(SettingsLoadReportTest, ProfilesAnErrorLeftOutAreReportedAndKeptByTheNextSave) {
    // Three sync profiles, where only kSync2's LastActive names month 13; 20241201083000 is a
    // valid stamp.
    QByteArray file = "[SyncList]\r\n" + kSync1 + "=First\r\n" + kSync2 + "=Second\r\n" + kSync3 + "=Third\r\n";
    for (const QByteArray& uid : {kSync1, kSync2, kSync3}) {
        file += "[" + uid + "_st]\r\nLastActive=" +
                (uid == kSync2 ? QByteArray("20241301083000") : QByteArray("20241201083000")) + "\r\n";
        // The section without the suffix holds the profile's folder pair.
        file += "[" + uid + "]\r\nf1_1=/home/user/" + uid + "/\r\nf2_1=/mnt/backup/" + uid + "/\r\n";
    }
    file += "[CronList]\r\n";
    const QByteArray crons[] = {"CRN202401011200000001", "CRN202401011200000002", "CRN202401011200000003"};
    const QByteArray owners[] = {kSync1, kSync2, kSync3};
    for (int i = 0; i < 3; ++i)
        file += crons[i] + "=" + owners[i] + "\r\n";
    for (const QByteArray& cron : crons)
        file += "[" + cron + "]\r\nRepeat=2\r\nDaysRepeat=1111100\r\nDaysRepeatTime=220000\r\n";

    const auto ctx = Load(file);
    // Reading stops at kSync2, so only kSync1 is loaded, and kSync3 is lost too although its own
    // values are sound.
    ASSERT_EQ(ctx->Profiles().size(), 1u);
    const QStringList texts = LoadSkipTexts(ctx->LoadSkips);
    // There is one lsImpossibleDate report at kSync2_st, then one lsNotLoadedAfterError report
    // each for kSync2 and kSync3.
    ASSERT_EQ(ctx->LoadSkips.size(), 3u) << texts.join('\n').toStdString();
    EXPECT_EQ(ctx->LoadSkips[0].Kind, TLoadSkipKind::lsImpossibleDate);
    EXPECT_EQ(ctx->LoadSkips[0].Value, "20241301083000");
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(ctx->LoadSkips[i].Kind, TLoadSkipKind::lsNotLoadedAfterError);
        // For i = 1 and 2 this is kSync2 and kSync3, and Detail names kSync2 as the profile where
        // the error was.
        EXPECT_EQ(ctx->LoadSkips[i].Where, owners[i]);
        EXPECT_EQ(ctx->LoadSkips[i].Detail, kSync2);
    }
    EXPECT_EQ(texts[0], kSync2 + "_st: LastActive=20241301083000 names no real date or time; reading stopped there");
    EXPECT_EQ(texts[2], kSync3 + ": not loaded after the error in " + kSync2);

    // The loaded profile and the schedule are written again; nothing of the others may go.
    ctx->Saver().AddNewTask(TSaveSetType::stFullProfile, QString::fromLatin1(kSync1));
    ctx->Saver().AddNewTask(TSaveSetType::stCrone);
    ctx->Saver().AddNewTask(TSaveSetType::stListPos);
    ASSERT_TRUE(ctx->Saver().RunSaveAndWait());
    const IniDocument before = IniDocument::FromBytes(file);
    const IniDocument after = IniDocument::FromBytes(SettingsFile());
    // The unloaded profiles must keep their SyncList line and both of their sections exactly as
    // they were read.
    for (const QByteArray& uid : {kSync2, kSync3}) {
        EXPECT_EQ(after.Value("SyncList", uid), before.Value("SyncList", uid));
        for (const QString& section : QStringList{QString(uid), QString(uid + "_st")})
            EXPECT_EQ(after.Values(section), before.Values(section)) << section.toStdString();
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after.Value("CronList", crons[i]), owners[i]) << crons[i].toStdString();
        // crons[0] belongs to the loaded profile and is rewritten with 8 keys; the other two keep
        // only the 3 keys they had.
        EXPECT_EQ(after.Values(crons[i]).size(), i == 0 ? 8u : 3u) << crons[i].toStdString();
    }
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(after.Values(crons[i]), before.Values(crons[i]));

    // Mended, the file loads whole again, each profile with its schedule entry.
    QByteArray mended = SettingsFile();
    // With the date fixed, the saved file loads whole, which proves the save dropped nothing of
    // the two profiles it could not read.
    mended.replace("LastActive=20241301083000", "LastActive=20241201083000");
    const auto whole = Load(mended);
    EXPECT_EQ(whole->Profiles().size(), 3u);
    EXPECT_EQ(whole->Schedule().Entries().size(), 3u);
    EXPECT_TRUE(whole->LoadSkips.empty()) << LoadSkipTexts(whole->LoadSkips).join('\n').toStdString();
}

TEST_F(SettingsLoadReportTest, TheStartWarningShowsTheFirstSkipsAndCountsTheRest) {
    TLanguage english;
    QString name;
    bool local = true;
    // Built-in English becomes the current language for this scope, so the texts below are
    // English.
    SetBuiltinEnglish(english, name, local);
    TScopedCurrentLanguage use(english);
    std::vector<TLoadSkip> skips;
    for (int i = 0; i < 5; ++i)
        skips.push_back({TLoadSkipKind::lsEmptyTitle, QStringLiteral("SNK%1").arg(i), {}, {}, {}, {}});
    // With no skips the warning is empty, heading included.
    EXPECT_TRUE(LoadSkipsWarning({}).isEmpty());
    // With a limit of 3, five skips give a first line, three skip lines and a line counting the
    // other 2, five lines in all.
    const QStringList lines = LoadSkipsWarning(skips, 3).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], "SNK0: the title is empty; \"-\" is shown");
    EXPECT_EQ(lines[3], "SNK2: the title is empty; \"-\" is shown");
    EXPECT_EQ(lines[4], QString::fromUtf8("… and 2 more"));
}

// Every kind is worded in both built-in languages with each of its values
// filled in: the place, the key and what was stored.
TEST_F(SettingsLoadReportTest, EveryKindIsWordedInBothLanguages) {
    for (const bool russian : {false, true}) {
        TLanguage language;
        QString name;
        bool local = true;
        if (russian)
            SetBuiltinRussian(language, name, local);
        else
            SetBuiltinEnglish(language, name, local);
        TScopedCurrentLanguage use(language);
        // Runs through each kind numbered from 0 up to lsOrphanEntry, with every field filled by a
        // recognisable marker.
        for (int kind = 0; kind <= static_cast<int>(TLoadSkipKind::lsOrphanEntry); ++kind) {
            const TLoadSkip skip{static_cast<TLoadSkipKind>(kind), "PLACE", "KEYNAME", "STORED", "1..9", "DETAIL"};
            const QString text = LoadSkipText(skip);
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(text.startsWith("PLACE: "));
            // No placeholder is left unfilled in either language.
            EXPECT_FALSE(text.contains("%s"));
            // Only kinds ordered up to lsImpossibleDate quote the key with its stored value, and
            // the others must not.
            const bool hasValue = skip.Kind <= TLoadSkipKind::lsImpossibleDate;
            EXPECT_EQ(text.contains("KEYNAME=STORED"), hasValue);
            // A Cyrillic letter appears in the Russian texts and in no English one.
            EXPECT_EQ(text.contains(QRegularExpression("[а-я]")), russian);
        }
    }
}

} // namespace
