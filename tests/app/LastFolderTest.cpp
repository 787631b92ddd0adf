// The open dialogs (Open and Dual Open) start in the folder of the file last chosen in either,
// also in a later run: the folder is kept as "lastfolder" beside the viewer's other settings.
#include "tests/app/AppTestSupport.h"
#include "tests/support/TempDir.h"

#include "platform/CFileDialog.h"
#include "resources/Resource.h"

#include <filesystem>

namespace {

class LastFolderTest : public GuiTest {
protected:
    // A one-frame 176x144 clip in `folder` below the test's own folder.
    std::string Clip(const std::string& folder) const {
        std::filesystem::create_directories(m_files.Path() / folder);
        return m_files.Write(folder + "/clip.yuv", std::vector<uint8_t>(38016, 128));
    }
    // Runs command nID with its dialog answering `chosen`; returns the folder it started in.
    std::string ChooseWith(UINT nID, std::optional<std::string> chosen) {
        std::string startedIn = "(not shown)";
        CFileDialog::SetFolderHandlerForTesting([&](const std::string& folder) {
            startedIn = folder;
            return chosen;
        });
        Frame().OnCommand(nID);
        return startedIn;
    }

    TempDir m_files;
};

TEST_F(LastFolderTest, TheDialogsStartWhereTheLastFileWasChosenAlsoInTheNextRun) {
    const std::string a = Clip("a"), b = Clip("b");
    ASSERT_TRUE(Start({"176", "144"}));
    EXPECT_EQ(ChooseWith(ID_FILE_OPEN, a), "") << "no folder yet: the current one";
    EXPECT_EQ(Stored("lastfolder").toStdString(), (m_files.Path() / "a").string());
    EXPECT_EQ(ChooseWith(ID_FILE_OPEN, std::nullopt), (m_files.Path() / "a").string());
    EXPECT_EQ(Stored("lastfolder").toStdString(), (m_files.Path() / "a").string())
        << "Cancel keeps it";

    // Dual Open shares the folder, and moves it.
    EXPECT_EQ(ChooseWith(ID_FILE_DUALOPEN, b), (m_files.Path() / "a").string());
    EXPECT_TRUE(Doc().m_seq.m_bDual);
    EXPECT_EQ(Stored("lastfolder").toStdString(), (m_files.Path() / "b").string());

    Exit();
    ASSERT_TRUE(Start({"176", "144"}));
    EXPECT_EQ(ChooseWith(ID_FILE_OPEN, std::nullopt), (m_files.Path() / "b").string());
}

// A remembered folder that has gone since is not offered: the dialog starts in the current one.
TEST_F(LastFolderTest, AFolderThatIsGoneIsNotOffered) {
    Store("lastfolder", QString::fromStdString((m_files.Path() / "gone").string()));
    ASSERT_TRUE(Start({"176", "144"}));
    EXPECT_EQ(ChooseWith(ID_FILE_OPEN, std::nullopt), "");
    Store("lastfolder", QString::fromStdString(Clip("c")));
    Exit();
    ASSERT_TRUE(Start({"176", "144"}));
    EXPECT_EQ(ChooseWith(ID_FILE_OPEN, std::nullopt), "") << "a file is no folder";
}

} // namespace
