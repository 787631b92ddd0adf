// Comparing a pair as the user does it in the real window: the pixel pane under the pointer, and
// Ctrl+wheel zooming in around it with every pixel repeated.
#include "tests/e2e/ViewerFixture.h"

#include <cctype>
#include <cmath>
#include <sstream>

namespace {

constexpr int kLuma = kClipWidth * kClipHeight, kChroma = kLuma / 4;

// The text of the pane that starts with a position, or empty.
std::string PixelPane(const ViewerState& s) {
    const auto number = [](const std::string& text, size_t& at) {
        const size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        return at > start;
    };
    for (const std::string& pane : s.panes) {
        size_t at = 0;
        if (number(pane, at) && pane.compare(at, 2, ", ") == 0 && number(pane, at += 2) &&
            pane.compare(at, 2, "  ") == 0)
            return pane;
    }
    return "";
}

// "Y 1 U 2 V 3" of clip frame 1 at (x, y); the height is even, so two rows share a chroma row.
std::string Samples(const std::vector<uint8_t>& clip, int x, int y, int* out = nullptr) {
    const int c = (y / 2) * (kClipWidth / 2) + x / 2;
    const int v[3] = {clip[size_t(y * kClipWidth + x)], clip[size_t(kLuma + c)],
                      clip[size_t(kLuma + kChroma + c)]};
    if (out) std::copy(v, v + 3, out);
    std::ostringstream text;
    text << "Y " << v[0] << " U " << v[1] << " V " << v[2];
    return text.str();
}

class Comparing : public ViewerWindow {
protected:
    // The global point over picture sample (x, y) at 1:1, of the left or the right picture.
    static void Over(const ViewerState& s, int x, int y, bool right, int* gx, int* gy) {
        *gx = s.window.x + s.view.x + 5 + x + (right ? kClipWidth : 0);
        *gy = s.window.y + s.view.y + 5 + y;
    }
};

TEST_F(Comparing, ThePixelPaneDescribesTheSamplesOfBothFilesUnderThePointer) {
    const auto left = WriteClip("a.yuv", 2, 0);
    const auto right = WriteClip("b.yuv", 2, 3);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "a.yuv", "b.yuv"});
    const ViewerState s = viewer.WaitFor(
        [](const ViewerState& s) { return s.title == "a.yuv  /  b.yuv"; }, "both clips");
    EXPECT_EQ(PixelPane(s), "");
    int l[3], r[3];
    const std::string lt = Samples(left, 37, 21, l), rt = Samples(right, 37, 21, r);
    std::ostringstream expected;
    expected << "37, 21  L " << lt << " | R " << rt << " | d Y " << l[0] - r[0] << " U "
             << l[1] - r[1] << " V " << l[2] - r[2];
    for (const bool onRight : {false, true}) {
        int gx, gy;
        Over(s, 37, 21, onRight, &gx, &gy);
        viewer.MovePointer(gx, gy);
        viewer.WaitFor([&](const ViewerState& now) { return PixelPane(now) == expected.str(); },
                       "the pane describing 37, 21: " + expected.str());
        // Off the pictures, the pane is cleared.
        viewer.MovePointer(s.window.x + s.view.x + 2, s.window.y + s.view.y + 2);
        viewer.WaitFor([](const ViewerState& now) { return PixelPane(now).empty(); },
                       "the pane cleared");
    }
}

TEST_F(Comparing, CtrlWheelZoomsAroundThePointerRepeatingEveryPixel) {
    const auto clip = WriteClip("clip.yuv", 2, 0);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "clip.yuv"});
    const ViewerState s =
        viewer.WaitFor([](const ViewerState& s) { return s.title == "clip.yuv"; }, "the clip");
    viewer.ExpectPicture(Picture(clip, 1), 1, "frame 1");
    // The pointer over the picture's first column: the window is as wide as its menu bar and
    // toolbar need, so at 2x the picture is hardly wider than the view and its bar cannot bring a
    // sample further right back under the pointer on the way to 4x. Down, the bar can.
    int gx, gy;
    Over(s, 0, 70, false, &gx, &gy);
    viewer.MovePointer(gx, gy);
    viewer.Wheel(gx, gy, 2, "ctrl"); // 1:1 -> 2x -> 4x
    const std::string under = "0, 70  " + Samples(clip, 0, 70);
    const ViewerState zoomed =
        viewer.WaitFor([&](const ViewerState& now) { return PixelPane(now) == under; },
                       "the sample under the pointer kept there at 4x: " + under);
    // The window keeps its size.
    EXPECT_EQ(zoomed.window.width, s.window.width);
    EXPECT_EQ(zoomed.window.height, s.window.height);

    // Every pixel of the view is its sample repeated 4 by 4: find where the picture starts from
    // the square under the pointer, then check the whole client area against the engine's picture.
    const Image expected = Picture(clip, 1);
    const int zoom = 4;
    const int px = gx - zoomed.window.x, py = gy - zoomed.window.y; // pointer, window coordinates
    // The square of sample (0, 70) contains the pointer; the picture's offset makes its
    // corner lie on the grid that starts at the margin.
    const int x0 = zoomed.view.x + 5, y0 = zoomed.view.y + 5;
    const int ox = 0 - (px - x0) / zoom, oy = 70 - (py - y0) / zoom;
    ASSERT_GE(ox, 0);
    ASSERT_GE(oy, 0);
    int checked = 0;
    // The pane may name the sample before the window has drawn the new picture, or laid out the
    // scroll bars the new step needs: the screen and the view's client area are read again until
    // they show it, or the wait runs out.
    const auto firstDifference = [&](const ViewerState& now, const Image& screen) -> std::string {
        const int right = now.viewClient.x + now.viewClient.width;
        const int bottom = now.viewClient.y + now.viewClient.height;
        checked = 0;
        for (int y = y0; y < bottom; ++y) {
            for (int x = x0; x < right; ++x) {
                const int sx = ox + (x - x0) / zoom, sy = oy + (y - y0) / zoom;
                if (sx >= kClipWidth || sy >= kClipHeight) continue;
                if (screen.At(x, y) != expected.At(sx, sy))
                    return "screen " + std::to_string(x) + ", " + std::to_string(y) + " sample " +
                           std::to_string(sx) + ", " + std::to_string(sy);
                ++checked;
            }
        }
        return "";
    };
    ASSERT_EQ(viewer.WaitForScreen([&](const ViewerState& now, const Image& screen) {
        return firstDifference(now, screen);
    }),
              "");
    EXPECT_GT(checked, 100 * 100);

    // Ctrl+0 returns to 1:1.
    viewer.Key("ctrl+0");
    viewer.ExpectPicture(Picture(clip, 1), 1, "frame 1 at 1:1 again");

    // The keys step around the centre; 2x is the Zoom's own step, its button pressed.
    const auto zoomPressed = [](bool pressed) {
        return [pressed](const ViewerState& now) {
            const Widget* zoom = now.Button("&Zoom");
            return zoom && zoom->checked == pressed;
        };
    };
    viewer.Key("ctrl+plus");
    viewer.WaitFor(zoomPressed(true), "2x after Ctrl++");
    viewer.Key("ctrl+equal");
    viewer.WaitFor(zoomPressed(false), "4x after Ctrl+=");
    viewer.Key("ctrl+minus");
    viewer.WaitFor(zoomPressed(true), "2x after Ctrl+-");
}

// Ctrl+wheel over the right picture of a pair that scrolls together: the sample under the pointer
// stays there, in the right picture, at every step, though that picture's start moves.
TEST_F(Comparing, CtrlWheelOverTheRightPictureOfAPairKeepsItsSample) {
    const auto left = WriteClip("a.yuv", 2, 0);
    const auto right = WriteClip("b.yuv", 2, 3);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "a.yuv", "b.yuv"});
    const ViewerState s = viewer.WaitFor(
        [](const ViewerState& s) { return s.title == "a.yuv  /  b.yuv"; }, "both clips");
    int l[3], r[3];
    const std::string lt = Samples(left, 88, 72, l), rt = Samples(right, 88, 72, r);
    std::ostringstream expected;
    expected << "88, 72  L " << lt << " | R " << rt << " | d Y " << l[0] - r[0] << " U "
             << l[1] - r[1] << " V " << l[2] - r[2];
    int gx, gy;
    Over(s, 88, 72, true, &gx, &gy);
    viewer.MovePointer(gx, gy);
    viewer.WaitFor([&](const ViewerState& now) { return PixelPane(now) == expected.str(); },
                   "the pane describing 88, 72 at 1:1");
    for (const int notches : {1, 2}) { // to 2x, then to 8x
        viewer.Wheel(gx, gy, notches, "ctrl");
        viewer.WaitFor(
            [&](const ViewerState& now) {
                const Widget* zoom = now.Button("&Zoom");
                return zoom && zoom->checked == (notches == 1) && PixelPane(now) == expected.str();
            },
            "88, 72 of the right picture still under the pointer after " + std::to_string(notches) +
                " notches");
    }
}

// N and Shift+N in the real window: both clips move to the differing frame, a red box marks the
// differing sample in both pictures, and the message pane says when there is nothing further.
TEST_F(Comparing, NextDifferenceMovesToTheDifferingFrameAndMarksTheSample) {
    const auto left = WriteClip("a.yuv", 4, 0);
    std::vector<uint8_t> right = left;
    const size_t frame3 = size_t(2) * (kLuma + 2 * kChroma);
    right[frame3 + 21 * kClipWidth + 37] ^= 0x40; // Y sample (37, 21) of frame 3
    m_dir.Write("b.yuv", right);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "a.yuv", "b.yuv"});
    const ViewerState s = viewer.WaitFor(
        [](const ViewerState& s) { return s.title == "a.yuv  /  b.yuv"; }, "both clips");
    viewer.Key("n");
    const ViewerState found =
        viewer.WaitFor([](const ViewerState& now) { return FrameIs(now, "0003"); }, "frame 3");
    // The box's red line runs two pixels outside the sample's pixel, with white outside it.
    EXPECT_EQ(viewer.WaitForScreen([&](const ViewerState&, const Image& screen) {
        std::string missing;
        for (const bool onRight : {false, true}) {
            const int x = found.view.x + 5 + 37 + (onRight ? kClipWidth : 0);
            const int y = found.view.y + 5 + 21;
            if (screen.At(x - 2, y - 2) != 0xFF0000u || screen.At(x - 3, y) != 0xFFFFFFu)
                missing += onRight ? "right box; " : "left box; ";
        }
        return missing;
    }),
              "");
    viewer.Key("n");
    viewer.WaitFor(
        [](const ViewerState& now) { return now.Pane(4) == "No difference after frame 3."; },
        "no difference after frame 3");
    viewer.Key("shift+n");
    viewer.WaitFor(
        [](const ViewerState& now) { return now.Pane(4) == "No difference before frame 3."; },
        "no difference before frame 3");
    EXPECT_TRUE(FrameIs(viewer.State(), "0003"));
    (void)s;
}

// The PSNR plot from the View menu, in a window of its own beside the viewer.
TEST_F(Comparing, ThePsnrPlotOpensFromTheViewMenu) {
    const auto left = WriteClip("a.yuv", 3, 0);
    const auto right = WriteClip("b.yuv", 3, 3);
    Viewer viewer(m_server, m_dir, {"176", "144", "25", "a.yuv", "b.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "a.yuv  /  b.yuv"; }, "both clips");
    viewer.ClickMenu("&View", "PSNR Plot");
    // The viewer goes on answering: its frame pane still reads frame 1 and a step moves it.
    viewer.Key("Right");
    viewer.WaitFor([](const ViewerState& now) { return FrameIs(now, "0002"); }, "frame 2");
}

// The PSNR plot in its window beside the viewer, driven as the user does: a pair whose frames 2 to
// 4 differ by a known amount in every sample of each plane, frames 1 and 5 identical. The plot
// draws each plane's PSNR at its frame, marks the identical frames in their strip, follows the
// viewer's frame with its marker, and a click on a point stops playback and moves there.
TEST_F(Comparing, ThePsnrPlotDrawsEachPlaneAndMovesTheViewer) {
    const auto left = WriteClip("a.yuv", 5, 0);
    std::vector<uint8_t> right = left;
    // The low bits flipped in every sample of a plane: each differs by exactly that much.
    const int flips[3][3] = {{4, 8, 2}, {1, 16, 4}, {2, 1, 8}}; // frames 2, 3, 4: Y, U, V
    const size_t frameBytes = kLuma + 2 * kChroma;
    for (int f = 0; f < 3; ++f)
        for (int p = 0; p < 3; ++p) {
            const size_t start =
                size_t(f + 1) * frameBytes + (p == 0 ? 0 : kLuma + (p - 1) * kChroma);
            for (size_t i = 0; i < size_t(p == 0 ? kLuma : kChroma); ++i)
                right[start + i] ^= uint8_t(flips[f][p]);
        }
    m_dir.Write("b.yuv", right);
    Viewer viewer(m_server, m_dir, {"176", "144", "2", "a.yuv", "b.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "a.yuv  /  b.yuv"; }, "both clips");
    viewer.ClickMenu("&View", "PSNR Plot");
    const ViewerState measured = viewer.WaitFor(
        [](const ViewerState& s) {
            return s.plot.shown && !s.plot.computing && s.plot.measured == 5 &&
                   s.plot.status == "5 frames";
        },
        "the plot to measure the five frames");
    EXPECT_EQ(measured.plot.frames, 5);
    EXPECT_EQ(measured.plot.marked, 1);

    // Where a frame and a value lie: frames spread evenly across, values from the bottom up. The
    // plot is laid out afresh as its progress bar goes: the report read with each screenshot says
    // where.
    const auto xOf = [](const PlotState& plot, int frame) {
        return plot.values.x + int(std::lround(double(frame - 1) / 4 * (plot.values.width - 1)));
    };
    const auto yOf = [](const PlotState& plot, double db) {
        const double t = (db - plot.lowDb) / (plot.highDb - plot.lowDb);
        return plot.values.y + plot.values.height - 1 -
               int(std::lround(t * (plot.values.height - 1)));
    };
    const uint32_t planeColours[3] = {0x282828u, 0x1E5ADCu, 0xD22828u};
    const uint32_t marker = 0xFF8C00u, identical = 0x00A000u;
    const auto near = [](const Image& screen, int x, int y, uint32_t colour) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (screen.At(x + dx, y + dy) == colour) return true;
        return false;
    };
    const auto markedAt = [&](const PlotState& plot, const Image& screen, int frame) {
        return screen.At(xOf(plot, frame), plot.values.y + plot.values.height / 2) == marker;
    };
    const auto identicalAt = [&](const PlotState& plot, const Image& screen, int frame) {
        return screen.At(xOf(plot, frame), plot.strip.y + plot.strip.height / 2) == identical;
    };
    EXPECT_EQ(viewer.WaitForWholeScreen([&](const ViewerState& s, const Image& screen) {
        std::string missing;
        for (int f = 0; f < 3; ++f)
            for (int p = 0; p < 3; ++p) {
                const double db = 10 * std::log10(255.0 * 255.0 / (flips[f][p] * flips[f][p]));
                if (!near(screen, xOf(s.plot, f + 2), yOf(s.plot, db), planeColours[p]))
                    missing +=
                        "plane " + std::to_string(p) + " of frame " + std::to_string(f + 2) + "; ";
            }
        // Frame 1's mark lies under the marker.
        for (int f = 2; f <= 5; ++f)
            if (identicalAt(s.plot, screen, f) != (f == 5))
                missing += "the identical strip at frame " + std::to_string(f) + "; ";
        if (!markedAt(s.plot, screen, 1)) missing += "the marker at frame 1; ";
        return missing;
    }),
              "");

    // Playing, a click on frame 4's points stops playback and shows frame 4 there.
    viewer.Key("space");
    viewer.WaitFor(
        [](const ViewerState& s) {
            const Widget* stop = s.Button("&Stop");
            return stop && stop->enabled;
        },
        "playback to start");
    const PlotState shown = viewer.State().plot;
    viewer.Click(xOf(shown, 4), yOf(shown, 10 * std::log10(255.0 * 255.0 / 4)));
    viewer.WaitFor(
        [](const ViewerState& s) {
            const Widget* stop = s.Button("&Stop");
            return FrameIs(s, "0004") && stop && !stop->enabled && s.plot.marked == 4;
        },
        "playback stopped at frame 4, marked in the plot");
    EXPECT_EQ(viewer.WaitForWholeScreen([&](const ViewerState& s, const Image& screen) {
        return markedAt(s.plot, screen, 4) && identicalAt(s.plot, screen, 1)
                   ? ""
                   : "no marker at frame 4, or frame 1 not marked identical";
    }),
              "");
    // A step in the viewer moves the marker with it.
    viewer.Key("Right");
    viewer.WaitFor([](const ViewerState& s) { return FrameIs(s, "0005") && s.plot.marked == 5; },
                   "frame 5, marked in the plot");
    EXPECT_EQ(viewer.WaitForWholeScreen([&](const ViewerState& s, const Image& screen) {
        return markedAt(s.plot, screen, 5) && !markedAt(s.plot, screen, 4)
                   ? ""
                   : "the marker not moved to frame 5";
    }),
              "");
}

} // namespace
