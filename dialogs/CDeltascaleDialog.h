// Asks for the factor that delta mode multiplies the difference of the two pictures by.
#pragma once

#include "dialogs/DialogIds.h"
#include "platform/CDialog.h"

class CDeltascaleDialog : public CDialog {
public:
    enum { IDD = IDD_DELTASCALE };

    explicit CDeltascaleDialog(QWidget* pParent = nullptr);

    // A power of two from 1 to 128 after IDOK.
    int m_nScale = 0;

protected:
    // Selects the largest power of two not above m_nScale; nothing from 256 on.
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
