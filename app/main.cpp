// The ostrand program: a viewer for raw YUV video files.
#include "app/HighDpi.h"
#include "app/OstrandApp.h"
#include "app/TerminationSignals.h"
#include "app/TestStateReport.h"
#include "app/Usage.h"
#include "platform/ShmViewport.h"
#include "resources/Strings.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace {

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/ostrand-%1.png").arg(size), QSize(size, size));
    return icon;
}

// --help and --version answer without a window, as does a switch that cannot be used; other
// switches are named once as skipped. Returns true when the program has answered and ends here,
// with `code` its exit status.
bool AnswerSwitches(int argc, const char* const* argv, int* code) {
    COstrandCommandLineInfo words;
    ParseCommandLine(argc, argv, words);
    *code = 0;
    if (!words.m_strError.empty()) {
        std::fprintf(stderr, "%s\n", words.m_strError.c_str());
        *code = 2;
        return true;
    }
    if (words.m_bShowHelp) {
        const std::string settings = CWinApp::ProfileFileNameFor(kRegistryKey, kAppTitle);
        std::fputs(UsageText(settings).c_str(), stdout);
        return true;
    }
    if (words.m_bShowVersion) {
        std::fputs(VersionText().c_str(), stdout);
        return true;
    }
    for (const std::string& word : words.m_unknownSwitches)
        std::fprintf(stderr, "ostrand: unknown switch \"%s\" skipped\n", word.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (int code = 0; AnswerSwitches(argc, argv, &code)) return std::fflush(stdout) == 0 ? code : 1;
    const double fontScale = TurnOffWindowScaling();
    CShmViewport::KeepToolkitOffSharedMemory();
    // The command line is the viewer's alone: Qt gets the program's name only, so none of the
    // user's words is taken for one of Qt's options (-style, -reverse, ...). Qt's own settings
    // come from its environment variables.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qtApp(qtArgc, qtArgv);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    // Window managers find the icon and the name of ostrand.desktop by this name.
    QApplication::setDesktopFileName(QStringLiteral("ostrand"));
    // Every window and dialog without an icon of its own shows this one.
    QApplication::setWindowIcon(ApplicationIcon());
    ScaleApplicationFont(fontScale);
    CTestStateReport::StartIfAsked(&qtApp);

    COstrandApp app;
    // Quit's own way out: playback stopped, files closed, settings and recent files kept.
    QuitOnTerminationSignals(&qtApp, [&app] {
        if (app.m_pMainWnd)
            app.OnAppExit();
        else
            QApplication::quit();
    });
    app.SetCommandLine(argc, argv);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
