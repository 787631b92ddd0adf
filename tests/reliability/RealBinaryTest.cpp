// The viewer program itself, started on names that must never make it wait: it reaches its
// event loop (the message box that reports the refusal) with the name never opened.
#include "tests/support/TempDir.h"
#include "tests/support/ThreadState.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The system call the process's main thread is in, or -1 when it runs or cannot be seen.
long MainThreadSyscall(qint64 pid) {
    return BlockedSyscallOf(static_cast<long>(pid), static_cast<long>(pid));
}

bool IsEventLoopWait(long syscall) {
    return syscall == SYS_poll || syscall == SYS_ppoll || syscall == SYS_epoll_wait ||
           syscall == SYS_epoll_pwait || syscall == SYS_select || syscall == SYS_pselect6;
}

// True when some descriptor of the process refers to `path`.
bool HasOpen(qint64 pid, const std::string& path) {
    std::error_code error;
    const std::string target = std::filesystem::canonical(path, error).string();
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path(), ignored).string() == target) return true;
    }
    return false;
}

class RealBinaryTest : public ::testing::Test {
protected:
    // Starts the viewer with `words` on the offscreen platform and a settings folder of its own;
    // waits until its main thread waits for events. False when it ended first.
    bool StartAndWaitForEvents(QProcess& viewer, const QStringList& words) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", m_config.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        viewer.setProcessEnvironment(environment);
        viewer.start(OSTRAND_BINARY, words);
        if (!viewer.waitForStarted(60000)) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int waitsSeen = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (viewer.state() != QProcess::Running || viewer.waitForFinished(0)) return false;
            // Seen waiting several times in a row: settled in its loop, not passing through.
            waitsSeen = IsEventLoopWait(MainThreadSyscall(viewer.processId())) ? waitsSeen + 1 : 0;
            if (waitsSeen >= 5) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void Stop(QProcess& viewer) {
        viewer.kill();
        viewer.waitForFinished(60000);
    }

    QTemporaryDir m_config;
    TempDir m_files;
};

TEST_F(RealBinaryTest, AFifoOrADeviceOnTheCommandLineIsNeverOpened) {
    const std::string fifo = m_files.File("pipe.yuv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        QProcess viewer;
        for (const QStringList& words :
             {QStringList{QString::fromStdString(path)},
              QStringList{"176", "144", "25", QString::fromStdString(path)}}) {
            ASSERT_TRUE(StartAndWaitForEvents(viewer, words))
                << "the viewer did not reach its event loop: "
                << viewer.readAllStandardError().toStdString();
            EXPECT_FALSE(HasOpen(viewer.processId(), path));
            if (path == fifo) {
                // Nobody reads the FIFO, so a writer cannot open it without waiting.
                const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                EXPECT_EQ(writer, -1);
                EXPECT_EQ(errno, ENXIO);
                if (writer >= 0) ::close(writer);
            }
            Stop(viewer);
        }
    }
}

// Sizes past what the engine can count reach the message, not a crash.
TEST_F(RealBinaryTest, AHugeSizeOnTheCommandLineIsReportedNotFatal) {
    for (const QStringList& words :
         {QStringList{"100000", "100000"}, QStringList{"2147483647", "1", "30"}}) {
        SCOPED_TRACE(words.join(' ').toStdString());
        QProcess viewer;
        ASSERT_TRUE(StartAndWaitForEvents(viewer, words))
            << viewer.readAllStandardError().toStdString();
        Stop(viewer);
    }
}

// Logout, shutdown and kill send SIGTERM or SIGHUP: the viewer ends as Quit ends it, through its
// event loop and its exit steps, rather than being cut off by the signal.
TEST_F(RealBinaryTest, ATerminationSignalEndsTheViewerAsQuitDoes) {
    const std::string clip = m_files.Write("clip.yuv", std::vector<uint8_t>(176 * 144 * 3 / 2, 90));
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess viewer;
        ASSERT_TRUE(
            StartAndWaitForEvents(viewer, {"176", "144", "25", QString::fromStdString(clip)}))
            << viewer.readAllStandardError().toStdString();
        EXPECT_TRUE(HasOpen(viewer.processId(), clip));
        ASSERT_EQ(::kill(static_cast<pid_t>(viewer.processId()), signal), 0);
        ASSERT_TRUE(viewer.waitForFinished(60000));
        EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(viewer.exitCode(), 0) << viewer.readAllStandardError().toStdString();
        QSettings stored(m_config.path() + "/ostrand application/ostrand.ini",
                         QSettings::IniFormat);
        EXPECT_EQ(stored.value("ostrand application/width").toString(), "176");
        EXPECT_EQ(stored.value("ostrand application/framerate").toString(), "25.000000");
    }
}

} // namespace
