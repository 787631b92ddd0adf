/*
 * Moves numbers between a dialog's members and its controls, and refuses input that is no number
 * or out of range. Each DDX_Text prepares its control first, which records where the focus goes if
 * that call, or a DDV check after it, refuses. A refusal shows its message, then Fail throws
 * CUserException, which CDialog::UpdateData turns into false. The exchanges after a refusal do not
 * run, while members read before it keep their new values.
 */
#include "platform/CDataExchange.h"

#include "platform/AfxMessageBox.h"
#include "platform/CDialog.h"
#include "platform/CNumbers.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The longest texts read: enough for any number, and no more than the fields ever held.
constexpr int kIntegerTextLength = 63;
constexpr int kNumberTextLength = 399;

// Precision that shows every double that was typed with up to 15 digits unchanged.
constexpr const char* kNumberFormat = "%.15g";

const std::string kEnterInteger = "Enter an integer.";
const std::string kEnterNumber = "Enter a number.";
const std::string kEnterIntegerBetween = "Enter an integer between %1 and %2.";
const std::string kEnterNumberBetween = "Enter a number between %1 and %2.";

// Both placeholders must occur in `text`, as replace throws when find reports no match. With "1"
// and "50", "between %1 and %2" becomes "between 1 and 50".
std::string FormatMessage2(std::string text, const std::string& first, const std::string& second) {
    text.replace(text.find("%1"), 2, first);
    text.replace(text.find("%2"), 2, second);
    return text;
}

QByteArray ControlTextUpTo(const QWidget* control, int length) {
    return GetControlText(control).left(length).toUtf8();
}

[[noreturn]] void Refuse(CDataExchange* pDX, const std::string& message) {
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

} // namespace

CDataExchange::CDataExchange(CDialog* pDlgWnd, bool bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

QWidget* CDataExchange::PrepareCtrl(int nIDC) {
    QWidget* control = m_pDlgWnd->GetDlgItem(nIDC);
    if (!control) {
        std::fprintf(stderr, "dialog data exchange with a missing control %d\n", nIDC);
        std::abort();
    }
    m_pLastControl = control;
    m_bEditLastControl = false;
    return control;
}

QWidget* CDataExchange::PrepareEditCtrl(int nIDC) {
    QWidget* control = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which clears the flag for every control it prepares.
    m_bEditLastControl = true;
    return control;
}

void CDataExchange::Fail() {
    if (m_bEditLastControl)
        FocusControl(m_pLastControl);
    else if (m_pLastControl)
        m_pLastControl->setFocus(Qt::OtherFocusReason);
    throw CUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    QWidget* control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(control, QString::fromStdString(FormatInt("%d", value)));
        return;
    }
    // The temporary byte array lives to the end of this statement, so the pointer into it stays
    // valid while ScanInt reads.
    const std::optional<int> scanned =
        ScanInt(ControlTextUpTo(control, kIntegerTextLength).constData());
    // Refuse does not return, so the line below always finds a number, and a refused member keeps
    // its old value.
    if (!scanned) Refuse(pDX, kEnterInteger);
    value = *scanned;
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    QWidget* control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(control, QString::fromStdString(FormatDouble(kNumberFormat, value)));
        return;
    }
    const std::optional<double> scanned =
        ScanDouble(ControlTextUpTo(control, kNumberTextLength).constData());
    if (!scanned) Refuse(pDX, kEnterNumber);
    value = *scanned;
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (!pDX->m_bSaveAndValidate) return;
    if (value >= minVal && value <= maxVal) return;
    Refuse(pDX,
           FormatMessage2(kEnterIntegerBetween, FormatInt("%d", minVal), FormatInt("%d", maxVal)));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal) {
    if (!pDX->m_bSaveAndValidate) return;
    // Written so that a NaN ("nan" scans as one) is outside every range.
    if (value >= minVal && value <= maxVal) return;
    Refuse(pDX, FormatMessage2(kEnterNumberBetween, FormatDouble(kNumberFormat, minVal),
                               FormatDouble(kNumberFormat, maxVal)));
}
