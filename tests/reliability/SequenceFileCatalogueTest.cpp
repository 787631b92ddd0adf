// Names that do not lead to a sequence, and names that do in unusual spellings, by every route
// a primary file takes: the command line and the framework's open (File Open, the recent-file
// list and drops all end there).
#include "tests/app/AppTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include "platform/AfxIds.h"
#include "platform/CRecentFileList.h"
#include "platform/CSingleDocTemplate.h"

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Releases an open that blocks on a FIFO by opening it for writing after a generous wait, so a
// fault fails the test instead of hanging it.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string path)
        : m_path(std::move(path)), m_thread([this] { Run(); }) {}
    ~FifoWatchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    bool Fired() const { return m_fired; }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(60), [this] { return m_done; })) return;
        m_fired = true;
        const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

enum class Route { commandLine, frameworkOpen };

class SequenceFileCatalogueTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // An ordinary user must reach the files and the settings.
        ASSERT_EQ(::chmod(m_files.Path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_configDir.path()).constData(), 0777), 0);
    }

    // Opens `path` by `route`, on a fresh start for the command line.
    void OpenBy(Route route, const std::string& path) {
        if (route == Route::commandLine) {
            ASSERT_TRUE(Start({path.c_str()}));
        } else {
            ASSERT_TRUE(Start());
            App().OpenDocumentFile(path);
        }
    }

    void ExpectNothingOpen() {
        EXPECT_EQ(Doc().m_seq.m_pFile, nullptr);
        EXPECT_EQ(Doc().m_seq.m_bReady, FALSE);
        EXPECT_EQ(Doc().m_seq.m_nWidth, 352);
        EXPECT_EQ(Frame().m_strCaption, "ostrand");
        EXPECT_EQ(App().GetRecentFileList()->GetCount(), 0);
    }

    TempDir m_files;
};

const Route kRoutes[] = {Route::commandLine, Route::frameworkOpen};

TEST_F(SequenceFileCatalogueTest, WhatIsNotARegularFileIsRefusedAtOnce) {
    const std::string fifo = m_files.File("pipe.yuv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {m_files.Path().string(), "is a folder, not a regular file"},
        {fifo, "is a named pipe (FIFO), not a regular file"},
        {"/dev/zero", "is a device, not a regular file"},
        {"/dev/null", "is a device, not a regular file"},
        {m_files.File("missing.yuv"), "was not found"},
        {m_files.File("no/such/folder/clip.yuv"), "was not found"},
    };
    for (const Route route : kRoutes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path + (route == Route::commandLine ? " (command line)" : " (open)"));
            m_messages.clear();
            {
                FifoWatchdog watchdog(fifo);
                OpenBy(route, c.path);
                EXPECT_FALSE(watchdog.Fired()) << "the open blocked";
            }
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_NE(m_messages[0].find(c.path), std::string::npos) << m_messages[0];
            EXPECT_NE(m_messages[0].find(c.says), std::string::npos) << m_messages[0];
            ExpectNothingOpen();
            Exit();
        }
    }
}

// Root reads every file; the test runs as an ordinary user for the open.
TEST_F(SequenceFileCatalogueTest, AnUnreadableFileIsRefused) {
    const std::string path = m_files.Write("secret.yuv", std::vector<uint8_t>(38016, 16));
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    for (const Route route : kRoutes) {
        SCOPED_TRACE(route == Route::commandLine ? "command line" : "open");
        m_messages.clear();
        {
            UnprivilegedScope asUser;
            OpenBy(route, path);
            ExpectNothingOpen();
            Exit();
        }
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find("Access to " + path + " was denied"), std::string::npos)
            << m_messages[0];
    }
}

// A file removed after it was chosen (a stale recent-file entry) is refused and leaves the list.
TEST_F(SequenceFileCatalogueTest, ARecentFileThatNoLongerExistsLeavesTheList) {
    const std::string gone = m_files.Write("gone.yuv", std::vector<uint8_t>(38016, 16));
    ASSERT_TRUE(Start({"176", "144"}));
    const std::string other = m_files.Write("other.yuv", std::vector<uint8_t>(38016, 16));
    ASSERT_TRUE(App().OpenDocumentFile(gone));
    ASSERT_TRUE(App().OpenDocumentFile(other));
    ASSERT_EQ(App().GetRecentFileList()->GetCount(), 2);
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    m_messages.clear();
    App().OnOpenRecentFile(ID_FILE_MRU_FILE1 + 1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(gone + " was not found"), std::string::npos) << m_messages[0];
    ASSERT_EQ(App().GetRecentFileList()->GetCount(), 1);
    EXPECT_EQ((*App().GetRecentFileList())[0], other);
}

// Names are bytes to the system and UTF-8 to Qt; both ways they name the same file, and the
// recent-file list keeps them exactly from one run to the next.
TEST_F(SequenceFileCatalogueTest, NamesWithSpacesAndOtherScriptsOpenAndAreRemembered) {
    const std::vector<std::string> names = {"clip with  spaces.yuv", "Grüße – 日本語.yuv",
                                            "a&b [1] %20 #.yuv"};
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(m_files.Write(name, std::vector<uint8_t>(2 * 38016, 100)));
    for (const Route route : kRoutes) {
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            m_messages.clear();
            Store("width", "176");
            Store("height", "144");
            OpenBy(route, path);
            EXPECT_TRUE(m_messages.empty()) << m_messages.front();
            Exit();
        }
    }
    ASSERT_TRUE(Start());
    const CRecentFileList& recent = *App().GetRecentFileList();
    ASSERT_EQ(recent.GetCount(), static_cast<int>(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(recent[static_cast<int>(paths.size() - 1 - i)], paths[i]);
}

} // namespace
