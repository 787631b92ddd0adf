#include "window/PixelReadout.h"

namespace {

std::string Samples(const YuvSample& s) {
    return "Y " + std::to_string(s.y) + " U " + std::to_string(s.u) + " V " + std::to_string(s.v);
}

} // namespace

std::string FormatPixelReadout(int32_t x, int32_t y, const YuvSample& left,
                               const YuvSample* right) {
    std::string text = std::to_string(x) + ", " + std::to_string(y) + "  ";
    if (!right) return text + Samples(left);
    const YuvSample d{left.y - right->y, left.u - right->u, left.v - right->v};
    return text + "L " + Samples(left) + " | R " + Samples(*right) + " | d " + Samples(d);
}
