// The sequence state: requested and current geometry, the frame buffers, the 24-bit display
// bitmap, the display modes, the colour tables, and the handles that tie the sequence to the view
// and to playback. One instance lives in the document.
#pragma once

#include "colour/ColourChoice.h"
#include "compare/PairMeasures.h"
#include "engine/FrameGeometry.h"
#include "formats/PixelLayout.h"
#include "formats/Y4mStream.h"
#include "platform/CAutoResetEvent.h"
#include "platform/CFile.h"
#include "platform/CWinThread.h"
#include "platform/Dib.h"
#include "platform/DrawDib.h"
#include "platform/Types.h"
#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

class COstrandView;
class CFrameUnpacker;
struct ColourConversion;
struct ComposeInput;
class CMainFrameState;

// A frame size the engine cannot hold: too large to count in 32 bits or to allocate.
class CGeometryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One frame as read, for readers of sample values (the pixel readout, measures, colour
// conversion). `shown` is the 8-bit planar frame the picture is made of; `native` holds the file's
// own sample values for layouts deeper than 8 bits, null otherwise. Valid until the next
// ApplyGeometry or SetupDisplay; the samples change with every read.
struct FrameSamples {
    PixelLayout layout; // the file's layout; layout.depth is the depth of the native samples
    int32_t width = 0, height = 0;
    // The shown frame: Y rows of `width` bytes, then U and V planes of shownChromaWidth x
    // shownChromaHeight bytes (4:2:0 rounded up, or 4:4:4). Planes without chroma in the file
    // hold 128.
    const uint8_t* shown[3] = {};
    int32_t shownStride[3] = {};
    int32_t shownChromaWidth = 0, shownChromaHeight = 0;
    // The native samples: Y rows of `width` words, then U and V of chromaWidth x chromaHeight
    // words, limited to the depth's maximum (p010le shifted down). Null for 8-bit layouts.
    const uint16_t* native[3] = {};
    int32_t nativeStride[3] = {};              // in samples
    int32_t chromaWidth = 0, chromaHeight = 0; // the file's chroma plane size; 0 without chroma

    explicit operator bool() const { return shown[0] != nullptr; }
};

class CVidSeq {
public:
    CVidSeq(); // initial values and the colour tables; allocates nothing
    virtual ~CVidSeq();
    CVidSeq(const CVidSeq&) = delete;
    CVidSeq& operator=(const CVidSeq&) = delete;

    // Takes the requested size into the current geometry and sets up the display. Throws
    // CGeometryException, leaving the geometry, the buffers and the picture as they were.
    void ApplyGeometry();
    // Fills the bitmap header, replaces the buffers, draws the start-up picture and prepares the
    // drawing for the current m_nWidth, m_nHeight, m_b444 and m_bDual. Throws CGeometryException
    // with nothing replaced.
    void SetupDisplay();

    // Read one frame at the file's current position into its buffer; return the bytes read. A
    // count below m_nFrameBytes means no whole frame stood there: the rest of the buffer is then
    // black. Raise CFileException on an operating-system error.
    uint32_t ReadFrame();
    uint32_t ReadDualFrame();

    // Playback reads ahead: the next frame of a file is read into buffers of its own, outside the
    // frame lock, while the frame on display stays whole, and is then swapped in whole.
    struct AheadFrame {
        std::unique_ptr<uint8_t[]> shown, raw;
        std::unique_ptr<uint16_t[]> native;
    };
    // Reads up to `count` bytes at the file's position into `buffer`, leaving the file after
    // them, as CFile::Read does. With `unpack` (a frame of `count` bytes at `buffer` to unpack),
    // a read that returns `count` has unpacked the frame too; after a shorter one the target
    // holds anything.
    using FrameReader = uint32_t (*)(CFile& file, void* buffer, uint32_t count,
                                     const CFrameUnpacker* unpack);
    // Buffers for one frame of the primary (dual false) or the dual file in the geometry in
    // force; empty when that file or its frame buffer is missing. Throws CGeometryException.
    AheadFrame NewAheadFrame(bool dual) const;
    // As ReadFrame or ReadDualFrame, with `read`, into `ahead`; the frame on display is left alone.
    uint32_t ReadAhead(bool dual, AheadFrame& ahead, FrameReader read);
    // The frame in `ahead` becomes the frame on display: the buffers trade places.
    void TakeAhead(bool dual, AheadFrame& ahead);

    // Builds the display bitmap from the frame buffers in the current display mode.
    void Compose();
    // What Compose composes the frames on display from, in the display mode and `colour` (which
    // must outlive the input).
    ComposeInput ComposeInputOf(const ColourConversion& colour) const;

    // The layout of the primary file, with m_b444 kept in step ("Enable 4:4:4" is checked exactly
    // for yuv444p). Takes effect at the next ApplyGeometry.
    void SetLayout(const PixelLayout& layout);
    // The layout ApplyGeometry uses: m_b444 set means yuv444p; cleared, a yuv444p m_layout means
    // yuv420p.
    PixelLayout LayoutInForce() const;
    // The dual file's layout: its own, or the primary's.
    PixelLayout DualLayoutInForce() const { return m_dualLayout.value_or(LayoutInForce()); }

    // The layout the buffers in force were built for.
    const PixelLayout& GeometryLayout() const { return m_primaryFrames.layout; }
    // The geometry of the last SetupDisplay: the shown 8-bit frames (4:2:0 or 4:4:4) and the
    // primary file's frames.
    const FrameGeometry& ShownGeometry() const { return m_shown; }

    // The frame on display of each file; empty before a geometry is set up (and, for the dual,
    // while no dual picture is shown).
    FrameSamples PrimarySamples() const;
    FrameSamples DualSamples() const;

    // The frame buffers and the bitmap are set up for the current size and format: every plane
    // size and stride agrees with it, so the planes can be walked without reading outside.
    bool GeometryIsSetUp() const;
    // A right-hand picture is open and its buffer holds a whole frame of the current geometry.
    bool HasDualPicture() const;
    bool ComposeDeepFrames(const ComposeInput& in, ColourChoice choice) const;

    // The display bitmap. Bottom-up rows of m_bih.biSizeImage / m_bih.biHeight bytes.
    std::unique_ptr<uint8_t[]> m_pDisplayBits;
    std::unique_ptr<uint8_t[]> m_pFrame; // primary frame, raw planar YUV
    BOOL m_bZoom = FALSE;
    CFile* m_pFile = nullptr; // the primary file, owned by the document
    BITMAPINFOHEADER m_bih{};
    HDRAWDIB m_hDrawDib = nullptr; // owned by the document
    HDC m_hDC = nullptr;           // the view's window surface
    COstrandView* m_pView = nullptr;
    BOOL m_bHScroll = FALSE;
    BOOL m_bVScroll = FALSE;
    HWND m_hViewWnd = nullptr; // target of the playback thread's messages
    std::unique_ptr<CWinThread> m_pThread;
    BOOL m_bReady = FALSE;
    BOOL m_bPlaying = FALSE;
    std::unique_ptr<CAutoResetEvent> m_hStopEvent;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nFrameBytes = 0;
    int32_t m_nLumaBytes = 0;
    int32_t m_nChromaBytes = 0;
    int32_t m_nLumaStride = 0;
    int32_t m_nChromaStride = 0;
    int32_t m_nStartOffset = 0;
    CMainFrameState* m_pMainFrame = nullptr;
    int32_t m_nReqWidth = 0;
    int32_t m_nReqHeight = 0;
    Relaxed<BOOL> m_bLoop{TRUE};
    BOOL m_b444 = FALSE;
    BOOL m_bDual = FALSE;
    Relaxed<BOOL> m_bDelta{FALSE};
    BOOL m_bDualScroll = TRUE;
    Relaxed<BOOL> m_bShowY{TRUE};
    Relaxed<BOOL> m_bShowUV{TRUE};
    // One plane alone as a grey picture: 0 for all of them, else 1 Y, 2 U, 3 V.
    Relaxed<int32_t> m_nPlane{0};
    std::unique_ptr<CFile> m_pDualFile;
    std::unique_ptr<uint8_t[]> m_pDualFrame;
    int32_t m_tabVtoR[256];
    int32_t m_tabUtoG[256];
    int32_t m_tabVtoG[256];
    int32_t m_tabUtoB[256];
    // The colour conversion of both pictures; Built-in uses the four tables above. The playback
    // thread reads it at every composition.
    Relaxed<ColourChoice> m_colour{ColourChoice::Builtin};
    int32_t m_nGotoFrame = 1;

    // The layout of the primary file; see SetLayout.
    PixelLayout m_layout = kYuv420p;
    // The dual file's own layout, from its header or its name; empty: the primary's.
    std::optional<PixelLayout> m_dualLayout;

    // How a file's frames lie beyond its samples: a Y4M stream's header and FRAME lines. Raw files
    // have none. SetupDisplay gives each open file the frame map that follows from it and the
    // layouts in force.
    using StreamFraming = ::StreamFraming;
    StreamFraming m_primaryStream;
    StreamFraming m_dualStream;
    // Gives both open files their frame maps for the geometry in force.
    void ApplyFrameMaps();

    // Held around the playback thread's read and composition of a frame, and around a
    // composition the user-interface thread runs while playback goes on, so the two never overlap.
    std::mutex m_frameLock;
    // The measures of the pair the playback thread composed last (empty with one picture), written
    // by the thread under m_frameLock for the PSNR pane.
    std::optional<PairMeasures> m_playedMeasures;
    // Why playback ended early: a read or seek on the playback thread failed (the text names the
    // file). Written by the thread before its ended notice, empty otherwise; the user-interface
    // thread shows and clears it once the notice is handled.
    std::string m_strPlaybackError;

private:
    // One file's frame buffers beside its shown frame.
    struct FileBuffers {
        PixelLayout layout;
        LayoutGeometry geometry;
        bool readsAsShown = true; // read straight into the shown frame
        // The file's frame, when it must be unpacked from a form other than the native planes.
        std::unique_ptr<uint8_t[]> raw;
        std::unique_ptr<uint16_t[]> native;   // native samples, for layouts deeper than 8 bits
        std::unique_ptr<uint8_t[]> frameLine; // room for a FRAME line (kY4mMaxHeaderBytes + 1)
    };
    // Everything of one file allocated before anything old is released.
    static FileBuffers AllocateFileBuffers(const PixelLayout& layout, const FrameGeometry& g,
                                           const LayoutGeometry& file);
    // Where a read puts a frame: the shown frame, and the file's frame and native samples where
    // the layout needs them.
    struct FrameTargets {
        uint8_t* shown;
        uint8_t* raw;
        uint16_t* native;
    };
    uint32_t ReadInto(CFile& file, const FileBuffers& frames, const FrameTargets& to,
                      FrameReader read);
    // A read through the file's frame map: the FRAME line checked, then the samples. Returns the
    // count in the map's frames.
    uint32_t ReadMapped(CFile& file, const FileBuffers& frames, uint8_t* target);
    FrameSamples ViewOf(const FileBuffers& frames, const uint8_t* shown) const;

    void DrawStartupPicture();
    // Black from byte `from` to the end of the frame: Y 0, chroma 128.
    static void FillBlack(uint8_t* frame, uint32_t from, int32_t lumaBytes, int32_t frameBytes);
    bool DualBuffersCurrent() const; // m_pDualFrame was built for the geometry in force

    FrameGeometry m_shown; // the geometry of the last SetupDisplay
    FileBuffers m_primaryFrames;
    FileBuffers m_dualFrames;
    FrameGeometry m_dualBuiltFor; // the geometry m_pDualFrame was built for, which may be older
};
