// The document's display-mode and frame-size commands with their check marks and enabling.
#include "document/OstrandDoc.h"

#include "app/OstrandApp.h"
#include "dialogs/CCustomsizeDialog.h"
#include "dialogs/CDeltascaleDialog.h"
#include "dialogs/CFramerateDialog.h"
#include "formats/PixelLayout.h"
#include "platform/CCmdUI.h"
#include "platform/CNumbers.h"
#include "resources/Resource.h"
#include "window/MainFrameState.h"

#include <mutex>

namespace {

struct SizePreset {
    UINT nID;
    int32_t width;
    int32_t height;
};

constexpr SizePreset kSizePresets[] = {
    {ID_SIZE_QCIF, 176, 144},        {ID_SIZE_CIF, 352, 288},       {ID_SIZE_SIF, 352, 240},
    {ID_SIZE_4CIF, 704, 576},        {ID_SIZE_1280X720, 1280, 720}, {ID_SIZE_1920X1080, 1920, 1080},
    {ID_SIZE_2560X1600, 2560, 1600},
};

constexpr const SizePreset& PresetOf(UINT nID) {
    for (const SizePreset& preset : kSizePresets)
        if (preset.nID == nID) return preset;
    // Reached only through a row of the table above; a missing id fails to compile.
    throw "no such size preset";
}

BOOL Toggled(BOOL value) {
    return value == 0 ? TRUE : FALSE;
}

bool IsLoaded(const CVidSeq& seq) {
    return seq.m_bReady || seq.m_bPlaying;
}

// The playback thread reads frames into the same buffers and composes into the same bitmap while
// holding the frame lock, so a composition here waits for the frame it is working on. The redraw
// comes after the lock is released: painting is no part of the composition, and the lock is not
// one a thread may take twice, should the paint ever take it.
void Recompose(CVidSeq& seq) {
    {
        std::scoped_lock lock(seq.m_frameLock);
        seq.Compose();
    }
    ::SendMessage(seq.m_hViewWnd, WM_USER, 0, 0);
}

void WriteSetting(const char* entry, int value) {
    if (COstrandApp* app = GetOstrandApp()) app->WriteProfileInt(app->m_strRegKey, entry, value);
}

void WriteSetting(const char* entry, const std::string& value) {
    if (COstrandApp* app = GetOstrandApp()) app->WriteProfileString(app->m_strRegKey, entry, value);
}

template <UINT nID> void ChoosePreset(COstrandDoc& doc) {
    constexpr const SizePreset& preset = PresetOf(nID);
    // Also when the size is already in force: the user gets playback stopped and frame 1 again.
    doc.ChooseSize(preset.width, preset.height);
}

// Presets are always enabled; only their check marks follow the requested size.
template <UINT nID> void CheckPreset(const CVidSeq& seq, CCmdUI* pCmdUI) {
    constexpr const SizePreset& preset = PresetOf(nID);
    pCmdUI->SetCheck(seq.m_nReqWidth == preset.width && seq.m_nReqHeight == preset.height);
}

} // namespace

// The playback thread reads the loop flag when it reaches the end; nothing to show now.
void COstrandDoc::OnSeqLoop() {
    m_seq.m_bLoop = Toggled(m_seq.m_bLoop);
}

void COstrandDoc::OnViewUV() {
    m_seq.m_bShowUV = Toggled(m_seq.m_bShowUV);
    if (IsLoaded(m_seq)) Recompose(m_seq);
}

void COstrandDoc::OnViewY() {
    m_seq.m_bShowY = Toggled(m_seq.m_bShowY);
    if (IsLoaded(m_seq)) Recompose(m_seq);
}

// Without a dual file the flag is only remembered: the delta shows once a second file opens.
void COstrandDoc::OnViewDelta() {
    m_seq.m_bDelta = Toggled(m_seq.m_bDelta);
    if (m_seq.m_bDual && IsLoaded(m_seq)) Recompose(m_seq);
}

void COstrandDoc::OnSeqDeltaScale() {
    CMainFrameState* state = GetFrameState();
    if (!state) return;
    CDeltascaleDialog dialog(nullptr);
    dialog.m_nScale = state->m_nDeltaScale;
    if (dialog.DoModal() == IDOK) {
        state->SetDeltaScale(dialog.m_nScale);
        WriteSetting("deltascale", state->m_nDeltaScale);
    }
    // Cancelled or not, the picture in delta mode is drawn afresh.
    if (m_seq.m_bDelta && m_seq.m_bDual && IsLoaded(m_seq)) Recompose(m_seq);
}

void COstrandDoc::OnSeqEnable444() {
    // The playback thread's composition reads the chroma format: it ends before the flag moves.
    // The reconfiguration would stop it too, but only after the flag had changed under it.
    StopPlayback();
    // The toggle switches between yuv420p and yuv444p, whatever other layout was in force.
    m_seq.SetLayout(Toggled(m_seq.m_b444) ? kYuv444p : kYuv420p);
    // The size and the chroma format it was built with are saved together.
    SettingsChange change(GetOstrandApp());
    ApplyFrameSize();
    m_chosenLayout = m_seq.LayoutInForce();
    // A refused geometry leaves the previous chroma format in force: that is what is stored.
    WriteLayout();
}

void COstrandDoc::OnSeqFormat(UINT nID) {
    const auto presets = LayoutPresets();
    if (nID < ID_FORMAT_FIRST || nID - ID_FORMAT_FIRST >= presets.size()) return;
    StopPlayback();
    m_seq.SetLayout(presets[nID - ID_FORMAT_FIRST].layout);
    SettingsChange change(GetOstrandApp()); // the size and its layout saved together
    ApplyFrameSize();
    m_chosenLayout = m_seq.LayoutInForce();
    WriteLayout();
}

void COstrandDoc::OnUpdateSeqFormat(CCmdUI* pCmdUI) {
    const auto presets = LayoutPresets();
    const UINT index = pCmdUI->m_nID - ID_FORMAT_FIRST;
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(index < presets.size() && presets[index].layout == m_seq.LayoutInForce());
}

void COstrandDoc::OnSeqSizeFromName() {
    m_sizeFromName = !m_sizeFromName;
    WriteSetting("sizefromname", m_sizeFromName ? 1 : 0);
}

void COstrandDoc::OnUpdateSeqSizeFromName(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_sizeFromName ? 1 : 0);
}

void COstrandDoc::WriteLayout() {
    SettingsChange change(GetOstrandApp());
    WriteSetting("enable444", m_seq.m_b444 ? 1 : 0);
    WriteSetting("format", NameOfLayout(m_seq.LayoutInForce()));
}

// A running playback paces itself by the new rate from its next frame; nothing is redrawn.
void COstrandDoc::OnSeqFrameRate() {
    CMainFrameState* state = GetFrameState();
    if (!state) return;
    CFramerateDialog dialog(nullptr);
    dialog.m_dRate = state->m_dFrameRate;
    if (dialog.DoModal() != IDOK) return;
    ChooseRate(dialog.m_dRate);
    WriteSetting("framerate", FormatDouble("%lf", dialog.m_dRate));
}

void COstrandDoc::OnSizeQcif() {
    ChoosePreset<ID_SIZE_QCIF>(*this);
}
void COstrandDoc::OnSizeCif() {
    ChoosePreset<ID_SIZE_CIF>(*this);
}
void COstrandDoc::OnSizeSif() {
    ChoosePreset<ID_SIZE_SIF>(*this);
}
void COstrandDoc::OnSize4cif() {
    ChoosePreset<ID_SIZE_4CIF>(*this);
}
void COstrandDoc::OnSize1280x720() {
    ChoosePreset<ID_SIZE_1280X720>(*this);
}
void COstrandDoc::OnSize1920x1080() {
    ChoosePreset<ID_SIZE_1920X1080>(*this);
}
void COstrandDoc::OnSize2560x1600() {
    ChoosePreset<ID_SIZE_2560X1600>(*this);
}

// OK applies the size even when it did not change, so it always shows frame 1 again.
void COstrandDoc::OnSizeCustom() {
    CCustomsizeDialog dialog(nullptr);
    dialog.m_nCustomWidth = m_seq.m_nReqWidth;
    dialog.m_nCustomHeight = m_seq.m_nReqHeight;
    if (dialog.DoModal() != IDOK) return;
    ChooseSize(dialog.m_nCustomWidth, dialog.m_nCustomHeight);
}

void COstrandDoc::ChooseSize(int32_t width, int32_t height) {
    m_seq.m_nReqWidth = width;
    m_seq.m_nReqHeight = height;
    m_sizeFromFile = false;
    ApplyFrameSize();
}

void COstrandDoc::ChooseRate(double rate) {
    if (CMainFrameState* state = GetFrameState()) state->m_dFrameRate = rate;
    m_chosenRate = rate;
}

void COstrandDoc::OnUpdateSeqLoop(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_seq.m_bLoop ? 1 : 0);
}

void COstrandDoc::OnUpdateViewUV(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_seq.m_bShowUV ? 1 : 0);
}

void COstrandDoc::OnUpdateViewY(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_seq.m_bShowY ? 1 : 0);
}

// The check mark stays while no dual file is open; the item is then only disabled.
void COstrandDoc::OnUpdateViewDelta(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bDual ? TRUE : FALSE);
    pCmdUI->SetCheck(m_seq.m_bDelta ? 1 : 0);
}

// No check mark ever: the button stays a plain push button.
void COstrandDoc::OnUpdateSeqDeltaScale(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_seq.m_bDual ? TRUE : FALSE);
}

void COstrandDoc::OnUpdateSeqEnable444(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_seq.m_b444 ? 1 : 0);
}

void COstrandDoc::OnUpdateSizeQcif(CCmdUI* pCmdUI) {
    CheckPreset<ID_SIZE_QCIF>(m_seq, pCmdUI);
}
void COstrandDoc::OnUpdateSizeCif(CCmdUI* pCmdUI) {
    CheckPreset<ID_SIZE_CIF>(m_seq, pCmdUI);
}
void COstrandDoc::OnUpdateSizeSif(CCmdUI* pCmdUI) {
    CheckPreset<ID_SIZE_SIF>(m_seq, pCmdUI);
}
void COstrandDoc::OnUpdateSize4cif(CCmdUI* pCmdUI) {
    CheckPreset<ID_SIZE_4CIF>(m_seq, pCmdUI);
}
void COstrandDoc::OnUpdateSize1280x720(CCmdUI* pCmdUI) {
    CheckPreset<ID_SIZE_1280X720>(m_seq, pCmdUI);
}
void COstrandDoc::OnUpdateSize1920x1080(CCmdUI* pCmdUI) {
    CheckPreset<ID_SIZE_1920X1080>(m_seq, pCmdUI);
}
void COstrandDoc::OnUpdateSize2560x1600(CCmdUI* pCmdUI) {
    CheckPreset<ID_SIZE_2560X1600>(m_seq, pCmdUI);
}

namespace {

constexpr UINT kPlaneCommands[] = {ID_VIEW_PLANE_ALL, ID_VIEW_PLANE_Y, ID_VIEW_PLANE_U,
                                   ID_VIEW_PLANE_V};

int32_t PlaneOf(UINT nID) {
    for (int32_t plane = 0; plane < 4; ++plane)
        if (kPlaneCommands[plane] == nID) return plane;
    return 0;
}

} // namespace

// Like the other display modes, the new plane shows at once, also while playing.
void COstrandDoc::OnViewPlane(UINT nID) {
    m_seq.m_nPlane = PlaneOf(nID);
    if (IsLoaded(m_seq)) Recompose(m_seq);
}

void COstrandDoc::OnUpdateViewPlane(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(PlaneOf(pCmdUI->m_nID) == m_seq.m_nPlane ? 1 : 0);
}
