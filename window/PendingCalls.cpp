/*
 * Passes a file drop straight on to the frame window's handler.
 */
#include "window/PendingCalls.h"

#include "window/MainFrame.h"

void CallOnDropFiles(CMainFrame& frame, const CDropFiles& drop) {
    frame.OnDropFiles(drop);
}
