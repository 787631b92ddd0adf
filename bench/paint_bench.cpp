// Painting the 1920x1080 display bitmap, 1:1 and 2:1, on the offscreen platform.
//
// technique/...: ways of drawing the bottom-up 24-bit bitmap into a 32-bit image, the format of
// the raster backing store (offscreen and X11 alike):
//   flip    a QImage over the bitmap's bytes (Format_BGR888, its row pitch) drawn through a
//           painter transform that turns it upside down (what the painter did before);
//   bands   CPainterDC: rows widened to 32 bits a band at a time, each band copied unscaled;
//   rgb32   drawing a top-down 32-bit image already in the backing store's format: the cost of
//           Qt's copy alone, the floor under any technique that goes through QPainter.
// redraw/...: the viewer's redraw request (WM_USER to the view), as the playback thread has it
// done for every frame: the picture repainted at once, the status bar refreshed. From 16x on it
// includes the values written over every pixel (16x, 32x and 64x against 1:1 in the summary).
// redraw10/...: the same of a 10-bit clip (yuv420p10le), whose values are written at the file's
// depth: up to four digits, some of whose characters ink the same pixels.
// zoom/...: the zoom steps beside the 2x Zoom, painted by CPainterDC into a 1920x1080 pane: only
// the visible source rectangle is expanded, so each costs about what the pane costs at 1:1
// (technique/bands 1:1), whatever the step.
//
// Every benchmark reports wall time and the processor time of the whole process (Qt spreads some
// drawing over threads of its own); the summary gives the best repetition of each and the ratios.
#include "app/OstrandApp.h"
#include "document/OstrandDoc.h"
#include "formats/PixelLayout.h"
#include "platform/AfxMessageBox.h"
#include "platform/CSingleDocTemplate.h"
#include "platform/DrawDib.h"
#include "platform/PainterDC.h"
#include "window/MainFrame.h"
#include "window/OstrandView.h"
#include "window/PaintBlocks.h"

#include "resources/Resource.h"

#include "bench/RunDefaults.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kMargin = 5;

// A bitmap of random pixels, as the composition leaves it.
struct Bitmap {
    Bitmap() : bits(size_t(DibRowPitch(kWidth)) * kHeight) {
        header.biSize = 40;
        header.biWidth = kWidth;
        header.biHeight = kHeight;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biSizeImage = uint32_t(bits.size());
        std::mt19937 random(5);
        for (uint8_t& b : bits)
            b = uint8_t(random());
    }
    BITMAPINFOHEADER header;
    std::vector<uint8_t> bits;
};

const Bitmap& TheBitmap() {
    static const Bitmap bitmap;
    return bitmap;
}

// The whole picture at 1:1; at 2:1 the part a 1920x1080 pane shows.
struct Block {
    int dxSrc, dySrc, zoom;
};
Block BlockFor(int zoom) {
    return zoom == 1 ? Block{kWidth, kHeight, 1} : Block{kWidth / 2, kHeight / 2, 2};
}

QImage Target() {
    QImage target(kWidth + 2 * kMargin, kHeight + 2 * kMargin, QImage::Format_RGB32);
    target.fill(Qt::gray);
    return target;
}

void Flip(benchmark::State& state) {
    const Bitmap& bmp = TheBitmap();
    const Block b = BlockFor(int(state.range(0)));
    const QImage image(bmp.bits.data(), kWidth, kHeight, DibRowPitch(kWidth),
                       QImage::Format_BGR888);
    QImage target = Target();
    QPainter painter(&target);
    for (auto _ : state) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.translate(kMargin, kMargin + b.zoom * b.dySrc);
        painter.scale(1, -1);
        painter.drawImage(QRect(0, 0, b.zoom * b.dxSrc, b.zoom * b.dySrc), image,
                          QRect(0, kHeight - b.dySrc, b.dxSrc, b.dySrc));
        painter.restore();
    }
}

void Bands(benchmark::State& state) {
    const Bitmap& bmp = TheBitmap();
    const Block b = BlockFor(int(state.range(0)));
    QImage target = Target();
    QPainter painter(&target);
    CPainterDC dc;
    dc.Begin(&painter, QPoint(0, 0), target.rect());
    for (auto _ : state)
        dc.StretchDib(bmp.header, bmp.bits.data(), kMargin, kMargin, b.zoom * b.dxSrc,
                      b.zoom * b.dySrc, 0, 0, b.dxSrc, b.dySrc);
    dc.End();
}

// A zoom step of the 1920x1080 picture in a 1920x1080 pane, scrolled to the middle where it is
// larger than the pane.
void Zoomed(benchmark::State& state) {
    const Bitmap& bmp = TheBitmap();
    const ZoomScale s{int32_t(state.range(0)), int32_t(state.range(1))};
    PaintInput in;
    in.clientWidth = kWidth + 2 * kMargin;
    in.clientHeight = kHeight + 2 * kMargin;
    in.width = kWidth;
    in.height = kHeight;
    in.scale = s;
    if (s.in > 1) {
        in.scrollX = kWidth / 2;
        in.scrollY = kHeight / 2;
    }
    const PaintBlocks blocks = ComputePaintBlocks(in);
    const PaintBlock& b = blocks.block[0];
    QImage target = Target();
    QPainter painter(&target);
    CPainterDC dc;
    dc.Begin(&painter, QPoint(0, 0), target.rect());
    for (auto _ : state)
        dc.ZoomDib(bmp.header, bmp.bits.data(), b.xDst, b.yDst, b.xSrc, b.ySrc, b.dxSrc, b.dySrc,
                   s.in, s.out);
    dc.End();
    state.counters["source_px"] = double(b.dxSrc) * b.dySrc;
}

void Rgb32(benchmark::State& state) {
    QImage source(kWidth, kHeight, QImage::Format_RGB32);
    source.fill(Qt::darkCyan);
    QImage target = Target();
    QPainter painter(&target);
    for (auto _ : state)
        painter.drawImage(QPoint(kMargin, kMargin), source);
}

// The viewer started as `ostrand 1920 1080` on the start-up picture, its pane large enough for
// the picture at the zoom asked for, or for 1920x1080 of it at 2:1.
class Viewer {
public:
    Viewer() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
        SetMessageBoxHandler([](const std::string& text, unsigned) {
            std::fprintf(stderr, "message: %s\n", text.c_str());
            return IDOK;
        });
        const char* argv[] = {"ostrand", "1920", "1080"};
        m_app.SetCommandLine(3, argv);
        m_started = m_app.InitInstance() != FALSE;
        QCoreApplication::processEvents();
        // One frame of a clip, so that the values over the pixels from 16x on have samples; and
        // one of 10-bit samples, every value of the depth as likely.
        if (m_started) {
            std::vector<char> frame(size_t(kWidth) * kHeight * 3 / 2);
            std::mt19937 random(7);
            for (char& b : frame)
                b = char(random());
            std::vector<char> deep(2 * frame.size());
            for (size_t i = 0; i < deep.size(); i += 2) {
                const uint32_t word = random() % 1024;
                deep[i] = char(word & 0xff);
                deep[i + 1] = char(word >> 8);
            }
            m_started =
                Write(m_clip, "frame.yuv", frame) && Write(m_deepClip, "deep.yuv", deep) && Open(8);
        }
    }
    ~Viewer() { m_app.ExitInstance(); }

    bool Started() const { return m_started; }
    COstrandView& View() const { return *Frame().GetOstrandView(); }
    CMainFrame& Frame() const { return *dynamic_cast<CMainFrame*>(m_app.m_pMainWnd); }
    COstrandDoc& Doc() const {
        return *dynamic_cast<COstrandDoc*>(m_app.GetDocTemplate()->GetDocument());
    }

    // Shows the clip of this depth (8 or 10 bits), read with its layout.
    bool Open(int depth) {
        if (depth == m_depth) return true;
        const bool deep = depth == 10;
        const auto presets = LayoutPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (std::string(presets[i].name) == (deep ? "yuv420p10le" : "yuv420p"))
                Frame().OnCommand(ID_FORMAT_FIRST + UINT(i));
        const bool opened = Doc().OnOpenDocument(deep ? m_deepClip : m_clip) != FALSE;
        QCoreApplication::processEvents();
        m_depth = opened ? depth : 0;
        return opened;
    }

    // Sizes the frame so that the pane's client area is `width` by `height`, again where scroll
    // bars came or went with the new size.
    void ShowPaneOf(int width, int height) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QCoreApplication::processEvents();
            CRect client;
            View().GetClientRect(&client);
            if (client.Width() == width && client.Height() == height) return;
            Frame().resize(Frame().width() + width - client.Width(),
                           Frame().height() + height - client.Height());
        }
        QCoreApplication::processEvents();
    }

private:
    bool Write(std::string& path, const char* name, const std::vector<char>& bytes) {
        path = m_config.filePath(QString::fromLatin1(name)).toStdString();
        QFile file(QString::fromStdString(path));
        const bool written = file.open(QIODevice::WriteOnly) &&
                             file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
        file.close();
        return written;
    }

    QTemporaryDir m_config;
    COstrandApp m_app;
    bool m_started = false;
    std::string m_clip, m_deepClip;
    int m_depth = 0; // of the clip shown
};

Viewer* g_viewer = nullptr;

void Redraw(benchmark::State& state) {
    const int zoom = int(state.range(0));
    Viewer& viewer = *g_viewer;
    if (!viewer.Open(int(state.range(1)))) {
        state.SkipWithError("the clip did not open");
        return;
    }
    // The zoom first, then the pane: the scroll bars a zoom brings or takes away would otherwise
    // change the pane, and every zoom is to paint a pane of the same size.
    COstrandView& view = viewer.View();
    view.ZoomAround(ZoomScale{zoom, 1}, kWidth / 2, kHeight / 2);
    const int paneWidth = kWidth + 2 * kMargin, paneHeight = kHeight + 2 * kMargin;
    viewer.ShowPaneOf(paneWidth, paneHeight);
    view.ZoomAround(ZoomScale{zoom, 1}, kWidth / 2, kHeight / 2);
    CRect client;
    view.GetClientRect(&client);
    if (client.Width() != paneWidth || client.Height() != paneHeight) {
        const std::string size =
            std::to_string(client.Width()) + "x" + std::to_string(client.Height());
        state.SkipWithError(("the pane is " + size + ", not the size asked for").c_str());
        return;
    }
    state.counters["pane_w"] = client.Width();
    state.counters["pane_h"] = client.Height();
    for (auto _ : state)
        SendMessage(view.GetSafeHwnd(), WM_USER, 0, 0);
}

std::string Name(const char* family, int zoom) {
    return std::string(family) + "/1920x1080/" + std::to_string(zoom) + ":1";
}

std::string ZoomName(ZoomScale s) {
    return "zoom/1920x1080/" + std::to_string(s.in) + ":" + std::to_string(s.out);
}

constexpr ZoomScale kBenchedSteps[] = {{1, 4}, {1, 2}, {4, 1}, {8, 1}, {64, 1}};
constexpr int kRedrawZooms[] = {1, 2, 16, 32, 64};
constexpr int kDeepRedrawZooms[] = {1, 16, 32};

void RegisterAll(bool viewer) {
    for (const int zoom : {1, 2}) {
        using Run = void (*)(benchmark::State&);
        const std::pair<const char*, Run> techniques[] = {
            {"technique/flip", Flip}, {"technique/bands", Bands}, {"technique/rgb32", Rgb32}};
        for (const auto& [name, run] : techniques) {
            if (run == Rgb32 && zoom == 2) continue;
            benchmark::RegisterBenchmark(Name(name, zoom).c_str(), run)
                ->Arg(zoom)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
    }
    for (const ZoomScale s : kBenchedSteps)
        benchmark::RegisterBenchmark(ZoomName(s).c_str(), Zoomed)
            ->Args({s.in, s.out})
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    if (!viewer) return;
    for (const int zoom : kRedrawZooms)
        benchmark::RegisterBenchmark(Name("redraw", zoom).c_str(), Redraw)
            ->Args({zoom, 8})
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    for (const int zoom : kDeepRedrawZooms)
        benchmark::RegisterBenchmark(Name("redraw10", zoom).c_str(), Redraw)
            ->Args({zoom, 10})
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
}

// Passes every run on to the console and keeps the best wall and processor time of each.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) {
                const double n = double(run.iterations);
                Keep(name, run.real_accumulated_time / n, run.cpu_accumulated_time / n);
            } else if (run.aggregate_name == "median") {
                // All there is with --benchmark_report_aggregates_only.
                const double seconds = benchmark::GetTimeUnitMultiplier(run.time_unit);
                m_median[name] =
                    Times{run.GetAdjustedRealTime() / seconds, run.GetAdjustedCPUTime() / seconds};
            }
        }
    }

    void PrintSummary() const {
        const double rgb32 = Best(Name("technique/rgb32", 1)).wall;
        std::printf("\nBest of the repetitions (where only aggregates are reported, their "
                    "median), milliseconds per paint, and ratios:\n");
        std::printf("%-32s %9s %9s %8s %8s\n", "", "wall", "cpu", "/flip", "/rgb32");
        for (const int zoom : {1, 2}) {
            const double flip = Best(Name("technique/flip", zoom)).wall;
            for (const char* family :
                 {"technique/flip", "technique/bands", "technique/rgb32", "redraw"}) {
                const Times t = Best(Name(family, zoom));
                if (t.wall <= 0) continue;
                std::printf("%-32s %9.3f %9.3f %8.2f %8.2f\n", Name(family, zoom).c_str(),
                            t.wall * 1e3, t.cpu * 1e3, flip > 0 ? t.wall / flip : 0,
                            rgb32 > 0 ? t.wall / rgb32 : 0);
            }
        }
        // The zoom steps against the pane painted at 1:1 in the same run.
        const double plain = Best(Name("technique/bands", 1)).wall;
        std::printf("\n%-32s %9s %9s %8s\n", "", "wall", "cpu", "/bands 1:1");
        for (const ZoomScale s : kBenchedSteps) {
            const Times t = Best(ZoomName(s));
            if (t.wall <= 0) continue;
            std::printf("%-32s %9.3f %9.3f %8.2f\n", ZoomName(s).c_str(), t.wall * 1e3, t.cpu * 1e3,
                        plain > 0 ? t.wall / plain : 0);
        }
        PrintRedraws("redraw", kRedrawZooms);
        PrintRedraws("redraw10", kDeepRedrawZooms);
    }

private:
    // Each zoom against the same clip's redraw at 1:1 in the same run.
    void PrintRedraws(const char* family, std::span<const int> zooms) const {
        const double plain = Best(Name(family, 1)).wall;
        for (const int zoom : zooms) {
            const Times t = Best(Name(family, zoom));
            if (t.wall <= 0) continue;
            std::printf("%-32s %9.3f %9.3f %8.2f (/%s 1:1)\n", Name(family, zoom).c_str(),
                        t.wall * 1e3, t.cpu * 1e3, plain > 0 ? t.wall / plain : 0, family);
        }
    }

    struct Times {
        double wall = 0, cpu = 0;
    };

    void Keep(const std::string& name, double wall, double cpu) {
        auto [it, added] = m_best.emplace(name, Times{wall, cpu});
        if (!added && wall < it->second.wall) it->second = Times{wall, cpu};
    }
    Times Best(const std::string& name) const {
        if (const auto it = m_best.find(name); it != m_best.end()) return it->second;
        const auto it = m_median.find(name);
        return it == m_median.end() ? Times{} : it->second;
    }

    std::map<std::string, Times> m_best, m_median;
};

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeDir; // private to the user, as Qt wants it
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QApplication qtApp(argc, argv);

    if (!InitializeWithRunDefaults(argc, argv)) return 1;

    auto viewer = std::make_unique<Viewer>();
    if (!viewer->Started()) std::fprintf(stderr, "the viewer did not start: no redraw figures\n");
    g_viewer = viewer.get();
    RegisterAll(viewer->Started());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    viewer.reset();
    return 0;
}
