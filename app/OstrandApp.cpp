/*
 * Brings the viewer up to a shown window and opens the about box. InitInstance registers the
 * document template before the shell command runs and fills m_cmdInfo before it is used. A FALSE
 * on the way returns before the window is shown.
 */
#include "app/OstrandApp.h"

#include "dialogs/CAboutDlg.h"
#include "document/OstrandDoc.h"
#include "platform/CSingleDocTemplate.h"
#include "resources/Resource.h"
#include "resources/Strings.h"
#include "window/MainFrame.h"

#include <cstdio>

COstrandApp* GetOstrandApp() {
    return dynamic_cast<COstrandApp*>(AfxGetApp());
}

COstrandApp::COstrandApp() : CWinApp(kAppTitle), m_strRegKey(kRegistryKey) {}

COstrandApp::~COstrandApp() = default;

BOOL COstrandApp::InitInstance() {
    SetRegistryKey(m_strRegKey);
    LoadStdProfileSettings(10);
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<COstrandDoc>(); },
        [](CDocument& doc) -> std::unique_ptr<CFrameWnd> {
            auto frame = std::make_unique<CMainFrame>();
            // A frame that could not be created is freed by its unique_ptr, and the caller gets
            // null.
            if (!frame->Create(&doc)) return nullptr;
            return frame;
        }));
    ParseCommandLine(m_cmdInfo);
    // An unknown format or colour name stops start-up here, before the shell command acts.
    if (!m_cmdInfo.m_strError.empty()) {
        std::fprintf(stderr, "%s\n", m_cmdInfo.m_strError.c_str());
        return FALSE;
    }
    if (!ProcessShellCommand(m_cmdInfo)) return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void COstrandApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
