#include "app/HighDpi.h"

#include "platform/CNumbers.h"

#include <QApplication>
#include <QFont>

#include <cmath>
#include <cstdlib>

double TurnOffWindowScaling() {
    double factor = 1.0;
    if (const char* text = std::getenv("QT_SCALE_FACTOR")) {
        const double asked = CAtof(text);
        if (std::isfinite(asked) && asked >= 0.25 && asked <= 8.0) factor = asked;
    }
    // With these gone, Qt neither multiplies the window by a factor of its own nor by the one the
    // screen reports (a 2x screen's Xft.dpi then only makes the fonts larger, as it should).
    ::unsetenv("QT_SCALE_FACTOR");
    ::unsetenv("QT_SCREEN_SCALE_FACTORS");
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    return factor;
}

void ScaleApplicationFont(double factor) {
    if (factor == 1.0) return;
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * factor)));
    QApplication::setFont(font);
}
