/*
 * Lets the user type a frame width and height. The caller presets both members, which become the
 * starting values, and reads them back after IDOK, as COstrandDoc::OnSizeCustom does with the
 * requested size. DoDataExchange carries the values between members and edit fields in both
 * directions.
 */
#include "dialogs/CCustomsizeDialog.h"

#include "platform/CDataExchange.h"

namespace {

constexpr int kMaxFrameSide = 8192;

const DialogTemplate& CustomsizeTemplate() {
    static const DialogTemplate dialog{.id = IDD_CUSTOMSIZE,
                                       .caption = "Custom size",
                                       .cx = 256,
                                       .cy = 50,
                                       .controls = {
                                           EditText(IDC_CUSTOM_WIDTH, {37, 17, 59, 14}),
                                           EditText(IDC_CUSTOM_HEIGHT, {130, 17, 59, 14}),
                                           DefPushButton(IDOK, "OK", {199, 7, 50, 14}),
                                           PushButton(IDCANCEL, "Cancel", {199, 24, 50, 14}),
                                           LText("Width", {14, 20, 20, 8}),
                                           LText("Height", {105, 20, 22, 8}),
                                       }};
    return dialog;
}

} // namespace

CCustomsizeDialog::CCustomsizeDialog(QWidget* pParent) : CDialog(CustomsizeTemplate(), pParent) {}

void CCustomsizeDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CUSTOM_WIDTH, m_nCustomWidth);
    // Tests the member the previous line has just filled, so each transfer and its check stay
    // paired: 8192 passes, 0 and 8193 are refused.
    DDV_MinMaxInt(pDX, m_nCustomWidth, 1, kMaxFrameSide);
    DDX_Text(pDX, IDC_CUSTOM_HEIGHT, m_nCustomHeight);
    DDV_MinMaxInt(pDX, m_nCustomHeight, 1, kMaxFrameSide);
}
