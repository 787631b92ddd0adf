// Blocks of a bottom-up 24-bit bitmap drawn 1:1 and 2:1, exactly, from the window's corner.
#include "platform/PainterDC.h"
#include "platform/DrawDib.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// A 3 by 2 bitmap: rows of 12 bytes, the first row in memory the bottom row on the screen.
struct SmallBitmap {
    SmallBitmap() {
        header.biSize = 40;
        header.biWidth = 3;
        header.biHeight = 2;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biSizeImage = 24;
        bits.assign(24, 0xEE); // the row padding must never show
        // Screen rows from the top: red, green, blue / white, grey, black.
        const QRgb screen[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                   {qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(0, 0, 0)}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint8_t* p = &bits[size_t((1 - y) * 12 + 3 * x)];
                p[0] = uint8_t(qBlue(screen[y][x]));
                p[1] = uint8_t(qGreen(screen[y][x]));
                p[2] = uint8_t(qRed(screen[y][x]));
                top[y][x] = screen[y][x];
            }
    }
    BITMAPINFOHEADER header;
    std::vector<uint8_t> bits;
    QRgb top[2][3];
};

class PainterDCTest : public ::testing::Test {
protected:
    // Paints into an image whose (0, 0) lies at window coordinates (2, 2), as a view's client
    // area lies inside its border.
    template <typename Draw> QImage Paint(Draw draw) {
        QImage target(20, 20, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter painter(&target);
        CPainterDC dc;
        dc.Begin(&painter, QPoint(2, 2), QRect(2, 2, 20, 20));
        draw(dc);
        dc.End();
        painter.end();
        return target;
    }
    SmallBitmap bmp;
    DrawDibContext drawDib;
};

TEST_F(PainterDCTest, OneToOneIsTheBitmapTopRowFirst) {
    const QImage image = Paint([&](CPainterDC& dc) {
        DrawDibDraw(&drawDib, &dc, 5, 5, 3, 2, &bmp.header, bmp.bits.data(), 0, 0, 3, 2, 12);
    });
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(3 + x, 3 + y), bmp.top[y][x]) << x << y;
    EXPECT_EQ(image.pixel(2, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(6, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 5), qRgb(255, 255, 255));
}

TEST_F(PainterDCTest, TwoToOneDoublesEveryPixel) {
    const QImage image = Paint([&](CPainterDC& dc) {
        DrawDibDraw(&drawDib, &dc, 5, 5, 6, 4, &bmp.header, bmp.bits.data(), 0, 0, 3, 2, 12);
    });
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.pixel(3 + x, 3 + y), bmp.top[y / 2][x / 2]) << x << y;
    EXPECT_EQ(image.pixel(9, 3), qRgb(255, 255, 255));
}

TEST_F(PainterDCTest, SourceBlocksCountFromTheTopLeftCorner) {
    const QImage image = Paint([&](CPainterDC& dc) {
        DrawDibDraw(&drawDib, &dc, 5, 5, 2, 1, &bmp.header, bmp.bits.data(), 1, 1, 2, 1, 12);
        // A block reaching past the bitmap is cut at its edge.
        DrawDibDraw(&drawDib, &dc, 5, 10, 6, 4, &bmp.header, bmp.bits.data(), 2, 0, 3, 2, 12);
    });
    EXPECT_EQ(image.pixel(3, 3), bmp.top[1][1]);
    EXPECT_EQ(image.pixel(4, 3), bmp.top[1][2]);
    EXPECT_EQ(image.pixel(5, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 8), bmp.top[0][2]);
    EXPECT_EQ(image.pixel(4, 11), bmp.top[1][2]);
    EXPECT_EQ(image.pixel(5, 8), qRgb(255, 255, 255));
}

TEST_F(PainterDCTest, AHeaderLargerThanItsBitsDrawsNothing) {
    bmp.header.biSizeImage = 12; // one row's worth for a two-row bitmap
    const QImage image = Paint([&](CPainterDC& dc) {
        DrawDibDraw(&drawDib, &dc, 5, 5, 3, 2, &bmp.header, bmp.bits.data(), 0, 0, 3, 2, 12);
    });
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
}

TEST_F(PainterDCTest, NothingIsDrawnOutsideAPaint) {
    CPainterDC dc;
    dc.StretchDib(bmp.header, bmp.bits.data(), 0, 0, 3, 2, 0, 0, 3, 2); // must not crash
    EXPECT_FALSE(dc.IsPainting());
}

// Rows of every length around the vector width, each pixel widened and repeated; the source is
// exactly as long as the row, so a read past it shows under AddressSanitizer.
TEST(ExpandDibRowTest, WidensAndRepeatsEveryPixel) {
    std::mt19937 random(7);
    for (const int zoom : {1, 2, 3})
        for (int count = 0; count <= 50; ++count) {
            std::vector<uint8_t> row(size_t(3 * count));
            for (uint8_t& b : row)
                b = uint8_t(random());
            std::vector<uint32_t> out(size_t(count * zoom) + 1, 0x12345678u);
            ExpandDibRow(row.data(), count, zoom, out.data());
            for (int i = 0; i < count * zoom; ++i) {
                const uint8_t* p = &row[size_t(3 * (i / zoom))];
                ASSERT_EQ(out[size_t(i)], qRgb(p[2], p[1], p[0]))
                    << count << " " << zoom << " " << i;
            }
            EXPECT_EQ(out.back(), 0x12345678u) << count << " " << zoom;
        }
}

// Blocks taller than one band of the painter's staging rows, at both stretches, from an odd-width
// bitmap whose rows are padded: every pixel on the screen is the bitmap pixel it shows.
TEST(PainterDCBlockTest, LargeBlocksAreExactAtEveryPixel) {
    constexpr int kWidth = 701, kHeight = 400, kPitch = 2104;
    BITMAPINFOHEADER header;
    header.biSize = 40;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = kPitch * kHeight;
    std::vector<uint8_t> bits(header.biSizeImage);
    std::mt19937 random(11);
    for (uint8_t& b : bits)
        b = uint8_t(random());
    auto bitmapPixel = [&](int x, int y) { // from the picture's top-left corner
        const uint8_t* p = &bits[size_t((kHeight - 1 - y) * kPitch + 3 * x)];
        return qRgb(p[2], p[1], p[0]);
    };
    struct Case {
        int zoom, xSrc, ySrc, dxSrc, dySrc;
    };
    // Straight into the image on the processor's cores, through the painter a band at a time
    // (what any target other than a plain 32-bit image gets), and straight in but only inside a
    // painted area whose edges cut enlarged pixels.
    enum class Way { Direct, Staged, PartlyPainted };
    const QRegion partly = QRegion(8, 9, 301, 203) + QRegion(400, 250, 77, 333);
    for (const Way way : {Way::Direct, Way::Staged, Way::PartlyPainted}) {
        for (const Case c : {Case{1, 0, 0, kWidth, kHeight}, Case{1, 13, 7, 500, 380},
                             Case{2, 13, 7, 500, 380}, Case{2, 200, 0, 501, kHeight}}) {
            QImage target(2 * kWidth + 20, 2 * kHeight + 20, QImage::Format_RGB32);
            target.fill(Qt::white);
            if (way == Way::PartlyPainted) target.paintEngine()->setSystemClip(partly);
            {
                QPainter painter(&target);
                if (way == Way::Staged) painter.setClipRect(target.rect());
                CPainterDC dc;
                dc.Begin(&painter, QPoint(0, 0), target.rect());
                dc.StretchDib(header, bits.data(), 5, 5, c.zoom * c.dxSrc, c.zoom * c.dySrc, c.xSrc,
                              c.ySrc, c.dxSrc, c.dySrc);
                dc.End();
            }
            int wrong = 0;
            for (int y = 0; y < c.zoom * c.dySrc; ++y)
                for (int x = 0; x < c.zoom * c.dxSrc; ++x) {
                    const bool painted =
                        way != Way::PartlyPainted || partly.contains({5 + x, 5 + y});
                    const QRgb expected =
                        painted ? bitmapPixel(c.xSrc + x / c.zoom, c.ySrc + y / c.zoom)
                                : qRgb(255, 255, 255);
                    if (target.pixel(5 + x, 5 + y) != expected) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "way " << int(way) << ", zoom " << c.zoom << " from " << c.xSrc
                                << "," << c.ySrc;
            EXPECT_EQ(target.pixel(5 + c.zoom * c.dxSrc, 5), qRgb(255, 255, 255));
            EXPECT_EQ(target.pixel(5, 5 + c.zoom * c.dySrc), qRgb(255, 255, 255));
            EXPECT_EQ(target.pixel(4, 5), qRgb(255, 255, 255));
        }
    }
}

// Any stretch of a drawn row, starting and ending anywhere in an enlarged pixel, holds the pixels
// of the whole row at its place.
TEST(WidenBlockRowTest, AnyPartOfARowMatchesTheWholeRow) {
    constexpr int kWidth = 37, kHeight = 3;
    const int64_t pitch = DibRowPitch(kWidth);
    std::vector<uint8_t> bits(size_t(pitch * kHeight));
    std::mt19937 random(5);
    for (uint8_t& b : bits)
        b = uint8_t(random());
    struct Scale {
        int zoom, reduce;
    };
    for (const Scale scale : {Scale{1, 1}, Scale{2, 1}, Scale{5, 1}, Scale{1, 3}}) {
        const int zoom = scale.zoom;
        const DibBlock block{bits.data(), pitch, kHeight, 2, 1, 35, 2, zoom, zoom, scale.reduce};
        for (int y = 0; y < block.Height(); ++y) {
            std::vector<uint32_t> whole(size_t(block.Width()));
            WidenBlockRow(block, y, 0, block.Width(), whole.data());
            for (int x0 = 0; x0 < block.Width(); ++x0)
                for (int x1 = x0 + 1; x1 <= block.Width(); ++x1) {
                    std::vector<uint32_t> part(size_t(x1 - x0) + 1, 0x12345678u);
                    WidenBlockRow(block, y, x0, x1, part.data());
                    for (int x = x0; x < x1; ++x)
                        ASSERT_EQ(part[size_t(x - x0)], whole[size_t(x)])
                            << "zoom " << zoom << "/" << scale.reduce << " row " << y << " [" << x0 << ", " << x1 << ")";
                    ASSERT_EQ(part.back(), 0x12345678u);
                }
        }
    }
}

} // namespace
