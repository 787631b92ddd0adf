/*
 * Keeps the program's commands in one constant table, where a command row ties a menu position,
 * text and id to its shortcut, toolbar slot, help texts and handlers. The handlers are plain
 * function pointers, mostly instances of the adapter templates, which pick one target out of
 * CommandTargets and call a member function on it. Small builder functions fill in the rows, and
 * the order of the array is the order readers see. Code outside gets the whole table from
 * GetCommandTable or a single row from FindCommand. ColourRow and FormatRow are not constexpr, so
 * the table may be filled at program start; static initialisers in other source files must not
 * read it.
 */
#include "window/CommandTable.h"

#include "app/OstrandApp.h"
#include "document/OstrandDoc.h"
#include "formats/PixelLayout.h"
#include "resources/Resource.h"
#include "window/MainFrame.h"
#include "window/OstrandView.h"
#include "window/SavePicture.h"

#include <algorithm>

namespace {

// Adapters from the table's plain function pointers to the member handlers of each target.
template <void (COstrandDoc::*Handler)()> void Doc(const CommandTargets& t, UINT) {
    // The member function is a template argument, so each handler gets its own ordinary function
    // whose address fits in a row. The id is dropped, since such a handler serves one command.
    // Without a document the command does nothing.
    if (t.doc) (t.doc->*Handler)();
}
template <void (COstrandDoc::*Handler)(CCmdUI*)>
void DocUpdate(const CommandTargets& t, CCmdUI* ui) {
    // With no document, ui is left untouched, so the item keeps whatever state the caller gave it.
    if (t.doc) (t.doc->*Handler)(ui);
}
// For handlers shared by several rows, such as OnViewPlane, OnViewColour and OnSeqFormat: the id
// passed by the caller is the only thing that tells them which item was chosen.
template <void (COstrandDoc::*Handler)(UINT)> void DocWithId(const CommandTargets& t, UINT nID) {
    if (t.doc) (t.doc->*Handler)(nID);
}
template <void (COstrandView::*Handler)()> void View(const CommandTargets& t, UINT) {
    if (t.view) (t.view->*Handler)();
}
// The step count is part of the type, so zooming in and out need no handlers of their own in the
// view: ViewZoomBy<1> goes one step in, ViewZoomBy<-1> one step out.
template <int Steps> void ViewZoomBy(const CommandTargets& t, UINT) {
    if (t.view) t.view->ZoomBySteps(Steps);
}
template <void (COstrandApp::*Handler)()> void App(const CommandTargets& t, UINT) {
    if (t.app) (t.app->*Handler)();
}
// Separate from App because a pointer to a CWinApp member is not converted to a pointer to a
// COstrandApp member when it is a template argument. Handlers inherited from CWinApp therefore go
// through here, and those declared in COstrandApp through App, though both are called on the same
// t.app.
template <void (CWinApp::*Handler)()> void Framework(const CommandTargets& t, UINT) {
    if (t.app) (t.app->*Handler)();
}
// Hands on the id exactly as the caller gave it, which matters for recent files: one row stands
// for a range of ids, and the id says which file is meant.
template <void (CWinApp::*Handler)(UINT)> void FrameworkWithId(const CommandTargets& t, UINT nID) {
    if (t.app) (t.app->*Handler)(nID);
}
// The handler has to be declared in CMainFrame itself; the address of an inherited one has the
// base class's member type and would not match this parameter. OnBarCheck serves both the toolbar
// and the status bar row and needs the id to know which.
template <void (CMainFrame::*Handler)(UINT)> void FrameWithId(const CommandTargets& t, UINT nID) {
    if (t.frame) (t.frame->*Handler)(nID);
}
template <void (CMainFrame::*Handler)(CCmdUI*)>
void FrameUpdate(const CommandTargets& t, CCmdUI* ui) {
    if (t.frame) (t.frame->*Handler)(ui);
}

// Rows store pointers to these names, which stay valid because the arrays have static storage.
// kSizes and kFormats are submenus used with kSeq, kColour and kPlane with kView.
constexpr const char kFile[] = "&File";
constexpr const char kView[] = "&View";
constexpr const char kSeq[] = "&Sequence";
constexpr const char kHelp[] = "&Help";
constexpr const char kSizes[] = "&Default size";
constexpr const char kFormats[] = "F&ormat";
constexpr const char kColour[] = "Colour";
constexpr const char kPlane[] = "Plane";

constexpr AccelKey VKey(const char* text) {
    return {KeyKind::VirtualKey, text};
}
constexpr AccelKey Char(const char* text) {
    return {KeyKind::Character, text};
}
// Two shortcuts for one command. Zoom In uses it so that both Ctrl++ and Ctrl+= reach the same
// row.
constexpr AccelKey VKeys(const char* text, const char* alternative) {
    return {KeyKind::VirtualKey, text, alternative};
}
constexpr AccelKey kNoKey{};

// Sets only the kind and the place; the other fields keep the defaults of CommandRow. Without a
// submenu the line belongs to the menu itself, while Separator(kSeq, kSizes) puts it inside the
// size list, above Custom.
constexpr CommandRow Separator(const char* menu, const char* submenu = nullptr) {
    CommandRow row;
    row.kind = RowKind::Separator;
    row.menu = menu;
    row.submenu = submenu;
    return row;
}

// The shortcut is given twice where the menu shows it: after the tab in text for the reader, and
// in key for the program. Nothing here derives one from the other, so change both together. A slot
// of 0 adds nothing to GetToolbarSlotCount, and prompt, tooltip and update may be null.
constexpr CommandRow Row(const char* menu, const char* submenu, const char* text, UINT nID,
                         AccelKey key, int slot, const char* prompt, const char* tooltip,
                         CommandHandler handler, UpdateHandler update) {
    // The values are matched to the fields by position, so their order has to follow the
    // declaration of CommandRow. Adding or moving a field there means changing this line and
    // RecentFiles as well.
    return CommandRow{RowKind::Command, menu,    submenu, text,  nID, key, slot,
                      prompt,           tooltip, handler, update};
}

// An item of View > Plane: one handler for the four, which tells them apart by their ids.
constexpr CommandRow PlaneRow(const char* text, UINT nID, const char* prompt) {
    return Row(kView, kPlane, text, nID, kNoKey, 0, prompt, nullptr,
               DocWithId<&COstrandDoc::OnViewPlane>, DocUpdate<&COstrandDoc::OnUpdateViewPlane>);
}

// An item of the Colour submenu, with the choice's own menu text.
CommandRow ColourRow(ColourChoice choice, UINT nID, const char* prompt) {
    // The row keeps only the pointer to menuText, so that text must live as long as the table. The
    // caller pairs choice with nID; a wrong pair would show one colour choice's label on another
    // one's command.
    return Row(kView, kColour, InfoOf(choice).menuText, nID, kNoKey, 0, prompt, nullptr,
               DocWithId<&COstrandDoc::OnViewColour>, DocUpdate<&COstrandDoc::OnUpdateViewColour>);
}

// One row for the whole list of recent files. It carries the first id of the range, and
// FindCommand maps the other ids of the range to it.
constexpr CommandRow RecentFiles() {
    return CommandRow{RowKind::RecentFiles,
                      kFile,
                      nullptr,
                      "Recent File",
                      ID_FILE_MRU_FILE1,
                      kNoKey,
                      0,
                      "Open this document",
                      nullptr,
                      FrameworkWithId<&CWinApp::OnOpenRecentFile>,
                      nullptr};
}

// One item of the Format submenu: the layout preset `index`, by its name.
CommandRow FormatRow(int index) {
    // The index is not checked, so it must be below the number of presets. The name serves as both
    // menu text and prompt, and the row keeps a pointer to it.
    const char* name = LayoutPresets()[size_t(index)].name;
    // The id follows from the position of the preset: FormatRow(5) gets ID_FORMAT_FIRST + 5.
    // Reordering the presets therefore changes which layout an id stands for.
    return Row(kSeq, kFormats, name, ID_FORMAT_FIRST + UINT(index), kNoKey, 0, name, nullptr,
               DocWithId<&COstrandDoc::OnSeqFormat>, DocUpdate<&COstrandDoc::OnUpdateSeqFormat>);
}

// Handlers still null are built with the commands' own work; a row gets its handler (and update
// handler) through the adapters above, for example Doc<&COstrandDoc::OnSeqPlay> and
// DocUpdate<&COstrandDoc::OnUpdateSeqPlay>.
const CommandRow kCommandTable[] = {
    Row(kFile, nullptr, "&Open...\tCtrl+O", ID_FILE_OPEN, VKey("Ctrl+O"), 0, "Open a video file",
        "Open", Framework<&CWinApp::OnFileOpen>, nullptr),
    Row(kFile, nullptr, "&Dual Open", ID_FILE_DUALOPEN, kNoKey, 0,
        "Open another video file for dual viewing", nullptr, Doc<&COstrandDoc::OnFileDualOpen>,
        DocUpdate<&COstrandDoc::OnUpdateFileDualOpen>),
    Row(kFile, nullptr, "Save Picture As...", ID_FILE_SAVEPICTURE, kNoKey, 0,
        "Save the picture as shown, at 1:1, as a PNG file", nullptr, &OnFileSavePicture, nullptr),
    Row(kFile, nullptr, "&Copy Picture\tCtrl+Shift+C", ID_EDIT_COPYPICTURE, VKey("Ctrl+Shift+C"), 0,
        "Copy the picture as shown, at 1:1, to the clipboard", nullptr, &OnEditCopyPicture,
        nullptr),
    Separator(kFile),
    RecentFiles(),
    Separator(kFile),
    Row(kFile, nullptr, "E&xit", ID_APP_EXIT, VKey("Q"), 0,
        "Quit the application; prompts to save documents", "Exit", Framework<&CWinApp::OnAppExit>,
        nullptr),

    Row(kView, nullptr, "&Toolbar", ID_VIEW_TOOLBAR, kNoKey, 0, "Show or hide the toolbar",
        "Toggle ToolBar", FrameWithId<&CMainFrame::OnBarCheck>,
        FrameUpdate<&CMainFrame::OnUpdateControlBarMenu>),
    Row(kView, nullptr, "&Status Bar", ID_VIEW_STATUS_BAR, kNoKey, 0, "Show or hide the status bar",
        "Toggle StatusBar", FrameWithId<&CMainFrame::OnBarCheck>,
        FrameUpdate<&CMainFrame::OnUpdateControlBarMenu>),
    Row(kView, nullptr, "&Dual Scroll", ID_VIEW_DUALSCROLL, kNoKey, 14, "Dual scroll mode toggle",
        "Dual scroll mode toggle", Doc<&COstrandDoc::OnViewDualScroll>,
        DocUpdate<&COstrandDoc::OnUpdateViewDualScroll>),
    Row(kView, nullptr, "View &U/V", ID_VIEW_UV, kNoKey, 11, "View chrominance", "View chrominance",
        Doc<&COstrandDoc::OnViewUV>, DocUpdate<&COstrandDoc::OnUpdateViewUV>),
    Row(kView, nullptr, "View &Y", ID_VIEW_Y, kNoKey, 10, "View luminance", "View luminance",
        Doc<&COstrandDoc::OnViewY>, DocUpdate<&COstrandDoc::OnUpdateViewY>),
    Row(kView, nullptr, "D&elta mode", ID_VIEW_DELTA, kNoKey, 15,
        "Delta mode: delta_scale*(left - right)", nullptr, Doc<&COstrandDoc::OnViewDelta>,
        DocUpdate<&COstrandDoc::OnUpdateViewDelta>),
    Separator(kView),
    Row(kView, nullptr, "Zoom &In\tCtrl++", ID_VIEW_ZOOMIN, VKeys("Ctrl++", "Ctrl+="), 0,
        "Zoom in one step around the centre", nullptr, ViewZoomBy<1>, nullptr),
    Row(kView, nullptr, "Zoom &Out\tCtrl+-", ID_VIEW_ZOOMOUT, VKey("Ctrl+-"), 0,
        "Zoom out one step around the centre", nullptr, ViewZoomBy<-1>, nullptr),
    Row(kView, nullptr, "&Actual Pixels\tCtrl+0", ID_VIEW_ZOOMACTUAL, VKey("Ctrl+0"), 0,
        "Show the picture at 1:1", nullptr, View<&COstrandView::ZoomToActualPixels>, nullptr),
    Row(kView, nullptr, "Fit", ID_VIEW_ZOOMFIT, kNoKey, 0,
        "The largest zoom step at which the whole picture fits the window", nullptr,
        View<&COstrandView::ZoomToFit>, nullptr),
    PlaneRow("&All", ID_VIEW_PLANE_ALL, "Show the picture in its colours"),
    PlaneRow("&Y", ID_VIEW_PLANE_Y, "Show the Y plane alone, in grey"),
    PlaneRow("&U", ID_VIEW_PLANE_U, "Show the U plane alone, in grey"),
    PlaneRow("&V", ID_VIEW_PLANE_V, "Show the V plane alone, in grey"),
    ColourRow(ColourChoice::Builtin, ID_VIEW_COLOUR_BUILTIN,
              "Convert colours with the built-in tables, Y as stored"),
    ColourRow(ColourChoice::Bt601Limited, ID_VIEW_COLOUR_BT601,
              "Convert colours as BT.601 in limited range (Y 16 to 235)"),
    ColourRow(ColourChoice::Bt601Full, ID_VIEW_COLOUR_BT601FULL,
              "Convert colours as BT.601 in full range (Y 0 to 255)"),
    ColourRow(ColourChoice::Bt709Limited, ID_VIEW_COLOUR_BT709,
              "Convert colours as BT.709 in limited range (Y 16 to 235)"),
    ColourRow(ColourChoice::Bt709Full, ID_VIEW_COLOUR_BT709FULL,
              "Convert colours as BT.709 in full range (Y 0 to 255)"),
    ColourRow(ColourChoice::Bt2020Limited, ID_VIEW_COLOUR_BT2020,
              "Convert colours as BT.2020 in limited range (Y 16 to 235)"),
    ColourRow(ColourChoice::Bt2020Full, ID_VIEW_COLOUR_BT2020FULL,
              "Convert colours as BT.2020 in full range (Y 0 to 255)"),
    Row(kView, nullptr, "PSNR Plot", ID_VIEW_PSNRPLOT, kNoKey, 0,
        "Plot the PSNR of Y, U and V of every frame of the pair", nullptr,
        Doc<&COstrandDoc::OnViewPsnrPlot>, DocUpdate<&COstrandDoc::OnUpdateViewPsnrPlot>),

    Row(kSeq, nullptr, "&Play", ID_SEQ_PLAY, VKey("Space"), 1, "Play the sequence", "Play",
        Doc<&COstrandDoc::OnSeqPlay>, DocUpdate<&COstrandDoc::OnUpdateSeqPlay>),
    Row(kSeq, nullptr, "&Stop", ID_SEQ_STOP, Char("."), 2, "Stop the sequence", "Stop",
        Doc<&COstrandDoc::OnSeqStop>, DocUpdate<&COstrandDoc::OnUpdateSeqStop>),
    Row(kSeq, nullptr, "&Rewind", ID_SEQ_REWIND, VKey("Home"), 3, "Rewind to beginning", "Rewind",
        Doc<&COstrandDoc::OnSeqRewind>, DocUpdate<&COstrandDoc::OnUpdateSeqNavigate>),
    Row(kSeq, nullptr, "Step &forward", ID_SEQ_STEPFWD, VKey("Right"), 5, "Step forward",
        "Step fwd", Doc<&COstrandDoc::OnSeqStepFwd>, DocUpdate<&COstrandDoc::OnUpdateSeqNavigate>),
    Row(kSeq, nullptr, "Step &backward", ID_SEQ_STEPBACK, VKey("Left"), 4, "Step backward",
        "Step bkwd", Doc<&COstrandDoc::OnSeqStepBack>,
        DocUpdate<&COstrandDoc::OnUpdateSeqNavigate>),
    Row(kSeq, nullptr, "End", ID_SEQ_END, VKey("End"), 6, "Jump to end", "End",
        Doc<&COstrandDoc::OnSeqEnd>, DocUpdate<&COstrandDoc::OnUpdateSeqNavigate>),
    Row(kSeq, nullptr, "&Goto...", ID_SEQ_GOTO, VKey("G"), 0, nullptr, nullptr,
        Doc<&COstrandDoc::OnSeqGoto>, DocUpdate<&COstrandDoc::OnUpdateSeqNavigate>),
    Row(kSeq, nullptr, "Step back 10 frames", ID_SEQ_STEPBACK10, VKey("PgUp"), 0,
        "Step 10 frames backward", nullptr, Doc<&COstrandDoc::OnSeqStepBack10>,
        DocUpdate<&COstrandDoc::OnUpdateSeqNavigate>),
    Row(kSeq, nullptr, "Step forward 10 frames", ID_SEQ_STEPFWD10, VKey("PgDown"), 0,
        "Step 10 frames forward", nullptr, Doc<&COstrandDoc::OnSeqStepFwd10>,
        DocUpdate<&COstrandDoc::OnUpdateSeqNavigate>),
    Row(kSeq, nullptr, "Next Difference\tN", ID_SEQ_NEXTDIFF, VKey("N"), 0,
        "Go to the next frame at which the two sequences differ", nullptr,
        Doc<&COstrandDoc::OnSeqNextDiff>, DocUpdate<&COstrandDoc::OnUpdateSeqDiff>),
    Row(kSeq, nullptr, "Previous Difference\tShift+N", ID_SEQ_PREVDIFF, VKey("Shift+N"), 0,
        "Go to the previous frame at which the two sequences differ", nullptr,
        Doc<&COstrandDoc::OnSeqPrevDiff>, DocUpdate<&COstrandDoc::OnUpdateSeqDiff>),
    Row(kSeq, nullptr, "Fr&ame Rate...", ID_SEQ_FRAMERATE, kNoKey, 7, "Desired Frame Rate (fps)",
        "Frame Rate", Doc<&COstrandDoc::OnSeqFrameRate>, nullptr),
    Row(kSeq, nullptr, "D&elta scale...", ID_SEQ_DELTASCALE, kNoKey, 16, "Set delta scale factor",
        "Set delta scale factor", Doc<&COstrandDoc::OnSeqDeltaScale>,
        DocUpdate<&COstrandDoc::OnUpdateSeqDeltaScale>),
    Row(kSeq, nullptr, "Loop", ID_SEQ_LOOP, kNoKey, 0, "Loop", nullptr,
        Doc<&COstrandDoc::OnSeqLoop>, DocUpdate<&COstrandDoc::OnUpdateSeqLoop>),
    Row(kSeq, nullptr, "&Zoom", ID_SEQ_ZOOM, VKey("Z"), 9, "Zoom", "Zoom",
        Doc<&COstrandDoc::OnSeqZoom>, DocUpdate<&COstrandDoc::OnUpdateSeqZoom>),
    Row(kSeq, nullptr, "Enable 4:4:4", ID_SEQ_ENABLE444, kNoKey, 12, nullptr, nullptr,
        Doc<&COstrandDoc::OnSeqEnable444>, DocUpdate<&COstrandDoc::OnUpdateSeqEnable444>),
    Row(kSeq, kSizes, "176x144 (&QCIF )", ID_SIZE_QCIF, kNoKey, 0, "QCIF", nullptr,
        Doc<&COstrandDoc::OnSizeQcif>, DocUpdate<&COstrandDoc::OnUpdateSizeQcif>),
    Row(kSeq, kSizes, "352x288 (&CIF)", ID_SIZE_CIF, kNoKey, 0, "CIF", nullptr,
        Doc<&COstrandDoc::OnSizeCif>, DocUpdate<&COstrandDoc::OnUpdateSizeCif>),
    Row(kSeq, kSizes, "352x240 (SIF)", ID_SIZE_SIF, kNoKey, 0, "352x240", nullptr,
        Doc<&COstrandDoc::OnSizeSif>, DocUpdate<&COstrandDoc::OnUpdateSizeSif>),
    Row(kSeq, kSizes, "704x576 (4CIF)", ID_SIZE_4CIF, kNoKey, 0, "704x576", nullptr,
        Doc<&COstrandDoc::OnSize4cif>, DocUpdate<&COstrandDoc::OnUpdateSize4cif>),
    Row(kSeq, kSizes, "1280x720", ID_SIZE_1280X720, kNoKey, 0, "1280x720", nullptr,
        Doc<&COstrandDoc::OnSize1280x720>, DocUpdate<&COstrandDoc::OnUpdateSize1280x720>),
    Row(kSeq, kSizes, "1920x1080", ID_SIZE_1920X1080, kNoKey, 0, "1920x1080", nullptr,
        Doc<&COstrandDoc::OnSize1920x1080>, DocUpdate<&COstrandDoc::OnUpdateSize1920x1080>),
    Row(kSeq, kSizes, "2560x1600", ID_SIZE_2560X1600, kNoKey, 0, "2560x1600", nullptr,
        Doc<&COstrandDoc::OnSize2560x1600>, DocUpdate<&COstrandDoc::OnUpdateSize2560x1600>),
    Separator(kSeq, kSizes),
    Row(kSeq, kSizes, "Custom...", ID_SIZE_CUSTOM, kNoKey, 0, nullptr, nullptr,
        Doc<&COstrandDoc::OnSizeCustom>, nullptr),
    FormatRow(0),
    FormatRow(1),
    FormatRow(2),
    FormatRow(3),
    FormatRow(4),
    FormatRow(5),
    FormatRow(6),
    FormatRow(7),
    FormatRow(8),
    FormatRow(9),
    FormatRow(10),
    FormatRow(11),
    FormatRow(12),
    FormatRow(13),
    FormatRow(14),
    FormatRow(15),
    Row(kSeq, nullptr, "Size from File &Name", ID_SEQ_SIZEFROMNAME, kNoKey, 0,
        "Take the frame size, rate and format from the file name", nullptr,
        Doc<&COstrandDoc::OnSeqSizeFromName>, DocUpdate<&COstrandDoc::OnUpdateSeqSizeFromName>),

    Row(kHelp, nullptr, "&About ostrand...", ID_APP_ABOUT, kNoKey, 0,
        "Display program information, version number and copyright", "About",
        App<&COstrandApp::OnAppAbout>, nullptr),
};

// Stops the build when the number of presets changes. It compares only the count and does not look
// at the table, so add or remove the FormatRow line along with changing the number.
static_assert(kLayoutPresetCount == 16, "one FormatRow for every preset");
// The highest id handed out is ID_FORMAT_FIRST + 15 with 16 presets; it has to stay inside the
// range reserved for formats.
static_assert(ID_FORMAT_FIRST + kLayoutPresetCount - 1 <= ID_FORMAT_LAST);

} // namespace

// A view of the static array, not a copy: the rows and pointers to them stay valid while the
// program runs.
std::span<const CommandRow> GetCommandTable() {
    return kCommandTable;
}

// Searches from the top, so if two rows shared an id the first would win. The result points into
// the table and must not be freed.
const CommandRow* FindCommand(UINT nID) {
    // Any recent-file id becomes the first one: ID_FILE_MRU_FILE1 + 2 finds the row made by
    // RecentFiles. Only the local copy changes, so the caller still has the original id and must
    // pass that one to the handler.
    if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_LAST) nID = ID_FILE_MRU_FILE1;
    // Separators are passed over because their nID is just the default and names no command.
    for (const CommandRow& row : kCommandTable)
        if (row.kind != RowKind::Separator && row.nID == nID) return &row;
    // Callers have to expect null for an id that has no row.
    return nullptr;
}

// Returns the highest slot in use, not the number of rows that have one. Slots start at 1 and may
// have gaps: 8 and 13 are not taken by a row, yet the result is 16 because of the delta scale row.
int GetToolbarSlotCount() {
    int count = 0;
    for (const CommandRow& row : kCommandTable)
        count = std::max(count, row.toolbarSlot);
    return count;
}
