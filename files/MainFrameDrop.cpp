// Files dropped onto the main window: onto the right-hand picture while two sequences are shown
// they replace the dual sequence; anywhere else they open as the primary sequence.
#include "window/MainFrame.h"

#include "document/OstrandDoc.h"
#include "files/DropTarget.h"
#include "platform/CommandGuard.h"
#include "window/OstrandView.h"
#include "window/ScrollArithmetic.h"

void CMainFrame::OnDropFiles(const CDropFiles& drop) {
    auto* doc = dynamic_cast<COstrandDoc*>(GetActiveDocument());
    if (!drop.bInClient || !doc || !doc->m_seq.m_bDual) {
        DefaultDropFiles(drop);
        return;
    }
    const CVidSeq& seq = doc->m_seq;
    CRect client;
    GetClientRect(&client);
    const int picture = seq.m_nWidth * (seq.m_bZoom ? 2 : 1);
    const int scrollPos = m_pView ? m_pView->GetScrollPos(SB_HORZ) : 0;
    const int threshold = DropThreshold(client.Width(), picture, seq.m_bDualScroll, scrollPos);
    if (!DropOpensDual(drop.point.x, threshold)) {
        DefaultDropFiles(drop);
        return;
    }

    ActivateFrame();
    // Each file replaces the dual file of the one before; the last one stays.
    for (const std::string& file : drop.files) {
        RunCommandReportingErrors([&] { doc->OpenDualFile(file); });
        update();
    }
    UpdateControlBars();
}
