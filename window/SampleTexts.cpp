#include "window/SampleTexts.h"

#include "platform/Dib.h"
#include "window/ZoomSteps.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// White on dark pixels, black on light ones, by the pixel's luminance as the screen shows it.
bool WhiteStandsOut(const CVidSeq& seq, int bitmapX, int pictureY) {
    const int64_t pitch = DibRowPitch(seq.m_bih.biWidth);
    const uint8_t* p = seq.m_pDisplayBits.get() + (seq.m_bih.biHeight - 1 - pictureY) * pitch +
                       3 * int64_t{bitmapX};
    const int luminance = (p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8;
    return luminance < 128;
}

} // namespace

bool CSampleTexts::Begin(const CVidSeq& seq, const PaintInput& in, const PaintBlocks& blocks,
                         const CPainterDC& dc, QSize client, const QFont& base) {
    m_seq = nullptr;
    m_direct = false;
    const int zoom = ScaleOf(in).in;
    if (zoom < kLumaTextZoom || !dc.Painter() || !seq.GeometryIsSetUp() || blocks.count == 0)
        return false;
    m_primary = seq.PrimarySamples();
    m_dual = seq.DualSamples();
    if (!m_primary) return false;
    m_chroma = zoom >= kChromaTextZoom;
    PrepareFont(zoom, m_primary.native[0] ? m_primary.layout.depth : 8, m_chroma ? 3 : 1, base);
    m_seq = &seq;
    m_in = in;
    m_blocks = blocks;
    m_layout = ShownPlanesOf(seq);
    m_zoom = zoom;
    m_origin = dc.Origin();
    m_client = QRect(QPoint(0, 0), client);
    m_direct = dc.WordImageTarget(m_shift) != nullptr;
    return true;
}

void CSampleTexts::PrepareFont(int zoom, int depth, int lines, const QFont& base) {
    if (m_fontZoom == zoom && m_fontDepth == depth) return;
    // The largest font whose widest value (a difference of the largest samples, "-255" at 8
    // bits) and lines fit inside a pixel.
    const QString widest = QString::number(-int((1 << depth) - 1));
    m_font = base;
    for (int size = zoom / lines; size >= 4; --size) {
        m_font.setPixelSize(size);
        const QFontMetrics metrics(m_font);
        if (metrics.horizontalAdvance(widest) <= zoom - 2 && metrics.height() <= zoom / lines)
            break;
    }
    m_fontZoom = zoom;
    m_fontDepth = depth;
    m_atlas.Prepare(m_font);
}

template <class Put>
void CSampleTexts::ForEach(int32_t begin, int32_t end, QRect within, Put&& put) const {
    const CVidSeq& seq = *m_seq;
    const int zoom = m_zoom;
    const int room = zoom / (m_chroma ? 3 : 1);
    const int top = (room - m_atlas.TextHeight()) / 2;
    const auto centred = [&](int value, int x, int y, bool white) {
        const CSampleTextAtlas::Text text = m_atlas.TextOf(value);
        put(x + (zoom - text.width) / 2, y + top, text, white);
    };
    within &= m_client;
    for (int i = 0; i < m_blocks.count; ++i) {
        const PaintBlock& b = m_blocks.block[static_cast<size_t>(i)];
        const int left = b.xDst - m_origin.x();
        // The columns of pixels that reach into `within`.
        const int first = std::max(0, FloorDiv(within.left() - left, zoom));
        const int last = std::min(b.dxSrc - 1, FloorDiv(within.right() - left, zoom));
        for (int row = std::max(begin, 0); row < std::min(end, b.dySrc); ++row) {
            const int y = b.ySrc + row;
            const int cellY = b.yDst + row * zoom - m_origin.y();
            for (int column = first; column <= last; ++column) {
                const int bitmapX = b.xSrc + column;
                const bool right = m_in.dual && bitmapX >= m_in.width;
                const int x = right ? bitmapX - m_in.width : bitmapX;
                if (right && !m_dual) continue;
                YuvSample s = FileSampleAt(m_layout, right ? m_dual : m_primary, x, y);
                if (right && seq.m_bDelta) {
                    const YuvSample l = FileSampleAt(m_layout, m_primary, x, y);
                    s = YuvSample{l.y - s.y, l.u - s.u, l.v - s.v};
                }
                const bool white = WhiteStandsOut(seq, bitmapX, y);
                const int cellX = left + column * zoom;
                centred(s.y, cellX, cellY, white);
                if (!m_chroma) continue;
                centred(s.u, cellX, cellY + room, white);
                centred(s.v, cellX, cellY + 2 * room, white);
            }
        }
    }
}

void CSampleTexts::DrawRows(QImage& image, const QRect& rows) const {
    if (!m_seq || !m_direct) return;
    const QRect within = rows.translated(-m_shift) & m_client;
    if (within.isEmpty()) return;
    // The rows of pixels that reach into the rows written.
    const int top = m_blocks.block[0].yDst - m_origin.y();
    const int begin = FloorDiv(within.top() - top, m_zoom);
    const int end = FloorDiv(within.bottom() - top, m_zoom) + 1;
    const QRect clip = within.translated(m_shift);
    ForEach(begin, end, within, [&](int x, int y, const CSampleTextAtlas::Text& text, bool white) {
        m_atlas.Stamp(image, x + m_shift.x(), y + m_shift.y(), text, white, clip);
    });
}

void CSampleTexts::Draw(QPainter& painter) const {
    if (!m_seq) return;
    ForEach(0, m_blocks.block[0].dySrc, m_client,
            [&](int x, int y, const CSampleTextAtlas::Text& text, bool white) {
                m_atlas.Draw(painter, x, y, text, white);
            });
}
