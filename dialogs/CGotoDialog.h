// Asks for the number of the frame to show.
#pragma once

#include "dialogs/DialogIds.h"
#include "platform/CDialog.h"

class CGotoDialog : public CDialog {
public:
    enum { IDD = IDD_GOTO };

    explicit CGotoDialog(QWidget* pParent = nullptr);

    // Frames are numbered from 1; after IDOK 1 <= m_nFrame <= m_nMaxFrame. With m_nMaxFrame
    // below 1 no number is accepted and only Cancel closes the dialog.
    int m_nFrame = 0;
    int m_nMaxFrame = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
