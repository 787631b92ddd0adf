#include "window/SampleTextAtlas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kCharacters[] = "0123456789-";

// QPainter's own product of a pixel's four bytes and a coverage, rounding as it does.
uint32_t ByteMul(uint32_t x, uint32_t a) {
    uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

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
    QRect inked;
    g.runs.clear();
    g.coverage.clear();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const int a = qAlpha(canvas.pixel(x, y));
            if (a == 0) continue;
            inked |= QRect(x, y, 1, 1);
            const bool extends = !g.runs.empty() && g.runs.back().dy == y - pad &&
                                 g.runs.back().dx + g.runs.back().length == x - pad;
            if (!extends) g.runs.push_back(Run{y - pad, x - pad, 0, int32_t(g.coverage.size())});
            ++g.runs.back().length;
            g.coverage.push_back(uint8_t(a));
        }
    g.box = inked.translated(-pad, -pad);
    for (int white = 0; white < 2; ++white) {
        QImage& drawn = g.drawn[size_t(white)];
        drawn = QImage(std::max(1, inked.width()), std::max(1, inked.height()),
                       QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        for (const Run& run : g.runs)
            for (int i = 0; i < run.length; ++i) {
                const uint32_t a = g.coverage[size_t(run.at + i)];
                drawn.setPixel(run.dx + i - g.box.left(), run.dy - g.box.top(),
                               white ? a * 0x01010101u : a << 24);
            }
    }
}

CSampleTextAtlas::Text CSampleTextAtlas::TextOf(int32_t value) const {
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

void CSampleTextAtlas::Stamp(QImage& image, int32_t x, int32_t y, const Text& text, bool white,
                             const QRect& clip) const {
    if (!m_prepared) return;
    // The painter draws into this memory; constBits keeps the image from detaching it.
    uchar* const base = const_cast<uchar*>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    const uint32_t colour = white ? 0x01010101u : 0x01000000u;
    for (int32_t i = 0; i < text.count; ++i) {
        const Glyph& g = m_glyphs[size_t(text.glyphs[size_t(i)])];
        const int32_t pen = x + text.offsets[size_t(i)];
        for (const Run& run : g.runs) {
            const int32_t row = y + run.dy;
            if (row < clip.top() || row > clip.bottom()) continue;
            const int32_t start = pen + run.dx;
            const int32_t from = std::max(start, clip.left());
            const int32_t to = std::min(start + run.length, clip.right() + 1);
            auto* out = reinterpret_cast<uint32_t*>(base + row * stride);
            const uint8_t* coverage = g.coverage.data() + run.at - start;
            for (int32_t column = from; column < to; ++column) {
                const uint32_t a = coverage[column];
                out[column] = a * colour + ByteMul(out[column], 255 - a);
            }
        }
    }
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
