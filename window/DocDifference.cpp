// The document's handlers for comparing a pair: the next and the previous differing frame, and
// the PSNR plot.
#include "document/OstrandDoc.h"

#include "engine/PairOnDisplay.h"
#include "platform/AfxMessageBox.h"
#include "platform/CCmdUI.h"
#include "resources/Strings.h"
#include "window/DifferenceSearchRun.h"
#include "window/MainFrame.h"
#include "window/MainFrameState.h"
#include "window/OstrandView.h"
#include "window/PsnrPlotWindow.h"
#include "window/ViewCast.h"

namespace {

// Serves both directions: checks that a stopped, fully set up pair is on display, searches from
// the current frame, and moves the document only when a difference is found. Every other outcome
// leaves the position as it was.
void FindDifferenceFrom(COstrandDoc& doc, SearchDirection direction) {
    CVidSeq& seq = doc.m_seq;
    if (!seq.m_bReady || seq.m_bPlaying || !seq.m_pFile || !seq.m_pDualFile ||
        !seq.GeometryIsSetUp() || !seq.HasDualPicture() || !doc.GetFrameState())
        return;
    const std::optional<PairSource> pair = FilePairOnDisplay(seq);
    if (!pair) {
        AfxMessageBox("The search compares two files of one layout; these two are not.", MB_OK);
        return;
    }
    // May be null; the search still runs then, and only the status messages are skipped.
    auto* frame = dynamic_cast<CMainFrame*>(doc.GetFrame());
    const int32_t current = doc.GetFrameState()->m_nFrameNumber;
    const DifferenceSearchResult found = RunDifferenceSearch(*pair, current, direction, frame);
    // Reset before the outcome is looked at, so that the no-difference text set below is not
    // overwritten.
    if (frame) frame->SetMessageText(kIdleMessage);
    if (!found.error.empty()) {
        AfxMessageBox(found.error, MB_OK);
        return;
    }
    switch (found.outcome.kind) {
    case SearchOutcome::Cancelled:
        return; // nothing has moved
    case SearchOutcome::NoDifference:
        if (frame) frame->SetMessageText(NoDifferenceText(direction, current));
        return;
    case SearchOutcome::Found:
        break;
    }
    COstrandView* view = AsOstrandView(doc.GetView());
    const auto number = static_cast<int32_t>(found.outcome.frame);
    // The mark is set before the move, so the view already holds it when the document goes to that
    // frame. It carries both paths and the frame size along with the position.
    if (view)
        view->SetDifferenceMark(
            COstrandView::DifferenceMark{number, found.outcome.at, seq.m_pFile->GetFilePath(),
                                         seq.m_pDualFile->GetFilePath(), seq.m_nFrameBytes});
    doc.GoToFrame(number);
}

} // namespace

void COstrandDoc::OnSeqNextDiff() {
    FindDifferenceFrom(*this, SearchDirection::Next);
}

void COstrandDoc::OnSeqPrevDiff() {
    FindDifferenceFrom(*this, SearchDirection::Previous);
}

// A looser test than the search's own, which also needs both files, the geometry and a dual
// picture and otherwise returns silently.
void COstrandDoc::OnUpdateSeqDiff(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bReady && !m_seq.m_bPlaying && m_seq.m_bDual);
}

void COstrandDoc::OnViewPsnrPlot() {
    QWidget* frame = dynamic_cast<QWidget*>(GetFrame());
    if (!frame) return;
    // An existing plot among the frame's direct children is reused and started again; a new one is
    // owned by the frame as its Qt parent.
    auto* plot = frame->findChild<PsnrPlotWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!plot) plot = new PsnrPlotWindow(*this, frame);
    plot->Start();
    plot->show();
    plot->raise();
    plot->activateWindow();
}

// Unlike the difference search, the plot stays available during playback.
void COstrandDoc::OnUpdateViewPsnrPlot(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bDual);
}
