// Settings survive a kill at any moment of a write: the file always holds complete settings.
#include "tests/reliability/SettingsWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

constexpr int kKills = 150;

class SettingsDurabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        ASSERT_TRUE(m_copies.isValid());
        m_file = m_config.path() + "/ostrand application/ostrand.ini";
    }

    // Starts the writer on the test's settings folder and waits until it has written one set.
    void StartWriter(QProcess& writer, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", m_config.path());
        writer.setProcessEnvironment(environment);
        writer.start(OSTRAND_SETTINGS_WRITER, arguments);
        ASSERT_TRUE(writer.waitForStarted(60000));
        while (!writer.canReadLine())
            ASSERT_TRUE(writer.waitForReadyRead(60000)) << writer.readAllStandardError().data();
        ASSERT_EQ(writer.readLine().trimmed(), "ready");
    }

    // Which set each entry of the file belongs to, read from a private copy of the file so that
    // no parse of an earlier state is reused. Fails the test when the file does not parse, lacks
    // an entry or holds a value of neither set.
    std::vector<int> SetsInFile() {
        const QString copy = m_copies.path() + "/" + QString::number(m_copyCount++) + ".ini";
        EXPECT_TRUE(QFile::copy(m_file, copy)) << "no settings file after a kill";
        QSettings stored(copy, QSettings::IniFormat);
        const auto entries = WrittenEntries();
        std::vector<int> sets;
        for (size_t i = 0; i < entries.size(); ++i) {
            const QString key = QString::fromStdString(entries[i].section + "/" + entries[i].name);
            const std::string value = stored.value(key).toString().toStdString();
            const int set = value == WrittenValue(0, i) ? 0 : value == WrittenValue(1, i) ? 1 : -1;
            EXPECT_NE(set, -1) << entries[i].name << " holds \"" << value << "\"";
            sets.push_back(set);
        }
        EXPECT_EQ(stored.status(), QSettings::NoError);
        EXPECT_EQ(stored.allKeys().size(), static_cast<qsizetype>(entries.size()));
        QFile::remove(copy);
        return sets;
    }

    QTemporaryDir m_config, m_copies;
    QString m_file;
    int m_copyCount = 0;
};

// The writer stores one value per write, in a fixed order, alternating between two complete
// sets. After a kill the file must hold the state after some whole write: the first entries from
// the set being written, the rest from the set before, and nothing else.
TEST_F(SettingsDurabilityTest, AKillInTheMiddleOfAWriteLeavesTheOldOrTheNewFile) {
    {
        QProcess first;
        StartWriter(first, {"--once"});
        ASSERT_TRUE(first.waitForFinished(60000));
    }
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> microseconds(0, 20000);
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess writer;
        StartWriter(writer);
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        writer.kill(); // SIGKILL: no handler, no clean-up
        ASSERT_TRUE(writer.waitForFinished(60000));

        const std::vector<int> sets = SetsInFile();
        size_t changes = 0;
        for (size_t i = 1; i < sets.size(); ++i)
            changes += sets[i] != sets[i - 1];
        EXPECT_LE(changes, 1u) << "entries from both sets interleave";
        if (HasFailure()) break;
    }
}

} // namespace
