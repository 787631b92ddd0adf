#include "document/OstrandDoc.h"

#include "app/CommandLineForms.h"
#include "app/OstrandApp.h"
#include "engine/FrameGeometry.h"
#include "formats/PixelLayout.h"
#include "platform/AfxMessageBox.h"
#include "platform/CFrameWnd.h"
#include "platform/CNumbers.h"
#include "platform/CView.h"
#include "platform/CommandGuard.h"
#include "window/MainFrameState.h"
#include "window/ViewCast.h"
#include "window/WindowFit.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int32_t kDefaultWidth = 352;
constexpr int32_t kDefaultHeight = 288;
constexpr double kDefaultFrameRate = 30.0;

} // namespace

COstrandDoc::~COstrandDoc() {
    StopPlayback();
    if (m_seq.m_pFile) {
        CFile* file = m_seq.m_pFile;
        m_seq.m_pFile = nullptr;
        ReleaseFile(file, TRUE);
    }
    if (m_seq.m_hDrawDib) DrawDibClose(m_seq.m_hDrawDib);
    m_seq.m_hDrawDib = nullptr;
}

CView* COstrandDoc::GetView() const {
    POSITION pos = GetFirstViewPosition();
    return GetNextView(pos);
}

CFrameWnd* COstrandDoc::GetFrame() const {
    const CView* view = GetView();
    return view ? view->GetTopLevelFrame() : nullptr;
}

BOOL COstrandDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    COstrandApp* app = GetOstrandApp();
    CView* view = GetView();
    if (!app || !view) return FALSE;
    const StartupCommand cmd = ResolveStartupCommand(app->m_cmdInfo);
    const std::string& section = app->m_strRegKey;

    if (!cmd.hasSize) {
        m_seq.m_nReqWidth = app->GetProfileInt(section, "width", kDefaultWidth);
        m_seq.m_nReqHeight = app->GetProfileInt(section, "height", kDefaultHeight);
    } else {
        m_seq.m_nReqWidth = cmd.width;
        m_seq.m_nReqHeight = cmd.height;
    }
    if (m_seq.m_nReqWidth <= 0 || m_seq.m_nReqHeight <= 0) {
        m_seq.m_nReqWidth = kDefaultWidth;
        m_seq.m_nReqHeight = kDefaultHeight;
    }
    m_seq.SetLayout(StoredLayout());
    if (const auto& layout = app->m_cmdInfo.m_paramLayout) {
        m_seq.SetLayout(*layout);
        WriteLayout();
    }
    m_sizeFromName = app->GetProfileInt(section, "sizefromname", 1) != 0;
    TakeStartColour(app->m_cmdInfo, section);
    SettleRequestedSize();
    m_seq.m_nWidth = m_seq.m_nReqWidth;
    m_seq.m_nHeight = m_seq.m_nReqHeight;
    WriteFrameSize();

    m_seq.m_pView = AsOstrandView(view);
    m_seq.m_pMainFrame = dynamic_cast<CMainFrameState*>(view->GetTopLevelFrame());
    m_seq.m_hViewWnd = view->GetSafeHwnd();
    m_seq.m_hDC = view->GetWindowDC();
    if (!m_seq.m_hDrawDib) m_seq.m_hDrawDib = DrawDibOpen();

    FitFrameForNewDocument();
    SetUpDisplayForNewDocument();

    m_seq.m_pThread.reset();
    m_seq.m_bReady = FALSE;
    m_seq.m_bPlaying = FALSE;
    m_seq.m_pFile = nullptr;
    m_seq.m_hStopEvent = std::make_unique<CAutoResetEvent>();

    CMainFrameState* state = GetFrameState();
    if (state) {
        state->m_nFrameNumber = 1;
        state->m_dMeasuredFps = 0.0;
    }
    if (cmd.hasRate) {
        // A rate that is not a number cannot pace playback; it counts as invalid, like a
        // negative one.
        double rate = cmd.rate;
        if (rate < 0.0 || std::isnan(rate)) rate = kDefaultFrameRate;
        if (state) state->m_dFrameRate = rate;
        app->WriteProfileString(section, "framerate", FormatDouble("%lf", rate));
    }

    m_chosenWidth = m_seq.m_nReqWidth;
    m_chosenHeight = m_seq.m_nReqHeight;
    m_chosenLayout = m_seq.LayoutInForce();
    m_chosenRate = state ? double(state->m_dFrameRate) : kDefaultFrameRate;
    m_commandLineSize = cmd.hasSize;
    m_commandLineRate = cmd.hasRate;
    OpenCommandLineFiles(cmd);
    m_commandLineSize = m_commandLineRate = false;
    return TRUE;
}

// "enable444" decides between yuv444p and the rest; "format" names the layout otherwise. A name
// the viewer does not know counts as absent.
PixelLayout COstrandDoc::StoredLayout() const {
    COstrandApp* app = GetOstrandApp();
    if (!app) return kYuv420p;
    if (app->GetProfileInt(app->m_strRegKey, "enable444", 0) != 0) return kYuv444p;
    const auto stored = LayoutFromName(app->GetProfileString(app->m_strRegKey, "format", ""));
    return stored && !(*stored == kYuv444p) ? *stored : kYuv420p;
}

void COstrandDoc::SettleRequestedSize() {
    std::string reason;
    const PixelLayout layout = m_seq.LayoutInForce();
    if (ComputeFrameGeometry(m_seq.m_nReqWidth, m_seq.m_nReqHeight, layout, layout, false, &reason))
        return;
    AfxMessageBox(reason + " The viewer uses 352x288 instead.", MB_OK | MB_ICONEXCLAMATION);
    m_seq.m_nReqWidth = kDefaultWidth;
    m_seq.m_nReqHeight = kDefaultHeight;
}

void COstrandDoc::FitFrameForNewDocument() {
    CFrameWnd* frame = GetFrame();
    if (!frame) return;
    const FrameMeasures measures = frame->GetFrameMeasures();
    // The view is also checked once the window is first shown (COstrandView::showEvent), when
    // the window system has measured it for real.
    const CSize size = NewDocumentFitSize(measures, m_seq.m_nWidth, m_seq.m_nHeight, m_seq.m_bZoom);
    frame->MoveWindow(measures.frame.left, measures.frame.top, size.cx, size.cy, TRUE);
}

void COstrandDoc::SetUpDisplayForNewDocument() {
    try {
        m_seq.SetupDisplay();
        return;
    } catch (const CGeometryException& e) {
        // Memory for a very large picture may be refused: the default size is used instead.
        AfxMessageBox(std::string(e.what()) + " The viewer uses 352x288 instead.",
                      MB_OK | MB_ICONEXCLAMATION);
    }
    m_seq.m_nReqWidth = m_seq.m_nWidth = kDefaultWidth;
    m_seq.m_nReqHeight = m_seq.m_nHeight = kDefaultHeight;
    WriteFrameSize();
    FitFrameForNewDocument();
    m_seq.SetupDisplay();
}

void COstrandDoc::WriteFrameSize() {
    // A size a file's header or name gave is for that file only.
    if (m_sizeFromFile) return;
    m_chosenWidth = m_seq.m_nWidth;
    m_chosenHeight = m_seq.m_nHeight;
    COstrandApp* app = GetOstrandApp();
    if (!app) return;
    // One save: another viewer on the same settings never finds half of a size.
    SettingsChange change(app);
    app->WriteProfileInt(app->m_strRegKey, "width", m_seq.m_nWidth);
    app->WriteProfileInt(app->m_strRegKey, "height", m_seq.m_nHeight);
}

// A command line refused is said on standard error and in a message box, and start-up goes on
// as without one: nothing of it is used or stored.
StartupCommand COstrandDoc::ResolveStartupCommand(const COstrandCommandLineInfo& info) {
    StartupCommand cmd = ResolveCommandLine(info, [](const std::string& name) {
        std::error_code error;
        return std::filesystem::exists(name, error);
    });
    if (cmd.error.empty()) return cmd;
    std::fprintf(stderr, "ostrand: %s\n", cmd.error.c_str());
    AfxMessageBox(cmd.error, MB_OK | MB_ICONEXCLAMATION);
    return {};
}

void COstrandDoc::OpenCommandLineFiles(const StartupCommand& cmd) {
    // Opened directly, not through the framework: these files stay out of the recent-file list.
    if (cmd.files.size() >= 1) RunCommandReportingErrors([&] { OnOpenDocument(cmd.files[0]); });
    if (cmd.files.size() >= 2) RunCommandReportingErrors([&] { OpenDualFile(cmd.files[1]); });
}

void COstrandDoc::OnCloseDocument() {
    StopPlayback();
    if (m_seq.m_pFile) {
        CFile* file = m_seq.m_pFile;
        m_seq.m_pFile = nullptr;
        ReleaseFile(file, TRUE);
    }
    CDocument::OnCloseDocument();
}
