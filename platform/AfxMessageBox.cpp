/*
 * Shows a message in a modal box over the active window, unless a handler is installed: then the
 * handler receives the text and type, no box appears, and the handler's result is returned.
 */
#include "platform/AfxMessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MessageBoxHandler g_handler;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    g_handler = std::move(handler);
}

int AfxMessageBox(const std::string& text, unsigned type, unsigned) {
    if (g_handler) return g_handler(text, type);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("ostrand"));
    box.setText(QString::fromStdString(text));
    box.setIcon((type & MB_ICONEXCLAMATION) ? QMessageBox::Warning : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}
