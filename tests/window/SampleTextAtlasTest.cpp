// The characters the values over zoomed pixels are put together from: written straight into an
// image they give what the painter draws, and they read as the painter writes the same text.
#include "window/SampleTextAtlas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

QImage Grey() {
    QImage image(90, 40, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 150));
    return image;
}

int ChannelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

TEST(SampleTextAtlas, TextsReadAsThePainterWritesThem) {
    for (const int size : {6, 9, 16}) {
        QFont font;
        font.setPixelSize(size);
        CSampleTextAtlas atlas;
        atlas.Prepare(font);
        const QFontMetrics metrics(font);
        EXPECT_EQ(atlas.TextHeight(), metrics.height());
        for (const int value : {0, 7, 128, -255, 1023, -65535}) {
            for (const bool white : {false, true}) {
                SCOPED_TRACE(testing::Message() << size << " px, " << value << ", white " << white);
                const CSampleTextAtlas::Text text = atlas.TextOf(value);
                const QString digits = QString::number(value);
                EXPECT_EQ(text.count, digits.size());
                EXPECT_EQ(text.width, metrics.horizontalAdvance(digits));
                // Written straight into the memory, and through a painter: the same pixels.
                QImage stamped = Grey(), drawn = Grey(), reference = Grey();
                atlas.Stamp(stamped, 4, 4, text, white, stamped.rect());
                {
                    QPainter painter(&drawn);
                    atlas.Draw(painter, 4, 4, text, white);
                }
                EXPECT_EQ(stamped, drawn);
                // The painter's own text at the same place: these ink where it does, as much
                // within a margin (its blending of text differs a little from an image's).
                {
                    QPainter painter(&reference);
                    painter.setFont(font);
                    painter.setPen(white ? Qt::white : Qt::black);
                    painter.drawText(QPoint(4, 4 + metrics.ascent()), digits);
                }
                const QRgb ground = Grey().pixel(0, 0);
                int inked = 0, far = 0;
                for (int y = 0; y < reference.height(); ++y)
                    for (int x = 0; x < reference.width(); ++x) {
                        const QRgb r = reference.pixel(x, y);
                        if (ChannelDistance(r, ground) > 0) ++inked;
                        if (ChannelDistance(r, stamped.pixel(x, y)) > 48) ++far;
                    }
                EXPECT_GT(inked, 3 * text.count);
                EXPECT_LE(far, inked / 20) << inked;
            }
        }
    }
}

// Every listed text laid out across a pixel, written with the pixel's colour at once (in every
// variant), gives what the painter draws over that colour character by character: the texts
// whose characters ink the same pixels too, through their second layer.
TEST(SampleTextAtlas, TextsLaidOutAcrossAPixelAreThePaintersCharacterByCharacter) {
    // The font the values get at 16x (5 px at 10 bits, where 376 texts ink pixels twice), and
    // sizes beside it.
    struct Case {
        int size, width;
        bool twice; // some texts ink pixels twice
    };
    for (const Case c :
         {Case{4, 16, true}, Case{5, 16, true}, Case{7, 16, true}, Case{9, 32, false}}) {
        QFont font;
        font.setPixelSize(c.size);
        CSampleTextAtlas atlas;
        atlas.Prepare(font);
        atlas.PrepareCells(c.width);
        int laidOut = 0, twice = 0;
        for (int value = -1024; value < 1024; ++value) {
            const CSampleTextAtlas::LaidOut cell = atlas.CellCoverageOf(value);
            if (!cell.first) continue;
            ++laidOut;
            twice += cell.second ? 1 : 0;
            const CSampleTextAtlas::Text text = atlas.TextOf(value);
            for (const QRgb ground : {qRgb(20, 90, 40), qRgb(230, 200, 170)}) {
                const bool white = value % 2 != 0;
                SCOPED_TRACE(testing::Message() << c.size << " px, " << value << ", white " << white
                                                << ", ground " << ground);
                QImage drawn(c.width, atlas.TextHeight(), QImage::Format_RGB32);
                drawn.fill(ground);
                {
                    QPainter painter(&drawn);
                    atlas.Draw(painter, CSampleTextAtlas::CentredLeft(c.width, text), 0, text,
                               white);
                }
                const GroundRun run{
                    0,     c.width,    ground | 0xff000000u, cell.first, atlas.CellRowBytes(),
                    white, cell.second};
                for (const CoverageBlendVariant& variant : CoverageBlendVariants()) {
                    if (!variant.supported()) continue;
                    for (int y = 0; y < drawn.height(); ++y) {
                        const bool inked = y >= atlas.InkTop() && y <= atlas.InkBottom();
                        std::vector<uint32_t> line(size_t(c.width));
                        const GroundLines lines{line.data(), 0,
                                                inked ? y - atlas.InkTop() : kGroundAlone, 1};
                        variant.write(lines, std::span<const GroundRun>(&run, 1));
                        const auto* expected = reinterpret_cast<const uint32_t*>(drawn.scanLine(y));
                        ASSERT_TRUE(std::equal(line.begin(), line.end(), expected))
                            << variant.name << ", line " << y;
                    }
                }
            }
        }
        EXPECT_GT(laidOut, 1900) << c.size;
        EXPECT_EQ(twice > 0, c.twice) << c.size;
    }
}

} // namespace
