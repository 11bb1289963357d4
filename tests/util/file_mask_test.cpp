/*
 * Checks file-name mask matching against one shared table of name, mask and expected answer. The
 * calls tested are MatchesMask and TFileMask::Matches on text, and TFileMask::MatchesNative on raw
 * byte names. The table covers case-insensitive comparison, "?" and "*", bracket sets with ranges
 * and "!" negation, and a "[" that stays literal. It also covers backslash and slash as plain
 * characters, and names beyond ASCII. Native names must give the answer that their text form, made
 * by PathFromNative, gets.
 */
#include "util/file_mask.h"

#include "util/native_path.h"

#include <gtest/gtest.h>

namespace {

// One table row: a name, a mask, and whether the mask must match the whole name.
struct TMaskCase {
    const char* name;
    const char* mask;
    bool expected;
};

// Names and masks are UTF-8 so that non-ASCII cases can sit in the same table.
const TMaskCase kCases[] = {
    // Letter case and extensions.
    {"A.TMP", "*.tmp", true},
    {"b.Tmp", "*.tmp", true},
    {".tmp", "*.tmp", true},
    {"tmp", "*.tmp", false},
    {"file.tmp.bak", "*.tmp", false},
    {"FILE.BAK.old", "*.bak", false},
    {"thumbs.db", "THUMBS.DB", true},
    {"readme", "*.*", false},
    {"doc.~tmp", "*.~*", true},
    {"file~1.doc", "*.~*", false},
    // Folder test names end with the separator: only masks that allow for it match.
    {"x.tmp/", "*.tmp", false},
    {"x.tmp/", "x.tmp/", true},
    {"X.TMP/", "x.tmp*", true},
    {"x.tmp/", "*", true},
    {"cache/", "cache", false},
    // "?" and "*".
    {"a", "?", true},
    {"", "?", false},
    {"ab", "?", false},
    {"", "*", true},
    {"", "", true},
    {"a", "", false},
    {"abc", "a*c", true},
    {"ac", "a*c", true},
    {"ab", "a*c", false},
    {"aXbXc", "a*b*c", true},
    {"abcbc", "*bc", true},
    {"abcb", "*bc", false},
    {"mississippi", "m*iss*ppi", true},
    {"mississippi", "*sip*", true},
    {"mississippi", "*sipx*", false},
    {"abc", "a**c", true},
    {"abc", "?*?", true},
    {"a", "?*?", false},
    // Sets, ranges and negation.
    {"b", "[abc]", true},
    {"d", "[abc]", false},
    {"B", "[abc]", true},
    {"D", "[a-f]", true},
    {"d", "[A-F]", true},
    {"g", "[a-f]", false},
    {"x", "[!a-f]", true},
    {"c", "[!a-f]", false},
    {"C", "[!a-f]", false},
    {"file1.log", "file[0-9].log", true},
    {"filex.log", "file[0-9].log", false},
    {"file12.log", "file[0-9].log", false},
    {"a-b", "a[-]b", true},
    {"a-b", "a[x-]b", true},
    {"q.txt", "[a-cq].txt", true},
    {"d.txt", "[a-cq].txt", false},
    // A "[" that opens no usable set stands for itself.
    {"[x", "[x", true},
    {"ax", "[x", false},
    {"[]", "[]", true},
    {"[!", "[!", true},
    // Backslash and slash are ordinary characters.
    {"a\\b", "a\\b", true},
    {"ab", "a\\b", false},
    {"a/b", "a?b", true},
    // Beyond ASCII.
    {"\xc3\xa9t\xc3\xa9.TXT", "\xc3\x89T\xc3\x89.txt", true},
    {"\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0", "\xd0\xbf\xd0\x90*", true},
    {"\xf0\x9f\x98\x80.txt", "?.txt", true},
    {"\xf0\x9f\x98\x80.txt", "??.txt", false},
};

} // namespace

// Names and masks are decoded from UTF-8 before the call. In the rows beyond ASCII, "?" must
// therefore take one whole character even where that character is several bytes or two UTF-16
// units. Folder names carry their trailing slash into the match.
TEST(FileMask, MatchesTheUsualMaskRulesIgnoringCase) {
    for (const TMaskCase& c : kCases) {
        const QString name = QString::fromUtf8(c.name);
        const QString mask = QString::fromUtf8(c.mask);
        EXPECT_EQ(MatchesMask(name, mask), c.expected) << "name '" << c.name << "' mask '" << c.mask << "'";
    }
}

// MatchesNative gets the table's UTF-8 bytes directly, so for valid UTF-8 its answers must equal
// the text results.
TEST(FileMask, NativeNamesGetTheAnswerTheirTextGets) {
    for (const TMaskCase& c : kCases)
        EXPECT_EQ(TFileMask(QString::fromUtf8(c.mask)).MatchesNative(c.name), c.expected)
            << "name '" << c.name << "' mask '" << c.mask << "'";
    // Bytes that are not UTF-8 each stand for one character, as in the text
    // PathFromNative makes of them; a cut sequence is two such bytes.
    const struct {
        const char* name;
        QString mask;
    } odd[] = {
        {"caf\xe9.txt", QStringLiteral("caf?.txt")},
        {"caf\xe9.txt", QStringLiteral("caf??.txt")},
        {"CAF\xe9.TXT", PathFromNative("caf\xe9*")},
        {"caf\xc3.txt", PathFromNative("caf\xc3.txt")},
        {"caf\xc3.txt", QStringLiteral("caf\u00e9.txt")},
        {"\xe2\x82x", QStringLiteral("??x")},
        {"\xe2\x82x", QStringLiteral("?x")},
        {"\xff\xfe", QStringLiteral("[!a]?")},
    };
    // For the odd byte names, the native answer is checked against Matches on PathFromNative of
    // the same name, not against a fixed value. A disagreement means the byte path and the text
    // path split characters differently.
    for (const auto& c : odd) {
        const TFileMask mask(c.mask);
        EXPECT_EQ(mask.MatchesNative(c.name), mask.Matches(PathFromNative(c.name)))
            << "name '" << c.name << "' mask '" << c.mask.toStdString() << "'";
    }
    EXPECT_TRUE(TFileMask(QStringLiteral("caf?.txt")).MatchesNative("caf\xe9.txt"));
    EXPECT_FALSE(TFileMask(QStringLiteral("caf??.txt")).MatchesNative("caf\xe9.txt"));
    EXPECT_TRUE(TFileMask(QStringLiteral("??x")).MatchesNative("\xe2\x82x"));
}

TEST(FileMask, CompiledMaskGivesTheSameAnswerEveryTime) {
    // The mask is built once, and the same checks run twice, which shows a match leaves nothing
    // behind that changes later answers. "[!x]" refuses "txp". The final "p" cannot absorb a
    // folder name's trailing slash.
    const TFileMask mask(QStringLiteral("*.t[!x]p"));
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(mask.Matches("a.tmp"));
        EXPECT_TRUE(mask.Matches("A.TMP"));
        EXPECT_FALSE(mask.Matches("a.txp"));
        EXPECT_FALSE(mask.Matches("a.tmp/"));
    }
}

TEST(FileMask, LongNameAgainstManyStarsStaysCorrect) {
    // The name is 500 letters 'a' then one 'b', matched against five stars. With "c" at the end no
    // placement of the stars can succeed, so every split must be ruled out without a wrong true.
    const QString name = QString(500, QLatin1Char('a')) + "b";
    EXPECT_TRUE(MatchesMask(name, "*a*a*a*a*b"));
    EXPECT_FALSE(MatchesMask(name, "*a*a*a*a*c"));
}
