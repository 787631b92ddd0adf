// The characters of the values written over zoomed pixels (the ten digits and the minus sign),
// drawn once for the font in use as coverage masks. A value's text is then put together from
// them, so that painting thousands of values costs a few small copies each rather than laying out
// and drawing a text each, and allocates nothing.
#pragma once

#include "window/CoverageBlend.h"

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
    static constexpr int kMostCharacters = 12; // "-2147483648"
    struct Text {
        std::array<int8_t, kMostCharacters> glyphs{};   // each at its place's fraction of a pixel
        std::array<int16_t, kMostCharacters> offsets{}; // where each starts, from the text's left
        int32_t count = 0, width = 0;
        // The whole text's coverage, where it is prepared: its place in the atlas, its left from
        // the text's left, and its row length. Where two characters ink the same pixel it has two
        // layers, the second (the later character's) just after the first and blended over it.
        int32_t mask = -1, maskLeft = 0, maskRowLength = 0, maskWidth = 0, maskLayers = 0;
    };
    Text TextOf(int32_t value) const {
        Text scratch;
        return TextOf(value, scratch);
    }
    // The same without a copy where it is listed; else put together in `scratch`.
    const Text& TextOf(int32_t value, Text& scratch) const {
        const int64_t at = int64_t{value} + kListed;
        if (at >= 0 && at < int64_t(m_texts.size())) return m_texts[size_t(at)];
        return scratch = PutTogether(value);
    }
    int32_t TextHeight() const { return m_height; }
    // The rows, from a text's top, that some character inks (none when bottom < top), inside
    // the font's line: [0, TextHeight()).
    int32_t InkTop() const { return m_inkTop; }
    int32_t InkBottom() const { return m_inkBottom; }

    // Lays each listed text out across a pixel `width` wide, centred in it (CentredLeft), as
    // coverage from the pixel's left edge to its right: for the texts that ink inside it and
    // whose characters ink no pixel more than twice (in two layers, as their masks).
    void PrepareCells(int32_t width);
    static int32_t CentredLeft(int32_t width, const Text& text) { return (width - text.width) / 2; }
    // Row InkTop of the text of `value` laid out across a pixel, null where it is not, and of its
    // second layer, null where it has one only; each next row is CellRowBytes on. Found in a
    // table of eight bytes a value: small enough to stay in the cache while a paint streams the
    // window's memory through it, which the texts themselves are not.
    struct LaidOut {
        const uint8_t *first = nullptr, *second = nullptr;
    };
    LaidOut CellCoverageOf(int32_t value) const {
        const int64_t at = int64_t{value} + kListed;
        if (at < 0 || at >= int64_t(m_cellOf.size())) return {};
        const CellPlaces cell = m_cellOf[size_t(at)];
        return {cell.first < 0 ? nullptr : m_cellBytes.data() + cell.first,
                cell.second < 0 ? nullptr : m_cellBytes.data() + cell.second};
    }
    int32_t CellRowBytes() const { return m_cellRowBytes; }

    // The spans that blend `text` with its left at column x, inside columns [left, right), their
    // rows counted from the text's top: at most kMostCharacters of them, written from `spans` on
    // in the order the characters are drawn. Returns the end of those written.
    CoverageSpan* Spans(int32_t x, const Text& text, bool white, int32_t left, int32_t right,
                        CoverageSpan* spans) const;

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
        // Its coverage row by row, each row padded with none to a whole number of the pixels
        // blended together.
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
    // A listed text's coverage as a whole, rows InkTop to InkBottom, each padded as a
    // character's: it is then one span (two with a second layer) rather than one per character.
    void PrepareMask(Text& text);
    std::vector<uint8_t> m_maskBytes;
    std::vector<uint8_t> m_cellBytes;
    int32_t m_cellRowBytes = 0;
    struct CellPlaces {
        int32_t first = -1, second = -1; // -1 where the text has no such layer laid out
    };
    std::vector<CellPlaces> m_cellOf; // of each listed text
    // The texts of the values up to 10 bits, both signs, put together once.
    static constexpr int32_t kListed = 1024;
    std::vector<Text> m_texts;

    bool m_prepared = false;
    int32_t m_height = 0, m_ascent = 0, m_pad = 0;
    int32_t m_inkTop = 0, m_inkBottom = -1;
    std::array<int32_t, kCharacterCount> m_advance{}; // in 64ths of a pixel
    std::array<Glyph, kCharacterCount * kPhases> m_glyphs;
};
