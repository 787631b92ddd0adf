// The size of the main frame that fits the displayed picture, its margins and the bars.
#pragma once

// What surrounds the view in the main frame, measured on the real window.
struct FrameMeasures {
    int decorationWidth = 0;  // the frame's outer width minus its inner width (borders)
    int decorationHeight = 0; // the frame's outer height minus its inner height (caption, borders)
    int menuBarHeight = 0;
    int toolBarHeight = 0;   // counted whether or not the toolbar is shown
    int statusBarHeight = 0; // counted whether or not the status bar is shown
};

struct OuterSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const OuterSize&, const OuterSize&) = default;
};

// The frame's outer size for a picture of pictureWidth x pictureHeight display pixels (already
// multiplied by the dual and zoom factors): the view gets `extraWidth` more pixels than the picture
// across (10, or 15 when zoom has just been turned on) and 10 more down.
OuterSize FitFrameSize(int pictureWidth, int pictureHeight, const FrameMeasures& measures,
                       int extraWidth = 10);
