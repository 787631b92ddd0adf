/*
 * Checks number parsing and formatting against the C library's atoi and atof conventions: leading
 * blanks are skipped, and reading stops at the first character that does not fit. The same
 * functions are then run under a locale with a decimal comma, where their results must not change.
 */
#include "platform/CNumbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>

namespace {

// Values out of range are clamped to INT_MAX or INT_MIN.
TEST(CNumbers, IntegersReadLikeAtoi) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"176", 176},
        {"  42abc", 42},
        {"-7", -7},
        {"+9", 9},
        {"abc", 0},
        {"", 0},
        {"12.9", 12},
        {"0x10", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAtoi(c.text), c.value) << '"' << c.text << '"';
    // The Scan functions tell "no number" apart from zero, which CAtoi cannot: it gives 0 for
    // "abc".
    EXPECT_FALSE(ScanInt("x1"));
    EXPECT_EQ(ScanInt(" 5 frames"), 5);
}

TEST(CNumbers, DecimalsReadLikeAtof) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"29.97", 29.97}, {" 25", 25.0}, {"2.5e1", 25.0}, {"-5", -5.0},
        {"29,97", 29.0},  {"abc", 0.0},  {".5fps", 0.5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAtof(c.text), c.value) << '"' << c.text << '"';
    EXPECT_FALSE(ScanDouble(""));
}

// The user's locale writes decimals with a comma; the viewer's numbers must not follow it.
class CNumbersUnderGermanLocale : public testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because a later setlocale call may overwrite the text returned
        // here.
        m_previous = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (Debian: locales-all)";
        ASSERT_EQ(std::atof("29.97"), 29.0) << "the locale does not use a decimal comma";
    }
    void TearDown() override { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
};

TEST_F(CNumbersUnderGermanLocale, ReadsAndWritesWithAPoint) {
    EXPECT_EQ(CAtof("29.97"), 29.97);
    EXPECT_EQ(ScanDouble("29.97"), 29.97);
    EXPECT_EQ(CAtof("29,97"), 29.0);
    EXPECT_EQ(FormatDouble("%lf", 25.0), "25.000000");
    // The width of 6 counts the point and both decimals, hence one leading zero.
    EXPECT_EQ(FormatDouble("%06.2f", 29.97), "029.97");
    EXPECT_EQ(FormatInt("%04d", 2), "0002");
    EXPECT_EQ(CAtoi("1.234"), 1);
}

TEST(CNumbers, Formatting) {
    EXPECT_EQ(FormatDouble("%lf", 29.97), "29.970000");
    EXPECT_EQ(FormatDouble("%06.2f", 0.0), "000.00");
    EXPECT_EQ(FormatInt("%04d", 12345), "12345");
    // One digit, the point and 300 decimals make 302.
    EXPECT_EQ(FormatDouble("%.300f", 1.0).size(), 302u); // longer than the small buffer
}

} // namespace
