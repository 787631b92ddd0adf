#include "platform/CFileDialog.h"

#include "platform/AfxMessageBox.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

namespace {
CFileDialog::Handler g_handler;
}

void CFileDialog::SetHandlerForTesting(Handler handler) {
    g_handler = std::move(handler);
}

CFileDialog::CFileDialog(BOOL) {}

int CFileDialog::DoModal() {
    std::optional<std::string> chosen;
    if (g_handler) {
        chosen = g_handler();
    } else {
        const QString path =
            QFileDialog::getOpenFileName(QApplication::activeWindow(), QStringLiteral("Open"),
                                         QString(), QStringLiteral("All Files (*)"));
        if (!path.isEmpty()) chosen = QFile::encodeName(path).toStdString();
    }
    if (!chosen) return IDCANCEL;
    m_strPathName = *chosen;
    return IDOK;
}
