// The program as the desktop meets it: the installed files, and the icon on its windows.
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Width and height from a PNG's header, or 0x0 when it is not a PNG.
std::pair<int, int> PngSize(const std::string& path) {
    const std::string data = ReadText(path);
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        data.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&](size_t at) {
        return (uint8_t(data[at]) << 24) | (uint8_t(data[at + 1]) << 16) |
               (uint8_t(data[at + 2]) << 8) | uint8_t(data[at + 3]);
    };
    return {be32(16), be32(20)};
}

// The _NET_WM_ICON property of an X window, as xprop prints it.
std::string WindowIconProperty(const Viewer& viewer, const TempDir& dir, unsigned long window) {
    const std::string out = dir.File("xprop.txt");
    std::remove(out.c_str());
    RunProgram({"xprop", "-id", std::to_string(window), "_NET_WM_ICON"}, viewer.Env(), out);
    return ReadText(out);
}

TEST(Install, PutsTheProgramItsDesktopEntryAndItsIconsInTheirPlaces) {
    const std::string prefix = InstalledPrefix();
    namespace fs = std::filesystem;
    const fs::path program = fs::path(prefix) / "bin/ostrand";
    ASSERT_TRUE(fs::exists(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);

    // "Open with" in a file manager runs `ostrand <file>`: the one-file form of the command line.
    const std::string entry = ReadText(prefix + "/share/applications/ostrand.desktop");
    EXPECT_NE(entry.find("\nExec=ostrand %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=ostrand\n"), std::string::npos);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=video/x-raw-yuv;\n"), std::string::npos);
    const std::string mime = ReadText(prefix + "/share/mime/packages/ostrand.xml");
    EXPECT_NE(mime.find("type=\"video/x-raw-yuv\""), std::string::npos);
    EXPECT_NE(mime.find("pattern=\"*.yuv\""), std::string::npos);

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string icon = prefix + "/share/icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/ostrand.png";
        EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
    }
}

TEST(WindowIcon, TheMainWindowAndItsDialogsShowTheApplicationIcon) {
    XServer server;
    TempDir dir;
    Viewer viewer(server, dir, {"176", "144", "25"});
    const ViewerState s = viewer.WaitForWindow();
    const std::string mainIcon = WindowIconProperty(viewer, dir, s.windowId);
    // Each size comes as width, height, then the pixels: the 16x16 picture is among them.
    EXPECT_NE(mainIcon.find("_NET_WM_ICON(CARDINAL)"), std::string::npos) << mainIcon;
    EXPECT_NE(mainIcon.find("Icon (16 x 16)"), std::string::npos) << mainIcon;

    viewer.Key("ctrl+o");
    const ViewerState open = viewer.WaitFor(
        [](const ViewerState& s) { return s.modal && s.modalId != 0; }, "the file-open dialog");
    EXPECT_EQ(open.modalTitle, "Open");
    const std::string dialogIcon = WindowIconProperty(viewer, dir, open.modalId);
    EXPECT_NE(dialogIcon.find("Icon (16 x 16)"), std::string::npos) << dialogIcon;
    viewer.Key("Escape");
    viewer.WaitFor([](const ViewerState& s) { return !s.modal; }, "the dialog to close");
}

} // namespace
