// The characters the values over zoomed pixels are put together from: written straight into an
// image they give what the painter draws, and they read as the painter writes the same text.
#include "window/SampleTextAtlas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace
