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

int CSampleTexts::CellsAt(const PaintBlock& b, int column, int count, int row, Cell* cells) const {
    const int y = b.ySrc + row, end = column + count;
    // Each row's samples are read in before they are used: not zero-filled first, which wrote
    // six kilobytes of stack for every row of pixels.
    union RowSamples {
        RowSamples() {}
        YuvSample at[kSpansAtOnce];
    } samples, left;
    int made = 0;
    while (column < end) {
        // The columns on this side of a pair.
        const int bitmapX = b.xSrc + column;
        const bool right = m_in.dual && bitmapX >= m_in.width;
        const int sideEnd = m_in.dual && !right ? std::min(end, m_in.width - b.xSrc) : end;
        const int n = sideEnd - column, x = right ? bitmapX - m_in.width : bitmapX;
        if (right && !m_dual) return made;
        FileSamplesOfRow(m_layout, right ? m_dual : m_primary, x, n, y, samples.at);
        const bool delta = right && m_seq->m_bDelta;
        if (delta) FileSamplesOfRow(m_layout, m_primary, x, n, y, left.at);
        const uint8_t* shown = DisplayPixel(*m_seq, bitmapX, y);
        for (int i = 0; i < n; ++i, shown += 3) {
            const YuvSample& s = samples.at[i];
            const YuvSample& l = left.at[i];
            Cell& cell = cells[made++];
            cell.values = delta ? std::array<int32_t, 3>{l.y - s.y, l.u - s.u, l.v - s.v}
                                : std::array<int32_t, 3>{s.y, s.u, s.v};
            cell.white = WhiteStandsOut(shown);
            cell.ground = WidenedDibPixel(shown);
            cell.left = b.xDst - m_origin.x() + (column + i) * m_zoom;
        }
        column = sideEnd;
    }
    return made;
}

std::pair<int, int> CSampleTexts::ColumnsWithin(const PaintBlock& b, const QRect& within) const {
    const int left = b.xDst - m_origin.x();
    return {std::max(0, FloorDiv(within.left() - left, m_zoom)),
            std::min(b.dxSrc - 1, FloorDiv(within.right() - left, m_zoom))};
}

template <class Visit>
void CSampleTexts::ForEachCell(int32_t row, QRect within, Visit&& visit) const {
    within &= m_client;
    for (int i = 0; i < m_blocks.count; ++i) {
        const PaintBlock& b = m_blocks.block[static_cast<size_t>(i)];
        if (row < 0 || row >= b.dySrc) continue;
        const auto [first, last] = ColumnsWithin(b, within);
        std::array<Cell, kSpansAtOnce> cells;
        for (int column = first; column <= last; column += kSpansAtOnce) {
            const int made =
                CellsAt(b, column, std::min(kSpansAtOnce, last - column + 1), row, cells.data());
            for (int c = 0; c < made; ++c)
                visit(cells[size_t(c)]);
        }
    }
}

namespace {

// Asks for [from, to) into the cache of this level (3 the first, 1 the second and down).
template <int kLevel = 3> void PrefetchBytes(const void* from, const void* to) {
    for (auto* p = static_cast<const char*>(from); p < static_cast<const char*>(to); p += 64)
        __builtin_prefetch(p, 0, kLevel);
    __builtin_prefetch(static_cast<const char*>(to) - 1, 0, kLevel);
}

// The samples of pixels [x0, x1] of row y of `frame`, where FileSampleAt reads them.
void PrefetchSamples(const ShownPlanes& layout, const FrameSamples& frame, int x0, int x1, int y) {
    if (frame.native[0]) {
        const uint16_t* const luma = frame.native[0] + int64_t{frame.nativeStride[0]} * y;
        PrefetchBytes(luma + x0, luma + x1 + 1);
        if (frame.chromaWidth <= 0 || frame.chromaHeight <= 0 || !frame.native[1]) return;
        const int32_t cy = NativeChromaRow(frame, y);
        const int32_t c0 = NativeChromaColumn(frame, x0), c1 = NativeChromaColumn(frame, x1);
        for (int plane = 1; plane <= 2; ++plane) {
            const uint16_t* const row =
                frame.native[plane] + int64_t{frame.nativeStride[plane]} * cy;
            PrefetchBytes(row + c0, row + c1 + 1);
        }
        return;
    }
    const uint8_t* const base = frame.shown[0];
    PrefetchBytes(base + LumaRowOffset(layout, y) + x0, base + LumaRowOffset(layout, y) + x1 + 1);
    const int32_t c0 = ChromaColumn(layout, x0), c1 = ChromaColumn(layout, x1);
    if (c0 < 0) return;
    for (const int64_t plane : {int64_t{0}, int64_t{layout.chromaBytes}}) {
        const uint8_t* const row = base + ChromaRowOffset(layout, y) + plane;
        PrefetchBytes(row + c0, row + c1 + 1);
    }
}

} // namespace

void CSampleTexts::PrefetchRow(int row) const {
    for (int i = 0; i < m_blocks.count; ++i) {
        const PaintBlock& b = m_blocks.block[static_cast<size_t>(i)];
        if (row < 0 || row >= b.dySrc) continue;
        const auto [first, last] = ColumnsWithin(b, m_client);
        if (first > last) continue;
        const int y = b.ySrc + row, x0 = b.xSrc + first, x1 = b.xSrc + last;
        PrefetchBytes(DisplayPixel(*m_seq, x0, y), DisplayPixel(*m_seq, x1, y) + 3);
        // Each side of a pair its own file's samples, and the right one in delta mode the left
        // file's too.
        const auto side = [&](bool right, int from, int to) {
            if (from > to || (right && !m_dual)) return;
            if (!right || m_seq->m_bDelta) PrefetchSamples(m_layout, m_primary, from, to, y);
            if (right) PrefetchSamples(m_layout, m_dual, from, to, y);
        };
        if (!m_in.dual) {
            side(false, x0, x1);
            continue;
        }
        side(false, x0, std::min(x1, m_in.width - 1));
        side(true, std::max(x0, m_in.width) - m_in.width, x1 - m_in.width);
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
            if (row < last) PrefetchRow(row + 1);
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
    // Each text's runs: those of one layer from the front, those of two from the back, so that
    // each kind is written in a loop of its own (which cells have two follows no pattern a branch
    // could learn).
    std::array<std::array<GroundRun, kSpansAtOnce>, 3> runs;
    std::array<int, 3> single{}, layered{};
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
        const uint32_t* grounds = nullptr; // the last line of grounds alone written
        // How many texts ink `line`, and the last of them.
        const auto textsOf = [&](int line) {
            std::pair<int, int> texts{0, 0};
            for (int which = 0; which < Lines(); ++which)
                if (inked(line, which)) ++texts.first, texts.second = which;
            return texts;
        };
        for (int line = from; line <= to;) {
            const std::pair<int, int> inking = textsOf(line);
            const int texts = inking.first, only = inking.second;
            auto* const out = reinterpret_cast<uint32_t*>(base + line * stride);
            const auto writeRuns = [&](int32_t coverageRow, int32_t lines) {
                const std::array<GroundRun, kSpansAtOnce>& all = runs[size_t(only)];
                const size_t one = size_t(single[size_t(only)]),
                             two = size_t(layered[size_t(only)]);
                const GroundLines block{out, stride / qsizetype(sizeof *out), coverageRow, lines};
                WriteGround(block, std::span(all.data(), one));
                WriteGround(block, std::span(all.data() + kSpansAtOnce - two, two));
            };
            // Where the runs cover the band, a line no text inks is their grounds alone: the
            // first written from the runs, each next one copied from the last (still in the
            // cache, and one load and store a vector where a run costs its own setting up).
            if (covered && texts == 0) {
                if (grounds)
                    CopyLine(out + rows.left(), grounds + rows.left(), rows.width());
                else
                    writeRuns(kGroundAlone, 1);
                grounds = out;
                ++line;
                continue;
            }
            // The lines that one laid-out text alone inks, one after another, are the grounds
            // with its rows, written together.
            if (covered && texts == 1 && laidOut[size_t(only)]) {
                int lines = 1;
                while (line + lines <= to && textsOf(line + lines) == std::pair{1, only})
                    ++lines;
                writeRuns(textRow(line, only) - m_atlas.InkTop(), lines);
                line += lines;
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
            ++line;
        }
        written = true;
        count = 0;
        for (int i = 0; i < 3; ++i) {
            ends[size_t(i)] = spans[size_t(i)].data();
            spanned[size_t(i)] = 0;
            single[size_t(i)] = layered[size_t(i)] = 0;
        }
    };
    const ptrdiff_t textBytes = ptrdiff_t(m_atlas.InkBottom() - m_atlas.InkTop() + 1) *
                                m_atlas.CellRowBytes(); // of a laid-out text's layer
    ForEachCell(row, within, [&](const Cell& made) {
        Cell& c = cells[size_t(count)];
        c = made;
        c.left += m_shift.x(); // in image coordinates from here on
        const int begin = std::max(c.left, clip.left());
        const int end = std::min(c.left + m_zoom, clip.right() + 1);
        if (begin != next) next = std::numeric_limits<int>::min(); // a gap: no runs
        if (next >= 0) next = end;
        for (int i = 0; i < Lines(); ++i) {
            const CSampleTextAtlas::LaidOut cell = m_atlas.CellCoverageOf(c.values[size_t(i)]);
            // The 1024 texts of 10-bit values do not all stay in the cache as the window's
            // memory streams through it: asked for now, they arrive before the first inked line.
            // The second-level cache, since the lines above the text, written first, push it
            // out of the first.
            for (const uint8_t* layer : {cell.first, cell.second})
                if (layer && textBytes > 0) PrefetchBytes<1>(layer, layer + textBytes);
            laidOut[size_t(i)] = laidOut[size_t(i)] && cell.first;
            const auto from = [&](const uint8_t* coverage) {
                return coverage ? coverage + (begin - c.left) : nullptr;
            };
            const size_t slot = cell.second ? size_t(kSpansAtOnce - ++layered[size_t(i)])
                                            : size_t(single[size_t(i)]++);
            runs[size_t(i)][slot] = GroundRun{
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
        ForEachCell(row, m_client, [&](const Cell& c) {
            for (int line = 0; line < Lines(); ++line) {
                const CSampleTextAtlas::Text text = m_atlas.TextOf(c.values[size_t(line)]);
                m_atlas.Draw(painter, c.left + CSampleTextAtlas::CentredLeft(m_zoom, text),
                             CellTop(row) + textTop + line * room, text, c.white);
            }
        });
}
