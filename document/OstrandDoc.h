// The viewer's one document: it owns the sequence state and handles the sequence and display
// commands.
#pragma once

#include "engine/VidSeq.h"
#include "files/SequenceLength.h"
#include "formats/SizeFromName.h"
#include "formats/Y4mHeader.h"
#include "platform/CDocument.h"

#include <string>

class CCmdUI;
class CFrameWnd;
class CMainFrameState;
class COstrandCommandLineInfo;
struct StartupCommand;

class COstrandDoc : public CDocument {
public:
    COstrandDoc() = default;
    ~COstrandDoc() override;

    // Start-up: the frame size from the command line or the settings, the sequence bound to the
    // view and the frame, the window fitted, the start-up picture, the playback fields, a frame
    // rate from the command line, and last the files the command line names.
    BOOL OnNewDocument() override;
    // Opens `path` as the primary file and shows its first frame.
    BOOL OnOpenDocument(const std::string& path) override;
    // Exit: playback stopped, the primary file abandoned, then the framework's close.
    void OnCloseDocument() override;

    // Sequence files.
    void OpenDualFile(const std::string& path);
    void OnFileDualOpen();
    void OnUpdateFileDualOpen(CCmdUI* pCmdUI);

    // Navigation.
    void OnSeqRewind();
    void OnSeqStepFwd();
    void OnSeqStepBack();
    void OnSeqEnd();
    void OnSeqGoto();
    // Ten frames back or forward, as Go to would move; at most to the first or the last frame.
    void OnSeqStepBack10();
    void OnSeqStepFwd10();
    // Frame `g` as Go to shows it once its dialog has given the number (the position slider):
    // nothing moves for a number outside the sequence. The Go to dialog's number stays.
    void GoToFrame(int32_t g);
    // The end of the sequence was reached: with two files of different lengths, the message pane
    // says which one ends first.
    void NoteEndReached();

    // The nearest differing frame of a pair after or before the one on display, and the PSNR plot.
    void OnSeqNextDiff();
    void OnSeqPrevDiff();
    void OnUpdateSeqDiff(CCmdUI* pCmdUI);
    void OnViewPsnrPlot();
    void OnUpdateViewPsnrPlot(CCmdUI* pCmdUI);

    // Playback.
    void OnSeqPlay();
    void OnSeqStop();
    void StopPlayback();
    void PlaybackEnded();
    void OnUpdateSeqPlay(CCmdUI* pCmdUI);
    void OnUpdateSeqStop(CCmdUI* pCmdUI);
    void OnUpdateSeqNavigate(CCmdUI* pCmdUI);

    // Display modes and frame sizes.
    void OnSeqLoop();
    void OnViewUV();
    void OnViewY();
    void OnViewDelta();
    void OnSeqDeltaScale();
    void OnSeqEnable444();
    void OnSeqFrameRate();
    void OnSizeQcif();
    void OnSizeCif();
    void OnSizeSif();
    void OnSize4cif();
    void OnSize1280x720();
    void OnSize1920x1080();
    void OnSize2560x1600();
    void OnSizeCustom();
    void OnUpdateSeqLoop(CCmdUI* pCmdUI);
    void OnUpdateViewUV(CCmdUI* pCmdUI);
    void OnUpdateViewY(CCmdUI* pCmdUI);
    void OnUpdateViewDelta(CCmdUI* pCmdUI);
    // Plane: all of them in colour, or Y, U or V alone as a grey picture.
    void OnViewPlane(UINT nID);
    void OnUpdateViewPlane(CCmdUI* pCmdUI);
    void OnUpdateSeqDeltaScale(CCmdUI* pCmdUI);
    void OnUpdateSeqEnable444(CCmdUI* pCmdUI);
    void OnUpdateSizeQcif(CCmdUI* pCmdUI);
    void OnUpdateSizeCif(CCmdUI* pCmdUI);
    void OnUpdateSizeSif(CCmdUI* pCmdUI);
    void OnUpdateSize4cif(CCmdUI* pCmdUI);
    void OnUpdateSize1280x720(CCmdUI* pCmdUI);
    void OnUpdateSize1920x1080(CCmdUI* pCmdUI);
    void OnUpdateSize2560x1600(CCmdUI* pCmdUI);

    // Pixel layouts and sizes from file names.
    void OnSeqFormat(UINT nID);
    void OnUpdateSeqFormat(CCmdUI* pCmdUI);
    void OnSeqSizeFromName();
    void OnUpdateSeqSizeFromName(CCmdUI* pCmdUI);

    // A size the user chose (a preset or the custom size): it replaces one a file's header or
    // name gave, and is stored.
    void ChooseSize(int32_t width, int32_t height);
    // The desired rate the user chose; stored by the caller.
    void ChooseRate(double rate);
    // The colour conversion of both pictures: the Colour submenu, the stored choice and the
    // command line's --colour.
    void OnViewColour(UINT nID);
    void OnUpdateViewColour(CCmdUI* pCmdUI);
    void ChooseColour(ColourChoice choice);
    // Whether the user has chosen a conversion (stored, on the command line or from the menu); a
    // file's own range applies only where not.
    bool m_bColourChosen = false;

    // Reconfiguration after a change of frame size, chroma format or dual viewing.
    void ApplyFrameSize();

    // Zoom, dual scrolling and window fitting.
    void OnSeqZoom();
    void OnUpdateSeqZoom(CCmdUI* pCmdUI);
    void OnViewDualScroll();
    void OnUpdateViewDualScroll(CCmdUI* pCmdUI);
    void FitFrameToPicture();

    // The view and the frame the sequence is bound to; null before the new-document step.
    CView* GetView() const;
    CFrameWnd* GetFrame() const;
    CMainFrameState* GetFrameState() const { return m_seq.m_pMainFrame; }

    CVidSeq m_seq;
    // Sizes, rates and layouts are taken from the names of opened files ("sizefromname").
    bool m_sizeFromName = true;

private:
    PixelLayout StoredLayout() const;
    // The size the engine can hold: a refused size falls back to 352 by 288, with a message.
    void SettleRequestedSize();
    void FitFrameForNewDocument();
    void SetUpDisplayForNewDocument();
    StartupCommand ResolveStartupCommand(const COstrandCommandLineInfo& info);
    void OpenCommandLineFiles(const StartupCommand& cmd);
    void TakeStartColour(const COstrandCommandLineInfo& info, const std::string& section);
    void WriteFrameSize();
    // "format" and "enable444" from the layout in force.
    void WriteLayout();

    // What a file's Y4M header or name says about how to show it.
    struct FileFormat {
        bool y4m = false;
        Y4mHeader header;
        NameGuess name;
        CVidSeq::StreamFraming stream;
    };
    // Reads the stream header of a Y4M file (named .y4m) or looks at a raw file's name. False, with
    // `error` naming the field, when the header cannot be understood.
    bool DescribeFile(CFile& file, FileFormat& format, std::string* error);
    // The size, rate and layout of a new primary file: its header, then a size and rate given on
    // the command line, then its name, then the user's own. Returns what the message pane says.
    std::string TakePrimaryFormat(const FileFormat& format);
    void TakeFileColour(const FileFormat& format, int32_t width, int32_t height);
    // The dual file's own layout and framing; the primary's size wins. Returns the message.
    std::string TakeDualFormat(const CFile& file, const FileFormat& format);
    // Whether a dual file can be read at the primary's size `width` x `height`: a Y4M stream's
    // records are as long as its own frames, so it is read at no other size. False, with `why`.
    bool FitsSize(const FileFormat& format, int32_t width, int32_t height, std::string* why) const;
    // Closes a Y4M dual file that the size asked for no longer fits, before the geometry is
    // built, and says so in the next notice.
    void CloseDualStreamOfAnotherSize();
    // Dual viewing ends: the dual file is closed and its format forgotten. The caption and the
    // display are left to the caller.
    void EndDualViewing();
    // The caption and the window's title name the primary file alone.
    void CaptionPrimaryAlone();

    // What a refused open puts back.
    struct FormatInForce {
        int32_t width = 0, height = 0;
        PixelLayout layout;
        BOOL b444 = FALSE;
        CVidSeq::StreamFraming stream;
        bool sizeFromFile = false;
        double rate = 0.0;
    };
    FormatInForce SaveFormatInForce() const;
    void RestoreFormatInForce(const FormatInForce& f);

    // The user's own choices, which a file's header or name overrides only while it is open.
    int32_t m_chosenWidth = 0, m_chosenHeight = 0;
    PixelLayout m_chosenLayout = kYuv420p;
    double m_chosenRate = 0.0;
    bool m_sizeFromFile = false; // the size in force came from a header or a name: not stored
    bool m_commandLineSize = false, m_commandLineRate = false; // while opening its files
    std::string m_fileNotice;                       // what the next message-pane notice says first
    std::optional<FrameSizeGuess> m_dualStreamSize; // a Y4M dual file's own frame size

    // Reads the lengths of the open files, records the sequence's whole frames in the frame
    // state and returns them, capped at the largest frame number. File errors are thrown.
    int32_t ReadSequenceLength();
    // The same where no command could report an error: the length is then unknown.
    void RefreshSequenceLength();
    // After an open or a size change: the message pane says when the size in force leaves a
    // file without a whole frame or with bytes left over.
    void AnnounceFrameCutting();
    void ShowFrameNumber(int32_t g);
    void StepFrames(int32_t by);

    // The files' frames as last read.
    FileFrames m_primaryFrames;
    FileFrames m_dualFrames;
    bool m_bDualCounted = false;
};
