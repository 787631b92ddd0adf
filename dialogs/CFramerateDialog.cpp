/*
 * Lets the user type a playback rate, which may have a fraction. The caller puts the current rate
 * in m_dRate and takes the new one only after IDOK; the limits are shared constants, so changing
 * them also changes what this dialog accepts.
 */
#include "dialogs/CFramerateDialog.h"

#include "platform/CDataExchange.h"
#include "window/FrameRateRange.h"

namespace {

const DialogTemplate& FramerateTemplate() {
    static const DialogTemplate dialog{.id = IDD_FRAMERATE,
                                       .caption = "Set desired framerate",
                                       .cx = 186,
                                       .cy = 50,
                                       .controls = {
                                           EditText(IDC_FRAMERATE, {93, 18, 26, 14}),
                                           DefPushButton(IDOK, "OK", {129, 7, 50, 14}),
                                           PushButton(IDCANCEL, "Cancel", {129, 24, 50, 14}),
                                           LText("Desired frame rate (fps)", {14, 21, 74, 8}),
                                       }};
    return dialog;
}

} // namespace

CFramerateDialog::CFramerateDialog(QWidget* pParent) : CDialog(FramerateTemplate(), pParent) {}

// Adds nothing to the base's set-up; the starting rate reaches the edit field through
// DoDataExchange.
bool CFramerateDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    return true;
}

void CFramerateDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Has to come before the range check, which tests the value this line stores.
    DDX_Text(pDX, IDC_FRAMERATE, m_dRate);
    // The range a stored rate is taken back in at start-up, so a rate chosen here is never lost.
    DDV_MinMaxDouble(pDX, m_dRate, kSmallestFrameRate, kLargestFrameRate);
}
