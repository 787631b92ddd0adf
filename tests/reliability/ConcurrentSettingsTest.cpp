// Several viewers on one settings file, changing their sizes and recent files at once: every value
// in the file is one some viewer set, the width and height always the pair one viewer set, the
// recent-file list always one viewer's whole list, and no viewer's value of its own lost to
// another's save. Also with every other viewer setting the file's times back after its saves, so
// that the file's size and time often stay as the viewer that saved before last knew them. The
// viewers are child processes; the file is looked at while they run and after.
#include "tests/reliability/SizeChanger.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Run {
    int instances;
    bool keepTime;
};

void PrintTo(const Run& run, std::ostream* out) {
    *out << run.instances << " viewers" << (run.keepTime ? ", keeping the time" : "");
}

class ConcurrentSettingsTest : public ::testing::TestWithParam<Run> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        ASSERT_TRUE(m_copies.isValid());
        m_file = m_config.path() + "/ostrand application/ostrand.ini";
    }

    std::unique_ptr<QProcess> StartChanger(int instance) {
        auto changer = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", m_config.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        changer->setProcessEnvironment(environment);
        QStringList arguments{QString::number(instance)};
        // Every other viewer: the time it sets back is then the one the viewer before it left,
        // which that viewer knows the file by.
        if (GetParam().keepTime && instance % 2 == 1) arguments << "keep-time";
        changer->start(OSTRAND_SIZE_CHANGER, arguments);
        return changer;
    }

    // Checks one state of the file; `final` when every viewer has ended (the start-up state is
    // then over). Read from a private copy, so that no earlier parse is reused.
    void CheckFile(int instances, bool final) {
        const QString copy = m_copies.path() + "/" + QString::number(m_copyCount++) + ".ini";
        if (!QFile::copy(m_file, copy)) return; // not written yet
        QSettings stored(copy, QSettings::IniFormat);
        const int width = stored.value("ostrand application/width").toInt();
        const int height = stored.value("ostrand application/height").toInt();
        bool someoneSetIt = !final && width == 352 && height == 288; // the start-up size
        for (int i = 0; i < instances; ++i)
            for (int r = 0; r < kChangerRounds; ++r)
                someoneSetIt |= width == SizeOf(i, r) && height == width;
        EXPECT_TRUE(someoneSetIt) << "a size no viewer set: " << width << "x" << height;
        CheckRecentList(stored, instances, final);
        CheckOwnValues(stored, instances, final);
        QFile::remove(copy);
    }

    // The list is the ten (or fewer) latest names of one viewer, newest first.
    void CheckRecentList(QSettings& stored, int instances, bool final) {
        std::vector<std::string> names;
        for (int i = 1; i <= 10; ++i) {
            const QString name =
                stored.value("Recent File List/File" + QString::number(i)).toString();
            if (name.isEmpty()) break;
            names.push_back(name.toStdString());
        }
        if (names.empty() && !final) return;
        bool whole = false;
        for (int i = 0; i < instances && !whole; ++i)
            for (int newest = 0; newest < kChangerRounds; ++newest) {
                std::vector<std::string> expected;
                for (int r = newest; r >= 0 && expected.size() < 10; --r)
                    expected.push_back(RecentNameOf(i, r));
                whole |= names == expected;
            }
        std::string listed;
        for (const std::string& name : names)
            listed += "\n  " + name;
        EXPECT_TRUE(whole) << "not one viewer's whole list:" << listed;
    }

    // Each viewer's value of its own only ever moves on, as the file is looked at while they run:
    // a save that put an older file back would bring back an older round. At the end it is the
    // viewer's last round.
    void CheckOwnValues(QSettings& stored, int instances, bool final) {
        m_rounds.resize(static_cast<size_t>(instances), -1);
        for (int i = 0; i < instances; ++i) {
            const QString key = QString::fromStdString(OwnSectionOf(i)) + "/round";
            const QVariant value = stored.value(key);
            if (final) {
                EXPECT_EQ(value.toString(), QString::number(kChangerRounds - 1))
                    << "instance " << i << "'s last round was lost";
            }
            if (!value.isValid()) {
                EXPECT_EQ(m_rounds[size_t(i)], -1) << "instance " << i << "'s round was lost";
                continue;
            }
            const int round = value.toInt();
            EXPECT_GE(round, m_rounds[size_t(i)]) << "instance " << i << " went back a round";
            m_rounds[size_t(i)] = round;
        }
    }

    QTemporaryDir m_config, m_copies;
    QString m_file;
    int m_copyCount = 0;
    std::vector<int> m_rounds; // each viewer's latest round seen in the file
};

TEST_P(ConcurrentSettingsTest, EveryValueIsOneAViewerSet) {
    const int instances = GetParam().instances;
    std::vector<std::unique_ptr<QProcess>> changers;
    for (int i = 0; i < instances; ++i)
        changers.push_back(StartChanger(i));
    // All have started, read the settings and written their start-up size before any goes on.
    for (auto& changer : changers) {
        ASSERT_TRUE(changer->waitForStarted(60000));
        while (!changer->canReadLine())
            ASSERT_TRUE(changer->waitForReadyRead(60000)) << changer->readAllStandardError().data();
        ASSERT_EQ(changer->readLine().trimmed(), "ready");
    }
    for (auto& changer : changers) {
        changer->write("go\n");
        ASSERT_TRUE(changer->waitForBytesWritten(60000));
    }
    for (auto& changer : changers) {
        // waitForFinished is false for a process that has finished already: the state tells.
        while (changer->state() != QProcess::NotRunning && !HasFailure()) {
            CheckFile(instances, false);
            changer->waitForFinished(5);
        }
        if (changer->state() != QProcess::NotRunning) {
            ASSERT_TRUE(changer->waitForFinished(60000));
        }
        EXPECT_EQ(changer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(changer->exitCode(), 0) << changer->readAllStandardError().data();
    }
    CheckFile(instances, true);
}

INSTANTIATE_TEST_SUITE_P(Viewers, ConcurrentSettingsTest,
                         ::testing::Values(Run{2, false}, Run{8, false}, Run{2, true},
                                           Run{8, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.instances) + "Viewers" +
                                    (info.param.keepTime ? "KeepingTime" : "");
                         });

} // namespace
