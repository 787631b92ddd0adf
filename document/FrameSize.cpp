// The reconfiguration after a change of frame size, chroma format or dual viewing: playback
// stopped, geometry and display rebuilt, the window fitted, every open file back at frame 1.
#include "document/OstrandDoc.h"

#include "platform/AfxMessageBox.h"
#include "window/MainFrameState.h"
#include "window/ScrollBarReset.h"

#include <string>

void COstrandDoc::ApplyFrameSize() {
    StopPlayback();
    CloseDualStreamOfAnotherSize();

    // The layout the geometry in force was built with, which the requested one may already
    // differ from.
    const PixelLayout previous = m_seq.GeometryLayout();
    try {
        m_seq.ApplyGeometry();
    } catch (const CGeometryException& e) {
        // Only the second picture was new when the size and layout asked for are those in force.
        const bool sizeInForce = m_seq.m_nReqWidth == m_seq.m_nWidth &&
                                 m_seq.m_nReqHeight == m_seq.m_nHeight &&
                                 m_seq.LayoutInForce() == previous;
        // The engine leaves the geometry, the buffers and the picture as they were; the request
        // goes back to them too, so that check marks and the settings tell the truth.
        if (m_seq.m_nWidth > 0 && m_seq.m_nHeight > 0) {
            m_seq.m_nReqWidth = m_seq.m_nWidth;
            m_seq.m_nReqHeight = m_seq.m_nHeight;
            m_seq.SetLayout(previous);
        }
        // A second picture that found no room: reads, playback and composition go on with the
        // one picture the display holds.
        const std::string size =
            std::to_string(m_seq.m_nWidth) + "x" + std::to_string(m_seq.m_nHeight);
        const bool secondPictureRefused =
            m_seq.m_bDual && m_seq.m_bih.biWidth < 2 * int64_t{m_seq.m_nWidth};
        if (secondPictureRefused) m_seq.m_bDual = FALSE;
        if (secondPictureRefused && sizeInForce) {
            // What failed is the second picture, not the size, which stays in force.
            AfxMessageBox("There is not enough memory for a second picture of " + size +
                              ", so dual viewing was closed. The viewer shows the one picture.",
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        AfxMessageBox(std::string(e.what()) + " The viewer keeps " + size + ".",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    FitFrameToPicture();
    HideViewScrollBars(m_seq);

    if (m_seq.m_pFile) {
        // Short reads at the new size leave black where no bytes were; their counts are not
        // needed here.
        m_seq.m_pFile->Seek(m_seq.m_nStartOffset, CFile::begin);
        m_seq.ReadFrame();
        if (m_seq.m_bDual && m_seq.m_pDualFile) {
            m_seq.m_pDualFile->Seek(0, CFile::begin);
            m_seq.ReadDualFrame();
        }
        if (CMainFrameState* state = GetFrameState()) {
            state->m_nFrameNumber = 1;
            state->m_dMeasuredFps = 0.0;
        }
        m_seq.Compose();
        RefreshSequenceLength();
        AnnounceFrameCutting();
    }

    WriteFrameSize();
    ::SendMessage(m_seq.m_hViewWnd, WM_USER, 0, 0);
}
