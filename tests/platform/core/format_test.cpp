/*
 * Pins down the exact text produced by the number and time formatters, and which strings the two
 * parsers accept. Most tests walk a table of inputs and expected results, and one uses snprintf as
 * the reference instead. The parser tables also require that a failed parse leaves the output
 * argument alone. The fixture at the end switches the process to a comma-decimal locale and
 * repeats samples of these checks, since the results must not depend on the locale.
 */
#include "platform/core/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace tess {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormatTest, N0GroupsAndRoundsHalfToEven) {
    struct Case {
        double value;
        const char* text;
    };
    // Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and 999999.5 rounds up to
    // 1,000,000, gaining a group. A value that rounds to zero loses its minus sign, as -0.4 shows.
    // 1e20 lies beyond the range of a 64-bit integer, so a plain cast would not do.
    const Case table[] = {
        {0, "0"},
        {-0.0, "0"},
        {-0.4, "0"},
        {0.49999999999999994, "0"},  // floor(x + 0.5) would give 1
        {0.5, "0"},
        {1.5, "2"},
        {2.5, "2"},
        {-1.5, "-2"},
        {-2.5, "-2"},
        {3.5, "4"},
        {2.5000001, "3"},
        {999, "999"},
        {1000, "1,000"},
        {1234, "1,234"},
        {-1234567, "-1,234,567"},
        {999999.5, "1,000,000"},
        {2147483648.0, "2,147,483,648"},
        {1e20, "100,000,000,000,000,000,000"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatN0(c.value), c.text);
    }
}

TEST(FormatTest, FixedShowsExactDecimalsWithoutGrouping) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Both 0.125 and 0.375 are exact in binary, so they are true ties: 0.12 and 0.38 each end in
    // the even digit.
    const Case table[] = {
        {45.6, 2, "45.60"},
        {0, 2, "0.00"},
        {1234.5678, 2, "1234.57"},
        {1.005, 2, "1.00"},  // the double lies just below 1.005
        {0.125, 2, "0.12"},  // an exact tie goes to the even digit
        {0.375, 2, "0.38"},
        {2.5, 0, "2"},
        {-1.5, 0, "-2"},
        {7, -3, "7"},  // negative decimals count as none
        {1e21, 1, "1000000000000000000000.0"},
        {kNaN, 2, "NaN"},
        {-kInf, 2, "-Infinity"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text);
    }
}

TEST(FormatTest, FixedRoundsAsPrintfDoes) {
    // Many of these end in a 5 at a place that gets cut off, where the stored double may lie
    // slightly above or below the written value. With no decimals -0.125 becomes "-0", so here the
    // minus sign stays, unlike in FormatN0.
    const double values[] = {0.005,  0.015,  0.025,  0.045,      1.115, 2.675,
                             10.555, -0.125, 99.995, 123456.785, 1e-7,  3.14159265358979,
                             -45.6,  1e300};
    for (const double value : values) {
        for (const int decimals : {0, 1, 2, 3, 7}) {
            // The longest text is 1e300 with seven decimals: 301 digits, a point, 7 digits and the
            // terminator, 310 bytes in all.
            char expected[512];
            // snprintf follows the locale in force, so this comparison needs one with a decimal
            // point.
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            EXPECT_EQ(FormatFixed(value, decimals), expected) << value << " F" << decimals;
        }
    }
}

TEST(FormatTest, MinSecShowsWholeMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are cut, not rounded: 59.999 stays 00:59. Minutes don't roll over into hours, so
    // 36005 s is 600 minutes and 5 seconds. Negative values and NaN show as 00:00.
    const Case table[] = {
        {75, "01:15"},     {0, "00:00"},    {0.99, "00:00"},  {59.999, "00:59"}, {60, "01:00"},
        {3599.9, "59:59"}, {5999, "99:59"}, {6000, "100:00"}, {36005, "600:05"}, {-5, "00:00"},
        {-0.5, "00:00"},   {kNaN, "00:00"}, {-kInf, "00:00"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatMinSec(c.seconds), c.text);
    }
    // For positive infinity only some text is required, not a particular one.
    EXPECT_FALSE(FormatMinSec(kInf).empty());
}

TEST(FormatTest, ParseIntTakesOnlyAWholeDecimalNumber) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int before the minus applies.
    const Case table[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-42", true, -42},
        {"+7", true, 7},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"+-1", false, 0},
        {"--1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1a", false, 0},
        {"1.0", false, 0},
        {"0x10", false, 0},
        {"1,000", false, 0},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        // A marker that no row parses to, so a write on failure would show.
        int out = 12345;
        EXPECT_EQ(ParseInt(c.text, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : 12345);
    }
}

TEST(FormatTest, ParseFloatTakesOnlyAFiniteDecimalNumber) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // Words such as nan and inf, and hexadecimal input, are refused although strtof would take
    // them. 1e39 is refused because it exceeds the largest float, about 3.4e38.
    const Case table[] = {
        {"1.5", true, 1.5f},      {"-3.25", true, -3.25f},
        {"+2.5", true, 2.5f},     {"0", true, 0.0f},
        {".5", true, 0.5f},       {"1e3", true, 1000.0f},
        {"355.10", true, 355.1f}, {"3.4028235e38", true, 3.4028235e38f},
        {"1e39", false, 0},       {"1,5", false, 0},
        {"", false, 0},           {" 1", false, 0},
        {"1 ", false, 0},         {"1.0f", false, 0},
        {"nan", false, 0},        {"inf", false, 0},
        {"-infinity", false, 0},  {"0x1p3", false, 0},
        {"+-1", false, 0},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        float out = 123.0f;
        EXPECT_EQ(ParseFloat(c.text, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : 123.0f);
    }
}

// Sets a locale whose decimal mark is a comma for the length of a test.
class FormatLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A null name only queries the locale. The result is copied because a later setlocale call
        // may overwrite the returned string.
        saved_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) return;
        }
        // Skipping here keeps the test body from running, but TearDown still does.
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    // The locale belongs to the whole process, so leaving it changed would affect later tests,
    // such as the snprintf comparison.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

    std::string saved_;
};

TEST_F(FormatLocaleTest, CommaDecimalLocaleChangesNothing) {
    char local[32];
    // Proves that the locale really changes C formatting; otherwise the checks below would pass
    // without testing anything.
    std::snprintf(local, sizeof local, "%.1f", 1.5);
    ASSERT_STREQ(local, "1,5") << "the locale in force does not use a decimal comma";

    EXPECT_EQ(FormatN0(1234567.0), "1,234,567");
    EXPECT_EQ(FormatFixed(45.6, 2), "45.60");
    EXPECT_EQ(FormatMinSec(75), "01:15");
    float real = 0;
    EXPECT_TRUE(ParseFloat("1.5", real));
    EXPECT_EQ(real, 1.5f);
    // The comma is refused even where it is the local decimal mark.
    EXPECT_FALSE(ParseFloat("1,5", real));
    int number = 0;
    EXPECT_TRUE(ParseInt("-1234", number));
    EXPECT_EQ(number, -1234);
}

}  // namespace
}  // namespace tess
