// Asks for a frame width and height that no preset offers.
#pragma once

#include "dialogs/DialogIds.h"
#include "platform/CDialog.h"

class CCustomsizeDialog : public CDialog {
public:
    enum { IDD = IDD_CUSTOMSIZE };

    explicit CCustomsizeDialog(QWidget* pParent = nullptr);

    // Each 1 to 8192 after IDOK.
    int m_nCustomWidth = 1;
    int m_nCustomHeight = 1;

protected:
    // The width is checked before the height is read.
    void DoDataExchange(CDataExchange* pDX) override;
};
