// The settings file in every state a user's disk can leave it: corrupt, of the wrong types,
// unwritable, its folder missing or in the way, a lock left by a killed process.
#include "tests/app/AppTestSupport.h"
#include "tests/support/Unprivileged.h"

#include "platform/CRecentFileList.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <future>
#include <sys/stat.h>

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

} // namespace
