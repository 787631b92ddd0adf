// The values written over every pixel from 16x on: its luminance, and from 32x its chroma below,
// at the files' own depths (in the right half of delta mode, the differences), in black or white,
// whichever stands out from the pixel.
//
// Where the picture is widened straight into the window's memory, the texts are written into each
// band of rows by the thread that has just widened it (as the painter's row overlay); anywhere
// else they are drawn through the painter once the picture is. Either way each text is put
// together from characters drawn once for the zoom's font.
#pragma once

#include "engine/PixelSamples.h"
#include "engine/VidSeq.h"
#include "platform/PainterDC.h"
#include "window/PaintBlocks.h"
#include "window/SampleTextAtlas.h"

#include <QFont>
#include <QPoint>
#include <QRect>

class CSampleTexts : public CRowOverlay {
public:
    // Gathers what one paint of `blocks` writes; false when it writes nothing. `base` is the font
    // the values' font is sized from; the characters are drawn afresh only when the zoom or the
    // depth changes. `seq` is read until End.
    bool Begin(const CVidSeq& seq, const PaintInput& in, const PaintBlocks& blocks,
               const CPainterDC& dc, QSize client, const QFont& base);
    // Whether the painter widens the picture straight into an image, where DrawRows writes.
    bool Direct() const { return m_direct; }
    void DrawRows(QImage& image, const QRect& rows) const override;
    // Through the painter, over the whole picture.
    void Draw(QPainter& painter) const;
    void End() { m_seq = nullptr; }

private:
    void PrepareFont(int zoom, int depth, int lines, const QFont& base);
    // Calls put(x, y, text, white) with the top-left corner, in the painter's coordinates, of each
    // value's text over pixel rows [begin, end) of the blocks, of the pixels reaching into
    // `within` (the painter's coordinates).
    template <class Put> void ForEach(int32_t begin, int32_t end, QRect within, Put&& put) const;

    const CVidSeq* m_seq = nullptr;
    PaintInput m_in;
    PaintBlocks m_blocks;
    ShownPlanes m_layout;
    FrameSamples m_primary, m_dual;
    int m_zoom = 0;
    bool m_chroma = false;
    QPoint m_origin; // the painter's (0, 0) in view-window coordinates
    QRect m_client;  // in the painter's coordinates
    bool m_direct = false;
    QPoint m_shift; // from the painter's coordinates to the image's

    QFont m_font;
    int m_fontZoom = 0, m_fontDepth = 0; // what m_font was sized for
    CSampleTextAtlas m_atlas;
};
