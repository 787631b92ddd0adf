// The real window at the smallest preset, 176x144: narrower than its menu bar and toolbar need,
// the picture leaves the window as wide as they are, every menu title and toolbar button in
// sight, the picture pixel for pixel at the margin and background to its right.
#include "tests/e2e/ViewerFixture.h"

#include "window/CommandTable.h"

#include <set>

namespace {

TEST_F(ViewerWindow, At176By144EveryMenuAndButtonIsInSight) {
    Viewer viewer(m_server, m_dir, {"176", "144", "25"});
    const ViewerState s = viewer.WaitForWindow();

    std::set<std::string> menus;
    for (const CommandRow& row : GetCommandTable())
        menus.insert(row.menu);
    const int right = s.window.x + s.window.width;
    EXPECT_EQ(s.menus.size(), menus.size());
    for (const std::string& title : menus) {
        const Widget* menu = s.Menu(title);
        ASSERT_NE(menu, nullptr) << title;
        EXPECT_GT(menu->rect.width, 0) << title;
        EXPECT_LE(menu->rect.x + menu->rect.width, right) << title << " lies past the window";
    }
    // The report names the buttons shown: every button of the table is there, none folded away
    // behind the extension.
    for (const CommandRow& row : GetCommandTable()) {
        if (row.kind != RowKind::Command || row.toolbarSlot == 0) continue;
        const Widget* button = s.Button(row.text);
        ASSERT_NE(button, nullptr) << row.text << " is not in sight";
        EXPECT_LE(button->rect.x + button->rect.width, right) << row.text;
    }
    EXPECT_GT(s.window.width, kClipWidth + 10) << "the bars need more than the picture";

    viewer.ExpectPicture(EnginePicture({kClipWidth, kClipHeight}), 1, "the start-up picture");
    // To the right of the picture, down to the view's client edge, lies the background, the
    // colour of the margin above the picture.
    const Image shot = viewer.Screenshot();
    const uint32_t background = shot.At(s.viewClient.x + 1, s.viewClient.y + 1);
    int others = 0;
    for (int y = s.view.y + 5; y < s.view.y + 5 + kClipHeight; y += 11)
        for (int x = s.view.x + 5 + kClipWidth; x < s.viewClient.x + s.viewClient.width; ++x)
            if (shot.At(x, y) != background) ++others;
    EXPECT_EQ(others, 0);

    viewer.Key("q");
    EXPECT_EQ(viewer.WaitForExit(), std::optional<int>(0)) << viewer.Output();
}

} // namespace
