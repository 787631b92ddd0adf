// Asks for the desired playback rate in frames per second.
#pragma once

#include "dialogs/DialogIds.h"
#include "platform/CDialog.h"

class CFramerateDialog : public CDialog {
public:
    enum { IDD = IDD_FRAMERATE };

    explicit CFramerateDialog(QWidget* pParent = nullptr);

    // 0 to 500 frames per second (window/FrameRateRange.h).
    double m_dRate = 0.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
