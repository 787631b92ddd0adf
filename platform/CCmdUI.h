// The object an update handler receives: it enables, checks or retitles one menu item, toolbar
// button or status-bar pane.
#pragma once

#include "platform/Types.h"

#include <string>

class CFrameWnd;

class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    void Enable(BOOL bOn = TRUE);
    void SetCheck(int nCheck = 1); // 0 clear, 1 checked
    void SetText(const std::string& text);

    // Runs the update handler of m_nID in `target`. Where the handler set no enabled state (or
    // there is no handler) and `bDisableIfNoHndler` is set, the item is enabled exactly when the
    // command has a handler. Returns whether an update handler ran.
    bool DoUpdate(CFrameWnd* target, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0; // the position of the item in its menu, bar or pane list
    BOOL m_bEnableChanged = FALSE;

protected:
    virtual void DoEnable(bool on) = 0;
    virtual void DoSetCheck(int check) = 0;
    virtual void DoSetText(const std::string& text) = 0;
};
