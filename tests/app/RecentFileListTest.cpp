// The recent-file list: order, length, menu texts, and its life in the settings.
#include "tests/app/AppTestSupport.h"

#include "platform/AfxIds.h"
#include "platform/CFileDialog.h"
#include "platform/CRecentFileList.h"

#include <QFile>

#include <fstream>

namespace {

TEST(RecentFileList, NewestFirstWithoutDuplicatesAndAtMostItsSize) {
    CRecentFileList list("Recent File List", "File%d", 3);
    list.Add("/a.yuv");
    list.Add("/b.yuv");
    list.Add("/a.yuv"); // moves up instead of appearing twice
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], "/a.yuv");
    EXPECT_EQ(list[1], "/b.yuv");
    list.Add("/c.yuv");
    list.Add("/d.yuv"); // the oldest falls off
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], "/d.yuv");
    EXPECT_EQ(list[2], "/a.yuv");
    list.Remove(1);
    EXPECT_EQ(list[1], "/a.yuv");
}

TEST(RecentFileList, NamesShortenedToThirtyCharacters) {
    struct Case {
        const char *path, *shown;
    };
    const Case cases[] = {
        {"/videos/foreman.yuv", "/videos/foreman.yuv"},
        {"/home/user/sequences/cif/foreman.yuv", "/.../sequences/cif/foreman.yuv"},
        {"/home/user/sequences/cif/bus_352x288.yuv", "/.../cif/bus_352x288.yuv"},
        {"/home/a_very_long_directory_name/x.yuv", "/.../x.yuv"},
        {"/d/a_file_name_longer_than_thirty_characters.yuv",
         "a_file_name_longer_than_thirty_characters.yuv"},
        {"relative/directories/are/shortened/too.yuv", ".../are/shortened/too.yuv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AbbreviateFileName(c.path, 30), c.shown);
        EXPECT_LE(AbbreviateFileName(c.path, 30).size(),
                  std::max<size_t>(30, std::string(c.shown).size()));
    }
}

TEST(RecentFileList, MenuTextsAreNumbered) {
    CRecentFileList list("Recent File List", "File%d", 10);
    for (int i = 10; i >= 1; --i)
        list.Add("/v/clip" + std::to_string(i) + ".yuv");
    list.Add("/v/rock&roll.yuv");
    EXPECT_EQ(list.GetMenuText(0, "/elsewhere"), "&1 /v/rock&&roll.yuv");
    EXPECT_EQ(list.GetMenuText(1, "/elsewhere"), "&2 /v/clip1.yuv");
    EXPECT_EQ(list.GetMenuText(9, "/elsewhere"), "1&0 /v/clip9.yuv");
    // A file in the current folder shows by its name alone.
    EXPECT_EQ(list.GetMenuText(1, "/v"), "&2 clip1.yuv");
    EXPECT_EQ(list.GetMenuText(1, "/v/"), "&2 clip1.yuv");
}

using RecentFilesTest = GuiTest;

// The list is written the moment it changes, so a viewer that is killed keeps it; the exit writes
// it once more.
TEST_F(RecentFilesTest, LoadedAtStartUpAndSavedAtEveryChange) {
    const QString group = "Recent File List";
    Store("File1", "/v/one.yuv", group);
    Store("File2", "/v/two.yuv", group);
    ASSERT_TRUE(Start());
    const CRecentFileList& list = *App().GetRecentFileList();
    ASSERT_EQ(list.GetSize(), 10);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], "/v/one.yuv");
    EXPECT_EQ(list[1], "/v/two.yuv");
    EXPECT_FALSE(IsStored("File3", group)); // reading the list writes nothing

    App().AddToRecentFileList("/v/3.yuv");
    EXPECT_EQ(Stored("File1", group), "/v/3.yuv");
    EXPECT_EQ(Stored("File3", group), "/v/two.yuv");
    for (int i = 4; i <= 11; ++i)
        App().AddToRecentFileList("/v/" + std::to_string(i) + ".yuv");
    EXPECT_EQ(Stored("File1", group), "/v/11.yuv");
    EXPECT_EQ(Stored("File9", group), "/v/3.yuv");
    EXPECT_EQ(Stored("File10", group), "/v/one.yuv");
    EXPECT_FALSE(IsStored("File11", group));
    Exit();
    EXPECT_EQ(Stored("File1", group), "/v/11.yuv");
    EXPECT_EQ(Stored("File10", group), "/v/one.yuv");
}

TEST_F(RecentFilesTest, AnEntryThatNoLongerOpensLeavesTheList) {
    Store("File1", "/no/such/folder/gone.yuv", "Recent File List");
    ASSERT_TRUE(Start());
    App().OnOpenRecentFile(ID_FILE_MRU_FILE1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("/no/such/folder/gone.yuv"), std::string::npos) << m_messages[0];
    EXPECT_EQ(App().GetRecentFileList()->GetCount(), 0);
    EXPECT_FALSE(IsStored("File1", "Recent File List")); // gone from the file at once
}

TEST_F(RecentFilesTest, FilesOpenedThroughTheFrameworkEnterTheList) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/clip.yuv";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(38016, '\x80'));
    file.close();
    ASSERT_TRUE(Start({"176", "144"}));
    CFileDialog::SetHandlerForTesting([&] { return std::optional(path.toStdString()); });
    Frame().OnCommand(ID_FILE_OPEN);
    const CRecentFileList& list = *App().GetRecentFileList();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0], path.toStdString());
    EXPECT_EQ(Doc().GetPathName(), path.toStdString());
}

// A name that is not UTF-8 (Latin-1 "café.yuv") is kept as its bytes: stored so that it reads
// back exactly, shown readably (U+FFFD for the byte that is no UTF-8) in the caption and the menu,
// and opened again from the list. A UTF-8 name is stored as the text it always was.
TEST_F(RecentFilesTest, NamesThatAreNotUtf8AreKeptExactly) {
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string latin1 = folder + "/caf\xe9.yuv";
    std::ofstream(latin1, std::ios::binary) << std::string(38016, '\x80');
    const QString group = "Recent File List";
    Store("File1", QString::fromUtf8("/v/caf\xc3\xa9.yuv"), group);
    ASSERT_TRUE(Start({"176", "144"}));
    ASSERT_TRUE(App().OpenDocumentFile(latin1));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Frame().windowTitle(), QString::fromUtf8("caf\xef\xbf\xbd.yuv"));
    const CRecentFileList& list = *App().GetRecentFileList();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], latin1);
    EXPECT_EQ(QString::fromStdString(list.GetMenuText(0, folder)),
              QString::fromUtf8("&1 caf\xef\xbf\xbd.yuv"));

    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(
        text.contains("File1=@ByteArray(" + QByteArray::fromStdString(folder) + "/caf\\xe9.yuv)"))
        << text.data();
    EXPECT_TRUE(text.contains("File2=/v/caf\xc3\xa9.yuv")) << text.data();

    Exit();
    ASSERT_TRUE(Start({"176", "144"}));
    ASSERT_EQ(App().GetRecentFileList()->GetCount(), 2);
    EXPECT_EQ((*App().GetRecentFileList())[0], latin1);
    EXPECT_EQ((*App().GetRecentFileList())[1], "/v/caf\xc3\xa9.yuv");
    App().OnOpenRecentFile(ID_FILE_MRU_FILE1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Doc().GetPathName(), latin1);
    EXPECT_EQ((*App().GetRecentFileList())[0], latin1);
}

} // namespace
