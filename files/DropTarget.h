// Where a file dropped onto the main frame goes while two sequences are shown.
#pragma once

// The x coordinate (frame client coordinates) beyond which a drop opens the dual sequence.
// `pictureWidth` is the displayed width of one picture (the frame width times the zoom factor).
int DropThreshold(int clientWidth, int pictureWidth, bool dualScroll, int horizontalScrollPos);

// True when a drop at x goes to the right-hand picture.
inline bool DropOpensDual(int x, int threshold) {
    return x > threshold;
}
