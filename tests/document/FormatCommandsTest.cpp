// The Format submenu, "Enable 4:4:4" beside it, "Size from File Name", and the settings and the
// command-line switch that choose the layout.
#include "tests/app/AppTestSupport.h"

#include "formats/PixelLayout.h"
#include "resources/Resource.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Runs the layout commands, the stored settings and the start-up switch against a started viewer
// and checks that they agree on one layout. The layout in force comes from the document's
// sequence, the check marks from the menu actions once their update handlers have run. Settings
// outlive Exit, so a test can start the viewer again and see what the last run left.
class FormatCommandsTest : public GuiTest {
protected:
    // Format commands are numbered from ID_FORMAT_FIRST in the order of LayoutPresets, so the
    // preset at index 2 has ID_FORMAT_FIRST + 2. An unknown name records a failure and yields 0,
    // but the test runs on.
    static UINT FormatId(const char* name) {
        const auto presets = LayoutPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (std::string(presets[i].name) == name) return ID_FORMAT_FIRST + UINT(i);
        ADD_FAILURE() << name;
        return 0;
    }
    void UpdateAll() {
        for (QMenu* menu : Frame().menuBar()->findChildren<QMenu*>())
            Frame().UpdateMenu(menu);
        Frame().UpdateControlBars();
    }
    // Refreshes the menus first, so callers may read a check mark straight after a command. A
    // command without an action counts as unchecked.
    bool Checked(UINT nID) {
        UpdateAll();
        const QAction* action = Frame().GetCommandAction(nID);
        return action && action->isCheckable() && action->isChecked();
    }
    // The one Format item checked, by name; empty when none or several are.
    std::string CheckedFormat() {
        std::string checked;
        int count = 0;
        for (const LayoutPreset& preset : LayoutPresets())
            if (Checked(FormatId(preset.name))) {
                checked = preset.name;
                ++count;
            }
        // Comparing the result with a name therefore also fails when the item of the previous
        // layout keeps its check mark.
        return count == 1 ? checked : std::string();
    }
    PixelLayout InForce() const { return Doc().m_seq.LayoutInForce(); }

    TempDir m_dir;
};

// Picking a layout reads the same file again from frame 1 with that layout's frame length, and
// stores it; "Enable 4:4:4" is checked exactly for yuv444p and toggles between yuv420p and it.
TEST_F(FormatCommandsTest, AFormatReadsFrameOneAgainAndIsStored) {
    ASSERT_TRUE(Start({"16", "8"}));
    ASSERT_TRUE(
        Doc().OnOpenDocument(m_dir.Write("clip.yuv", std::vector<uint8_t>(16 * 8 * 8, 90))));
    EXPECT_EQ(CheckedFormat(), "yuv420p");

    struct Step {
        UINT command;
        const char* inForce;
        int frameBytes;
        const char* enable444;
    };
    // The order matters: both ID_SEQ_ENABLE444 steps send the same command, and the outcome
    // depends on the layout before it. From yuyv422 it goes to yuv444p, and from there to yuv420p,
    // not back to yuyv422.
    const Step steps[] = {
        {FormatId("yuyv422"), "yuyv422", 16 * 8 * 2, "0"},
        {ID_SEQ_ENABLE444, "yuv444p", 16 * 8 * 3, "1"},
        {ID_SEQ_ENABLE444, "yuv420p", 16 * 8 * 3 / 2, "0"},
        {FormatId("yuv420p10le"), "yuv420p10le", 16 * 8 * 3, "0"},
        {FormatId("yuv444p"), "yuv444p", 16 * 8 * 3, "1"},
        {FormatId("p010le"), "p010le", 16 * 8 * 3, "0"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.inForce);
        // Moved off 1 so that the check below shows that the command itself reset the number.
        Frame().m_nFrameNumber = 3;
        Frame().OnCommand(s.command);
        EXPECT_EQ(NameOfLayout(InForce()), s.inForce);
        EXPECT_EQ(Doc().m_seq.m_nFrameBytes, s.frameBytes);
        // One frame read from the start of the file leaves the position at exactly one frame
        // length.
        EXPECT_EQ(Doc().m_seq.m_pFile->GetPosition(), uint64_t(s.frameBytes));
        EXPECT_EQ(Frame().m_nFrameNumber, 1);
        EXPECT_EQ(CheckedFormat(), s.inForce);
        EXPECT_EQ(Checked(ID_SEQ_ENABLE444), std::string(s.inForce) == "yuv444p");
        EXPECT_EQ(Stored("format").toStdString(), s.inForce);
        EXPECT_EQ(Stored("enable444").toStdString(), s.enable444);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FormatCommandsTest, TheStoredFormatIsInForceAtStartUp) {
    struct Case {
        const char* format;    // null: absent
        const char* enable444; // null: absent
        const char* inForce;
    };
    // A stored flag of "1" wins over any format name here, and "0" turns a stored yuv444p into
    // yuv420p but leaves other formats alone. Names match whatever their case, and an unknown one
    // falls back to yuv420p.
    const Case cases[] = {
        {nullptr, nullptr, "yuv420p"},
        {"nv12", nullptr, "nv12"},
        {"NV21", "0", "nv21"},
        {"nv12", "1", "yuv444p"},
        {"yuv444p", "0", "yuv420p"},
        {"no-such-format", nullptr, "yuv420p"},
        {"yuv422p12le", nullptr, "yuv422p12le"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.format ? c.format : "-") << " " << (c.enable444 ? c.enable444 : "-"));
        // Both keys are set or removed in each round, because the values of the round before are
        // still stored.
        c.format ? Store("format", c.format) : Forget("format");
        c.enable444 ? Store("enable444", c.enable444) : Forget("enable444");
        ASSERT_TRUE(Start({"16", "8"}));
        EXPECT_EQ(NameOfLayout(InForce()), c.inForce);
        EXPECT_EQ(Doc().m_seq.GeometryLayout(), InForce());
        Exit();
    }
}

TEST_F(FormatCommandsTest, TheFormatSwitchSetsTheLayoutAndIsStored) {
    // On its own this flag would start the viewer in yuv444p; the switch has to beat it and reset
    // it to "0".
    Store("enable444", "1");
    ASSERT_TRUE(Start({"--format=nv12", "16", "8"}));
    EXPECT_EQ(NameOfLayout(InForce()), "nv12");
    // The switch is not counted as a parameter, so width and height keep their places.
    EXPECT_EQ(App().m_cmdInfo.m_nParamCount, 2);
    EXPECT_EQ(Stored("format"), "nv12");
    EXPECT_EQ(Stored("enable444"), "0");
    EXPECT_EQ(Doc().m_seq.m_nFrameBytes, 16 * 8 * 3 / 2);
}

TEST_F(FormatCommandsTest, AnUnknownFormatSwitchStopsTheStartWithTheKnownNames) {
    EXPECT_FALSE(Start({"--format=yuv411p", "16", "8"}));
    const std::string& error = App().m_cmdInfo.m_strError;
    EXPECT_NE(error.find("'yuv411p'"), std::string::npos) << error;
    EXPECT_NE(error.find("yuv420p, yuv422p, yuv444p, gray, yv12, nv12"), std::string::npos)
        << error;
    EXPECT_FALSE(IsStored("format"));
}

TEST_F(FormatCommandsTest, SizeFromFileNameIsOnByDefaultAndStored) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Checked(ID_SEQ_SIZEFROMNAME));
    Frame().OnCommand(ID_SEQ_SIZEFROMNAME);
    EXPECT_FALSE(Checked(ID_SEQ_SIZEFROMNAME));
    EXPECT_EQ(Stored("sizefromname"), "0");
    // The second start has to take the "0" from the settings, since the default is on.
    Exit();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Doc().m_sizeFromName);
    Frame().OnCommand(ID_SEQ_SIZEFROMNAME);
    EXPECT_EQ(Stored("sizefromname"), "1");
}

} // namespace
