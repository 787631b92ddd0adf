// The ostrand program: a viewer for raw YUV video files.
#include "app/HighDpi.h"
#include "app/OstrandApp.h"
#include "app/TestStateReport.h"
#include "resources/Strings.h"

#include <QApplication>
#include <QIcon>

namespace {

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/ostrand-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    const double fontScale = TurnOffWindowScaling();
    // Qt takes its own options (-platform, -display, ...) out of argv before the viewer sees it.
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    // Window managers find the icon and the name of ostrand.desktop by this name.
    QApplication::setDesktopFileName(QStringLiteral("ostrand"));
    // Every window and dialog without an icon of its own shows this one.
    QApplication::setWindowIcon(ApplicationIcon());
    ScaleApplicationFont(fontScale);
    CTestStateReport::StartIfAsked(&qtApp);

    COstrandApp app;
    app.SetCommandLine(argc, argv);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
