// The ostrand program: a viewer for raw YUV video files.
#include "app/OstrandApp.h"
#include "resources/Strings.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Qt takes its own options (-platform, -display, ...) out of argv before the viewer sees it.
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kAppTitle));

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
