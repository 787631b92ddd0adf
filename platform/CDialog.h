// A modal dialog built from a template, with data exchange between its members and controls.
#pragma once

#include "platform/AfxMessageBox.h"
#include "platform/DialogTemplate.h"

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class CDataExchange;
class QComboBox;

class CDialog : public QDialog {
public:
    // Without a parent the dialog is owned by the main window while it runs.
    explicit CDialog(const DialogTemplate& dialogTemplate, QWidget* pParentWnd = nullptr);

    // Initialises the controls, runs the dialog and returns IDOK or IDCANCEL.
    int DoModal();

    // Moves the members into the controls, or with bSaveAndValidate reads and checks them. False
    // when a value was refused; the user has been told and the faulty control has the focus.
    bool UpdateData(bool bSaveAndValidate = true);
    void EndDialog(int nResult);

    // Null for an unknown id.
    QWidget* GetDlgItem(int nID) const;
    // Every control, labels included, in template order.
    const std::vector<QWidget*>& GetControls() const { return m_controls; }
    const DialogBaseUnits& GetBaseUnits() const { return m_baseUnits; }

    // Enter and the OK button land in OnOK; Escape, Cancel and closing the window in OnCancel.
    void accept() override;
    void reject() override;

protected:
    // Shows the members in the controls. True lets the first tab stop take the focus.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // Closes with IDOK once every value has been read and accepted.
    virtual void OnOK();
    virtual void OnCancel();

private:
    void CreateControls(const DialogTemplate& dialogTemplate);
    QWidget* CreateControl(const DialogControl& control);
    void ChainTabOrder();
    void FocusFirstTabStop();

    QWidget* m_pParentWnd;
    DialogBaseUnits m_baseUnits;
    std::vector<QWidget*> m_controls;
    std::vector<std::pair<int, QWidget*>> m_controlsById;
};

// The text a control shows: an edit field's contents, the selected entry of a list ("" when
// none), a label's or a button's text.
QString GetControlText(const QWidget* control);
// Sets that text; a list selects the entry with exactly this text, or nothing.
void SetControlText(QWidget* control, const QString& text);
// Selects entry nIndex, or nothing when nIndex is outside the list.
void SetCurSel(QComboBox* list, int nIndex);
// Puts the keyboard focus on a control, selecting the whole text of an edit field.
void FocusControl(QWidget* control);
