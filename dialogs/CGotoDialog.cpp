/*
 * Lets the user type a frame number, checked against a limit that the caller sets in m_nMaxFrame
 * before the dialog runs, since it depends on the sequence.
 */
#include "dialogs/CGotoDialog.h"

#include "platform/CDataExchange.h"

namespace {

const DialogTemplate& GotoTemplate() {
    static const DialogTemplate dialog{.id = IDD_GOTO,
                                       .caption = "Go to frame",
                                       .cx = 186,
                                       .cy = 50,
                                       .controls = {
                                           EditText(IDC_GOTOFRAME, {60, 18, 59, 14}),
                                           DefPushButton(IDOK, "OK", {129, 7, 50, 14}),
                                           PushButton(IDCANCEL, "Cancel", {129, 24, 50, 14}),
                                           LText("Go to frame", {14, 21, 38, 8}),
                                       }};
    return dialog;
}

} // namespace

CGotoDialog::CGotoDialog(QWidget* pParent) : CDialog(GotoTemplate(), pParent) {}

void CGotoDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GOTOFRAME, m_nFrame);
    // Both ends are included: with m_nMaxFrame at 300, 1 and 300 pass while 0 and 301 are refused.
    // The default m_nFrame of 0 is itself out of range.
    DDV_MinMaxInt(pDX, m_nFrame, 1, m_nMaxFrame);
}
