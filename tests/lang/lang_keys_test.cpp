/*
 * Checks the numbering of the language variables against their section and key names. The
 * variables must split into an application set and a library set by a "lib_" section prefix, with
 * a fixed number in each. The enum order must group the sections exactly as language files lay
 * them out. Keys must be unique ignoring case and carry the prefix of their owner. Out-of-range
 * ids must give empty names.
 */
#include "lang/lang_keys.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <utility>
#include <vector>

namespace {

// Both helpers index the lookup by a plain int cast to the enum and copy the Latin-1 names into
// QStrings.
QString SectionOf(int index) { return QString::fromLatin1(LangVariableInfo(static_cast<Lng>(index)).section); }
QString KeyOf(int index) { return QString::fromLatin1(LangVariableInfo(static_cast<Lng>(index)).key); }

} // namespace

TEST(LangKeys, HoldsAllVariablesSplitBetweenApplicationAndLibrary) {
    // The inherited 381 variables and the texts this program added after them
    // (the run history's 52, the start-up load's 12, then the off-site fields' 13).
    ASSERT_EQ(kLngCount, 381 + 74 + 8 + 5 + 17 + 52 + 15 + 12 + 13);
    // A variable counts as library when its section starts with "lib_", and as application
    // otherwise.
    int application = 0, library = 0;
    for (int i = 0; i < kLngCount; ++i) {
        if (SectionOf(i).startsWith(QLatin1String("lib_")))
            ++library;
        else
            ++application;
    }
    EXPECT_EQ(application, 169 + 73 + 8 + 5 + 17 + 52 + 15 + 12 + 13);
    // 212 inherited library variables plus the single lib_lng_Update text added later. Together
    // with the 364 application ones this gives the 577 total.
    EXPECT_EQ(library, 212 + 1);
}

TEST(LangKeys, KeysAreUniqueAndCarryTheirOwnersPrefix) {
    QSet<QString> seen;
    for (int i = 0; i < kLngCount; ++i) {
        const QString key = KeyOf(i);
        // Keys are compared in lower case, so two keys differing only in case count as duplicates.
        EXPECT_FALSE(seen.contains(key.toLower())) << "duplicate key " << key.toStdString();
        seen.insert(key.toLower());
        const bool library = SectionOf(i).startsWith(QLatin1String("lib_"));
        EXPECT_TRUE(key.startsWith(QLatin1String(library ? "lib_lng_" : "lng_")))
            << key.toStdString() << " in section " << SectionOf(i).toStdString();
    }
}

// The sections in file order with their sizes, as language files are laid out.
TEST(LangKeys, SectionsFollowTheLanguageFileLayout) {
    const std::vector<std::pair<QString, int>> expected = {
        {"AboutForm", 4}, {"FileStatus", 5}, {"Edit", 2}, {"MenuItem", 13}, {"MainForm", 18}, {"SyncResultForm", 9},
        {"ScriptForm", 28}, {"lng_SetF", 29}, {"FolderZipResultForm", 2}, {"Dialog", 12}, {"Global", 37},
        {"Scheduler", 10}, {"lib_lng_btn", 43}, {"lib_lng_Update", 17}, {"lib_lng_Dialog", 26},
        {"lib_lng_Global", 19}, {"lib_lng_FileMask", 9}, {"lib_lng_Edit", 22}, {"lib_lng_Date", 25},
        {"lib_lng_RestoreBackup", 13}, {"lib_lng_Date_MonthText", 12}, {"lib_lng_Date_Month", 12},
        {"lib_lng_Date_Day", 7}, {"lib_lng_Date_ShortDay", 7},
        // Texts this program added after the inherited set.
        {"Global", 15}, {"lng_SetF", 14}, {"MainForm", 2}, {"FileOperation", 9}, {"AboutForm", 1}, {"lib_lng_Update", 1},
        {"lng_SetF", 1}, {"MainForm", 8}, {"Global", 28}, {"Scheduler", 4}, {"Global", 1}, {"lng_SetF", 1},
        {"Global", 3}, {"lng_SetF", 1}, {"Restore", 30}, {"History", 52}, {"Global", 12}, {"lng_SetF", 13},
    };
    // Run-length groups consecutive variables by section. A section that appears again after
    // others starts a new group, which is why Global and lng_SetF show up several times in the
    // expected list.
    std::vector<std::pair<QString, int>> actual;
    for (int i = 0; i < kLngCount; ++i) {
        if (actual.empty() || actual.back().first != SectionOf(i))
            actual.emplace_back(SectionOf(i), 0);
        ++actual.back().second;
    }
    // Asserting on the size first keeps the index loop from reading past either vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first) << "group " << i;
        EXPECT_EQ(actual[i].second, expected[i].second) << expected[i].first.toStdString();
    }
}

TEST(LangKeys, InfoNamesSectionAndKeyOfAVariable) {
    struct Case {
        Lng id;
        const char* section;
        const char* key;
    };
    const Case cases[] = {
        {Lng::lng_AboutForm_Version, "AboutForm", "lng_AboutForm_Version"},
        {Lng::lng_MF_miRunTask, "MainForm", "lng_MF_miRunTask"},
        {Lng::lng_SetF_txtTitleEdit, "lng_SetF", "lng_SetF_txtTitleEdit"},
        {Lng::lng_Global_StatusWait, "Global", "lng_Global_StatusWait"},
        {Lng::lib_lng_Dlg_Title_Warning, "lib_lng_Dialog", "lib_lng_Dlg_Title_Warning"},
        {Lng::lib_lng_Date_MonthText1, "lib_lng_Date_MonthText", "lib_lng_Date_MonthText1"},
        {Lng::lib_lng_Date_ShortDay7, "lib_lng_Date_ShortDay", "lib_lng_Date_ShortDay7"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(LangVariableInfo(c.id).section, c.section) << c.key;
        EXPECT_STREQ(LangVariableInfo(c.id).key, c.key);
    }
    // Index 380 is the last of the 381 inherited variables.
    EXPECT_EQ(static_cast<int>(Lng::lib_lng_Date_ShortDay7), 380);
    // Counting the added groups from 381: Global 15, lng_SetF 14, MainForm 2, FileOperation 9 and
    // AboutForm 1 end at 421, so the single lib_lng_Update text is 422 and the next lng_SetF text
    // is 423.
    EXPECT_EQ(static_cast<int>(Lng::lib_lng_Update_NoAddress), 422);
    EXPECT_EQ(static_cast<int>(Lng::lng_SetF_txtSizeUnitMB), 423);
    EXPECT_EQ(static_cast<int>(Lng::lng_SetF_lblMassReplaceShare), 454 + 15);
    // With 577 variables, History's 52 end at 551 = 577 - 26. The later Global group of 12 ends at
    // 563 = 577 - 14, and the last lng_SetF group ends at 576.
    EXPECT_EQ(static_cast<int>(Lng::lng_History_FilesAndSize), kLngCount - 26);
    EXPECT_EQ(static_cast<int>(Lng::lng_Global_LoadMore), kLngCount - 14);
    EXPECT_EQ(static_cast<int>(Lng::lng_SetF_txtS3SecretKeyringUnread), kLngCount - 1);
}

TEST(LangKeys, ValueOutsideTheEnumerationGivesEmptyNames) {
    // Count itself, a negative value and a large value all lie outside the variables and must give
    // empty strings rather than null pointers.
    for (Lng bad : {Lng::Count, static_cast<Lng>(-1), static_cast<Lng>(10000)}) {
        EXPECT_STREQ(LangVariableInfo(bad).section, "");
        EXPECT_STREQ(LangVariableInfo(bad).key, "");
    }
}
