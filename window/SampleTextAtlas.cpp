#include "window/SampleTextAtlas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr char kCharacters[] = "0123456789-";

// Coverage rows are padded with none to a whole number of the widest blend's pixels.
constexpr int kRowGranule = 8;

} // namespace

void CSampleTextAtlas::Prepare(const QFont& font) {
    const QFontMetrics metrics(font);
    m_height = metrics.height();
    m_ascent = metrics.ascent();
    // Room around the pen position for what a character inks beyond its advance.
    m_pad = std::max(metrics.height(), metrics.maxWidth());
    for (int c = 0; c < kCharacterCount; ++c) {
        m_advance[size_t(c)] = int32_t(
            std::lround(QFontMetricsF(font).horizontalAdvance(QLatin1Char(kCharacters[c])) * 64));
        for (int phase = 0; phase < kPhases; ++phase)
            DrawGlyph(m_glyphs[size_t(c * kPhases + phase)], font, c, phase);
    }
    m_inkTop = std::numeric_limits<int32_t>::max();
    m_inkBottom = std::numeric_limits<int32_t>::min();
    for (const Glyph& g : m_glyphs)
        if (!g.box.isEmpty()) {
            m_inkTop = std::min(m_inkTop, g.box.top());
            m_inkBottom = std::max(m_inkBottom, g.box.bottom());
        }
    m_texts.resize(2 * kListed);
    m_maskBytes.clear();
    for (int32_t value = -kListed; value < kListed; ++value) {
        Text& text = m_texts[size_t(value + kListed)];
        text = PutTogether(value);
        PrepareMask(text);
    }
    m_prepared = true;
}

void CSampleTextAtlas::DrawGlyph(Glyph& g, const QFont& font, int character, int phase) {
    const int pad = m_pad;
    QImage canvas((m_advance[size_t(character)] >> 6) + 2 + 2 * pad, m_height + 2 * pad,
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(pad + double(phase) / kPhases, pad + m_ascent),
                         QString(QLatin1Char(kCharacters[character])));
    }
    // What a character inks above or below the font's line is left out, so that each text stays
    // inside its own line of a pixel (digits ink well inside it).
    QRect inked;
    for (int y = pad; y < pad + m_height; ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) != 0) inked |= QRect(x, y, 1, 1);
    g.box = inked.translated(-pad, -pad);
    g.rowLength = (inked.width() + kRowGranule - 1) / kRowGranule * kRowGranule;
    g.coverage.assign(size_t(g.rowLength) * size_t(std::max(0, inked.height())), 0);
    for (int y = 0; y < inked.height(); ++y)
        for (int x = 0; x < inked.width(); ++x)
            g.coverage[size_t(y) * size_t(g.rowLength) + size_t(x)] =
                uint8_t(qAlpha(canvas.pixel(inked.x() + x, inked.y() + y)));
    for (int white = 0; white < 2; ++white) {
        QImage& drawn = g.drawn[size_t(white)];
        drawn = QImage(std::max(1, inked.width()), std::max(1, inked.height()),
                       QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        for (int y = 0; y < inked.height(); ++y)
            for (int x = 0; x < inked.width(); ++x) {
                const uint32_t a = g.coverage[size_t(y) * size_t(g.rowLength) + size_t(x)];
                drawn.setPixel(x, y, white ? a * 0x01010101u : a << 24);
            }
    }
}

void CSampleTextAtlas::PrepareMask(Text& text) {
    int32_t left = std::numeric_limits<int32_t>::max(), right = std::numeric_limits<int32_t>::min();
    for (int32_t i = 0; i < text.count; ++i) {
        const QRect box = m_glyphs[size_t(text.glyphs[size_t(i)])].box;
        if (box.isEmpty()) continue;
        left = std::min(left, text.offsets[size_t(i)] + box.left());
        right = std::max(right, text.offsets[size_t(i)] + box.left() + box.width());
    }
    if (left >= right) return;
    const size_t offset = m_maskBytes.size();
    const int32_t rowLength = (right - left + kRowGranule - 1) / kRowGranule * kRowGranule;
    const int32_t rows = m_inkBottom - m_inkTop + 1;
    const ptrdiff_t layer = ptrdiff_t(rows) * rowLength;
    m_maskBytes.resize(offset + 2 * size_t(layer), 0);
    uint8_t* const bytes = m_maskBytes.data() + offset;
    int32_t layers = 1;
    for (int32_t i = 0; i < text.count; ++i) {
        const Glyph& g = m_glyphs[size_t(text.glyphs[size_t(i)])];
        for (int32_t y = 0; y < g.box.height(); ++y)
            for (int32_t x = 0; x < g.box.width(); ++x) {
                const uint8_t a = g.coverage[size_t(y) * size_t(g.rowLength) + size_t(x)];
                if (a == 0) continue;
                uint8_t* to = bytes + ptrdiff_t(g.box.top() + y - m_inkTop) * rowLength +
                              text.offsets[size_t(i)] + g.box.left() + x - left;
                // Where two characters ink the same pixel the second blends over the first, which
                // one coverage cannot say: the later one goes into a second layer, blended after
                // the first. A pixel inked thrice is blended character by character.
                if (*to != 0) {
                    to += layer;
                    layers = 2;
                }
                if (*to != 0) {
                    m_maskBytes.resize(offset);
                    return;
                }
                *to = a;
            }
    }
    m_maskBytes.resize(offset + size_t(layers) * size_t(layer));
    text.mask = int32_t(offset);
    text.maskLeft = left;
    text.maskRowLength = rowLength;
    text.maskWidth = right - left;
    text.maskLayers = layers;
}

void CSampleTextAtlas::PrepareCells(int32_t width) {
    // Text by text, each text's rows one after the other: the pixels of a row of pixels show a
    // few hundred of the texts, and each text's rows, read line after line, then lie in a cache
    // line or three of their own. (Laid out row by row, the same row of every text side by side,
    // each line read from all over its row of the atlas, and the paints measured a few percent
    // slower at 32x, 64x and at 10 bits.) Second layers come after the first ones.
    const auto seconds = std::count_if(m_texts.begin(), m_texts.end(),
                                       [](const Text& text) { return text.maskLayers == 2; });
    m_cellRowBytes = width;
    const int32_t rows = std::max(m_inkBottom - m_inkTop + 1, 0);
    const int32_t cellBytes = rows * width;
    m_cellBytes.assign((m_texts.size() + size_t(seconds)) * size_t(cellBytes), 0);
    m_cellOf.assign(m_texts.size(), CellPlaces{});
    int32_t nextSecond = int32_t(m_texts.size()) * cellBytes;
    const auto layOut = [&](const Text& text, int32_t cell, int32_t left, int32_t layer) {
        const uint8_t* const mask =
            m_maskBytes.data() + text.mask + ptrdiff_t(layer) * rows * text.maskRowLength;
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(m_cellBytes.data() + cell + ptrdiff_t(y) * width + left,
                        mask + ptrdiff_t(y) * text.maskRowLength, size_t(text.maskWidth));
    };
    for (size_t i = 0; i < m_texts.size(); ++i) {
        const Text& text = m_texts[i];
        const int32_t left = CentredLeft(width, text) + text.maskLeft;
        if (text.mask < 0 || left < 0 || left + text.maskWidth > width) continue;
        CellPlaces& place = m_cellOf[i];
        place.first = int32_t(i) * cellBytes;
        layOut(text, place.first, left, 0);
        if (text.maskLayers < 2) continue;
        place.second = nextSecond;
        nextSecond += cellBytes;
        layOut(text, place.second, left, 1);
    }
}

CSampleTextAtlas::Text CSampleTextAtlas::PutTogether(int32_t value) const {
    Text text;
    int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
    std::array<int8_t, 12> reversed{};
    int32_t n = 0;
    do {
        reversed[size_t(n++)] = int8_t(magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    std::array<int8_t, 12> characters{};
    if (value < 0) characters[size_t(text.count++)] = kMinus;
    while (n > 0)
        characters[size_t(text.count++)] = reversed[size_t(--n)];
    // Each character at its place, in whole pixels and the nearest quarter.
    int32_t pen = 0;
    for (int32_t i = 0; i < text.count; ++i) {
        const int32_t quarters = (pen + 8) >> 4;
        text.offsets[size_t(i)] = int16_t(quarters / kPhases);
        text.glyphs[size_t(i)] = int8_t(characters[size_t(i)] * kPhases + quarters % kPhases);
        pen += m_advance[size_t(characters[size_t(i)])];
    }
    text.width = (pen + 32) >> 6;
    return text;
}

CoverageSpan* CSampleTextAtlas::Spans(int32_t x, const Text& text, bool white, int32_t left,
                                      int32_t right, CoverageSpan* spans) const {
    // The padding blends nothing, so it is written wherever it falls inside the columns.
    const auto add = [&](int32_t start, const uint8_t* coverage, int32_t rowLength, int32_t top,
                         int32_t bottom) {
        const int32_t begin = std::max(start, left), end = std::min(start + rowLength, right);
        if (begin < end)
            *spans++ = CoverageSpan{begin,  end - begin, coverage + (begin - start), rowLength, top,
                                    bottom, white};
    };
    if (text.mask >= 0) {
        // The whole text's coverage at once, each layer over the one before.
        const int32_t layer = (m_inkBottom - m_inkTop + 1) * text.maskRowLength;
        for (int32_t i = 0; i < text.maskLayers; ++i)
            add(x + text.maskLeft, m_maskBytes.data() + text.mask + ptrdiff_t(i) * layer,
                text.maskRowLength, m_inkTop, m_inkBottom);
        return spans;
    }
    for (int32_t i = 0; i < text.count; ++i) {
        const Glyph& g = m_glyphs[size_t(text.glyphs[size_t(i)])];
        if (!g.box.isEmpty())
            add(x + text.offsets[size_t(i)] + g.box.left(), g.coverage.data(), g.rowLength,
                g.box.top(), g.box.bottom());
    }
    return spans;
}

void CSampleTextAtlas::Stamp(QImage& image, int32_t x, int32_t y, const Text& text, bool white,
                             const QRect& clip) const {
    if (!m_prepared) return;
    // The painter draws into this memory; constBits keeps the image from detaching it.
    uchar* const base = const_cast<uchar*>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    std::array<CoverageSpan, kMostCharacters> spans;
    const std::span<const CoverageSpan> these(
        spans.data(), Spans(x, text, white, clip.left(), clip.right() + 1, spans.data()));
    const int32_t top = std::max(y + m_inkTop, clip.top());
    const int32_t bottom = std::min(y + m_inkBottom, clip.bottom());
    for (int32_t line = top; line <= bottom; ++line)
        BlendCoverage(reinterpret_cast<uint32_t*>(base + line * stride), line - y, these);
}

void CSampleTextAtlas::Draw(QPainter& painter, int32_t x, int32_t y, const Text& text,
                            bool white) const {
    if (!m_prepared) return;
    for (int32_t i = 0; i < text.count; ++i) {
        const Glyph& g = m_glyphs[size_t(text.glyphs[size_t(i)])];
        const int32_t pen = x + text.offsets[size_t(i)];
        if (!g.box.isEmpty())
            painter.drawImage(QPoint(pen + g.box.left(), y + g.box.top()), g.drawn[white ? 1 : 0]);
    }
}
