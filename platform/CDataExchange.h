// Moving dialog members into their controls and back, with the checks the user is told about.
#pragma once

class CDialog;
class QWidget;

// Ends an exchange after the user has been told what is wrong.
class CUserException {};

class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, bool bSaveAndValidate);

    // True while reading and checking the controls, false while showing the members.
    bool m_bSaveAndValidate;
    CDialog* m_pDlgWnd;

    // The control that the following checks report on. An edit field's text is selected when
    // the focus returns to it after a refusal.
    QWidget* PrepareCtrl(int nIDC);
    QWidget* PrepareEditCtrl(int nIDC);

    // Returns the focus to the control prepared last and throws CUserException.
    [[noreturn]] void Fail();

private:
    QWidget* m_pLastControl = nullptr;
    bool m_bEditLastControl = false;
};

// Showing writes "%d" or 15 significant digits; reading scans like sscanf in the C locale
// (leading blanks skipped, text after the number ignored). A text that holds no number is
// refused with "Enter an integer." or "Enter a number.".
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);

// When reading, refuses a value outside minVal..maxVal (both included) with "Enter an integer
// between %1 and %2." or "Enter a number between %1 and %2.".
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
