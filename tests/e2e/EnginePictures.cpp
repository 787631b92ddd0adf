/*
 * Makes clips out of computed bytes and works out the picture the screen should show for a frame
 * of one. The frame's bytes are copied into the engine's own buffers, the engine composes its
 * display bitmap from them, and that bitmap is turned into top-down RGB. A match with a screenshot
 * therefore shows that the window presents what the engine composes, not that the composing itself
 * is right.
 */
#include "tests/e2e/EnginePictures.h"

#include "engine/VidSeq.h"
#include "window/MainFrameState.h"

#include <cstring>
#include <stdexcept>

std::vector<uint8_t> MakeClip(int width, int height, int frames, int seed) {
    const size_t luma = static_cast<size_t>(width) * height;
    // A quarter of the luma size for each of U and V: 176x144 gives 25344 + 2 * 6336 = 38016
    // bytes. Width and height must be even for the halved chroma rows to fill their planes
    // exactly.
    const size_t frameBytes = luma * 3 / 2;
    std::vector<uint8_t> clip(frameBytes * static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        uint8_t* y = clip.data() + frameBytes * k;
        uint8_t* u = y + luma;
        uint8_t* v = u + luma / 4;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                y[row * width + col] =
                    static_cast<uint8_t>(col * 3 + row * 5 + k * 41 + seed * 67 + (col * row) % 13);
        for (int row = 0; row < height / 2; ++row)
            for (int col = 0; col < width / 2; ++col) {
                u[row * (width / 2) + col] = static_cast<uint8_t>(col * 7 + k * 29 + seed * 31);
                // The sum may leave 0..255 and the cast wraps it modulo 256: row 0 at k = 9 with
                // seed 0 gives -7, stored as 249.
                v[row * (width / 2) + col] = static_cast<uint8_t>(row * 9 + 200 - k * 23 + seed);
            }
    }
    return clip;
}

namespace {

void CopyFrame(uint8_t* to, const std::vector<uint8_t>& clip, int frame, int32_t frameBytes) {
    // Frames count from 1: with 38016 bytes a frame, frame 2 starts at byte 38016 and needs a clip
    // of at least 76032 bytes.
    const size_t start = static_cast<size_t>(frame - 1) * static_cast<size_t>(frameBytes);
    if (start + static_cast<size_t>(frameBytes) > clip.size())
        throw std::runtime_error("the clip has no such frame");
    std::memcpy(to, clip.data() + start, static_cast<size_t>(frameBytes));
}

} // namespace

Image EnginePicture(const PictureRequest& r) {
    CMainFrameState frame;
    frame.SetDeltaScale(r.deltaScale);
    CVidSeq seq;
    seq.m_pMainFrame = &frame;
    seq.m_nReqWidth = r.width;
    seq.m_nReqHeight = r.height;
    seq.m_bDual = r.dual ? TRUE : FALSE;
    // The size and the dual flag go in before this call; the frame buffers and m_nFrameBytes are
    // used only after it.
    seq.ApplyGeometry();
    // Without a primary clip nothing is copied or composed, so the bitmap stays as ApplyGeometry
    // left it.
    if (r.primary) {
        CopyFrame(seq.m_pFrame.get(), *r.primary, r.frame, seq.m_nFrameBytes);
        if (r.dual) CopyFrame(seq.m_pDualFrame.get(), *r.dual, r.frame, seq.m_nFrameBytes);
        seq.m_bShowY = r.showY ? TRUE : FALSE;
        seq.m_bShowUV = r.showUV ? TRUE : FALSE;
        seq.m_bDelta = r.delta ? TRUE : FALSE;
        seq.Compose();
    }
    Image image;
    image.width = seq.m_bih.biWidth;
    image.height = seq.m_bih.biHeight;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    // Bitmap rows are padded to a multiple of 4 bytes, so the pitch can exceed width * 3: a width
    // of 175 has 525 bytes of pixels in a row of 528.
    const size_t pitch = seq.m_bih.biSizeImage / static_cast<uint32_t>(image.height);
    for (int y = 0; y < image.height; ++y) {
        // The bitmap is bottom-up, blue first.
        const uint8_t* row = seq.m_pDisplayBits.get() + (image.height - 1 - y) * pitch;
        for (int x = 0; x < image.width; ++x) {
            uint8_t* out = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            out[0] = row[3 * x + 2];
            out[1] = row[3 * x + 1];
            out[2] = row[3 * x];
        }
    }
    return image;
}
