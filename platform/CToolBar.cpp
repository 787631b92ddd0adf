/*
 * Fills a toolbar from a list of actions and runs the command updates for them. m_buttons records
 * every slot, separators and added controls included, and both the lookup by ID and the update
 * loop walk it. SetButtons comes before AddControl, since it replaces the list and sets the button
 * size.
 */
#include "platform/CToolBar.h"

#include "platform/CActionCmdUI.h"
#include "platform/QtWindowRects.h"

#include <QLayout>

namespace {
// A button is its image plus a 3-pixel border around it and one more pixel for the pressed look.
constexpr int kButtonBorder = 7;
} // namespace

CToolBar::CToolBar() {
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    if (QLayout* l = layout()) l->setSpacing(0);
}

void CToolBar::SetButtons(const std::vector<Button>& buttons, QSize imageSize) {
    clear();
    m_buttons = buttons;
    setIconSize(imageSize);
    for (const Button& button : m_buttons) {
        if (button.action)
            addAction(button.action);
        else
            addSeparator();
    }
    // An image of 16 by 15 gives a button of 23 by 22.
    m_buttonSize = imageSize + QSize(kButtonBorder, kButtonBorder);
    for (const Button& button : m_buttons)
        if (button.action)
            if (QWidget* widget = widgetForAction(button.action))
                widget->setFixedSize(m_buttonSize);
}

void CToolBar::AddControl(QWidget* control, UINT nID) {
    // The size is invalid until SetButtons has run, and then no height limit is set.
    if (m_buttonSize.isValid()) control->setMaximumHeight(m_buttonSize.height());
    // The action addWidget returns makes the control an ordinary slot.
    m_buttons.push_back({addWidget(control), nID});
}

QWidget* CToolBar::GetButtonWidget(UINT nID) const {
    for (const Button& button : m_buttons)
        if (button.action && button.nID == nID) return widgetForAction(button.action);
    return nullptr;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL bDisableIfNoHndler) {
    UINT index = 0;
    for (const Button& button : m_buttons) {
        if (button.action) {
            CActionCmdUI state(button.action, button.nID, index);
            state.DoUpdate(target, bDisableIfNoHndler);
        }
        // Separators count too: in button, separator, button the second button has index 2.
        ++index;
    }
}

void CToolBar::GetWindowRect(CRect* rect) const {
    *rect = WindowRectOf(*this);
}

void CToolBar::GetClientRect(CRect* rect) const {
    *rect = ClientRectOf(*this);
}

BOOL CToolBar::IsWindowVisible() const {
    return isVisible() ? TRUE : FALSE;
}
