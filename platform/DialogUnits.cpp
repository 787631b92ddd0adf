#include "platform/DialogUnits.h"

#include <cstdint>

int MulDivRound(int number, int numerator, int denominator) {
    if (denominator == 0) return 0;
    int64_t product = int64_t{number} * numerator;
    int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Division truncates towards zero, so adding half the divisor away from zero rounds halves
    // away from zero.
    const int64_t half = divisor / 2;
    return static_cast<int>((product >= 0 ? product + half : product - half) / divisor);
}

DialogBaseUnits BaseUnitsFromMetrics(int alphabetWidth, int charHeight) {
    // Half of the width of 26 letters, rounded: the average over all 52.
    return {(alphabetWidth / 26 + 1) / 2, charHeight};
}

int DialogUnitsToPixelsX(int du, DialogBaseUnits base) {
    return MulDivRound(du, base.cx, 4);
}

int DialogUnitsToPixelsY(int du, DialogBaseUnits base) {
    return MulDivRound(du, base.cy, 8);
}

DialogRect MapDialogRect(DialogRect du, DialogBaseUnits base) {
    return {DialogUnitsToPixelsX(du.x, base), DialogUnitsToPixelsY(du.y, base),
            DialogUnitsToPixelsX(du.cx, base), DialogUnitsToPixelsY(du.cy, base)};
}

DialogBaseUnits WidenToFit(DialogBaseUnits base, DialogRect du, int textWidth, int textHeight) {
    if (du.cx > 0)
        while (DialogUnitsToPixelsX(du.cx, base) < textWidth)
            ++base.cx;
    if (du.cy > 0)
        while (DialogUnitsToPixelsY(du.cy, base) < textHeight)
            ++base.cy;
    return base;
}
