// The colour conversion as the user chooses it: the View menu's Colour submenu, the stored
// "colour" setting and the command line's --colour, for both pictures and in every mode.
#include "tests/app/AppTestSupport.h"

#include "platform/Dib.h"
#include "resources/Resource.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <cstring>

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;

constexpr UINT kColourItems[] = {
    ID_VIEW_COLOUR_BUILTIN,   ID_VIEW_COLOUR_BT601,  ID_VIEW_COLOUR_BT601FULL, ID_VIEW_COLOUR_BT709,
    ID_VIEW_COLOUR_BT709FULL, ID_VIEW_COLOUR_BT2020, ID_VIEW_COLOUR_BT2020FULL};

class ColourTest : public GuiTest {
protected:
    // A 4:2:0 sequence of one frame, every sample of a plane the same.
    std::string Sequence(const std::string& name, uint8_t y, uint8_t u, uint8_t v) {
        const size_t luma = kWidth * kHeight, chroma = luma / 4;
        std::vector<uint8_t> frame(luma + 2 * chroma);
        std::memset(frame.data(), y, luma);
        std::memset(frame.data() + luma, u, chroma);
        std::memset(frame.data() + luma + chroma, v, chroma);
        return m_dir.Write(name, frame);
    }

    // Blue, green, red of column x of the top row; from kWidth on the right half.
    std::array<int, 3> Pixel(int x) const {
        const CVidSeq& seq = Doc().m_seq;
        const uint8_t* p = seq.m_pDisplayBits.get() +
                           (seq.m_bih.biHeight - 1) * DibRowPitch(seq.m_bih.biWidth) + 3 * x;
        return {p[0], p[1], p[2]};
    }

    QAction* Action(UINT nID) const { return Frame().GetCommandAction(nID); }

    void UpdateMenus() {
        for (QMenu* menu : Frame().menuBar()->findChildren<QMenu*>())
            Frame().UpdateMenu(menu);
    }

    // The one checked item of the Colour submenu.
    UINT CheckedItem() {
        UpdateMenus();
        UINT checked = 0;
        for (UINT nID : kColourItems)
            if (Action(nID)->isChecked()) {
                EXPECT_EQ(checked, 0u) << "two items checked";
                checked = nID;
            }
        return checked;
    }

    TempDir m_dir;
};

TEST_F(ColourTest, TheSubmenuHoldsTheSevenChoicesWithBuiltinChecked) {
    ASSERT_TRUE(Start({"16", "8"}));
    QMenu* colour = nullptr;
    for (QMenu* menu : Frame().menuBar()->findChildren<QMenu*>())
        if (menu->title() == "Colour") colour = menu;
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(colour->menuAction(), nullptr);
    QStringList texts;
    for (QAction* action : colour->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Built-in", "BT.601 limited", "BT.601 full", "BT.709 limited",
                                  "BT.709 full", "BT.2020 limited", "BT.2020 full"}));
    EXPECT_EQ(CheckedItem(), ID_VIEW_COLOUR_BUILTIN);
    // Nothing is stored until the user chooses.
    EXPECT_FALSE(IsStored("colour"));
    EXPECT_FALSE(Doc().m_bColourChosen);
}

// Limited-range white, Y 235, is 235 through the built-in tables and 255 in BT.709 limited; the
// choice is stored by its name, and the check mark follows.
TEST_F(ColourTest, ChoosingAnItemConvertsStoresAndChecksIt) {
    ASSERT_TRUE(Start({"16", "8"}));
    ASSERT_TRUE(Doc().OnOpenDocument(Sequence("white.yuv", 235, 128, 128)));
    EXPECT_EQ(Pixel(0), (std::array<int, 3>{235, 235, 235}));
    Action(ID_VIEW_COLOUR_BT709)->trigger();
    EXPECT_EQ(Pixel(0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(Stored("colour"), "bt709");
    EXPECT_EQ(CheckedItem(), ID_VIEW_COLOUR_BT709);
    EXPECT_TRUE(Doc().m_bColourChosen);
    Action(ID_VIEW_COLOUR_BT709FULL)->trigger();
    EXPECT_EQ(Pixel(0), (std::array<int, 3>{235, 235, 235}));
    EXPECT_EQ(Stored("colour"), "bt709-full");
    Action(ID_VIEW_COLOUR_BUILTIN)->trigger();
    EXPECT_EQ(Stored("colour"), "builtin");
    EXPECT_EQ(CheckedItem(), ID_VIEW_COLOUR_BUILTIN);
}

TEST_F(ColourTest, StoredChoice) {
    struct Case {
        const char* stored;
        UINT checked;
        bool chosen;
    };
    for (const Case& c :
         {Case{"bt2020", ID_VIEW_COLOUR_BT2020, true},
          Case{"bt601-full", ID_VIEW_COLOUR_BT601FULL, true},
          Case{"builtin", ID_VIEW_COLOUR_BUILTIN, true},
          Case{"BT709", ID_VIEW_COLOUR_BUILTIN, false}, Case{"", ID_VIEW_COLOUR_BUILTIN, false}}) {
        SCOPED_TRACE(c.stored);
        Store("colour", c.stored);
        ASSERT_TRUE(Start({"16", "8"}));
        EXPECT_EQ(CheckedItem(), c.checked);
        EXPECT_EQ(Doc().m_bColourChosen, c.chosen);
        // A name not known is left as it was stored.
        EXPECT_EQ(Stored("colour"), c.stored);
    }
}

// --colour chooses for this run, over the stored choice, which it leaves as it was.
TEST_F(ColourTest, TheCommandLineChoosesForTheRun) {
    Store("colour", "bt601");
    ASSERT_TRUE(Start({"--colour=bt2020-full", "16", "8"}));
    EXPECT_EQ(CheckedItem(), ID_VIEW_COLOUR_BT2020FULL);
    EXPECT_TRUE(Doc().m_bColourChosen);
    EXPECT_EQ(Stored("colour"), "bt601");
    EXPECT_EQ(Doc().m_seq.m_nWidth, 16);
}

// Both pictures of a dual view convert alike; identical frames give mid-grey in delta mode in
// every choice and mode; luminance only follows the range.
TEST_F(ColourTest, BothPicturesDeltaAndLuminanceOnlyInEveryChoice) {
    ASSERT_TRUE(Start({"16", "8"}));
    ASSERT_TRUE(Doc().OnOpenDocument(Sequence("a.yuv", 180, 44, 136)));
    Doc().OpenDualFile(Sequence("b.yuv", 180, 44, 136));
    ASSERT_TRUE(Doc().m_seq.m_bDual);
    for (UINT nID : kColourItems) {
        Action(nID)->trigger();
        SCOPED_TRACE(Action(nID)->text().toStdString());
        EXPECT_EQ(Pixel(0), Pixel(kWidth));
        Action(ID_VIEW_DELTA)->trigger();
        for (const bool y : {true, false})
            for (const bool uv : {true, false}) {
                Doc().m_seq.m_bShowY = y;
                Doc().m_seq.m_bShowUV = uv;
                Doc().m_seq.Compose();
                if (y || uv) {
                    EXPECT_EQ(Pixel(kWidth), (std::array<int, 3>{128, 128, 128}));
                }
            }
        Doc().m_seq.m_bShowY = TRUE;
        Doc().m_seq.m_bShowUV = TRUE;
        Action(ID_VIEW_DELTA)->trigger();
    }
    // Luminance only in limited range: 180 is 191, as 75% white is.
    Action(ID_VIEW_COLOUR_BT709)->trigger();
    Action(ID_VIEW_UV)->trigger();
    EXPECT_EQ(Pixel(0), (std::array<int, 3>{191, 191, 191}));
    Action(ID_VIEW_COLOUR_BT601FULL)->trigger();
    EXPECT_EQ(Pixel(0), (std::array<int, 3>{180, 180, 180}));
}

// A Y4M header's XCOLORRANGE chooses the range for its file while the user has chosen nothing; a
// choice of the user's stays.
TEST_F(ColourTest, TheY4mColourRangeAppliesWhileTheUserHasChosenNone) {
    ASSERT_TRUE(Start({"16", "8"}));
    auto y4m = [&](const std::string& name, const std::string& tags, int w, int h) {
        std::string text = "YUV4MPEG2 W" + std::to_string(w) + " H" + std::to_string(h) +
                           " F25:1 C420jpeg" + tags + "\nFRAME\n";
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.resize(bytes.size() + size_t(w) * h * 3 / 2, 128);
        return m_dir.Write(name, bytes);
    };
    struct Case {
        std::string tags;
        int w, h;
        UINT checked;
    };
    for (const Case& c : {Case{" XCOLORRANGE=LIMITED", 16, 8, ID_VIEW_COLOUR_BT601},
                          Case{" XCOLORRANGE=FULL", 16, 8, ID_VIEW_COLOUR_BT601FULL},
                          Case{" XCOLORRANGE=LIMITED", 1280, 720, ID_VIEW_COLOUR_BT709},
                          Case{"", 16, 8, ID_VIEW_COLOUR_BUILTIN},
                          Case{" XCOLORRANGE=FULL", 1920, 1080, ID_VIEW_COLOUR_BT709FULL}}) {
        SCOPED_TRACE(c.tags + " " + std::to_string(c.w));
        ASSERT_TRUE(Doc().OnOpenDocument(y4m("clip.y4m", c.tags, c.w, c.h)));
        EXPECT_EQ(CheckedItem(), c.checked);
        EXPECT_FALSE(IsStored("colour"));
    }
    Action(ID_VIEW_COLOUR_BT2020)->trigger();
    ASSERT_TRUE(Doc().OnOpenDocument(y4m("full.y4m", " XCOLORRANGE=FULL", 16, 8)));
    EXPECT_EQ(CheckedItem(), ID_VIEW_COLOUR_BT2020);
}

} // namespace
