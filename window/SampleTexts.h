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

#include <array>
#include <utility>

class CSampleTexts : public CRowOverlay {
public:
    // Gathers what one paint of `blocks` writes; false when it writes nothing. `base` is the font
    // the values' font is sized from; the characters are drawn afresh only when the zoom or the
    // depth changes. `seq` is read until End.
    bool Begin(const CVidSeq& seq, const PaintInput& in, const PaintBlocks& blocks,
               const CPainterDC& dc, QSize client, const QFont& base);
    // Whether the painter widens the picture straight into an image, where DrawRows writes.
    bool Direct() const { return m_direct; }
    void WriteRows(QImage& image, const QRect& rows, CBandPicture& picture) const override;
    // Through the painter, over the whole picture.
    void Draw(QPainter& painter) const;
    void End() { m_seq = nullptr; }

private:
    void PrepareFont(int zoom, int depth, int lines, const QFont& base);
    int Lines() const { return m_chroma ? 3 : 1; }
    // The top of pixel row `row` of the blocks, in the painter's coordinates.
    int CellTop(int row) const { return m_blocks.block[0].yDst - m_origin.y() + row * m_zoom; }

    // What one pixel carries: its values, the colour of their texts, and its left in the
    // painter's coordinates. CellsAt sets every member: an array of them is left uninitialized
    // until then.
    struct Cell {
        std::array<int32_t, 3> values;
        bool white;
        int32_t left;
        uint32_t ground; // as the picture is widened
    };
    // The cells of pixels [column, column + count) of pixel row `row` of block `b` (count at
    // most kSpansAtOnce), each side of a pair's samples read a row at a time, into `cells`;
    // returns how many: none for the right half of a pair without its second file.
    int CellsAt(const PaintBlock& b, int column, int count, int row, Cell* cells) const;
    // Asks for the memory that pixel row `row`'s values and colours are read from, so that it
    // arrives while the row above is written (the window's memory streaming through the cache
    // pushes it out between paints).
    void PrefetchRow(int row) const;
    // Calls visit(cell) for each pixel of pixel row `row` of the blocks that reaches into
    // `within` (the painter's coordinates) and carries values, in the order their texts are
    // drawn.
    template <class Visit> void ForEachCell(int32_t row, QRect within, Visit&& visit) const;
    // The columns of block `b`'s pixels that reach into `within`; none when first > last.
    std::pair<int, int> ColumnsWithin(const PaintBlock& b, const QRect& within) const;
    // Writes image lines [from, to] of pixel row `row` of the band `rows` (image coordinates):
    // the picture and the texts over it inside `within` (the painter's coordinates), gathering
    // up to this many cells at a time.
    static constexpr int kSpansAtOnce = 256;
    void WriteCellRow(QImage& image, const QRect& rows, int row, int from, int to,
                      const QRect& within, CBandPicture& picture) const;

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
