// The program's switches as a user meets them: --help and --version answer and end without a
// window, an unknown switch is named once on standard error, and no word reaches Qt.
#include "tests/support/TempDir.h"
#include "window/CommandTable.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

class ProgramSwitchesTest : public ::testing::Test {
protected:
    // The viewer's environment: settings in a folder of the test's own; `platform` for Qt.
    QProcessEnvironment Environment(const QString& platform) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_dir.File("config")));
        env.insert("QT_QPA_PLATFORM", platform);
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }
    // Runs the viewer to its end, on a platform that could show no window at all.
    RunResult RunToEnd(const QStringList& words) const {
        QProcess viewer;
        viewer.setProcessEnvironment(Environment("xcb"));
        viewer.start(OSTRAND_BINARY, words);
        RunResult run;
        if (!viewer.waitForFinished(60000)) {
            viewer.kill();
            viewer.waitForFinished();
            return run;
        }
        run.exitCode = viewer.exitStatus() == QProcess::NormalExit ? viewer.exitCode() : -1;
        run.out = viewer.readAllStandardOutput().toStdString();
        run.err = viewer.readAllStandardError().toStdString();
        return run;
    }
    std::string SettingsFile() const {
        return m_dir.File("config/ostrand application/ostrand.ini");
    }

    TempDir m_dir;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ProgramSwitchesTest, HelpPrintsTheUsageAndEndsWithoutAWindow) {
    for (const QStringList& words :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"176", "144", "--help", "a.yuv"}}) {
        SCOPED_TRACE(words.join(' ').toStdString());
        const RunResult run = RunToEnd(words);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        for (const char* part :
             {"ostrand [switches]\n", "ostrand [switches] <filename>\n",
              "ostrand [switches] <width> <height> [<framerate>]\n",
              "ostrand [switches] <width> <height> <framerate> <file1> [<file2>]\n",
              "--format=NAME", "--colour=NAME", "-h, --help", "--version", "QT_QPA_PLATFORM"})
            EXPECT_TRUE(Contains(run.out, part)) << part << "\n" << run.out;
        EXPECT_TRUE(Contains(run.out, "Settings are kept in " + SettingsFile() + "\n")) << run.out;
        // Every key of the command table, with the item it works, in a column of its own.
        for (const CommandRow& row : GetCommandTable()) {
            if (row.kind != RowKind::Command || row.key.kind == KeyKind::None) continue;
            EXPECT_TRUE(Contains(run.out, std::string("\n  ") + row.key.text + " "))
                << row.key.text;
        }
        // QRegularExpression rather than std::regex, whose inlined code trips GCC 12's
        // maybe-uninitialized warning under the sanitizers.
        const QString out = QString::fromStdString(run.out);
        EXPECT_TRUE(out.contains(QRegularExpression("\n  Space +Play\n"))) << run.out;
        EXPECT_TRUE(out.contains(QRegularExpression("\n  Ctrl\\+O +Open\n"))) << run.out;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(SettingsFile())));
    }
}

TEST_F(ProgramSwitchesTest, VersionPrintsTheNameAndVersionAndEnds) {
    for (const QStringList& words : {QStringList{"--version"}, QStringList{"a.yuv", "--version"}}) {
        const RunResult run = RunToEnd(words);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "ostrand " OSTRAND_VERSION "\n");
        EXPECT_EQ(run.err, "");
    }
}

// An unknown colour name is an error on standard error that lists the names; no window opens.
TEST_F(ProgramSwitchesTest, AnUnknownColourIsAnErrorListingTheColours) {
    for (const QStringList& words :
         {QStringList{"--colour=bt709-limited"}, QStringList{"176", "144", "--colour=", "a.yuv"}}) {
        SCOPED_TRACE(words.join(' ').toStdString());
        const RunResult run = RunToEnd(words);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        const std::string name = words.filter("--colour=").first().mid(9).toStdString();
        EXPECT_EQ(run.err, "ostrand: unknown colour '" + name +
                               "'. Known colours: builtin, bt601, bt601-full, bt709, bt709-full, "
                               "bt2020, bt2020-full.\n");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(SettingsFile())));
    }
}

// Qt sees none of the words: "-style" takes no argument away, so the size, the rate and the
// file are read from their places; each unknown switch is named once on standard error.
TEST_F(ProgramSwitchesTest, QtGetsNoWordAndUnknownSwitchesAreNamedOnce) {
    const std::string clip = m_dir.Write("a.yuv", std::vector<uint8_t>(38016, 128));
    const std::string report = m_dir.File("state.txt");
    QProcess viewer;
    QProcessEnvironment env = Environment("offscreen");
    env.insert("OSTRAND_TEST_STATE_FILE", QString::fromStdString(report));
    viewer.setProcessEnvironment(env);
    viewer.setWorkingDirectory(QString::fromStdString(m_dir.Path().string()));
    viewer.start(OSTRAND_BINARY, {"-style", "176", "-reverse", "144", "25", "--fast", "a.yuv"});
    ASSERT_TRUE(viewer.waitForStarted(60000));
    bool opened = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!opened && viewer.state() == QProcess::Running &&
           std::chrono::steady_clock::now() < deadline) {
        QFile state(QString::fromStdString(report));
        opened = state.open(QIODevice::ReadOnly) && state.readAll().contains("title\ta.yuv\n");
        if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    viewer.kill();
    viewer.waitForFinished(60000);
    EXPECT_TRUE(opened) << "a.yuv was not opened";
    // The offscreen platform adds notes of its own; the viewer's lines start with its name.
    std::string warnings;
    for (const QByteArray& line : viewer.readAllStandardError().split('\n'))
        if (line.startsWith("ostrand: ")) warnings += line.toStdString() + "\n";
    EXPECT_EQ(warnings, "ostrand: unknown switch \"-style\" skipped\n"
                        "ostrand: unknown switch \"-reverse\" skipped\n"
                        "ostrand: unknown switch \"--fast\" skipped\n");
    QSettings settings(QString::fromStdString(SettingsFile()), QSettings::IniFormat);
    settings.beginGroup("ostrand application");
    EXPECT_EQ(settings.value("width").toString(), "176");
    EXPECT_EQ(settings.value("height").toString(), "144");
    EXPECT_EQ(settings.value("framerate").toString(), "25.000000");
}

} // namespace
