// The view hands its pictures to the X server through shared-memory images of its own, painting the
// next one while the server copies the last; with OSTRAND_NO_SHM=1 they go through Qt's backing
// store. Both ways the window shows the same pixels, whatever part of it is painted: after a
// menu over the picture, a marked difference, values over zoomed pixels, a scroll and a resize.
#include "tests/e2e/ViewerFixture.h"

#include <functional>
#include <sstream>
#include <thread>

namespace {

// The view's part of a screenshot of the window.
Image ViewOf(const ViewerState& s, const Image& screen) {
    Image view{s.view.width, s.view.height, {}};
    view.rgb.reserve(size_t(view.width) * size_t(view.height) * 3);
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const uint32_t p = screen.At(s.view.x + x, s.view.y + y);
            view.rgb.insert(view.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
    return view;
}

std::string Difference(const Image& shown, const Image& expected) {
    if (shown.width != expected.width || shown.height != expected.height) {
        std::ostringstream text;
        text << "the view is " << shown.width << "x" << shown.height << ", not " << expected.width
             << "x" << expected.height;
        return text.str();
    }
    return PictureDifference(shown, 0, 0, expected, 1);
}

void Keys(Viewer& viewer, const std::string& key, int times) {
    for (int i = 0; i < times; ++i)
        viewer.Key(key);
}

struct Step {
    const char* what;
    std::function<void(Viewer&)> act;
    std::function<bool(const ViewerState&)> done;
};

class Presenting : public ViewerWindow {
protected:
    Presenting() {
        WriteClip("a.yuv", 5, 0);
        WriteClip("b.yuv", 5, 3);
    }

    std::vector<std::string> Words() const { return {"176", "144", "25", "a.yuv", "b.yuv"}; }

    static std::vector<Step> Steps() {
        const auto over = [](Viewer& v, int notches, const std::string& modifier) {
            const ViewerState s = v.State();
            v.Wheel(s.window.x + s.viewClient.CentreX(), s.window.y + s.viewClient.CentreY(),
                    notches, modifier);
        };
        return {
            {"frame 3", [](Viewer& v) { Keys(v, "Right", 2); },
             [](const ViewerState& s) { return FrameIs(s, "0003"); }},
            {"the next difference marked", [](Viewer& v) { v.Key("n"); }, nullptr},
            {"a menu opened over the picture and closed",
             [](Viewer& v) {
                 const ViewerState s = v.State();
                 const Widget* menu = s.Menu("&View");
                 if (menu) v.Click(menu->rect.CentreX(), menu->rect.CentreY());
                 v.WaitFor([](const ViewerState& s) { return !s.items.empty(); }, "the open menu");
                 v.Key("Escape");
             },
             [](const ViewerState& s) { return s.items.empty(); }},
            {"16x, values over the pixels", [](Viewer& v) { Keys(v, "ctrl+plus", 4); }, nullptr},
            {"scrolled down", [=](Viewer& v) { over(v, -3, ""); }, nullptr},
            {"resized", [](Viewer& v) { v.Resize(430, 330); }, nullptr},
            {"1:1 again", [](Viewer& v) { v.Key("ctrl+0"); }, nullptr},
        };
    }

    // The view once it has stopped changing: the same in three screenshots in a row.
    static Image SettledView(Viewer& viewer) {
        Image last;
        int same = 0;
        viewer.WaitForScreen([&](const ViewerState& s, const Image& screen) {
            Image view = ViewOf(s, screen);
            same = view.width == last.width && view.rgb == last.rgb ? same + 1 : 0;
            last = std::move(view);
            std::this_thread::sleep_for(100ms);
            return same >= 2 ? "" : "still changing";
        });
        return last;
    }

    static void Run(Viewer& viewer, const Step& step) {
        step.act(viewer);
        if (step.done) viewer.WaitFor(step.done, step.what);
    }
};

TEST_F(Presenting, SharedMemoryShowsWhatQtsBackingStoreShowsAfterEveryKindOfPaint) {
    std::vector<Image> expected;
    {
        Viewer qt(m_server, m_dir, Words(), {{"OSTRAND_NO_SHM", "1"}});
        const ViewerState s =
            qt.WaitFor([](const ViewerState& s) { return FrameIs(s, "0001"); }, "the first frame");
        EXPECT_EQ(s.presenter, "backing store");
        expected.push_back(SettledView(qt));
        for (const Step& step : Steps()) {
            Run(qt, step);
            expected.push_back(SettledView(qt));
        }
    }
    Viewer shm(m_server, m_dir, Words());
    // The images are made at the first paint.
    shm.WaitFor(
        [](const ViewerState& s) { return FrameIs(s, "0001") && s.presenter == "shared memory"; },
        "the first frame through shared memory");
    const auto expect = [&](size_t index, const char* what) {
        const std::string difference = shm.WaitForScreen([&](const ViewerState& s, const Image& i) {
            return Difference(ViewOf(s, i), expected[index]);
        });
        EXPECT_EQ(difference, "") << what;
    };
    expect(0, "the first frame");
    const std::vector<Step> steps = Steps();
    for (size_t i = 0; i < steps.size(); ++i) {
        Run(shm, steps[i]);
        expect(i + 1, steps[i].what);
    }
}

// A server without shared memory (a remote display, say) gets the pictures through Qt's backing
// store, unasked.
TEST(PresentingWithoutSharedMemory, TheViewPaintsThroughQtsBackingStore) {
    XServer server(1920, 1080, {"-extension", "MIT-SHM"});
    TempDir dir;
    const std::vector<uint8_t> clip = MakeClip(kClipWidth, kClipHeight, 3, 0);
    dir.Write("a.yuv", clip);
    Viewer viewer(server, dir, {"176", "144", "25", "a.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.Pane(1) == "0001"; }, "the first frame");
    viewer.Key("Right");
    PictureRequest request{kClipWidth, kClipHeight};
    request.primary = &clip;
    request.frame = 2;
    viewer.ExpectPicture(EnginePicture(request), 1, "frame 2");
    EXPECT_EQ(viewer.State().presenter, "backing store");
}

} // namespace
