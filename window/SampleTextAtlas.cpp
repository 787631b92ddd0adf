#include "window/SampleTextAtlas.h"

#include <QFontMetrics>
#include <QPainter>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The same for four pixels at once.
void BlendFour(uint32_t* out, const uint8_t* coverage, bool white) {
    int32_t four;
    std::memcpy(&four, coverage, sizeof four);
    if (four == 0) return; // nothing covered: the pixels stay
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero); // a0 a1 a2 a3, 16 bits each
    a = _mm_unpacklo_epi16(a, a);                                 // a0 a0 a1 a1 a2 a2 a3 a3
    const __m128i aLow = _mm_unpacklo_epi32(a, a), aHigh = _mm_unpackhi_epi32(a, a);
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(0x80);
    const auto times = [&](__m128i x, __m128i by) {
        const __m128i t = _mm_mullo_epi16(x, by);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i low = times(_mm_unpacklo_epi8(pixels, zero), _mm_sub_epi16(full, aLow));
    const __m128i high = times(_mm_unpackhi_epi8(pixels, zero), _mm_sub_epi16(full, aHigh));
    // Premultiplied white is the coverage in every byte, black in the alpha byte alone.
    const __m128i channels = white ? _mm_set1_epi16(-1) : _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i source =
        _mm_packus_epi16(_mm_and_si128(aLow, channels), _mm_and_si128(aHigh, channels));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_add_epi8(_mm_packus_epi16(low, high), source));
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
    m_texts.resize(2 * kListed);
    for (int32_t value = -kListed; value < kListed; ++value)
        m_texts[size_t(value + kListed)] = PutTogether(value);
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
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) != 0) inked |= QRect(x, y, 1, 1);
    g.box = inked.translated(-pad, -pad);
    g.rowLength = (inked.width() + 3) / 4 * 4;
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

void CSampleTextAtlas::Stamp(QImage& image, int32_t x, int32_t y, const Text& text, bool white,
                             const QRect& clip) const {
    if (!m_prepared) return;
    // The painter draws into this memory; constBits keeps the image from detaching it.
    uchar* const base = const_cast<uchar*>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    const uint32_t colour = white ? 0x01010101u : 0x01000000u;
    for (int32_t i = 0; i < text.count; ++i) {
        const Glyph& g = m_glyphs[size_t(text.glyphs[size_t(i)])];
        const QRect placed = g.box.translated(x + text.offsets[size_t(i)], y);
        const QRect r = placed & clip;
        if (r.isEmpty()) continue;
        for (int32_t row = r.top(); row <= r.bottom(); ++row) {
            auto* out = reinterpret_cast<uint32_t*>(base + row * stride);
            const uint8_t* coverage =
                g.coverage.data() + ptrdiff_t(row - placed.top()) * g.rowLength - placed.left();
            int32_t column = r.left();
            // Four pixels at a time where the padded row lies inside the clip; none covered
            // leaves a pixel as it is.
            if (column == placed.left())
                for (; column + 4 <= clip.right() + 1 && column < placed.left() + g.rowLength;
                     column += 4)
                    BlendFour(out + column, coverage + column, white);
            for (; column <= r.right(); ++column) {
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
