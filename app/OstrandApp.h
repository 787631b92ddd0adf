// The application object: it places the settings, keeps the recent-file list, registers the one
// document type and starts the document, the main frame and the view.
#pragma once

#include "app/OstrandCommandLineInfo.h"
#include "platform/CWinApp.h"

#include <string>

class COstrandApp : public CWinApp {
public:
    COstrandApp();
    ~COstrandApp() override;

    // Start-up, in order: settings key, recent-file list, document template, command line, the
    // new document with its frame and view, the frame shown. FALSE ends the program.
    BOOL InitInstance() override;
    void OnAppAbout();

    COstrandCommandLineInfo m_cmdInfo;
    // The settings key, and the section of every value of the viewer's own.
    std::string m_strRegKey;
};

// The running application object, or null.
COstrandApp* GetOstrandApp();
