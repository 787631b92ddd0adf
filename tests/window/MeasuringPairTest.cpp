// The measures of a pair in the viewer: the PSNR pane, Next and Previous Difference with the
// mark on the first differing sample, and the PSNR plot.
#include "tests/app/AppTestSupport.h"
#include "tests/compare/NamedFrames.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include "engine/PairOnDisplay.h"
#include "platform/CStatusBar.h"
#include "resources/Resource.h"
#include "window/DifferenceSearchRun.h"
#include "window/MainFrameState.h"
#include "window/PsnrPlotWindow.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int kW = 32, kH = 16;
constexpr int kLuma = kW * kH, kChroma = kLuma / 4, kFrameBytes = kLuma + 2 * kChroma;

// A byte of the pair: frame (from 1), plane (0 Y, 1 U, 2 V), x, y in that plane.
size_t ByteOf(int frame, int plane, int x, int y) {
    const int stride = plane == 0 ? kW : kW / 2;
    const int start = plane == 0 ? 0 : kLuma + (plane - 1) * kChroma;
    return size_t(frame - 1) * kFrameBytes + size_t(start + y * stride + x);
}

class MeasuringPairTest : public GuiTest {
protected:
    // `frames` frames of a pattern, and a copy with the samples listed raised by 10.
    void OpenPair(int frames, const std::vector<std::array<int, 4>>& changes) {
        std::vector<uint8_t> a(size_t(frames) * kFrameBytes);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = uint8_t(60 + (i * 7) % 120);
        std::vector<uint8_t> b = a;
        for (const auto& c : changes)
            b[ByteOf(c[0], c[1], c[2], c[3])] += 10;
        const std::string pathA = m_dir.Write("a.yuv", a), pathB = m_dir.Write("b.yuv", b);
        const std::string w = std::to_string(kW), h = std::to_string(kH);
        ASSERT_TRUE(Start({w.c_str(), h.c_str(), "25", pathA.c_str()}));
        Doc().OpenDualFile(pathB);
        Frame().resize(700, 400);
        QCoreApplication::processEvents();
    }

    // Two files of `frames` frames, written sparse (zeros, identical), one sample of frame
    // `differing` raised in the second (none for 0).
    void OpenLongPair(int64_t frames, int64_t differing) {
        m_longA = m_dir.File("long-a.yuv");
        m_longB = m_dir.File("long-b.yuv");
        for (const std::string& path : {m_longA, m_longB}) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, off_t(frames) * kFrameBytes), 0);
            if (differing > 0 && path == m_longB) {
                const uint8_t one = 1;
                ASSERT_EQ(::pwrite(fd, &one, 1, off_t(differing - 1) * kFrameBytes + 5), 1);
            }
            ::close(fd);
        }
        const std::string w = std::to_string(kW), h = std::to_string(kH);
        ASSERT_TRUE(Start({w.c_str(), h.c_str(), "25", m_longA.c_str()}));
        Doc().OpenDualFile(m_longB);
        QCoreApplication::processEvents();
    }

    std::string Pane(UINT id) const {
        const CStatusBar& bar = Frame().m_wndStatusBar;
        return bar.GetPaneText(bar.CommandToIndex(id));
    }
    int32_t FrameNumber() const { return Doc().GetFrameState()->m_nFrameNumber; }
    void ExpectFilesAt(int frame) const {
        EXPECT_EQ(Doc().m_seq.m_pFile->GetPosition(), uint64_t(frame) * kFrameBytes);
        EXPECT_EQ(Doc().m_seq.m_pDualFile->GetPosition(), uint64_t(frame) * kFrameBytes);
    }

    TempDir m_dir;
    std::string m_longA, m_longB;
};

// Holds the search's thread after its first block until released: the search is then surely
// still running, however fast the machine reads.
class HeldSearch {
public:
    HeldSearch() {
        SetDifferenceSearchBlockHookForTesting(
            [this](int64_t frame, int64_t total) { Hold(frame, total); });
    }
    ~HeldSearch() {
        Release();
        SetDifferenceSearchBlockHookForTesting({});
    }
    void Release() {
        {
            std::lock_guard lock(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }
    bool Held() const {
        std::lock_guard lock(m_lock);
        return m_held;
    }
    // The frame the first block reached, and the frames to search.
    int64_t Frame() const {
        std::lock_guard lock(m_lock);
        return m_frame;
    }
    int64_t Total() const {
        std::lock_guard lock(m_lock);
        return m_total;
    }

private:
    void Hold(int64_t frame, int64_t total) {
        std::unique_lock lock(m_lock);
        if (m_held) return;
        m_held = true;
        m_frame = frame;
        m_total = total;
        m_changed.wait(lock, [this] { return m_released; });
    }

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false, m_released = false;
    int64_t m_frame = 0, m_total = 0;
};

// Runs `step` inside the search's own event loop until it returns true; a search that never gets
// there is let go after a minute, so that a failure ends rather than hangs.
void WhileSearching(COstrandDoc& doc, HeldSearch& held, const std::function<bool()>& step) {
    QTimer watch;
    bool done = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!done) done = step();
    });
    watch.start(5);
    QTimer::singleShot(60000, [&] {
        if (!done) ADD_FAILURE() << "the search never came to the point awaited";
        done = true;
        held.Release();
    });
    doc.OnSeqNextDiff();
}

// One sample of `samples` off by 10 at 8 bits: 10 log10(255^2 * samples / 100).
std::string Db(int samples) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 10 * std::log10(65025.0 * samples / 100));
    return text;
}

TEST_F(MeasuringPairTest, PsnrPaneShowsThePairOnDisplay) {
    OpenPair(3, {{2, 1, 3, 1}, {3, 0, 0, 0}});
    EXPECT_EQ(Pane(ID_INDICATOR_PSNR), "identical");
    Doc().OnSeqStepFwd();
    EXPECT_EQ(Pane(ID_INDICATOR_PSNR),
              "PSNR identical / " + Db(kChroma) + " / identical dB (" + Db(kChroma) + ")");
    Doc().OnViewDelta(); // delta mode shows it too
    Doc().OnSeqStepFwd();
    EXPECT_EQ(Pane(ID_INDICATOR_PSNR),
              "PSNR " + Db(kLuma) + " / identical / identical dB (" + Db(kLuma) + ")");
}

// At 10 bits the measures take the native samples against the peak 1023, and the search and the
// mark name the samples of the file's own planes.
TEST_F(MeasuringPairTest, TenBitPairsAreMeasuredAtTheirDepth) {
    constexpr int kWords = kFrameBytes; // samples a frame, two bytes each
    std::vector<uint8_t> a(2 * size_t(kWords) * 2);
    for (size_t i = 0; i < a.size(); i += 2) {
        a[i] = uint8_t(i * 3);
        a[i + 1] = uint8_t(i % 4); // values below 1024
    }
    std::vector<uint8_t> b = a;
    // Frame 2, V sample (3, 2): word kLuma + kChroma + 2 * 16 + 3, raised by 300.
    const size_t word = size_t(kWords) + kLuma + kChroma + 2 * (kW / 2) + 3;
    uint16_t v = uint16_t(a[2 * word] | a[2 * word + 1] << 8);
    v = uint16_t(v + 300 > 1023 ? v - 300 : v + 300);
    b[2 * word] = uint8_t(v & 0xff);
    b[2 * word + 1] = uint8_t(v >> 8);
    const std::string pathA = m_dir.Write("a10.yuv", a), pathB = m_dir.Write("b10.yuv", b);
    const std::string w = std::to_string(kW), h = std::to_string(kH);
    ASSERT_TRUE(Start({"--format=yuv420p10le", w.c_str(), h.c_str(), "25", pathA.c_str()}));
    Doc().OpenDualFile(pathB);
    EXPECT_EQ(Pane(ID_INDICATOR_PSNR), "identical");
    Doc().OnSeqNextDiff();
    ASSERT_EQ(FrameNumber(), 2);
    EXPECT_EQ(View().GetDifferenceMark()->at, (SamplePosition{2, 3, 2}));
    EXPECT_EQ(PixelsShowingSample(Doc().m_seq, {2, 3, 2}), (PixelBox{6, 4, 2, 2}));
    char db[16];
    std::snprintf(db, sizeof db, "%.2f", 10 * std::log10(1023.0 * 1023.0 * kChroma / (300 * 300)));
    EXPECT_EQ(Pane(ID_INDICATOR_PSNR),
              std::string("PSNR identical / identical / ") + db + " dB (" + db + ")");
}

TEST_F(MeasuringPairTest, PsnrPaneIsEmptyWithOnePicture) {
    std::vector<uint8_t> a(kFrameBytes, 100);
    const std::string path = m_dir.Write("a.yuv", a);
    const std::string w = std::to_string(kW), h = std::to_string(kH);
    ASSERT_TRUE(Start({w.c_str(), h.c_str(), "25", path.c_str()}));
    EXPECT_EQ(Pane(ID_INDICATOR_PSNR), "");
}

TEST_F(MeasuringPairTest, NextAndPreviousDifference) {
    OpenPair(6, {{3, 0, 5, 2}, {5, 2, 1, 1}, {5, 2, 2, 7}});
    Doc().OnSeqNextDiff();
    EXPECT_EQ(FrameNumber(), 3);
    ExpectFilesAt(3);
    ASSERT_TRUE(View().GetDifferenceMark());
    EXPECT_EQ(View().GetDifferenceMark()->at, (SamplePosition{0, 5, 2}));
    // The pixel pane describes the marked sample: left, right and their difference.
    EXPECT_EQ(Pane(ID_INDICATOR_PIXEL).rfind("5, 2  L Y ", 0), 0u) << Pane(ID_INDICATOR_PIXEL);
    EXPECT_NE(Pane(ID_INDICATOR_PIXEL).find("| d Y -10 U 0 V 0"), std::string::npos);

    Doc().OnSeqNextDiff();
    EXPECT_EQ(FrameNumber(), 5);
    EXPECT_EQ(View().GetDifferenceMark()->at, (SamplePosition{2, 1, 1}));
    Doc().OnSeqNextDiff();
    EXPECT_EQ(FrameNumber(), 5);
    ExpectFilesAt(5);
    EXPECT_EQ(Pane(0), "No difference after frame 5.");

    Doc().OnSeqPrevDiff();
    EXPECT_EQ(FrameNumber(), 3);
    ExpectFilesAt(3);
    Doc().OnSeqPrevDiff();
    EXPECT_EQ(FrameNumber(), 3);
    EXPECT_EQ(Pane(0), "No difference before frame 3.");
    EXPECT_TRUE(m_messages.empty());
}

// A box around the sample's pixels in both pictures, at 1:1 and zoomed in; a chroma sample of
// 4:2:0 covers two by two pixels.
TEST_F(MeasuringPairTest, TheMarkIsDrawnInBothPictures) {
    OpenPair(2, {{2, 1, 4, 3}});
    Doc().OnSeqNextDiff();
    ASSERT_EQ(FrameNumber(), 2);
    EXPECT_EQ(PixelsShowingSample(Doc().m_seq, {1, 4, 3}), (PixelBox{8, 6, 2, 2}));
    for (int steps : {0, 3}) {
        SCOPED_TRACE(steps);
        if (steps) View().ZoomBySteps(steps);
        QCoreApplication::processEvents();
        const COstrandView::MarkRects marks = View().DifferenceMarkRects();
        ASSERT_EQ(marks.count, 2);
        const int zoom = steps ? 8 : 1;
        EXPECT_EQ(marks.rect[0].width, 2 * zoom);
        EXPECT_EQ(marks.rect[0].height, 2 * zoom);
        const QImage shot = View().grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const ViewRect& r : marks.rect) {
            // The red line runs two pixels outside the sample's pixels.
            const QPoint corner = QPoint(r.x - 2, r.y - 2);
            EXPECT_EQ(shot.pixelColor(corner), QColor(Qt::red)) << r.x << "," << r.y;
            EXPECT_EQ(shot.pixelColor(QPoint(r.x - 3, r.y + 1)), QColor(Qt::white));
        }
    }
    // Another frame on display: no box.
    Doc().OnSeqStepBack();
    EXPECT_EQ(View().DifferenceMarkRects().count, 0);
}

TEST_F(MeasuringPairTest, ASearchCancelledAtOnceMovesNothing) {
    OpenPair(4, {{4, 0, 0, 0}});
    QKeyEvent* escape = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::postEvent(&Frame(), escape);
    Doc().OnSeqNextDiff();
    EXPECT_EQ(FrameNumber(), 1);
    ExpectFilesAt(1);
    EXPECT_FALSE(View().GetDifferenceMark());
    EXPECT_EQ(Pane(0), "Ready");
    // The next search runs as usual.
    Doc().OnSeqNextDiff();
    EXPECT_EQ(FrameNumber(), 4);
}

// A search held after its first block: the message pane shows how far it has come (after half a
// second, waited for as the pane's text), Escape cancels it, and nothing has moved.
TEST_F(MeasuringPairTest, ALongSearchShowsItsProgressAndEscapeCancelsIt) {
    const int64_t frames = 3 * int64_t(kSearchBlockBytes / kFrameBytes);
    OpenLongPair(frames, frames); // the difference lies where the search is never let go
    HeldSearch held;
    std::string progress;
    WhileSearching(Doc(), held, [&] {
        if (!held.Held() || Pane(0).rfind("Searching: frame ", 0) != 0) return false;
        progress = Pane(0);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&Frame(), &escape);
        held.Release();
        return true;
    });
    EXPECT_EQ(progress, SearchProgressText(held.Frame(), held.Total()));
    EXPECT_LT(held.Frame(), frames);
    EXPECT_EQ(FrameNumber(), 1);
    ExpectFilesAt(1);
    EXPECT_FALSE(View().GetDifferenceMark());
    EXPECT_EQ(Pane(0), "Ready");
    EXPECT_TRUE(m_messages.empty());
}

// The second file is cut short while the search runs: a difference still in it is found, one
// cut off is not, and the viewer goes on.
TEST_F(MeasuringPairTest, AFileThatShrinksDuringTheSearchGivesASoundResult) {
    const int64_t perBlock = int64_t(kSearchBlockBytes / kFrameBytes);
    const int64_t kept = 2 * perBlock + 7;
    struct Case {
        int64_t differing;
        bool found;
    };
    for (const Case c : {Case{2 * perBlock, true}, Case{2 * perBlock + 500, false}}) {
        SCOPED_TRACE(c.differing);
        OpenLongPair(4 * perBlock, c.differing);
        HeldSearch held;
        WhileSearching(Doc(), held, [&] {
            if (!held.Held()) return false;
            EXPECT_EQ(::truncate(m_longB.c_str(), off_t(kept) * kFrameBytes), 0);
            held.Release();
            return true;
        });
        EXPECT_TRUE(m_messages.empty());
        if (c.found) {
            EXPECT_EQ(FrameNumber(), c.differing);
            ExpectFilesAt(int(c.differing));
            ASSERT_TRUE(View().GetDifferenceMark());
            EXPECT_EQ(View().GetDifferenceMark()->at, (SamplePosition{0, 5, 0}));
        } else {
            EXPECT_EQ(FrameNumber(), 1);
            ExpectFilesAt(1);
            EXPECT_EQ(Pane(0), "No difference after frame 1.");
        }
        // The viewer goes on: a step reads the next frame of both.
        Doc().OnSeqStepFwd();
        EXPECT_EQ(FrameNumber(), c.found ? c.differing + 1 : 2);
        Exit();
    }
}

TEST(DifferenceSearchTexts, AsTheMessagePaneShowsThem) {
    EXPECT_EQ(SearchProgressText(1250, 8000), "Searching: frame 1250 of 8000");
    EXPECT_EQ(NoDifferenceText(SearchDirection::Next, 120), "No difference after frame 120.");
    EXPECT_EQ(NoDifferenceText(SearchDirection::Previous, 120), "No difference before frame 120.");
}

TEST_F(MeasuringPairTest, TheSearchNeedsAPair) {
    std::vector<uint8_t> a(2 * kFrameBytes, 100);
    const std::string path = m_dir.Write("a.yuv", a);
    const std::string w = std::to_string(kW), h = std::to_string(kH);
    ASSERT_TRUE(Start({w.c_str(), h.c_str(), "25", path.c_str()}));
    Doc().OnSeqNextDiff(); // without a pair: nothing
    EXPECT_EQ(FrameNumber(), 1);
}

PsnrPlotWindow* OpenPlot(COstrandDoc& doc, CMainFrame& frame) {
    doc.OnViewPsnrPlot();
    return frame.findChild<PsnrPlotWindow*>();
}

TEST_F(MeasuringPairTest, ThePlotMeasuresEveryFrameAndMovesTheViewer) {
    OpenPair(6, {{2, 0, 1, 1}, {4, 1, 0, 0}, {4, 2, 0, 0}});
    PsnrPlotWindow* plot = OpenPlot(Doc(), Frame());
    ASSERT_TRUE(plot);
    ASSERT_TRUE(PumpUntil([&] { return !plot->Computing(); }));
    EXPECT_TRUE(plot->Error().empty()) << plot->Error();
    ASSERT_EQ(plot->FrameCount(), 6);
    ASSERT_EQ(plot->MeasuredFrames(), 6);
    for (int f : {1, 3, 5, 6})
        EXPECT_TRUE(plot->PointOf(f).identical) << f;
    EXPECT_FALSE(plot->PointOf(2).identical);
    EXPECT_NEAR(plot->PointOf(2).psnr[0], std::stod(Db(kLuma)), 0.01);
    EXPECT_TRUE(std::isnan(plot->PointOf(2).psnr[1]));
    EXPECT_NEAR(plot->PointOf(4).psnr[2], std::stod(Db(kChroma)), 0.01);

    // A click on frame 4 moves both files there.
    PsnrPlotArea* area = plot->Area();
    plot->resize(720, 360);
    QCoreApplication::processEvents();
    const QPoint at(area->XOfFrame(4), area->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(area->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &press);
    EXPECT_EQ(FrameNumber(), 4);
    ExpectFilesAt(4);
    // The plot is drawn with the marker, without trouble.
    EXPECT_FALSE(plot->grab().isNull());
    // Opened again: the same pair is not measured again.
    EXPECT_EQ(OpenPlot(Doc(), Frame()), plot);
    EXPECT_FALSE(plot->Computing());
}

// Closed while it measures a longer pair: the thread stops, nothing hangs, and opening the plot
// again measures afresh.
TEST_F(MeasuringPairTest, ThePlotClosedWhileMeasuring) {
    OpenPair(2000, {{1999, 0, 3, 3}});
    PsnrPlotWindow* plot = OpenPlot(Doc(), Frame());
    ASSERT_TRUE(plot);
    plot->close();
    EXPECT_FALSE(plot->Computing());
    EXPECT_LE(plot->MeasuredFrames(), 2000);
    EXPECT_EQ(OpenPlot(Doc(), Frame()), plot);
    ASSERT_TRUE(PumpUntil([&] { return !plot->Computing(); }));
    EXPECT_EQ(plot->MeasuredFrames(), 2000);
    EXPECT_FALSE(plot->PointOf(1999).identical);
}

struct LayoutPairCase {
    const char* layout;
    const char* y4mTag; // the C tag of the Y4M files, or none for raw files named with the layout
    bool y4mA, y4mB;    // which of the two are Y4M streams
    SamplePosition at;  // the sample changed in frame 3
    int delta;
};

// Every kind of layout the viewer opens, raw (its size and layout in the names) or Y4M, a raw file
// beside a stream too: Next and Previous Difference find and mark the one changed sample, and the
// plot measures it at the layout's depth, on the values (p010le's top 10 bits).
TEST_F(MeasuringPairTest, EveryLayoutRawOrY4m) {
    const LayoutPairCase cases[] = {
        {"p010le", nullptr, false, false, {0, 31, 15}, -100},
        {"nv21", nullptr, false, false, {1, 7, 3}, 5},
        {"uyvy422", nullptr, false, false, {2, 15, 15}, 9},
        {"yuyv422", nullptr, false, false, {0, 30, 2}, -20},
        {"gray10le", nullptr, false, false, {0, 4, 4}, 31},
        {"gray", "mono", true, true, {0, 4, 4}, 3},
        {"yuv420p10le", "420p10", true, false, {2, 3, 2}, 300},
        {"yuv444p", "444", false, true, {1, 31, 15}, -7},
        {"yuv420p16le", "420p16", true, true, {0, 1, 1}, 1000},
    };
    ASSERT_TRUE(Start({"16", "8"}));
    constexpr int kFrames = 4, kChanged = 3;
    for (const LayoutPairCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.layout << (c.y4mA ? " y4m" : " raw") << (c.y4mB ? " y4m" : " raw"));
        const NamedFrames frames(c.layout, kW, kH);
        const int32_t planes = frames.layout.HasChroma() ? 3 : 1;
        const int mid = 1 << (frames.layout.depth - 1), shift = frames.layout.depth - 8;
        std::vector<uint8_t> a(frames.FrameBytes() * kFrames);
        for (int f = 0; f < kFrames; ++f)
            for (int32_t p = 0; p < planes; ++p)
                for (int32_t y = 0; y < frames.geometry.planes[p].height; ++y)
                    for (int32_t x = 0; x < frames.geometry.planes[p].width; ++x)
                        frames.Store(a.data() + f * frames.FrameBytes(), {p, x, y},
                                     uint32_t((x * 7 + y * 13 + p * 29 + f * 3) % 200) << shift);
        std::vector<uint8_t> b = a;
        uint8_t* changedA = a.data() + (kChanged - 1) * frames.FrameBytes();
        frames.Store(changedA, c.at, uint32_t(mid));
        frames.Store(b.data() + (kChanged - 1) * frames.FrameBytes(), c.at,
                     uint32_t(mid + c.delta));
        const auto write = [&](const char* name, const std::vector<uint8_t>& bytes, bool y4m) {
            if (!y4m) return m_dir.Write(std::string(name) + "_32x16_" + c.layout + ".yuv", bytes);
            const std::string header =
                "YUV4MPEG2 W32 H16 F25:1 Ip A1:1 C" + std::string(c.y4mTag) + "\n";
            std::vector<uint8_t> stream(header.begin(), header.end());
            for (int f = 0; f < kFrames; ++f) {
                // Every record of a stream is as long as its first: parameters on all or none.
                const std::string line = name[0] == 'b' ? "FRAME Ip\n" : "FRAME\n";
                stream.insert(stream.end(), line.begin(), line.end());
                stream.insert(stream.end(), bytes.begin() + long(f * frames.FrameBytes()),
                              bytes.begin() + long((f + 1) * frames.FrameBytes()));
            }
            return m_dir.Write(std::string(name) + "_" + c.layout + ".y4m", stream);
        };
        ASSERT_TRUE(Doc().OnOpenDocument(write("a", a, c.y4mA)));
        Doc().OpenDualFile(write("b", b, c.y4mB));
        ASSERT_EQ(NameOfLayout(Doc().m_seq.DualLayoutInForce()), c.layout);

        Doc().OnSeqNextDiff();
        EXPECT_EQ(FrameNumber(), kChanged);
        ASSERT_TRUE(View().GetDifferenceMark());
        EXPECT_EQ(View().GetDifferenceMark()->at, c.at);
        Doc().OnSeqEnd();
        View().SetDifferenceMark(std::nullopt);
        Doc().OnSeqPrevDiff();
        EXPECT_EQ(FrameNumber(), kChanged);
        ASSERT_TRUE(View().GetDifferenceMark());
        EXPECT_EQ(View().GetDifferenceMark()->at, c.at);

        PsnrPlotWindow* plot = OpenPlot(Doc(), Frame());
        ASSERT_TRUE(plot);
        ASSERT_TRUE(PumpUntil([&] { return !plot->Computing(); }));
        EXPECT_TRUE(plot->Error().empty()) << plot->Error();
        ASSERT_EQ(plot->MeasuredFrames(), kFrames);
        for (int f = 1; f <= kFrames; ++f)
            EXPECT_EQ(plot->PointOf(f).identical, f != kChanged) << f;
        const double peak = double(frames.layout.MaxSample());
        const double samples = double(frames.geometry.planes[c.at.plane].width) *
                               frames.geometry.planes[c.at.plane].height;
        const auto& psnr = plot->PointOf(kChanged).psnr;
        EXPECT_NEAR(psnr[size_t(c.at.plane)],
                    10 * std::log10(peak * peak * samples / (c.delta * c.delta)), 0.001);
        for (int32_t p = 0; p < 3; ++p)
            if (p != c.at.plane) {
                EXPECT_TRUE(std::isnan(psnr[size_t(p)])) << p;
            }
        // The PSNR pane, which measures the frames the viewer unpacked, says the same.
        char db[16];
        std::snprintf(db, sizeof db, "%.2f", double(psnr[size_t(c.at.plane)]));
        std::string pane = "PSNR ";
        for (int32_t p = 0; p < planes; ++p)
            pane += (p > 0 ? " / " : "") + std::string(p == c.at.plane ? db : "identical");
        pane += planes > 1 ? std::string(" dB (") + db + ")" : std::string(" dB");
        EXPECT_EQ(Pane(ID_INDICATOR_PSNR), pane);
        plot->close();
    }
}

} // namespace
