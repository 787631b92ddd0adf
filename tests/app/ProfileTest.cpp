// The settings functions: typed reads over a text file, each write on disk at once.
#include "tests/app/AppTestSupport.h"

#include "platform/CWinApp.h"

#include <QFile>

#include <clocale>

namespace {

// Each test works on its own CWinApp, apart from the viewer's, with its settings file below the
// fixture's m_configDir.
class ProfileTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_profile = std::make_unique<CWinApp>("ostrand");
        // The key names the folder and the constructor's argument the file: "ostrand
        // application/ostrand.ini". Until it is set, writes are refused.
        m_profile->SetRegistryKey("ostrand application");
    }
    void TearDown() override {
        // Released before the base fixture ends, in the reverse order of SetUp.
        m_profile.reset();
        GuiTest::TearDown();
    }
    std::unique_ptr<CWinApp> m_profile;
};

TEST_F(ProfileTest, SettingsLiveInTheUsersConfigFolder) {
    EXPECT_EQ(QString::fromStdString(m_profile->GetProfileFileName()),
              m_configDir.path() + "/ostrand application/ostrand.ini");
}

TEST_F(ProfileTest, EveryWriteReachesTheFileAtOnce) {
    m_profile->WriteProfileInt("ostrand application", "width", 176);
    m_profile->WriteProfileString("ostrand application", "framerate", "25.000000");
    // Read while m_profile still lives, so a write put off until its destruction would fail here.
    QFile file(m_configDir.path() + "/ostrand application/ostrand.ini");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("width=176")) << text.constData();
    EXPECT_TRUE(text.contains("framerate=25.000000")) << text.constData();
}

// A stored value of the wrong type reads as the default, as typed registry values did.
TEST_F(ProfileTest, IntegersReadBackOnlyFromWholeNumbers) {
    struct Case {
        const char* stored;
        int expected;
    };
    // The default 7 is no valid row's result, so a fallback shows. 4294967295 (2^32 - 1) fits 32
    // bits and wraps to -1; 4294967296 needs a 33rd bit and gives 7.
    const Case cases[] = {
        {"352", 352}, {"-5", -5},       {"0", 0}, {"4294967295", -1}, {"abc", 7},
        {"12abc", 7}, {"25.000000", 7}, {"", 7},  {"4294967296", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each round overwrites the same key without going through m_profile, so the read has to
        // pick up the new text.
        Store("value", c.stored);
        EXPECT_EQ(m_profile->GetProfileInt("ostrand application", "value", 7), c.expected);
    }
    EXPECT_EQ(m_profile->GetProfileInt("ostrand application", "missing", 7), 7);
}

TEST_F(ProfileTest, RoundTrips) {
    m_profile->WriteProfileInt("ostrand application", "deltascale", -3);
    EXPECT_EQ(m_profile->GetProfileInt("ostrand application", "deltascale", 1), -3);
    // An integer is kept as its decimal text, so it also reads as a string.
    EXPECT_EQ(m_profile->GetProfileString("ostrand application", "deltascale", ""), "-3");
    // The comma, spaces and brackets must come back unchanged.
    m_profile->WriteProfileString("Recent File List", "File1", "/videos/a, b [*].yuv");
    EXPECT_EQ(m_profile->GetProfileString("Recent File List", "File1", ""), "/videos/a, b [*].yuv");
    EXPECT_EQ(m_profile->GetProfileString("Recent File List", "File2", "none"), "none");
}

TEST_F(ProfileTest, NothingIsStoredBeforeTheKeyIsSet) {
    // A second object without SetRegistryKey, since SetUp has already given m_profile its key.
    CWinApp app("ostrand");
    EXPECT_FALSE(app.WriteProfileInt("ostrand application", "width", 1));
    EXPECT_EQ(app.GetProfileInt("ostrand application", "width", 352), 352);
    EXPECT_EQ(app.GetProfileString("ostrand application", "framerate", "30.0"), "30.0");
    EXPECT_FALSE(IsStored("width"));
}

} // namespace
