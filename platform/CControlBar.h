// A toolbar or status bar of a frame window.
#pragma once

#include "platform/CWnd.h"

class CFrameWnd;

class CControlBar : public CWnd {
public:
    // Runs the update handlers of every button or pane now, with `target` routing them.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL bDisableIfNoHndler) = 0;
};
