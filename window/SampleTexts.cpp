#include "window/SampleTexts.h"

#include "platform/Dib.h"
#include "window/ZoomSteps.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

// The pixel as the screen shows it.
const uint8_t* DisplayPixel(const CVidSeq& seq, int bitmapX, int pictureY) {
    const int64_t pitch = DibRowPitch(seq.m_bih.biWidth);
    return seq.m_pDisplayBits.get() + (seq.m_bih.biHeight - 1 - pictureY) * pitch +
           3 * int64_t{bitmapX};
}

// White on dark pixels, black on light ones, by the pixel's luminance.
bool WhiteStandsOut(const uint8_t* p) {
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
    m_atlas.PrepareCells(zoom);
}

bool CSampleTexts::ValuesAt(const PaintBlock& b, int column, int row, Cell& cell) const {
    const int bitmapX = b.xSrc + column, y = b.ySrc + row;
    const bool right = m_in.dual && bitmapX >= m_in.width;
    const int x = right ? bitmapX - m_in.width : bitmapX;
    if (right && !m_dual) return false;
    YuvSample s = FileSampleAt(m_layout, right ? m_dual : m_primary, x, y);
    if (right && m_seq->m_bDelta) {
        const YuvSample l = FileSampleAt(m_layout, m_primary, x, y);
        s = YuvSample{l.y - s.y, l.u - s.u, l.v - s.v};
    }
    cell.values = {s.y, s.u, s.v};
    const uint8_t* const shown = DisplayPixel(*m_seq, bitmapX, y);
    cell.white = WhiteStandsOut(shown);
    cell.ground = WidenedDibPixel(shown);
    cell.left = b.xDst - m_origin.x() + column * m_zoom;
    return true;
}

template <class Visit>
void CSampleTexts::ForEachCell(int32_t row, QRect within, Visit&& visit) const {
    within &= m_client;
    for (int i = 0; i < m_blocks.count; ++i) {
        const PaintBlock& b = m_blocks.block[static_cast<size_t>(i)];
        if (row < 0 || row >= b.dySrc) continue;
        const int left = b.xDst - m_origin.x();
        // The columns of pixels that reach into `within`.
        const int first = std::max(0, FloorDiv(within.left() - left, m_zoom));
        const int last = std::min(b.dxSrc - 1, FloorDiv(within.right() - left, m_zoom));
        for (int column = first; column <= last; ++column)
            visit(b, column);
    }
}

void CSampleTexts::WriteRows(QImage& image, const QRect& rows, CBandPicture& picture) const {
    int line = rows.top();
    const auto plain = [&](int until) {
        for (; line < until; ++line)
            picture.Write(line, false);
    };
    const QRect within = m_seq && m_direct ? rows.translated(-m_shift) & m_client : QRect();
    if (!within.isEmpty()) {
        const int top = CellTop(0);
        const int first = std::max(0, FloorDiv(within.top() - top, m_zoom));
        const int last = FloorDiv(within.bottom() - top, m_zoom);
        for (int row = first; row <= last; ++row) {
            const int from = std::max(within.top(), CellTop(row)) + m_shift.y();
            const int to = std::min(within.bottom(), CellTop(row + 1) - 1) + m_shift.y();
            plain(from);
            WriteCellRow(image, rows, row, from, to, within, picture);
            line = to + 1;
        }
    }
    plain(rows.bottom() + 1);
}

void CSampleTexts::WriteCellRow(QImage& image, const QRect& rows, int row, int from, int to,
                                const QRect& within, CBandPicture& picture) const {
    // The painter draws into this memory; constBits keeps the image from detaching it.
    uchar* const base = const_cast<uchar*>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    const QRect clip = within.translated(m_shift);
    const int room = m_zoom / Lines(), textTop = (room - m_atlas.TextHeight()) / 2;
    // The row of text `which` that image line `line` shows, and whether a character inks it. (A
    // font too tall for the room has its lines overlap, blended one after the other.)
    const auto textRow = [&](int line, int which) {
        return line - m_shift.y() - CellTop(row) - textTop - which * room;
    };
    const auto inked = [&](int line, int which) {
        const int r = textRow(line, which);
        return r >= m_atlas.InkTop() && r <= m_atlas.InkBottom();
    };
    bool any = false;
    for (int line = from; line <= to; ++line)
        for (int which = 0; which < Lines(); ++which)
            any = any || inked(line, which);
    if (!any) { // a band's edge that cuts the pixels above or below their texts
        for (int line = from; line <= to; ++line)
            picture.Write(line, false);
        return;
    }
    // The cells gathered so far, and over them each line of texts (luminance, then chroma): as
    // the runs that write the picture and the texts at once, while every cell has that text laid
    // out and together they cover the band's columns; else as spans to blend over the picture,
    // put together only then.
    std::array<Cell, kSpansAtOnce> cells;
    int count = 0, next = rows.left(); // the column the next cell's run should start at
    std::array<std::array<GroundRun, kSpansAtOnce>, 3> runs;
    // Room for one span a cell (a laid-out text is one) and a text's most besides.
    constexpr int kRoom = kSpansAtOnce + CSampleTextAtlas::kMostCharacters;
    std::array<std::array<CoverageSpan, kRoom>, 3> spans;
    std::array<CoverageSpan*, 3> ends{spans[0].data(), spans[1].data(), spans[2].data()};
    std::array<int, 3> spanned{}; // the cells whose spans are put together, for each text
    std::array<bool, 3> laidOut{true, true, true};
    bool written = false;
    CSampleTextAtlas::Text scratch;
    const auto addSpans = [&](int which, int until) {
        for (int& i = spanned[size_t(which)]; i < until; ++i) {
            const Cell& c = cells[size_t(i)];
            const CSampleTextAtlas::Text& text = m_atlas.TextOf(c.values[size_t(which)], scratch);
            ends[size_t(which)] =
                m_atlas.Spans(c.left + CSampleTextAtlas::CentredLeft(m_zoom, text), text, c.white,
                              clip.left(), clip.right() + 1, ends[size_t(which)]);
        }
    };
    // Writes every line with the cells gathered so far, each line's picture with the first.
    const auto flush = [&] {
        const bool covered = !written && next == rows.right() + 1;
        for (int which = 0; which < Lines(); ++which)
            if (!covered || !laidOut[size_t(which)]) addSpans(which, count);
        for (int line = from; line <= to; ++line) {
            int texts = 0, only = 0;
            for (int which = 0; which < Lines(); ++which)
                if (inked(line, which)) ++texts, only = which;
            auto* const out = reinterpret_cast<uint32_t*>(base + line * stride);
            // Where the runs cover the band, a line no text inks is their grounds alone: stores
            // only, never the picture's widening or a copy of the line above.
            if (covered && (texts == 0 || (texts == 1 && laidOut[size_t(only)]))) {
                WriteGround(out, texts == 0 ? kGroundAlone : textRow(line, only) - m_atlas.InkTop(),
                            std::span<const GroundRun>(runs[size_t(only)].data(), size_t(count)));
                continue;
            }
            if (!written) picture.Write(line, texts > 0);
            for (int which = 0; texts > 0 && which < Lines(); ++which)
                if (inked(line, which)) {
                    addSpans(which, count);
                    BlendCoverage(out, textRow(line, which),
                                  std::span<const CoverageSpan>(spans[size_t(which)].data(),
                                                                ends[size_t(which)]));
                }
        }
        written = true;
        count = 0;
        for (int i = 0; i < 3; ++i) {
            ends[size_t(i)] = spans[size_t(i)].data();
            spanned[size_t(i)] = 0;
        }
    };
    ForEachCell(row, within, [&](const PaintBlock& b, int column) {
        Cell& c = cells[size_t(count)];
        if (!ValuesAt(b, column, row, c)) return;
        c.left += m_shift.x(); // in image coordinates from here on
        const int begin = std::max(c.left, clip.left());
        const int end = std::min(c.left + m_zoom, clip.right() + 1);
        if (begin != next) next = std::numeric_limits<int>::min(); // a gap: no runs
        if (next >= 0) next = end;
        for (int i = 0; i < Lines(); ++i) {
            const CSampleTextAtlas::LaidOut cell = m_atlas.CellCoverageOf(c.values[size_t(i)]);
            laidOut[size_t(i)] = laidOut[size_t(i)] && cell.first;
            const auto from = [&](const uint8_t* coverage) {
                return coverage ? coverage + (begin - c.left) : nullptr;
            };
            runs[size_t(i)][size_t(count)] = GroundRun{
                begin,   end - begin,      c.ground, from(cell.first), m_atlas.CellRowBytes(),
                c.white, from(cell.second)};
        }
        ++count;
        // Spans for what will not be written at once, while there is room for them.
        for (int i = 0; i < Lines(); ++i)
            if (next < 0 || !laidOut[size_t(i)]) addSpans(i, count);
        bool full = count == kSpansAtOnce;
        for (int i = 0; i < Lines(); ++i)
            full = full || spans[size_t(i)].data() + kRoom - ends[size_t(i)] <
                               CSampleTextAtlas::kMostCharacters;
        if (full) flush();
    });
    if (!written || count > 0) flush();
}

void CSampleTexts::Draw(QPainter& painter) const {
    if (!m_seq) return;
    const int room = m_zoom / Lines(), textTop = (room - m_atlas.TextHeight()) / 2;
    for (int row = 0; row < m_blocks.block[0].dySrc; ++row)
        ForEachCell(row, m_client, [&](const PaintBlock& b, int column) {
            Cell c;
            if (!ValuesAt(b, column, row, c)) return;
            for (int line = 0; line < Lines(); ++line) {
                const CSampleTextAtlas::Text text = m_atlas.TextOf(c.values[size_t(line)]);
                m_atlas.Draw(painter, c.left + CSampleTextAtlas::CentredLeft(m_zoom, text),
                             CellTop(row) + textTop + line * room, text, c.white);
            }
        });
}
