/*
 * Sums the picture, borders, bars and margins into an outer frame size, with no clamping to a
 * screen or minimum size.
 */
#include "window/FrameFitting.h"

OuterSize FitFrameSize(int pictureWidth, int pictureHeight, const FrameMeasures& m,
                       int extraWidth) {
    return {pictureWidth + m.decorationWidth + extraWidth, pictureHeight + m.decorationHeight +
                                                               m.menuBarHeight + m.toolBarHeight +
                                                               m.statusBarHeight + 10};
}
