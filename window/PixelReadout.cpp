/*
 * Builds the text in a fixed stack buffer, then copies it into the caller's string.
 */
#include "window/PixelReadout.h"

#include <cstdio>

void FormatPixelReadout(std::string& out, int32_t x, int32_t y, const YuvSample& left,
                        const YuvSample* right) {
    // Room for the widest values: 16-bit samples and their differences, ten-digit positions.
    char text[192];
    // n is the length written so far, where the sample text continues over the terminator: "12,
    // 34" and two spaces give 8.
    int n = std::snprintf(text, sizeof text, "%d, %d  ", x, y);
    if (!right) {
        std::snprintf(text + n, sizeof text - size_t(n), "Y %d U %d V %d", left.y, left.u, left.v);
    } else {
        std::snprintf(text + n, sizeof text - size_t(n),
                      "L Y %d U %d V %d | R Y %d U %d V %d | d Y %d U %d V %d", left.y, left.u,
                      left.v, right->y, right->u, right->v, left.y - right->y, left.u - right->u,
                      left.v - right->v);
    }
    out.assign(text);
}
