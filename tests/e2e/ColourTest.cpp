// Colour as the file means it: FFmpeg's BT.709 limited-range colour bars shown at their published
// RGB values in the real window, chosen on the command line and from the Colour submenu.
#include "tests/e2e/ViewerFixture.h"

#include <array>
#include <cstdlib>

namespace {

// The 75% bars of FFmpeg's smptehdbars, left to right from x = 160, 138 pixels each: white,
// yellow, cyan, green, magenta, red, blue, each channel 191 or 0 (0xRRGGBB).
constexpr std::array<uint32_t, 7> kBars = {0xBFBFBF, 0xBFBF00, 0x00BFBF, 0x00BF00,
                                           0xBF00BF, 0xBF0000, 0x0000BF};

int Channel(uint32_t rgb, int i) {
    return int((rgb >> (16 - 8 * i)) & 0xFF);
}

bool WithinOne(uint32_t a, uint32_t b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(Channel(a, i) - Channel(b, i)) > 1) return false;
    return true;
}

class ColourBars : public ViewerWindow {
protected:
    void SetUp() override {
        const int status =
            RunProgram({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "smptehdbars=size=1280x720:rate=1", "-frames:v", "2", "-pix_fmt", "yuv420p",
                        "-f", "rawvideo", m_dir.File("bars.yuv")},
                       {});
        ASSERT_EQ(status, 0) << "ffmpeg could not write the bars";
    }

    // The bars' centres on screen, in the top part of the picture, all within 1 of the published
    // values; otherwise the colours shown.
    static std::string BarsDifference(const ViewerState& s, const Image& screen) {
        std::string difference;
        for (size_t i = 0; i < kBars.size(); ++i) {
            const int x = s.view.x + 5 + 160 + 138 * int(i) + 69, y = s.view.y + 5 + 100;
            if (x >= screen.width || y >= screen.height) return "the bars lie outside the window";
            const uint32_t shown = screen.At(x, y);
            if (!WithinOne(shown, kBars[i])) {
                char text[80];
                std::snprintf(text, sizeof text, "bar %zu shows %06X, not %06X; ", i + 1, shown,
                              kBars[i]);
                difference += text;
            }
        }
        return difference;
    }

    // The white bar as Built-in shows it: Y 180 taken as stored.
    static std::string BuiltinWhiteDifference(const ViewerState& s, const Image& screen) {
        const int x = s.view.x + 5 + 160 + 69, y = s.view.y + 5 + 100;
        if (x >= screen.width || y >= screen.height) return "the bars lie outside the window";
        const uint32_t shown = screen.At(x, y);
        if (shown == 0xB4B4B4u) return "";
        char text[80];
        std::snprintf(text, sizeof text, "the white bar shows %06X, not B4B4B4", shown);
        return text;
    }
};

TEST_F(ColourBars, ShowAtTheirPublishedValuesInBt709Limited) {
    Viewer viewer(m_server, m_dir, {"--colour=bt709", "1280", "720", "25", "bars.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "bars.yuv"; }, "the bars");
    EXPECT_EQ(viewer.WaitForScreen(BarsDifference), "") << "BT.709 limited from the command line";
}

TEST_F(ColourBars, TheColourSubmenuChoosesTheConversion) {
    Viewer viewer(m_server, m_dir, {"1280", "720", "25", "bars.yuv"});
    viewer.WaitFor([](const ViewerState& s) { return s.title == "bars.yuv"; }, "the bars");
    EXPECT_EQ(viewer.WaitForScreen(BuiltinWhiteDifference), "") << "Built-in, the default";

    viewer.ClickMenu("&View", "Colour");
    const ViewerState open =
        viewer.WaitFor([](const ViewerState& s) { return s.Item("BT.709 limited") != nullptr; },
                       "the Colour submenu");
    if (const Widget* item = open.Item("BT.709 limited"))
        viewer.Click(item->rect.CentreX(), item->rect.CentreY());
    EXPECT_EQ(viewer.WaitForScreen(BarsDifference), "") << "BT.709 limited from the menu";
}

} // namespace
