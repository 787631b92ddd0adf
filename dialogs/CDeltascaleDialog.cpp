/*
 * Offers the delta scale as a list of powers of two. On opening, the caller's m_nScale is turned
 * into a list index to preselect an entry; on OK, the chosen entry's text is read back as the
 * number.
 */
#include "dialogs/CDeltascaleDialog.h"

#include "platform/CDataExchange.h"

#include <QComboBox>

namespace {

const DialogTemplate& DeltascaleTemplate() {
    static const DialogTemplate dialog{.id = IDD_DELTASCALE,
                                       .caption = "Set delta mode scale factor",
                                       .cx = 186,
                                       .cy = 50,
                                       .controls = {
                                           DefPushButton(IDOK, "OK", {129, 7, 50, 14}),
                                           PushButton(IDCANCEL, "Cancel", {129, 24, 50, 14}),
                                           LText("Delta scale factor", {12, 18, 56, 8}),
                                           // Entry i is 2 to the power i.
                                           DropList(IDC_DELTASCALE, {72, 16, 48, 109},
                                                    {"1", "2", "4", "8", "16", "32", "64", "128"}),
                                       }};
    return dialog;
}

// floor(log2(scale)) for 1 and more, 0 below 2.
int ScaleListIndex(int scale) {
    int index = 0;
    // Counts the halvings until nothing is left: 5 gives 2, 1, 0 and so index 2, the entry "4".
    // 256 gives 8, one past the last entry.
    for (int v = scale >> 1; v > 0; v >>= 1)
        ++index;
    return index;
}

} // namespace

CDeltascaleDialog::CDeltascaleDialog(QWidget* pParent) : CDialog(DeltascaleTemplate(), pParent) {}

bool CDeltascaleDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // Follows the base's set-up so that the selection made here is the one that stands.
    SetCurSel(qobject_cast<QComboBox*>(GetDlgItem(IDC_DELTASCALE)), ScaleListIndex(m_nScale));
    return true;
}

void CDeltascaleDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Exchanges the entry's text, not its index: the fourth entry yields 8, not 3.
    DDX_Text(pDX, IDC_DELTASCALE, m_nScale);
}
