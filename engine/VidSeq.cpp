/*
 * Holds the buffers for one picture or two side by side and keeps them in step with the frame size
 * and file layouts. ApplyGeometry validates the requested size and calls SetupDisplay, which
 * allocates a new set of buffers, puts it in place and gives open files their frame maps. Reads go
 * through ReadInto, which fills the shown 8-bit frame and, for deeper layouts, the native samples.
 * Playback can fill an AheadFrame and exchange it with the current buffers in TakeAhead.
 * PrimarySamples and DualSamples return plain pointers into those buffers, so take them anew after
 * a geometry change or swap.
 */
#include "engine/VidSeq.h"

#include "colour/BuiltinTables.h"
#include "formats/FrameUnpack.h"
#include "formats/FrameUnpacker.h"
#include "formats/Y4mHeader.h"
#include "platform/AddressSpace.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace {

[[noreturn]] void ThrowNoMemoryFor(const FrameGeometry& g) {
    throw CGeometryException("There is not enough memory for the frame size " +
                             std::to_string(g.width) + "x" + std::to_string(g.height) + ".");
}

// Uses the nothrow form so that a failure reaches the caller as a CGeometryException naming the
// frame size, not as std::bad_alloc. The bytes are left uninitialised; whoever allocates must fill
// them before they are shown.
std::unique_ptr<uint8_t[]> Allocate(int32_t bytes, const FrameGeometry& g) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    if (!buffer) ThrowNoMemoryFor(g);
    return buffer;
}

} // namespace

CVidSeq::CVidSeq() {
    FillContributionTable(m_tabVtoR, kVtoR);
    FillContributionTable(m_tabUtoG, kUtoG);
    FillContributionTable(m_tabVtoG, kVtoG);
    FillContributionTable(m_tabUtoB, kUtoB);
}

// The second file is owned here and is aborted before its pointer is destroyed. m_pFile is a plain
// pointer and is left alone.
CVidSeq::~CVidSeq() {
    if (m_pDualFile) m_pDualFile->Abort();
}

void CVidSeq::SetLayout(const PixelLayout& layout) {
    m_layout = layout;
    m_b444 = layout == kYuv444p ? TRUE : FALSE;
}

// m_b444 overrides m_layout. If the flag has been cleared while m_layout still says yuv444p, the
// answer is yuv420p, so the two can never disagree in what callers see.
PixelLayout CVidSeq::LayoutInForce() const {
    if (m_b444) return kYuv444p;
    return m_layout == kYuv444p ? kYuv420p : m_layout;
}

void CVidSeq::ApplyGeometry() {
    std::string reason;
    const auto g = ComputeFrameGeometry(m_nReqWidth, m_nReqHeight, LayoutInForce(),
                                        DualLayoutInForce(), m_bDual, &reason);
    if (!g) throw CGeometryException(reason);

    // SetupDisplay takes its size from m_nWidth and m_nHeight, so they must change before the call
    // and be put back if it throws. The plane sizes and strides below are set after it has
    // succeeded, which leaves the earlier geometry whole on a refusal.
    const int32_t oldWidth = m_nWidth, oldHeight = m_nHeight;
    m_nHeight = g->height;
    m_nWidth = g->width;
    try {
        SetupDisplay();
    } catch (...) {
        m_nWidth = oldWidth;
        m_nHeight = oldHeight;
        throw;
    }
    m_nLumaBytes = g->lumaBytes;
    m_nChromaBytes = g->chromaBytes;
    m_nLumaStride = g->lumaStride;
    m_nChromaStride = g->chromaStride;
    m_nStartOffset = 0;
}

CVidSeq::FileBuffers CVidSeq::AllocateFileBuffers(const PixelLayout& layout, const FrameGeometry& g,
                                                  const LayoutGeometry& file) {
    FileBuffers frames;
    frames.layout = layout;
    frames.geometry = file;
    // The answer depends on the format shown as well as on the layout: a 4:2:0 file beside one
    // shown in 4:4:4 has to be converted too.
    frames.readsAsShown = ReadsAsShown(layout, g.b444);
    // A frame stored as its native planes is read into them and unpacked where it lies.
    if (!frames.readsAsShown && !NativeIsStored(layout)) frames.raw = Allocate(file.frameBytes, g);
    // ReadMapped limits its read of a record's header to this same size, so the two must change
    // together.
    frames.frameLine.reset(new (std::nothrow) uint8_t[kY4mMaxHeaderBytes + 1]);
    if (!frames.frameLine) throw CGeometryException("There is not enough memory for a frame.");
    if (layout.depth > 8) {
        const int64_t samples = NativeSamples(file);
        frames.native.reset(new (std::nothrow) uint16_t[static_cast<size_t>(samples)]);
        if (!frames.native) ThrowNoMemoryFor(g);
    }
    return frames;
}

void CVidSeq::SetupDisplay() {
    std::string reason;
    const PixelLayout layout = LayoutInForce(), dualLayout = DualLayoutInForce();
    const auto g = ComputeFrameGeometry(m_nWidth, m_nHeight, layout, dualLayout, m_bDual, &reason);
    if (!g) throw CGeometryException(reason);

    // Everything new is allocated before anything old is released, so a refusal changes nothing.
    auto bits = Allocate(g->bitmapBytes, *g);
    auto frame = Allocate(g->shownBytes, *g);
    FileBuffers primaryFrames = AllocateFileBuffers(layout, *g, g->layout);
    std::unique_ptr<uint8_t[]> dualFrame;
    FileBuffers dualFrames;
    if (m_bDual) {
        dualFrame = Allocate(g->shownBytes, *g);
        // Dereferenced without a test because ComputeFrameGeometry, called above with m_bDual set,
        // has already accepted dualLayout at this size.
        dualFrames = AllocateFileBuffers(dualLayout, *g,
                                         *ComputeLayoutGeometry(dualLayout, g->width, g->height));
    }

    // The new buffers, beside the old ones still held, must leave room below an address-space
    // limit for the toolkit's own threads and painting; otherwise nothing is replaced.
    if (!AddressSpaceLeft(kAddressSpaceMargin)) ThrowNoMemoryFor(*g);

    m_bih = BITMAPINFOHEADER{};
    m_bih.biSize = 40;
    // The width covers both pictures in dual viewing. A positive height means a bottom-up bitmap
    // by the DIB convention, so the first row in memory is the lowest on screen.
    m_bih.biWidth = g->bitmapWidth;
    m_bih.biHeight = g->height;
    m_bih.biPlanes = 1;
    m_bih.biBitCount = 24;
    m_bih.biCompression = BI_RGB;
    m_bih.biSizeImage = static_cast<uint32_t>(g->bitmapBytes);

    m_pDisplayBits = std::move(bits);
    m_pFrame = std::move(frame);
    m_primaryFrames = std::move(primaryFrames);
    if (m_bDual) {
        m_pDualFrame = std::move(dualFrame);
        m_dualFrames = std::move(dualFrames);
        // Recorded together with the dual buffers and left alone in single viewing. Buffers kept
        // from an earlier dual view therefore still carry the geometry they were made for, and
        // DualBuffersCurrent can tell them from current ones.
        m_dualBuiltFor = *g;
    }
    m_shown = *g;
    m_nFrameBytes = g->frameBytes;
    // Must follow the assignments above, since the maps are built from m_nFrameBytes, the new file
    // geometries and the result of DualBuffersCurrent.
    ApplyFrameMaps();

    // Until a frame is read the buffers hold a black picture, never stale memory.
    FillBlack(m_pFrame.get(), 0, g->lumaBytes, g->shownBytes);
    if (m_primaryFrames.native)
        FillNativeBlack(layout, m_primaryFrames.geometry, m_primaryFrames.native.get());
    if (m_bDual) {
        FillBlack(m_pDualFrame.get(), 0, g->lumaBytes, g->shownBytes);
        if (m_dualFrames.native)
            FillNativeBlack(dualLayout, m_dualFrames.geometry, m_dualFrames.native.get());
    }

    DrawStartupPicture();

    if (m_hDrawDib) DrawDibEnd(m_hDrawDib);
    DrawDibBegin(m_hDrawDib, m_hDC, m_bih.biWidth, m_bih.biHeight, &m_bih, m_bih.biWidth,
                 m_bih.biHeight, 0);
    DrawDibRealize(m_hDrawDib, m_hDC, false);
}

// Paints a diagonal blue ramp. With s = x / width + y / height, blue is 70 at the first pixel and
// 145 where s reaches 1; s stays below 2, so the value ends at 219 at most and fits a byte.
void CVidSeq::DrawStartupPicture() {
    const int32_t wb = m_bih.biWidth;
    const int32_t h = m_bih.biHeight;
    const size_t pitch = m_bih.biSizeImage / static_cast<uint32_t>(h);
    // Nothing is allocated here: the new buffers are already in place, and a failure now would
    // leave the record half replaced.
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = m_pDisplayBits.get() + static_cast<size_t>(y) * pitch;
        const double rowQuotient = double(y) / h;
        for (int32_t x = 0; x < wb; ++x) {
            const double s = double(x) / wb + rowQuotient;
            const double v = s * -75.0;
            const int32_t t = static_cast<int32_t>(v);
            row[3 * x] = static_cast<uint8_t>(70 - t);
            row[3 * x + 1] = 0;
            row[3 * x + 2] = 0;
        }
        // Clears the padding that rounds a row up to a multiple of 4 bytes: a row 5 pixels wide
        // has 15 bytes of colour and 1 of padding.
        std::memset(row + 3 * static_cast<size_t>(wb), 0, pitch - 3 * static_cast<size_t>(wb));
    }
}

// Blackens the frame from byte `from` to its end: luma 0, chroma 128. With 8 luma bytes of 12 in
// all, `from` 5 clears bytes 5 to 7 and sets 8 to 11 to 128, while `from` 10 touches just the last
// two. A `from` at or past the end changes nothing.
void CVidSeq::FillBlack(uint8_t* frame, uint32_t from, int32_t lumaBytes, int32_t frameBytes) {
    const uint32_t total = static_cast<uint32_t>(frameBytes);
    if (from >= total) return;
    const uint32_t luma = std::min(static_cast<uint32_t>(lumaBytes), total);
    if (from < luma) std::memset(frame + from, 0, luma - from);
    const uint32_t chromaFrom = std::max(from, luma);
    std::memset(frame + chromaFrom, 128, total - chromaFrom);
}

// Positions in both files count in units of m_nFrameBytes, the primary file's frame size. A raw
// file whose frames have that size needs no map. Otherwise the map ties these units to the real
// records: beside a 352x288 4:2:0 primary of 152064 bytes a frame, a 4:2:2 file advances by 152064
// for each 202752-byte payload.
void CVidSeq::ApplyFrameMaps() {
    const auto apply = [&](CFile* file, const StreamFraming& stream, const FileBuffers& frames) {
        if (!file || !file->IsOpen()) return;
        const uint32_t payload = static_cast<uint32_t>(frames.geometry.frameBytes);
        if (stream.Raw() && payload == static_cast<uint32_t>(m_nFrameBytes)) {
            file->SetFrameMap(std::nullopt);
            return;
        }
        CFile::FrameMap map;
        map.start = stream.start;
        map.recordBytes = uint64_t(stream.frameHeaderBytes) + payload;
        map.frameBytes = static_cast<uint32_t>(m_nFrameBytes);
        map.frames = stream.frames;
        file->SetFrameMap(map);
    };
    apply(m_pFile, m_primaryStream, m_primaryFrames);
    if (m_bDual && DualBuffersCurrent()) apply(m_pDualFile.get(), m_dualStream, m_dualFrames);
}

uint32_t CVidSeq::ReadMapped(CFile& file, const FileBuffers& frames, uint8_t* target) {
    const CFile::FrameMap& map = *file.GetFrameMap();
    const uint32_t payload = static_cast<uint32_t>(frames.geometry.frameBytes);
    // What a record holds beyond its payload is the frame header; it is 0 for a raw stream, which
    // then skips the marker check.
    const uint32_t lineBytes = static_cast<uint32_t>(map.recordBytes - payload);
    const uint64_t frame = map.frameBytes ? file.GetPosition() / map.frameBytes : 0;
    const uint64_t offset = file.RecordOffset();
    uint32_t line = 0;
    bool marked = frame < map.frames;
    if (marked && lineBytes > 0) {
        line = file.ReadAt(offset, frames.frameLine.get(),
                           std::min<uint32_t>(lineBytes, kY4mMaxHeaderBytes + 1));
        // A header longer than the buffer comes back cut short, fails this length test and counts
        // as a missing marker.
        marked = line == lineBytes && IsY4mFrameLine({frames.frameLine.get(), line});
    }
    // A missing FRAME marker ends the sequence: nothing of that record is taken.
    const uint32_t n = marked ? file.ReadAt(offset + lineBytes, target, payload) : 0;
    // The result is in the map's units, not in bytes read. Half of a 202752-byte payload, 101376,
    // becomes 76032 of 152064. Rounding down keeps a partial read below map.frameBytes, so
    // ReadInto can recognise a whole frame by equality.
    const uint32_t count = n == payload
                               ? map.frameBytes
                               : static_cast<uint32_t>(uint64_t(n) * map.frameBytes / payload);
    file.Seek(count, CFile::current);
    return count;
}

// A raw frame read straight into the shown frame keeps the bytes of a short read, black after
// them; any other frame is shown only when it was read whole, the picture black otherwise. A file
// with a frame map is read record by record at its own offsets, not with `read`. `read` unpacks
// the frame as it reads it.
uint32_t CVidSeq::ReadInto(CFile& file, const FileBuffers& frames, const FrameTargets& to,
                           FrameReader read) {
    // A layout stored as its native planes has no raw buffer, so its bytes go straight into the
    // native one and are unpacked from there.
    uint8_t* const stored = to.raw ? to.raw : reinterpret_cast<uint8_t*>(to.native);
    uint8_t* target = frames.readsAsShown ? to.shown : stored;
    const auto bytes = static_cast<uint32_t>(frames.geometry.frameBytes);
    if (frames.readsAsShown && !file.GetFrameMap()) {
        const uint32_t n = read(file, target, bytes, nullptr);
        FillBlack(to.shown, n, m_shown.lumaBytes, static_cast<int32_t>(bytes));
        return n;
    }
    UnpackTarget unpack;
    unpack.shown = to.shown;
    unpack.geometry = m_shown.planar;
    unpack.native = to.native;
    const std::optional<CFrameUnpacker> unpacker =
        frames.readsAsShown ? std::nullopt
                            : std::optional<CFrameUnpacker>(std::in_place, frames.layout,
                                                            frames.geometry, stored, unpack);
    uint32_t n = 0;
    bool whole = false;
    if (const auto& map = file.GetFrameMap()) {
        n = ReadMapped(file, frames, target);
        whole = n == map->frameBytes;
        if (whole && unpacker) unpacker->UnpackAll();
    } else {
        // Frames that read as shown and have no map returned above, so the unpacker exists here.
        n = read(file, target, bytes, &*unpacker);
        whole = n == bytes;
    }
    if (!whole) {
        FillBlack(to.shown, 0, m_shown.lumaBytes, m_shown.shownBytes);
        if (to.native) FillNativeBlack(frames.layout, frames.geometry, to.native);
    }
    return n;
}

namespace {

// Outside playback a frame is read at once and then unpacked in bands across the cores.
uint32_t PlainRead(CFile& file, void* buffer, uint32_t count, const CFrameUnpacker* unpack) {
    // After a short read nothing is unpacked; ReadInto sees the count and blackens the picture.
    const uint32_t n = file.Read(buffer, count);
    if (unpack && n == count) unpack->UnpackAll();
    return n;
}

} // namespace

uint32_t CVidSeq::ReadFrame() {
    if (!m_pFile || !m_pFrame) return 0;
    return ReadInto(*m_pFile, m_primaryFrames,
                    {m_pFrame.get(), m_primaryFrames.raw.get(), m_primaryFrames.native.get()},
                    PlainRead);
}

uint32_t CVidSeq::ReadDualFrame() {
    // A dual buffer left from an earlier geometry is never read into.
    if (!m_pDualFile || !m_pDualFrame || !DualBuffersCurrent()) return 0;
    return ReadInto(*m_pDualFile, m_dualFrames,
                    {m_pDualFrame.get(), m_dualFrames.raw.get(), m_dualFrames.native.get()},
                    PlainRead);
}

// Allocates the same kinds of buffer as the current frame has, so that TakeAhead can exchange
// them. When the file or its buffers are not ready the result is empty, which ReadAhead answers
// with 0 and TakeAhead ignores. Running out of memory throws.
CVidSeq::AheadFrame CVidSeq::NewAheadFrame(bool dual) const {
    AheadFrame ahead;
    const bool open =
        dual ? m_pDualFile && m_pDualFrame && DualBuffersCurrent() : m_pFile && m_pFrame;
    if (!open) return ahead;
    const FileBuffers& frames = dual ? m_dualFrames : m_primaryFrames;
    ahead.shown = Allocate(m_shown.shownBytes, m_shown);
    if (frames.raw) ahead.raw = Allocate(frames.geometry.frameBytes, m_shown);
    if (frames.native) {
        const auto samples = static_cast<size_t>(NativeSamples(frames.geometry));
        ahead.native.reset(new (std::nothrow) uint16_t[samples]);
        if (!ahead.native)
            throw CGeometryException("There is not enough memory to read ahead while playing.");
    }
    return ahead;
}

// Fills the buffers of `ahead` and leaves the picture on display untouched, but advances the same
// file position as ReadFrame or ReadDualFrame.
uint32_t CVidSeq::ReadAhead(bool dual, AheadFrame& ahead, FrameReader read) {
    CFile* const file = dual ? m_pDualFile.get() : m_pFile;
    const FileBuffers& frames = dual ? m_dualFrames : m_primaryFrames;
    if (!file || !ahead.shown || (!frames.readsAsShown && !ahead.raw && !ahead.native)) return 0;
    return ReadInto(*file, frames, {ahead.shown.get(), ahead.raw.get(), ahead.native.get()}, read);
}

// Exchanges pointers without copying samples. `ahead` is left with the buffers that were on
// display and can be read into again. The raw buffer stays where it is, since it is just the input
// to unpacking.
void CVidSeq::TakeAhead(bool dual, AheadFrame& ahead) {
    if (!ahead.shown) return;
    (dual ? m_pDualFrame : m_pFrame).swap(ahead.shown);
    FileBuffers& frames = dual ? m_dualFrames : m_primaryFrames;
    if (ahead.native && frames.native) frames.native.swap(ahead.native);
}

bool CVidSeq::DualBuffersCurrent() const {
    const FrameGeometry& d = m_dualBuiltFor;
    return d.width == m_shown.width && d.height == m_shown.height && d.b444 == m_shown.b444 &&
           d.shownBytes == m_shown.shownBytes;
}

// The bitmap width is tested as well because m_bDual alone does not show that the bitmap was built
// with room for two pictures.
bool CVidSeq::HasDualPicture() const {
    return m_bDual && m_pDualFrame && DualBuffersCurrent() &&
           m_bih.biWidth >= 2 * static_cast<int64_t>(m_nWidth);
}

// Describes the buffers without owning them; a null `shown` gives an empty view. The planes lie
// one after another: a 4x2 frame in 4:2:0 has U at byte 8 and V at byte 10. Native offsets and
// strides count 16-bit samples, not bytes, and the native pointers stay null for layouts of 8
// bits, which is how readers choose between the two sets.
FrameSamples CVidSeq::ViewOf(const FileBuffers& frames, const uint8_t* shown) const {
    FrameSamples view;
    if (!shown) return view;
    const FrameGeometry& g = m_shown;
    view.layout = frames.layout;
    view.width = g.width;
    view.height = g.height;
    view.shownChromaWidth = g.chromaStride;
    view.shownChromaHeight = g.planar.chromaHeight;
    view.shown[0] = shown;
    view.shown[1] = shown + g.lumaBytes;
    view.shown[2] = shown + g.lumaBytes + g.chromaBytes;
    view.shownStride[0] = g.lumaStride;
    view.shownStride[1] = view.shownStride[2] = g.chromaStride;
    view.chromaWidth = frames.geometry.chromaWidth;
    view.chromaHeight = frames.geometry.chromaHeight;
    if (const uint16_t* native = frames.native.get()) {
        const size_t luma = size_t(g.width) * size_t(g.height);
        const size_t chroma = size_t(view.chromaWidth) * size_t(view.chromaHeight);
        view.native[0] = native;
        view.native[1] = native + luma;
        view.native[2] = native + luma + chroma;
        view.nativeStride[0] = g.width;
        view.nativeStride[1] = view.nativeStride[2] = view.chromaWidth;
    }
    return view;
}

FrameSamples CVidSeq::PrimarySamples() const {
    return ViewOf(m_primaryFrames, m_pFrame.get());
}

// An empty view here covers single viewing as well as dual buffers left from another geometry, so
// callers can test the result itself.
FrameSamples CVidSeq::DualSamples() const {
    return HasDualPicture() ? ViewOf(m_dualFrames, m_pDualFrame.get()) : FrameSamples{};
}
