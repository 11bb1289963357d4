// Paths compared as Windows file systems compare names: letter case is not
// part of a name, for Latin, accented and Cyrillic letters alike.

#include "os/path_compare.h"

#include <gtest/gtest.h>

TEST(WindowsPathCompare, LetterCaseIsIgnored) {
    EXPECT_TRUE(os::NamesIgnoreCase());
    EXPECT_TRUE(os::SamePath("C:\\x\\Report.txt", "c:\\X\\report.TXT"));
    EXPECT_TRUE(os::SamePath("C:\\Données\\Été", "C:\\DONNÉES\\été"));
    EXPECT_TRUE(os::SamePath("D:\\Отчёт", "D:\\ОТЧЁТ"));
    EXPECT_FALSE(os::SamePath("C:\\x\\report.txt", "C:\\x\\report.txt.bak"));
    EXPECT_FALSE(os::SamePath("C:\\x\\a", "C:\\x\\b"));
}

TEST(WindowsPathCompare, PrefixIgnoresCaseAndNeedsTheWholePrefix) {
    EXPECT_TRUE(os::PathStartsWith("c:\\data\\Sub\\", "C:\\Data\\"));
    EXPECT_TRUE(os::PathStartsWith("E:\\ПАПКА\\файл", "e:\\папка\\"));
    EXPECT_FALSE(os::PathStartsWith("C:\\Data\\", "C:\\Data\\Sub\\"));
    EXPECT_FALSE(os::PathStartsWith("C:\\Database\\", "C:\\Data\\"));
    EXPECT_TRUE(os::PathStartsWith("C:\\x", ""));
}
