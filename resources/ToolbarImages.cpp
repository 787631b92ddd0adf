/*
 * Draws small button pictures in code. ToolbarImage maps a command identifier to a draw function,
 * lets it paint on a fresh Canvas and returns the finished picture. The draw functions keep no
 * state; they pass pixel coordinates, counted from the top left of a grid with x from 0 to 15 and
 * y from 0 to 14, to the Canvas.
 */
#include "resources/ToolbarImages.h"

#include "resources/Resource.h"

#include <QPainter>
#include <QPolygon>

#include <initializer_list>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kMaroon(128, 0, 0);

// A 3 by 5 pixel font, enough for the letters the buttons show.
struct Glyph {
    char c;
    // Five rows from the top down, three characters each; '#' is a painted pixel.
    const char* rows[5];
};
// Text matches the exact character, case included, so a new label needs its letters added here
// first.
constexpr Glyph kGlyphs[] = {
    {'f', {".##", "#..", "###", "#..", "#.."}}, {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'s', {".##", "#..", ".#.", "..#", "##."}}, {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'S', {"###", "#..", "###", "..#", "###"}},
};

// An image with a painter open on it. Between calls the pen is NoPen: methods that set one put it
// back, because Polygon relies on that to fill without a border. The brush stays as the last call
// left it, so a method that depends on the brush sets its own.
class Canvas {
public:
    Canvas() : m_image(kToolbarImageWidth, kToolbarImageHeight, QImage::Format_ARGB32) {
        // A new QImage holds uninitialised pixels, so it is cleared before painting.
        m_image.fill(Qt::transparent);
        m_painter.begin(&m_image);
        // Antialiasing would blend edge pixels into in-between shades, which blur at this size.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(Qt::NoPen);
    }
    QImage Finish() {
        // The painter must let go of the image before it is handed out; nothing can be drawn
        // afterwards.
        m_painter.end();
        return m_image;
    }

    void Fill(const QRect& rect, const QColor& colour) { m_painter.fillRect(rect, colour); }
    void Polygon(std::initializer_list<QPoint> points, const QColor& colour) {
        m_painter.setBrush(colour);
        m_painter.drawPolygon(QPolygon(QList<QPoint>(points)));
    }
    void Outline(std::initializer_list<QPoint> points, const QColor& colour) {
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(QPen(colour, 1));
        m_painter.drawPolygon(QPolygon(QList<QPoint>(points)));
        m_painter.setPen(Qt::NoPen);
    }
    void Line(QPoint from, QPoint to, const QColor& colour, int width = 1) {
        // The square cap extends the line by half its width past both ends.
        m_painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap));
        m_painter.drawLine(from, to);
        m_painter.setPen(Qt::NoPen);
    }
    void Ellipse(const QRect& rect, const QColor& colour) {
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(QPen(colour, 1));
        m_painter.drawEllipse(rect);
        m_painter.setPen(Qt::NoPen);
    }
    // Text in the pixel font, each font pixel sx by sy image pixels, one font pixel apart.
    void Text(const char* text, QPoint at, int sx, int sy, const QColor& colour) {
        for (const char* c = text; *c; ++c) {
            for (const Glyph& glyph : kGlyphs) {
                // A character without a glyph paints nothing but still takes up its width.
                if (glyph.c != *c) continue;
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 3; ++x)
                        if (glyph.rows[y][x] == '#')
                            Fill(QRect(at.x() + x * sx, at.y() + y * sy, sx, sy), colour);
            }
            // Three font pixels for the letter and one for the gap. "UV" at x 1 with sx 2 puts U
            // in columns 1 to 6, moves on by 8 and puts V in columns 9 to 14.
            at.rx() += 4 * sx;
        }
    }

private:
    // Declared before the painter so that it is destroyed after it: a QPainter must not outlive
    // the image it paints on.
    QImage m_image;
    QPainter m_painter;
};

void DrawPlay(Canvas& c) {
    c.Polygon({{4, 2}, {4, 12}, {11, 7}}, kGreen);
}
void DrawStop(Canvas& c) {
    c.Fill(QRect(3, 3, 10, 10), kMaroon);
}
void DrawRewind(Canvas& c) {
    c.Fill(QRect(3, 2, 2, 11), kBlack);
    c.Polygon({{12, 2}, {12, 12}, {6, 7}}, kBlack);
}
void DrawEnd(Canvas& c) {
    c.Polygon({{3, 2}, {3, 12}, {9, 7}}, kBlack);
    c.Fill(QRect(11, 2, 2, 11), kBlack);
}
void DrawStepBack(Canvas& c) {
    c.Polygon({{2, 7}, {7, 2}, {7, 12}}, kNavy);
    c.Fill(QRect(7, 6, 7, 3), kNavy);
}
void DrawStepForward(Canvas& c) {
    c.Polygon({{13, 7}, {8, 2}, {8, 12}}, kNavy);
    c.Fill(QRect(2, 6, 6, 3), kNavy);
}
void DrawFrameRate(Canvas& c) {
    c.Text("f/s", {2, 2}, 1, 2, kBlack);
}
void DrawZoom(Canvas& c) {
    c.Ellipse(QRect(2, 1, 8, 8), kBlack);
    c.Line({9, 9}, {13, 13}, kBlack, 2);
}
void DrawViewY(Canvas& c) {
    c.Text("Y", {5, 2}, 2, 2, kBlack);
}
void DrawViewUV(Canvas& c) {
    c.Text("UV", {1, 2}, 2, 2, kBlack);
}
void DrawEnable444(Canvas& c) {
    c.Text("444", {2, 2}, 1, 2, kBlack);
}
void DrawDualScroll(Canvas& c) {
    c.Fill(QRect(3, 4, 10, 1), kBlack);
    c.Polygon({{1, 4}, {4, 1}, {4, 7}}, kBlack);
    c.Polygon({{14, 4}, {11, 1}, {11, 7}}, kBlack);
    // x takes 2, 7 and 12, giving three triangles; the last has its tip at x 14, still inside the
    // image.
    for (int x = 2; x <= 12; x += 5)
        c.Polygon({{x, 9}, {x, 13}, {x + 2, 11}}, kNavy);
}
void DrawDelta(Canvas& c) {
    c.Outline({{7, 2}, {2, 12}, {12, 12}}, kNavy);
}
void DrawDeltaScale(Canvas& c) {
    c.Text("S", {1, 2}, 2, 2, kBlack);
    c.Outline({{11, 7}, {8, 12}, {14, 12}}, kNavy);
}

} // namespace

QImage ToolbarImage(UINT nID) {
    void (*draw)(Canvas&) = nullptr;
    switch (nID) {
    case ID_SEQ_PLAY:
        draw = DrawPlay;
        break;
    case ID_SEQ_STOP:
        draw = DrawStop;
        break;
    case ID_SEQ_REWIND:
        draw = DrawRewind;
        break;
    case ID_SEQ_STEPBACK:
        draw = DrawStepBack;
        break;
    case ID_SEQ_STEPFWD:
        draw = DrawStepForward;
        break;
    case ID_SEQ_END:
        draw = DrawEnd;
        break;
    case ID_SEQ_FRAMERATE:
        draw = DrawFrameRate;
        break;
    case ID_SEQ_ZOOM:
        draw = DrawZoom;
        break;
    case ID_VIEW_Y:
        draw = DrawViewY;
        break;
    case ID_VIEW_UV:
        draw = DrawViewUV;
        break;
    case ID_SEQ_ENABLE444:
        draw = DrawEnable444;
        break;
    case ID_VIEW_DUALSCROLL:
        draw = DrawDualScroll;
        break;
    case ID_VIEW_DELTA:
        draw = DrawDelta;
        break;
    case ID_SEQ_DELTASCALE:
        draw = DrawDeltaScale;
        break;
    default:
        // Commands without a drawing, such as ID_SEQ_GOTO, leave before a Canvas is made.
        return {};
    }
    Canvas canvas;
    draw(canvas);
    return canvas.Finish();
}
