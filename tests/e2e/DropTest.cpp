// Files dropped onto the window by another X client, as a file manager drops them.
#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/EnginePictures.h"
#include "tests/e2e/XdndSource.h"

#include <gtest/gtest.h>

namespace {

TEST(Drop, AFileDroppedFromAnotherClientOpensThroughTheFrameworkAndJoinsTheRecentFiles) {
    XServer server;
    TempDir dir;
    const std::string clip = dir.Write("dropped.yuv", MakeClip(176, 144, 3, 1));
    Viewer viewer(server, dir, {"176", "144", "25"});
    const ViewerState s = viewer.WaitForWindow();
    EXPECT_EQ(DropFiles(server.Display(), s.windowId, s.window.x + s.view.x + 40,
                        s.window.y + s.view.y + 40, {clip}),
              "");
    // The framework's open records the file: the File menu offers it again.
    viewer.ClickMenu("&File", "&1 dropped.yuv");
}

} // namespace
