// The characters of the values written over zoomed pixels (the ten digits and the minus sign),
// drawn once for the font in use as coverage masks. A value's text is then put together from
// them, so that painting thousands of values costs a few small copies each rather than laying out
// and drawing a text each, and allocates nothing.
#pragma once

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

class QFont;
class QPainter;

class CSampleTextAtlas {
public:
    // Draws the characters in `font`: the only place that allocates.
    void Prepare(const QFont& font);

    // The characters of a value's text, and its width as they are put together.
    struct Text {
        std::array<int8_t, 12> glyphs{};   // each character at its place's fraction of a pixel
        std::array<int16_t, 12> offsets{}; // where each character starts, from the text's left
        int32_t count = 0, width = 0;
    };
    Text TextOf(int32_t value) const {
        const int64_t at = int64_t{value} + kListed;
        return at >= 0 && at < int64_t(m_texts.size()) ? m_texts[size_t(at)] : PutTogether(value);
    }
    int32_t TextHeight() const { return m_height; }

    // Writes `text` with its top-left corner at (x, y) of `image` (32-bit pixels), black or
    // white, inside `clip` only (image coordinates, within the image). Blending is QPainter's for
    // a premultiplied image drawn over the pixels, so Draw writes the same.
    void Stamp(QImage& image, int32_t x, int32_t y, const Text& text, bool white,
               const QRect& clip) const;
    // The same through a painter, for a target that cannot be written directly.
    void Draw(QPainter& painter, int32_t x, int32_t y, const Text& text, bool white) const;

private:
    // One character drawn a fraction of a pixel on: the pixels it inks, from the pen position.
    struct Glyph {
        QRect box; // what it inks, from the pen position and the text's top
        // Its coverage row by row, each row padded with none to a whole number of four pixels,
        // which are blended together.
        int32_t rowLength = 0;
        std::vector<uint8_t> coverage;
        std::array<QImage, 2> drawn; // premultiplied black and white, for Draw
    };
    // The painter places the characters of a text at fractions of a pixel: each is drawn at
    // quarters of a pixel, and a text takes the nearest.
    static constexpr int kPhases = 4;
    static constexpr int kCharacterCount = 11, kMinus = 10;
    void DrawGlyph(Glyph& glyph, const QFont& font, int character, int phase);
    Text PutTogether(int32_t value) const;
    // The texts of the values up to 10 bits, both signs, put together once.
    static constexpr int32_t kListed = 1024;
    std::vector<Text> m_texts;

    bool m_prepared = false;
    int32_t m_height = 0, m_ascent = 0, m_pad = 0;
    std::array<int32_t, kCharacterCount> m_advance{}; // in 64ths of a pixel
    std::array<Glyph, kCharacterCount * kPhases> m_glyphs;
};
