/*
 * Runs the modal file-open dialog and keeps the folder of the last choice in the application's
 * settings. DoModal gets the folder from StartFolder, takes a path from the installed handler or
 * else from the real dialog, and then stores the path and remembers its folder. The handler is
 * shared by the whole process, and the settings are read and written with it too.
 */
#include "platform/CFileDialog.h"

#include "platform/AfxMessageBox.h" // IDOK, IDCANCEL
#include "platform/CWinApp.h"
#include "platform/OpenFileDialog.h"

#include <QApplication>

#include <filesystem>

namespace {

CFileDialog::FolderHandler g_handler;

constexpr const char kLastFolder[] = "lastfolder";

void RememberFolderOf(const std::string& path) {
    CWinApp* app = AfxGetApp();
    if (!app || app->m_pszRegistryKey.empty()) return;
    std::error_code error;
    // Made absolute, so that the stored folder does not depend on the current directory of a later
    // run.
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(path), error).parent_path();
    if (error || folder.empty()) return;
    if (app->GetProfileString(app->m_pszRegistryKey, kLastFolder, "") != folder.string())
        app->WriteProfileString(app->m_pszRegistryKey, kLastFolder, folder.string());
}

} // namespace

void CFileDialog::SetHandlerForTesting(Handler handler) {
    // Wrapping an empty function would give a handler that counts as set and throws when called.
    if (!handler) {
        g_handler = nullptr;
        return;
    }
    g_handler = [handler = std::move(handler)](const std::string&) { return handler(); };
}

void CFileDialog::SetFolderHandlerForTesting(FolderHandler handler) {
    g_handler = std::move(handler);
}

CFileDialog::CFileDialog(BOOL) {}

const std::string& CFileDialog::FilterText() {
    static const std::string text = "Raw video files (*.yuv *.y4m *.i420 *.iyuv *.yv12 *.nv12 "
                                    "*.nv21 *.yuyv *.uyvy *.p010);;All Files (*)";
    return text;
}

std::string CFileDialog::StartFolder() {
    const CWinApp* app = AfxGetApp();
    if (!app || app->m_pszRegistryKey.empty()) return {};
    const std::string folder = app->GetProfileString(app->m_pszRegistryKey, kLastFolder, "");
    std::error_code error;
    // The overload with an error code returns false for a folder that cannot be examined, where
    // the other would throw.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return {};
    return folder;
}

int CFileDialog::DoModal() {
    const std::string folder = StartFolder();
    std::optional<std::string> chosen;
    if (g_handler) {
        chosen = g_handler(folder);
    } else {
        OpenFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Open"), folder,
                              QString::fromUtf8(FilterText().c_str()));
        if (dialog.exec() == QDialog::Accepted && !dialog.ChosenPath().empty())
            chosen = dialog.ChosenPath();
    }
    // Cancel leaves the earlier path and the remembered folder as they were.
    if (!chosen) return IDCANCEL;
    m_strPathName = *chosen;
    RememberFolderOf(m_strPathName);
    return IDOK;
}
