/*
 * Checks the text helpers through tables of inputs and expected results. These are SizeToText's
 * binary-unit sizes, TextToInt64's digit-only parsing, BoolToBit's bit text, ClampOrDefault's
 * range check and FillPlaceholders' single pass of substitution.
 */
#include "util/text_format.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

// Units step by 1024 from b to gb and stop at gb, so larger sizes stay in gb. A value that rounds
// up to 1024 stays in its unit rather than moving to the next: 1048575 gives "1024 kb". For
// example, 1034 / 1024 = 1.0098 rounds to 1.01. qint64's maximum divided by 2^30 is just under
// 8589934592, which it rounds to. A negative size stays in bytes.
TEST(SizeToText, UsesBinaryUnitsAndAtMostTwoDecimals) {
    // Expected texts worked out by hand: n / unit, rounded half up to hundredths, trailing zeros dropped.
    const struct {
        qint64 size;
        const char* expected;
    } cases[] = {
        {0, "0 b"},
        {5, "5 b"},
        {1023, "1023 b"},
        {1024, "1 kb"},
        {1029, "1 kb"},        // 1.0049
        {1034, "1.01 kb"},     // 1.0098
        {1126, "1.1 kb"},      // 1.0996
        {1152, "1.13 kb"},     // exactly 1.125: halves round up
        {1536, "1.5 kb"},
        {1048575, "1024 kb"},  // 1023.999
        {1048576, "1 mb"},
        {3495253, "3.33 mb"},
        {1073741823, "1024 mb"},
        {1073741824, "1 gb"},
        {5905580032LL, "5.5 gb"},
        {1099511627776LL, "1024 gb"},
        {std::numeric_limits<qint64>::max(), "8589934592 gb"},
        {-1, "-1 b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeToText(c.size), QString::fromLatin1(c.expected)) << c.size;
}

// The German locale would write a decimal comma and group digits. It is put back before any check
// runs, so the other tests see the previous default.
TEST(SizeToText, IgnoresTheUserLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = SizeToText(1536);
    // 2^40 * 1000 bytes is 1024000 gb, a number long enough for a locale to group its digits.
    const QString large = SizeToText(1099511627776LL * 1000);
    QLocale::setDefault(previous);
    EXPECT_EQ(text, "1.5 kb");
    EXPECT_EQ(large, "1024000 gb");
}

// Every character but the ASCII digits is dropped. A minus before the first digit makes the value
// negative, and any later minus is ignored. Magnitudes beyond qint64's maximum give 0. So does
// -9223372036854775808, though it fits in qint64, because only magnitudes up to the maximum are
// taken.
TEST(TextToInt64, KeepsOnlyDigitsAndALeadingMinus) {
    const struct {
        const char* text;
        qint64 expected;
    } cases[] = {
        {" -1,5 ", -15},
        {"1.5", 15},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"abc", 0},
        {"12abc34", 1234},
        {"1 000", 1000},
        {"+7", 7},
        {"--5", -5},
        {"5-", 5},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775807", -std::numeric_limits<qint64>::max()},
        {"9223372036854775808", 0},
        {"-9223372036854775808", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToInt64(QString::fromLatin1(c.text)), c.expected) << c.text;
    // Only the ASCII digits count.
    EXPECT_EQ(TextToInt64(QString::fromUtf8("\u0663\u0664")), 0);
}

// The bit is the text "1" or "0", not a number.
TEST(BoolToBit, GivesOneOrZero) {
    EXPECT_EQ(BoolToBit(true), "1");
    EXPECT_EQ(BoolToBit(false), "0");
}

// Values from 1 to 99 inclusive pass through unchanged. Anything outside, such as 0, 100 or -5,
// gives the default 30, never the nearer bound.
TEST(ClampOrDefault, ReplacesOnlyValuesOutsideTheRange) {
    const struct {
        int value;
        int expected;
    } cases[] = {{0, 30}, {1, 1}, {50, 50}, {99, 99}, {100, 30}, {-5, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampOrDefault(c.value, 1, 99, 30), c.expected) << c.value;
    // In the qint64 form, a value beyond int's range is compared whole rather than cut to int.
    EXPECT_EQ(ClampOrDefault<qint64>(10000000000LL, 10, 9999, 1900), 1900);
    EXPECT_EQ(ClampOrDefault<qint64>(9999, 10, 9999, 1900), 9999);
}

// Placeholders are filled left to right, one value each, and filled text is never searched again,
// so a value holding "%s" stays as it is. Extra values are ignored, and placeholders beyond the
// last value stay in the text.
TEST(FillPlaceholders, FillsInOrderAndNeverFillsAValueAgain) {
    const struct {
        const char* format;
        QStringList values;
        const char* expected;
    } cases[] = {
        {"Everyday [%s] at %s", {"Mo-We", "08:30"}, "Everyday [Mo-We] at 08:30"},
        // A value that holds the placeholder is taken as it is.
        {"[%s] at %s", {"%s", "08:30"}, "[%s] at 08:30"},
        {"version %s (%s).", {"2.6%s", "05.02.2024"}, "version 2.6%s (05.02.2024)."},
        // A text that lost a placeholder, or has one too many.
        {"no placeholder", {"a", "b"}, "no placeholder"},
        {"%s and %s and %s", {"a", "b"}, "a and b and %s"},
        {"%s%s", {"a", "b"}, "ab"},
        {"", {"a"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillPlaceholders(QString::fromLatin1(c.format), QLatin1StringView("%s"), c.values),
                  QString::fromLatin1(c.expected))
            << c.format;
    // The marker is an argument, so "%d" is filled the same way as "%s".
    EXPECT_EQ(FillPlaceholders("Every %d min.", QLatin1StringView("%d"), {"15"}), "Every 15 min.");
}
