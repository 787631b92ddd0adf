// Files dropped onto the main window, delivered as Qt delivers a drop from a file manager.
#include "SequenceFixture.h"

#include "files/UrlPath.h"
#include "platform/CRecentFileList.h"
#include "window/ScrollArithmetic.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include <cctype>
#include <string>
#include <vector>

namespace {

class DropFilesTest : public SequenceFixture {
protected:
    // Pictures 352 pixels wide, two rows high, so that the files stay small.
    static constexpr int32_t kBytes = 352 * 2 * 3 / 2;

    void StartWide(bool dual) {
        const std::string a = Sequence("a.yuv", 2, 0, 0, kBytes);
        const std::string b = Sequence("b.yuv", 2, 0, 100, kBytes);
        if (dual)
            ASSERT_TRUE(Start({"352", "2", "25", a.c_str(), b.c_str()}));
        else
            ASSERT_TRUE(Start({"352", "2", "25", a.c_str()}));
    }

    std::string File(const std::string& name) const { return Sequence(name, 2, 0, 50, kBytes); }

    void SetClientWidth(int width) {
        AllowNarrowWindow();
        Frame().resize(width, Frame().height());
        QCoreApplication::processEvents(); // the view's scroll bars follow its new size
        CRect client;
        Frame().GetClientRect(&client);
        ASSERT_EQ(client.Width(), width);
    }

    static QMimeData* Urls(const std::vector<QUrl>& urls) {
        auto* mime = new QMimeData;
        mime->setUrls(QList<QUrl>(urls.begin(), urls.end()));
        return mime;
    }
    static std::vector<QUrl> Local(const std::vector<std::string>& paths) {
        std::vector<QUrl> urls;
        for (const std::string& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        return urls;
    }

    int MenuHeight() const { return Frame().menuBar()->height(); }

    // Drags onto the frame and drops at x in its client area, or at (x, y) of the frame window
    // when y is given. Qt delivers a drop only after the drag has entered.
    void Drop(const std::vector<QUrl>& urls, int x, int y = -1) {
        std::unique_ptr<QMimeData> mime(Urls(urls));
        const QPointF at(x, y < 0 ? MenuHeight() + 1 : y);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&Frame(), &enter);
        QDropEvent event(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Frame(), &event);
        // The drop is acted on once the window system's handling has returned.
        QCoreApplication::processEvents();
    }

    std::string PrimaryPath() const { return Doc().m_seq.m_pFile->GetFilePath(); }
    std::string DualPath() const {
        return Doc().m_seq.m_pDualFile ? Doc().m_seq.m_pDualFile->GetFilePath() : "";
    }
};

TEST_F(DropFilesTest, ThresholdDecidesBetweenPrimaryAndDual) {
    struct Case {
        int clientWidth;
        BOOL dualScroll;
        BOOL zoom;
        int scroll; // the view's horizontal scroll position
        int x;
        bool dual;
    };
    const Case cases[] = {
        {400, TRUE, FALSE, 0, 358, true},
        {400, TRUE, FALSE, 0, 357, false},
        {300, TRUE, FALSE, 0, 151, true},
        {300, TRUE, FALSE, 0, 150, false},
        // Without dual scrolling the boundary follows the scrolled picture.
        {300, FALSE, FALSE, 0, 299, false},
        {300, FALSE, FALSE, 100, 258, true},
        {300, FALSE, FALSE, 100, 257, false},
        {800, TRUE, TRUE, 0, 710, true},
        {800, TRUE, TRUE, 0, 709, false},
    };
    StartWide(true);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "client " << c.clientWidth << " scroll " << c.scroll << " x " << c.x);
        Doc().m_seq.m_bDualScroll = c.dualScroll;
        Doc().m_seq.m_bZoom = c.zoom;
        SetClientWidth(c.clientWidth);
        if (c.scroll > 0) View().OnHScroll(SB_THUMBPOSITION, c.scroll);
        ASSERT_EQ(View().GetScrollPos(SB_HORZ), c.scroll);
        const std::string dropped = File("drop" + std::to_string(++n) + ".yuv");
        const std::string primary = PrimaryPath(), dual = DualPath();
        Drop(Local({dropped}), c.x);
        EXPECT_EQ(PrimaryPath(), c.dual ? primary : dropped);
        EXPECT_EQ(DualPath(), c.dual ? dropped : dual);
        EXPECT_TRUE(Doc().m_seq.m_bDual);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DropFilesTest, WithoutADualSequenceEveryDropOpensThePrimary) {
    StartWide(false);
    SetClientWidth(400);
    const std::string c = File("c.yuv");
    Drop(Local({c}), 390);
    EXPECT_EQ(PrimaryPath(), c);
    EXPECT_FALSE(Doc().m_seq.m_bDual);
    EXPECT_EQ(Title(), "c.yuv");
    // Dropped files open through the framework and so enter the recent-file list.
    EXPECT_EQ(App().GetRecentFileList()->GetCount(), 1);
}

TEST_F(DropFilesTest, DropOutsideTheClientAreaOpensThePrimary) {
    StartWide(true);
    SetClientWidth(400);
    const std::string c = File("c.yuv");
    Drop(Local({c}), 390, MenuHeight() / 2); // on the menu bar
    EXPECT_EQ(PrimaryPath(), c);
    EXPECT_TRUE(DualPath().ends_with("b.yuv"));
}

TEST_F(DropFilesTest, SeveralFilesOpenInTurnAndTheLastStays) {
    StartWide(true);
    SetClientWidth(400);
    const std::vector<std::string> right = {File("r1.yuv"), File("r2.yuv"), File("r3.yuv")};
    Drop(Local(right), 390);
    EXPECT_EQ(DualPath(), right.back());
    EXPECT_TRUE(PrimaryPath().ends_with("a.yuv"));
    EXPECT_EQ(Title(), "a.yuv  /  r3.yuv");

    SetClientWidth(400);
    const std::vector<std::string> left = {File("l1.yuv"), File("l2.yuv")};
    Drop(Local(left), 10);
    EXPECT_EQ(PrimaryPath(), left.back());
    EXPECT_EQ(DualPath(), right.back());
    EXPECT_EQ(Title(), "l2.yuv  /  r3.yuv");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DropFilesTest, OnlyLocalFilesAreTaken) {
    StartWide(false);
    SetClientWidth(400);
    const std::string a = PrimaryPath();
    const QUrl remote(QStringLiteral("https://example.org/clip.yuv"));

    auto entered = [&](const std::vector<QUrl>& urls) {
        std::unique_ptr<QMimeData> mime(Urls(urls));
        QDragEnterEvent event(QPoint(50, MenuHeight() + 1), Qt::CopyAction, mime.get(),
                              Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QApplication::sendEvent(&Frame(), &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(entered({remote}));
    EXPECT_TRUE(entered(Local({File("c.yuv")})));

    Drop({remote}, 50);
    EXPECT_EQ(PrimaryPath(), a);
    const std::string d = File("d.yuv");
    Drop({remote, QUrl::fromLocalFile(QString::fromStdString(d))}, 50);
    EXPECT_EQ(PrimaryPath(), d);
    EXPECT_TRUE(m_messages.empty());
}

// A name that is not valid UTF-8 (Latin-1 "caf\xe9.yuv") arrives percent-encoded in the dropped
// URL and opens as the file of exactly those bytes.
TEST_F(DropFilesTest, ANameThatIsNotUtf8OpensWhenDropped) {
    StartWide(false);
    const std::string latin1 = File("caf\xe9 50%.yuv");
    QByteArray encoded; // by byte: Qt's encoding goes through text, which cannot hold 0xe9 alone
    for (const char c : latin1) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-')
            encoded += c;
        else
            encoded +=
                "%" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    }
    // As a file manager offers it: the list's own bytes.
    auto mime = std::make_unique<QMimeData>();
    mime->setData("text/uri-list", "# dropped\r\nfile://" + encoded + "\r\n");
    const QPointF at(50, MenuHeight() + 1);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    QDropEvent event(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &event);
    QCoreApplication::processEvents();
    EXPECT_EQ(PrimaryPath(), latin1);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// Percent-escapes become bytes, whatever they encode; anything else is kept.
TEST(UrlPath, EscapesBecomeTheNamesBytes) {
    EXPECT_EQ(DecodeUrlPath("/v/caf%E9.yuv"), "/v/caf\xe9.yuv");
    EXPECT_EQ(DecodeUrlPath("/v/caf%C3%A9%20a.yuv"), "/v/caf\xc3\xa9 a.yuv");
    EXPECT_EQ(DecodeUrlPath("/v/100%"), "/v/100%");
    EXPECT_EQ(DecodeUrlPath("/v/%4"), "/v/%4");
    EXPECT_EQ(DecodeUrlPath("/v/%zz%00"), std::string("/v/%zz\0", 7));
    EXPECT_EQ(DecodeUrlPath(""), "");
    EXPECT_EQ(LocalFilesOfUriList("#c\r\nfile:///a%E9\r\nhttps://x/b\r\nfile://localhost/c\n"
                                  "file://elsewhere/d\r\nfile:/e\r\n"),
              (std::vector<std::string>{"/a\xe9", "/c", "/e"}));
}

} // namespace
