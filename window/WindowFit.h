// Window-fitting arithmetic, free of the window system: the widgets measure, these compute.
#pragma once

#include "platform/CFrameWnd.h"

// The outer size the frame takes for a new document showing a width x height picture, z = 2 when
// zoomed: the picture plus (frame - view client) plus (frame - view window), and 8 more in
// height. The frame's outer size thus enters each sum twice, which leaves the view more room than
// the picture needs. Results beyond the 32-bit range are limited to it.
CSize NewDocumentFrameSize(const FrameMeasures& measures, int32_t width, int32_t height, BOOL zoom);

// The outer size that fits the frame to a displayed picture of pictureWidth x pictureHeight
// (already multiplied by the dual and zoom factors): the view gets `extraWidth` more pixels than
// the picture across (10, or 15 when zoom has just been turned on) and 10 more down, beside the
// menu, the toolbar and the status bar, counted whether or not the bars are shown.
CSize FitFrameSize(const FrameMeasures& measures, int64_t pictureWidth, int64_t pictureHeight,
                   int32_t extraWidth = 10);

// The outer size that gives the view a client area of pictureWidth + 10 by pictureHeight + 10,
// scroll bars aside, from the frame's outer size and the view's client size as they stand now:
// the frame grows (or shrinks) by what the client area lacks (or has over). Whatever lies
// between the two, decorations, bars or borders, is carried over as measured.
CSize FrameSizeForViewRoom(CSize frame, CSize viewClient, int64_t pictureWidth,
                           int64_t pictureHeight);

// The outer size for a new document: the new-document size, widened or heightened where that
// would leave the view's client area less than 10 pixels more than the picture, and never
// narrower than the frame's minimum client width allows. Before the
// window is first shown the window manager's decorations are not known, and the new-document sum
// then leaves the view no wider than the picture.
CSize NewDocumentFitSize(const FrameMeasures& measures, int32_t width, int32_t height, BOOL zoom);

// The outer size once the window is shown and measured afresh: the frame grows in a direction
// where the view's client area, scroll bars aside, is less than 10 pixels more than the
// picture, and otherwise keeps its size.
CSize GrowFrameForViewRoom(CSize frame, CSize viewClient, int64_t pictureWidth,
                           int64_t pictureHeight);

// FitFrameSize, widened or heightened where it would leave the view's client area, scroll bars
// aside (`viewClient`, measured now), less than 10 pixels more than the picture, and never
// narrower than the frame's minimum client width allows. The view's own
// sunken border lies inside the view's window and is not part of the platform's adjustment: a
// window only 10 pixels larger than a zoomed picture would lose its last rows without a bar.
CSize FitFrameWithRoom(const FrameMeasures& measures, CSize viewClient, int64_t pictureWidth,
                       int64_t pictureHeight, int32_t extraWidth = 10);

// The narrowest client area of the frame: as wide as the widest of its bars needs (each measured
// by its own size hint), so that every menu title and toolbar button stays in sight. A picture
// narrower than that keeps its place at the margin, with background to its right.
int32_t MinimumClientWidth(int32_t menuBarWidth, int32_t toolBarWidth);
