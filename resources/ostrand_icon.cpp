// Draws the application icon at the sizes given and writes each as
// <folder>/hicolor/<size>x<size>/apps/ostrand.png, the layout of the icon theme.
//
// The icon shows what the viewer reads: one planar 4:2:0 frame, a grey luminance plane above two
// quarter-size chrominance planes, blue for U and red for V.
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The drawing is laid out on a 256-unit square and scaled to the size asked for.
constexpr double kUnits = 256.0;

void DrawBackground(QPainter& p) {
    QLinearGradient ground(0, 0, 0, kUnits);
    ground.setColorAt(0.0, QColor(0x3a, 0x40, 0x4a));
    ground.setColorAt(1.0, QColor(0x1e, 0x22, 0x28));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 36, 36);
}

// The luminance plane: a grey landscape with a sun, as a decoded picture's Y plane looks.
void DrawLumaPlane(QPainter& p) {
    const QRectF plane(28, 28, 200, 132);
    QLinearGradient sky(0, plane.top(), 0, plane.bottom());
    sky.setColorAt(0.0, QColor(0xf0, 0xf0, 0xf0));
    sky.setColorAt(1.0, QColor(0x9a, 0x9a, 0x9a));
    p.setBrush(sky);
    p.drawRect(plane);

    p.save();
    p.setClipRect(plane);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawEllipse(QPointF(176, 66), 20, 20);
    QPainterPath hills;
    hills.moveTo(plane.left(), 132);
    hills.lineTo(84, 84);
    hills.lineTo(128, 120);
    hills.lineTo(160, 100);
    hills.lineTo(plane.right(), 140);
    hills.lineTo(plane.right(), plane.bottom());
    hills.lineTo(plane.left(), plane.bottom());
    hills.closeSubpath();
    p.setBrush(QColor(0x50, 0x50, 0x50));
    p.drawPath(hills);
    p.restore();
}

void DrawChromaPlane(QPainter& p, const QRectF& plane, QColor light, QColor dark) {
    QLinearGradient shade(plane.topLeft(), plane.bottomRight());
    shade.setColorAt(0.0, light);
    shade.setColorAt(1.0, dark);
    p.setBrush(shade);
    p.drawRect(plane);
}

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kUnits, size / kUnits);
    DrawBackground(p);
    DrawLumaPlane(p);
    DrawChromaPlane(p, QRectF(28, 170, 96, 58), QColor(0x6c, 0x9c, 0xff), QColor(0x24, 0x4c, 0xc0));
    DrawChromaPlane(p, QRectF(132, 170, 96, 58), QColor(0xff, 0x86, 0x6c),
                    QColor(0xc0, 0x30, 0x24));
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ostrand-icon <folder> <size>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "ostrand-icon: %s is not an icon size\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        const QString file = dir + QStringLiteral("/ostrand.png");
        if (!QDir().mkpath(dir) || !DrawIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "ostrand-icon: cannot write %s\n", file.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
