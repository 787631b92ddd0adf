// The persisted settings at start-up: what is read, what is validated, what is written.
#include "tests/app/AppTestSupport.h"

#include <clocale>
#include <cmath>

namespace {

using SettingsTest = GuiTest;

TEST_F(SettingsTest, FirstRunWritesOnlyTheFrameSize) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(StoredGroups(), QStringList{kSection});
    EXPECT_EQ(StoredKeys(), (QStringList{"height", "width"}));
    EXPECT_EQ(Stored("width"), "352");
    EXPECT_EQ(Stored("height"), "288");
    EXPECT_TRUE(m_messages.empty());

    Exit(); // an empty recent-file list leaves nothing behind either
    EXPECT_EQ(StoredGroups(), QStringList{kSection});
    EXPECT_EQ(StoredKeys(), (QStringList{"height", "width"}));
}

TEST_F(SettingsTest, SizeAndRateFromTheCommandLineAreStored) {
    ASSERT_TRUE(Start({"176", "144", "25"}));
    EXPECT_EQ(Stored("width"), "176");
    EXPECT_EQ(Stored("height"), "144");
    EXPECT_EQ(Stored("framerate"), "25.000000");
    EXPECT_EQ(Frame().m_dFrameRate, 25.0);
    EXPECT_EQ(Doc().m_seq.m_nWidth, 176);
    EXPECT_EQ(Doc().m_seq.m_nHeight, 144);

    // The size given becomes the next run's default.
    ASSERT_TRUE(Start());
    EXPECT_EQ(Doc().m_seq.m_nWidth, 176);
    EXPECT_EQ(Doc().m_seq.m_nHeight, 144);
    EXPECT_EQ(Frame().m_dFrameRate, 25.0);
}

TEST_F(SettingsTest, CommandLineRates) {
    struct Case {
        const char* word;
        double rate;
        const char* stored;
    };
    const Case cases[] = {
        {"0", 0.0, "0.000000"}, // accepted for this run, refused when read back
        {"29.97", 29.97, "29.970000"},
        {"nan", 30.0, "30.000000"},
        {"12abc", 12.0, "12.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ASSERT_TRUE(Start({"352", "288", c.word}));
        EXPECT_EQ(Frame().m_dFrameRate, c.rate);
        EXPECT_EQ(Stored("framerate"), c.stored);
    }
}

// A rate above 500 would be stored and then replaced by 30 at the next start: the command line is
// refused with a message, and nothing of it is used or stored.
TEST_F(SettingsTest, ARateAboveTheLargestIsRefusedAndNotStored) {
    Store("framerate", "25.000000");
    ASSERT_TRUE(Start({"176", "144", "600"}));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("\"600\" is above the largest frame rate, 500"), std::string::npos)
        << m_messages[0];
    EXPECT_EQ(Frame().m_dFrameRate, 25.0);
    EXPECT_EQ(Stored("framerate"), "25.000000");
    EXPECT_EQ(Doc().m_seq.m_nWidth, 352); // nor the size given with it
}

// "-5" is a switch, so only two words count: the stored rate stays and nothing is written.
TEST_F(SettingsTest, ANegativeRateIsASwitch) {
    ASSERT_TRUE(Start({"352", "288", "-5"}));
    EXPECT_EQ(App().m_cmdInfo.m_nParamCount, 2);
    EXPECT_EQ(Frame().m_dFrameRate, 30.0);
    EXPECT_FALSE(IsStored("framerate"));
}

TEST_F(SettingsTest, StoredFrameRate) {
    struct Case {
        const char* stored; // null: no value
        double rate;
    };
    // The frame-rate dialog's range, 0 to 500: a rate of 0 chosen there is kept (it used to come
    // back as 30).
    const Case cases[] = {
        {nullptr, 30.0},      {"", 30.0},         {"0", 0.0},           {"0.000000", 0.0},
        {"-5", 30.0},         {"abc", 30.0},      {"500", 500.0},       {"500.5", 30.0},
        {"600.000000", 30.0}, {"12abc", 12.0},    {"25.000000", 25.0},  {"nan", 30.0},
        {"-0", 0.0},          {"  29.97", 29.97}, {"500.000001", 30.0}, {"-0.5", 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        if (c.stored)
            Store("framerate", c.stored);
        else
            Forget("framerate");
        ASSERT_TRUE(Start());
        EXPECT_EQ(Frame().m_dFrameRate, c.rate);
        // A refused value stays as it was until a rate is next written.
        if (c.stored) {
            EXPECT_EQ(Stored("framerate"), c.stored);
        } else {
            EXPECT_FALSE(IsStored("framerate"));
        }
    }
}

TEST_F(SettingsTest, StoredDeltaScale) {
    struct Case {
        const char* stored;
        int scale, shift;
    };
    const Case cases[] = {
        {nullptr, 1, 0}, {"3", 3, 1}, {"0", 0, 0}, {"-4", -4, 0}, {"128", 128, 7}, {"x", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        if (c.stored)
            Store("deltascale", c.stored);
        else
            Forget("deltascale");
        ASSERT_TRUE(Start());
        EXPECT_EQ(Frame().m_nDeltaScale, c.scale);
        EXPECT_EQ(Frame().m_nDeltaShift, c.shift);
    }
    EXPECT_EQ(Stored("deltascale"), "x"); // read, never written at start-up
}

TEST_F(SettingsTest, StoredFrameSize) {
    struct Case {
        const char *width, *height;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"640", "480", 640, 480}, {"0", "200", 352, 288},   {"-3", "100", 352, 288},
        {"100", "0", 352, 288},   {"abc", "144", 352, 144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height);
        Store("width", c.width);
        Store("height", c.height);
        ASSERT_TRUE(Start());
        EXPECT_EQ(Doc().m_seq.m_nWidth, c.expectedWidth);
        EXPECT_EQ(Doc().m_seq.m_nHeight, c.expectedHeight);
        // The size in effect is written back at once.
        EXPECT_EQ(Stored("width").toInt(), c.expectedWidth);
        EXPECT_EQ(Stored("height").toInt(), c.expectedHeight);
    }
}

TEST_F(SettingsTest, StoredChromaFormat) {
    struct Case {
        const char* stored;
        BOOL b444;
    };
    const Case cases[] = {{nullptr, FALSE}, {"0", FALSE}, {"1", TRUE}, {"7", TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        if (c.stored)
            Store("enable444", c.stored);
        else
            Forget("enable444");
        ASSERT_TRUE(Start({"176", "144"}));
        EXPECT_EQ(Doc().m_seq.m_b444, c.b444);
        // The first frame size already has full-size chroma planes.
        EXPECT_EQ(Doc().m_seq.m_nFrameBytes, c.b444 ? 3 * 176 * 144 : 3 * 176 * 144 / 2);
    }
}

// Numbers are text in the C locale, whatever the user's locale writes for a decimal point.
TEST_F(SettingsTest, NumbersIgnoreTheUsersLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    ASSERT_TRUE(Start({"352", "288", "12.5"}));
    EXPECT_EQ(Stored("framerate"), "12.500000");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().m_dFrameRate, 12.5);
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
