/*
 * Builds a dialog's controls from a template, runs it modally and ties its closing to the data
 * exchange. The constructor measures the font first, because the window's size and each control's
 * place are computed from the resulting base units. DoModal fills the controls through
 * OnInitDialog, then blocks in exec until EndDialog is called. By default OK reads and checks the
 * controls and closes only when nothing is refused, while cancelling closes without reading them.
 * The controls are children of the dialog, so Qt deletes them; the two lists only point at them.
 */
#include "platform/CDialog.h"

#include "platform/CDataExchange.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QStringList>
#include <QtMath>

#include <algorithm>

namespace {

// A caption with the close button and nothing else: dialogs are neither resized nor minimised.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint;

// The font's own base units, widened until every label's lines fit their place unwrapped.
DialogBaseUnits BaseUnitsOf(const QFont& font, const DialogTemplate& dialogTemplate) {
    const QFontMetricsF metrics(font);
    const int alphabetWidth = qCeil(metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")));
    DialogBaseUnits base = BaseUnitsFromMetrics(alphabetWidth, qCeil(metrics.height()));
    for (const DialogControl& control : dialogTemplate.controls) {
        if (control.kind != DialogControlKind::Static) continue;
        const QStringList lines = QString::fromStdString(control.text).split(u'\n');
        qreal widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // The last line counts its full height and each line before it one line spacing: three
        // lines with a spacing of 17 and a height of 15 need 2 * 17 + 15 = 49. An empty text still
        // splits into one empty line, so the height never falls below one line.
        const qreal height = (lines.size() - 1) * metrics.lineSpacing() + metrics.height();
        base = WidenToFit(base, control.rect, qCeil(widest), qCeil(height));
    }
    return base;
}

// The visible main window if there is one, else any main window, else none.
QWidget* FindMainWindow() {
    QWidget* hidden = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(widget)) continue;
        if (widget->isVisible()) return widget;
        if (!hidden) hidden = widget;
    }
    return hidden;
}

// Labels drop out by their focus policy. The enabled state is read at the time of the call, so a
// control that OnInitDialog disabled is passed over when DoModal looks for the first focus.
bool IsTabStop(const QWidget* control) {
    return (control->focusPolicy() & Qt::TabFocus) && control->isEnabled();
}

QRect ToQRect(DialogRect r) {
    return QRect(r.x, r.y, r.cx, r.cy);
}

// A drop-down list's template height includes the opened list; the closed box is as high as the
// style makes it, and the opened list shows as many entries as fit in the rest.
void PlaceDropList(QComboBox* list, DialogRect pixels) {
    const int closedHeight = list->sizeHint().height();
    list->setGeometry(pixels.x, pixels.y, pixels.cx, closedHeight);
    // An empty list has no row to measure and gives a negative height; the font's height stands in
    // and also keeps the division below from dividing by zero.
    int entryHeight = list->view()->sizeHintForRow(0);
    if (entryHeight <= 0) entryHeight = list->fontMetrics().height();
    // With a template height of 100, a closed box of 24 and rows of 18, 76 / 18 gives 4 visible
    // entries. A height too small for even one row still shows one.
    list->setMaxVisibleItems(std::max(1, (pixels.cy - closedHeight) / entryHeight));
}

} // namespace

CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* pParentWnd)
    : QDialog(pParentWnd, kDialogFlags), m_pParentWnd(pParentWnd),
      m_baseUnits(BaseUnitsOf(font(), dialogTemplate)) {
    setWindowTitle(QString::fromStdString(dialogTemplate.caption));
    setFixedSize(DialogUnitsToPixelsX(dialogTemplate.cx, m_baseUnits),
                 DialogUnitsToPixelsY(dialogTemplate.cy, m_baseUnits));
    CreateControls(dialogTemplate);
}

int CDialog::DoModal() {
    QWidget* owner = m_pParentWnd ? m_pParentWnd : FindMainWindow();
    // A dialog lives on its command's stack; the owner only holds it while it runs, so that the
    // dialog is centred over it and neither outlives the other by surprise.
    const bool borrowOwner = owner && owner != parentWidget();
    // The flags are passed again because setParent without them would make the dialog an embedded
    // child of the owner instead of a window.
    if (borrowOwner) setParent(owner, kDialogFlags);
    // Runs before exec, so the controls are filled before the user sees them. An override that
    // returns false keeps the focus where it put it.
    if (OnInitDialog()) FocusFirstTabStop();
    const int result = exec();
    if (borrowOwner) setParent(nullptr, kDialogFlags);
    return result;
}

bool CDialog::UpdateData(bool bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    // Only a refusal is caught here; another exception from DoDataExchange passes on to the
    // caller.
    try {
        DoDataExchange(&dx);
        return true;
    } catch (const CUserException&) {
        return false;
    }
}

void CDialog::EndDialog(int nResult) {
    // Calls done, not accept or reject: those are overridden to run OnOK and OnCancel, which come
    // back here, so the calls would never end.
    done(nResult);
}

// Searches in template order, so the first control wins if two share an id.
QWidget* CDialog::GetDlgItem(int nID) const {
    for (const auto& [id, control] : m_controlsById)
        if (id == nID) return control;
    return nullptr;
}

void CDialog::accept() {
    OnOK();
}

void CDialog::reject() {
    OnCancel();
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::CreateControls(const DialogTemplate& dialogTemplate) {
    for (const DialogControl& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control);
        m_controls.push_back(widget);
        // Controls with the id IDC_STATIC cannot be found by GetDlgItem; they are reached only
        // through GetControls.
        if (control.id != IDC_STATIC) m_controlsById.emplace_back(control.id, widget);
    }
    ChainTabOrder();
}

QWidget* CDialog::CreateControl(const DialogControl& control) {
    const QString text = QString::fromStdString(control.text);
    const DialogRect pixels = MapDialogRect(control.rect, m_baseUnits);
    switch (control.kind) {
    case DialogControlKind::Edit: {
        auto* edit = new QLineEdit(text, this);
        edit->setGeometry(ToQRect(pixels));
        return edit;
    }
    case DialogControlKind::PushButton:
    case DialogControlKind::DefPushButton: {
        auto* button = new QPushButton(text, this);
        button->setGeometry(ToQRect(pixels));
        button->setDefault(control.kind == DialogControlKind::DefPushButton);
        if (control.id == IDOK) connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
        if (control.id == IDCANCEL)
            connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
        return button;
    }
    case DialogControlKind::DropListCombo: {
        auto* list = new QComboBox(this);
        for (const std::string& item : control.items)
            list->addItem(QString::fromStdString(item));
        // Nothing is chosen until the data exchange or the dialog chooses.
        list->setCurrentIndex(-1);
        // Placed after the entries are added, because the row height is measured on entry 0.
        PlaceDropList(list, pixels);
        return list;
    }
    case DialogControlKind::Static:
        break;
    }
    // Plain text: "<width>" is text to show, not markup.
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(!control.noWordWrap);
    label->setGeometry(ToQRect(pixels));
    return label;
}

// Links each tab stop to the one before it, so Tab follows the template's order whatever lies
// between: for edit, label, button the only link is edit to button.
void CDialog::ChainTabOrder() {
    QWidget* previous = nullptr;
    for (QWidget* control : m_controls) {
        if (!IsTabStop(control)) continue;
        if (previous) setTabOrder(previous, control);
        previous = control;
    }
}

void CDialog::FocusFirstTabStop() {
    const auto first = std::find_if(m_controls.begin(), m_controls.end(), IsTabStop);
    if (first != m_controls.end()) FocusControl(*first);
}

QString GetControlText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (const auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    return {};
}

void SetControlText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        // findText gives -1 when no entry matches, and index -1 clears the selection.
        list->setCurrentIndex(list->findText(text, Qt::MatchExactly));
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
}

void SetCurSel(QComboBox* list, int nIndex) {
    // In a list of 3 entries, 0 to 2 are passed on, while 3 or -5 becomes -1, which selects
    // nothing.
    list->setCurrentIndex(nIndex >= 0 && nIndex < list->count() ? nIndex : -1);
}

void FocusControl(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}
