// The About box: version, how to open sequences, the command line and the keyboard shortcuts.
#pragma once

#include "dialogs/DialogIds.h"
#include "platform/CDialog.h"

class CAboutDlg : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };

    explicit CAboutDlg(QWidget* pParent = nullptr);
};
