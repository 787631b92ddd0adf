// The settings file in every state a user's disk can leave it: corrupt, of the wrong types,
// unwritable, its folder missing or in the way, a lock left by a killed process.
#include "tests/app/AppTestSupport.h"
#include "tests/support/Unprivileged.h"

#include "platform/AfxMessageBox.h"
#include "platform/CRecentFileList.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <functional>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class SettingsFileTest : public GuiTest {
protected:
    QString Folder() const { return m_configDir.path() + "/ostrand application"; }
    QString File() const { return Folder() + "/ostrand.ini"; }

    void WriteRaw(const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(Folder()));
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray ReadRaw() const {
        QFile file(File());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    size_t MessagesSaying(const std::string& words) const {
        size_t n = 0;
        for (const std::string& m : m_messages)
            n += m.find(words) != std::string::npos;
        return n;
    }
};

// Whatever bytes the file holds, the viewer starts with what it can read and the defaults for the
// rest, and leaves a clean file behind at its first write.
TEST_F(SettingsFileTest, ACorruptFileGivesTheDefaultsAndIsReplacedByACleanOne) {
    struct Case {
        QByteArray bytes;
        int width; // what can still be read
    };
    const Case cases[] = {
        {QByteArray("\x00\x01\x02\xff\xfe garbage \x00\n\x7f", 16), 352},
        {QByteArray(4096, '\xff'), 352},
        {"[ostrand application\nwidth=640\n[[[\n=\n==\n\\\n", 640}, // a lenient parse
        {"[ostrand%20application]\nwidth=@Variant(\\0\\0\\0\\x7f\\0\\xff\\xff)\n"
         "height=@ByteArray(\\xff\\xfe)\nframerate=@Variant(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)\n"
         "deltascale=@Rect(1 2 3 4)\nenable444=@Variant(garbage\n",
         352},
        {"[Recent%20File%20List]\nFile1=@Variant(\\0\\0\\0\\v\\0\\x7f\\xff\\xff\\xff)\n"
         "File2=\nFile3=@ByteArray(/a.yuv)\nFile99=/x.yuv\n",
         352},
        {QByteArray("[ostrand%20application]\nwidth=") + QByteArray(1 << 20, '9') + "\n", 352},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.left(40).toStdString());
        WriteRaw(c.bytes);
        ASSERT_TRUE(Start());
        EXPECT_EQ(Doc().m_seq.m_nWidth, c.width);
        EXPECT_EQ(Doc().m_seq.m_nHeight, 288);
        EXPECT_EQ(Doc().m_seq.m_b444, FALSE);
        EXPECT_EQ(Frame().m_dFrameRate, 30.0);
        EXPECT_EQ(Frame().m_nDeltaScale, 1);
        EXPECT_EQ(App().GetRecentFileList()->GetCount(), 0);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_EQ(Stored("width").toInt(), c.width);
        EXPECT_EQ(Stored("height"), "288");
        Exit();
    }
}

TEST_F(SettingsFileTest, ValuesOfTheWrongTypeGiveTheirDefaults) {
    struct Case {
        const char *width, *height, *framerate, *deltascale, *enable444;
        int expectedWidth, expectedHeight;
        double rate;
        int scale;
        BOOL b444;
    };
    const Case cases[] = {
        {"abc", "xyz", "", "many", "yes", 352, 288, 30.0, 1, FALSE},
        {"640.5", "4e2", "fast", "1.5", "1.0", 352, 288, 30.0, 1, FALSE},
        {" 640", "480 ", " 25", " 4", " 1", 352, 288, 25.0, 1, FALSE},
        {"0x280", "99999999999", "inf", "0x10", "-1", 352, 288, 30.0, 1, TRUE},
        {"4294967295", "-0", "1e400", "4294967295", "4294967296", 352, 288, 30.0, -1, FALSE},
        {"640", "480", "2.5e1", "99999999999", "0", 640, 480, 25.0, 1, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " " + c.height + " " + c.framerate);
        Store("width", c.width);
        Store("height", c.height);
        Store("framerate", c.framerate);
        Store("deltascale", c.deltascale);
        Store("enable444", c.enable444);
        ASSERT_TRUE(Start());
        EXPECT_EQ(Doc().m_seq.m_nWidth, c.expectedWidth);
        EXPECT_EQ(Doc().m_seq.m_nHeight, c.expectedHeight);
        EXPECT_EQ(Frame().m_dFrameRate, c.rate);
        EXPECT_EQ(Frame().m_nDeltaScale, c.scale);
        EXPECT_EQ(Doc().m_seq.m_b444, c.b444);
        EXPECT_TRUE(m_messages.empty());
        Exit();
    }
}

// The folder is created with the file at the first write.
TEST_F(SettingsFileTest, AMissingFolderIsCreated) {
    const QString deeper = m_configDir.path() + "/not/there/yet";
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, deeper);
    ASSERT_TRUE(Start({"176", "144", "25"}));
    EXPECT_TRUE(m_messages.empty());
    QSettings stored(deeper + "/ostrand application/ostrand.ini", QSettings::IniFormat);
    EXPECT_EQ(stored.value("ostrand application/width").toString(), "176");
    EXPECT_EQ(stored.value("ostrand application/framerate").toString(), "25.000000");
}

// A file that cannot be written keeps what it holds; the viewer runs with those values and says
// once that changes will not be kept.
TEST_F(SettingsFileTest, AnUnwritableFileIsKeptAndReportedOnce) {
    const QByteArray stored = "[ostrand%20application]\nwidth=640\nheight=480\nframerate=25\n"
                              "[Recent%20File%20List]\nFile1=/videos/a.yuv\n";
    enum Blocker { fileReadOnly, folderReadOnly };
    for (const Blocker blocker : {fileReadOnly, folderReadOnly}) {
        SCOPED_TRACE(blocker == fileReadOnly ? "file 0444" : "folder 0555");
        WriteRaw(stored);
        ASSERT_EQ(::chmod(QFile::encodeName(m_configDir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(File()).constData(), 0444), 0);
        if (blocker == folderReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(File()).constData(), 0666), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0555), 0);
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0777), 0);
        }
        {
            UnprivilegedScope asUser;
            ASSERT_TRUE(Start({"176", "144", "30"}));
            EXPECT_EQ(Doc().m_seq.m_nWidth, 176);
            EXPECT_EQ(Frame().m_dFrameRate, 30.0);
            EXPECT_EQ(App().GetRecentFileList()->GetCount(), 1);
            EXPECT_FALSE(App().WriteProfileInt("ostrand application", "deltascale", 4));
            Exit(); // writes the recent-file list: fails again, silently
        }
        EXPECT_EQ(MessagesSaying("cannot be saved"), 1u);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find(File().toStdString()), std::string::npos) << m_messages[0];
        EXPECT_EQ(ReadRaw(), stored);
        EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"ostrand.ini"});
        ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(File()).constData(), 0644), 0);
        m_messages.clear();
    }
}

// A save that fails is reported once the lock on the settings folder is let go: another viewer's
// save goes on while the message waits for an answer, however long that takes.
TEST_F(SettingsFileTest, AFailedSaveIsReportedWithTheFolderUnlocked) {
    WriteRaw("[ostrand%20application]\nwidth=640\nheight=480\n");
    ASSERT_EQ(::chmod(QFile::encodeName(m_configDir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0555), 0);
    std::vector<bool> folderFree; // at each message, whether another save could lock the folder
    SetMessageBoxHandler([&](const std::string&, unsigned) {
        const int fd =
            ::open(QFile::encodeName(Folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folderFree.push_back(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
        if (fd >= 0) ::close(fd);
        return IDOK;
    });
    {
        UnprivilegedScope asUser;
        ASSERT_TRUE(Start({"176", "144", "30"}));
        EXPECT_FALSE(App().WriteProfileInt("ostrand application", "deltascale", 4));
        Exit();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0755), 0);
    EXPECT_EQ(folderFree, std::vector<bool>{true});
}

struct EntryState {
    mode_t type = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::string linkTarget;
    bool operator==(const EntryState&) const = default;
};

EntryState StateOf(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return {};
    EntryState state{st.st_mode & S_IFMT, st.st_ino, st.st_size, {}};
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        if (n > 0) state.linkTarget.assign(target, size_t(n));
    }
    return state;
}

void MakeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// `ln -s /dev/null ostrand.ini` and its kin: the settings name leads to no regular file. Nothing
// is ever opened, written or replaced through it (a named pipe would block start-up for ever); the
// viewer runs on the values of this run, in memory, and says so once. The stand-ins live in the
// test's own folder.
TEST_F(SettingsFileTest, ANameThatLeadsToNoRegularFileIsNeverWrittenThrough) {
    const QString elsewhere = m_configDir.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::mkfifo(QFile::encodeName(elsewhere + "/fifo").constData(), 0600), 0);
    MakeSocket(elsewhere + "/socket");
    const struct {
        const char* what;
        std::function<void(const QString& file)> make;
    } cases[] = {
        {"a named pipe",
         [](const QString& f) { ::mkfifo(QFile::encodeName(f).constData(), 0600); }},
        {"a link to a named pipe", [&](const QString& f) { QFile::link(elsewhere + "/fifo", f); }},
        {"a link to a socket", [&](const QString& f) { QFile::link(elsewhere + "/socket", f); }},
        {"a link to a folder", [&](const QString& f) { QFile::link(elsewhere, f); }},
        {"a dangling link", [&](const QString& f) { QFile::link(elsewhere + "/none.ini", f); }},
        {"a looping link", [](const QString& f) { QFile::link(f, f); }},
    };
    const std::string expected = "The settings file " + File().toStdString() +
                                 " is not a regular file; settings will not be saved.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(Folder()));
        c.make(File());
        const EntryState before = StateOf(File());
        ASSERT_NE(before.type, 0u);
        const QStringList listed = QDir(Folder()).entryList(QDir::AllEntries | QDir::System |
                                                            QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_TRUE(Start({"176", "144", "25"}));
        ASSERT_EQ(m_messages, std::vector<std::string>{expected});
        EXPECT_EQ(Doc().m_seq.m_nWidth, 176);
        EXPECT_EQ(Frame().m_dFrameRate, 25.0);
        // The values work for this run.
        App().WriteProfileInt("ostrand application", "deltascale", 4);
        EXPECT_EQ(App().GetProfileInt("ostrand application", "deltascale", 1), 4);
        EXPECT_EQ(App().GetProfileInt("ostrand application", "width", 0), 176);
        App().AddToRecentFileList("/videos/a.yuv");
        Exit(); // writes the recent-file list, into memory
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(StateOf(File()), before);
        EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                           QDir::NoDotAndDotDot),
                  listed);
        EXPECT_EQ(StateOf(elsewhere + "/fifo").type, mode_t(S_IFIFO));
        EXPECT_EQ(StateOf(elsewhere + "/socket").type, mode_t(S_IFSOCK));
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                            QDir::NoDotAndDotDot),
                  (QStringList{"fifo", "socket"}));
        ASSERT_TRUE(QFile::remove(File()));
        m_messages.clear();
    }
}

// A link to a regular file is the usual way to keep settings elsewhere: the target is written
// (a new file renamed over it, in its own folder) and the link stays.
TEST_F(SettingsFileTest, ALinkToARegularFileHasItsTargetWritten) {
    const QString elsewhere = m_configDir.path() + "/dotfiles";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(Folder()));
    {
        QFile target(elsewhere + "/ostrand.ini");
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("[ostrand%20application]\nframerate=12.5\n");
    }
    ASSERT_TRUE(QFile::link("../dotfiles/ostrand.ini", File()));
    const EntryState link = StateOf(File());
    ASSERT_TRUE(Start({"176", "144"}));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Frame().m_dFrameRate, 12.5);
    Exit();
    EXPECT_EQ(StateOf(File()), link);
    QSettings stored(elsewhere + "/ostrand.ini", QSettings::IniFormat);
    EXPECT_EQ(stored.value("ostrand application/width").toString(), "176");
    EXPECT_EQ(stored.value("ostrand application/framerate").toString(), "12.5");
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{"ostrand.ini"});
}

// A huge sparse file would be read whole into memory: it is left unread and unchanged, and said so.
TEST_F(SettingsFileTest, AHugeFileIsLeftUnreadAndUnchanged) {
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const int fd =
        ::open(QFile::encodeName(File()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    const EntryState before = StateOf(File());
    ASSERT_TRUE(Start({"176", "144"}));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("is larger than 4 MiB"), std::string::npos) << m_messages[0];
    EXPECT_NE(m_messages[0].find(File().toStdString()), std::string::npos) << m_messages[0];
    EXPECT_EQ(Doc().m_seq.m_nWidth, 176);
    Exit();
    EXPECT_EQ(StateOf(File()), before);
    EXPECT_EQ(m_messages.size(), 1u);
}

// A file where the settings folder belongs stops every write, even root's.
TEST_F(SettingsFileTest, AFileWhereTheFolderBelongsIsReportedOnce) {
    QFile blocker(Folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(Start({"176", "144", "25"}));
    EXPECT_EQ(Doc().m_seq.m_nWidth, 176);
    EXPECT_EQ(Frame().m_dFrameRate, 25.0);
    Exit();
    EXPECT_EQ(MessagesSaying("cannot be saved"), 1u);
    EXPECT_EQ(m_messages.size(), 1u);

    // Once the way is clear the next run writes again, without a message.
    ASSERT_TRUE(QFile::remove(Folder()));
    m_messages.clear();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Stored("width"), "352"); // the earlier run could keep nothing
}

// A process killed while taking the settings lock leaves it empty; the next write must not wait
// for Qt to call it stale half a minute later.
TEST_F(SettingsFileTest, AnAbandonedLockDoesNotStallTheNextWrite) {
    WriteRaw("[ostrand%20application]\nwidth=640\n");
    for (const char* leftover : {"/ostrand.ini.lock", "/ostrand.ini.lock.rmlock"}) {
        QFile lock(Folder() + leftover);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    }
    auto write = std::async(std::launch::async, [] {
        CWinApp app("ostrand");
        app.SetRegistryKey("ostrand application");
        return app.WriteProfileInt("ostrand application", "height", 480);
    });
    ASSERT_EQ(write.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the write waited for an abandoned lock";
    EXPECT_TRUE(write.get());
    EXPECT_EQ(Stored("width"), "640");
    EXPECT_EQ(Stored("height"), "480");
}

// Another viewer's save that leaves the file's size and modification time as they were after this
// viewer's own save (values of the same length changed within the clock's granularity; here the
// times are set back) is still seen: a save reads what the file holds now, whether that viewer
// renamed a new file over it or rewrote it in place.
TEST_F(SettingsFileTest, AnotherViewersSaveOfTheSameSizeAndTimeIsKept) {
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "renamed over" : "rewritten in place");
        QFile::remove(File());
        CWinApp app("ostrand");
        app.SetRegistryKey("ostrand application");
        {
            SettingsChange change(&app);
            app.WriteProfileInt("ostrand application", "width", 352);
            app.WriteProfileInt("ostrand application", "height", 288);
        }
        struct stat mine {};
        ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &mine), 0);

        QByteArray theirs = ReadRaw();
        ASSERT_TRUE(theirs.contains("height=288")) << theirs.data();
        theirs.replace("height=288", "height=480");
        if (renamed) {
            const QString next = File() + ".theirs";
            QFile file(next);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(theirs);
            file.close();
            ASSERT_EQ(::rename(QFile::encodeName(next).constData(),
                               QFile::encodeName(File()).constData()),
                      0);
        } else {
            WriteRaw(theirs);
        }
        const struct timespec times[2] = {mine.st_atim, mine.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(File()).constData(), times, 0), 0);

        EXPECT_TRUE(app.WriteProfileInt("ostrand application", "width", 354));
        EXPECT_EQ(Stored("height"), "480"); // theirs
        EXPECT_EQ(Stored("width"), "354");  // mine
        EXPECT_EQ(app.GetProfileInt("ostrand application", "height", 0), 480);
    }
}

} // namespace
