/*
 * Measures a pair of files on a worker thread and plots the results while they arrive. Start picks
 * the pair; Measure sizes m_points and launches the thread, which fills one point per frame and
 * then publishes the count through m_measured. A timer calls Tick on the GUI thread, which joins a
 * finished worker, refreshes the status line and repaints the area from the points already
 * published. Code that resizes m_points or reuses m_worker must call Cancel first, since the
 * thread writes to m_points and m_error without a lock.
 */
#include "window/PsnrPlotWindow.h"

#include "compare/PairFiles.h"
#include "compare/PairMeasurement.h"
#include "document/OstrandDoc.h"
#include "engine/PairOnDisplay.h"
#include "platform/CommandGuard.h"
#include "window/MainFrameState.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The planes' colours, as the legend names them.
const QColor kPlaneColours[3] = {QColor(40, 40, 40), QColor(30, 90, 220), QColor(210, 40, 40)};
constexpr const char* kPlaneNames[3] = {"Y", "U", "V"};
constexpr int kMarginLeft = 48, kMarginRight = 12, kMarginTop = 28, kMarginBottom = 28;
constexpr int kIdenticalStrip = 8; // the strip above the plot where identical frames are marked

} // namespace

PsnrPlotWindow::PsnrPlotWindow(COstrandDoc& doc, QWidget* parent)
    : QWidget(parent, Qt::Window), m_doc(doc) {
    setWindowTitle(QStringLiteral("PSNR Plot"));
    resize(720, 360);
    m_area = new PsnrPlotArea(*this);
    m_status = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel has joined the thread by the time Tick runs, so the status changes at once; the flag
    // makes the next Start measure the same pair again.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        Cancel();
        m_bCancelled = true;
        Tick();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_area, 1);
    layout->addLayout(bottom);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &PsnrPlotWindow::Tick);
    m_timer->start(100);
}

// The worker uses this object's members, and destroying a std::thread that is still joinable ends
// the program, so it is joined first.
PsnrPlotWindow::~PsnrPlotWindow() {
    Cancel();
}

bool PsnrPlotWindow::Computing() const {
    // Pairs with the release store that ends the worker: whoever sees m_done true also sees the
    // m_error written before it.
    return !m_done.load(std::memory_order_acquire);
}

void PsnrPlotWindow::Start() {
    const CVidSeq& seq = m_doc.m_seq;
    const std::optional<PairSource> pair = seq.m_bDual ? FilePairOnDisplay(seq) : std::nullopt;
    if (!pair) {
        Cancel();
        m_pair = {};
        m_total = 0;
        m_points.clear();
        m_measured.store(0);
        m_error = "The plot measures a pair of files of one layout; none is shown.";
        Tick();
        return;
    }
    // The thread writes m_error only before it ends: read it once it has.
    if (pair->SameAs(m_pair) && !m_bCancelled && (Computing() || m_error.empty())) return;
    // The old thread must be gone before m_error is cleared and Measure resizes the points it
    // writes to.
    Cancel();
    m_pair = *pair;
    m_bCancelled = false;
    m_error.clear();
    Measure(*pair);
}

// Expects no joinable m_worker, as assigning to one would end the program; Start's Cancel sees to
// that.
void PsnrPlotWindow::Measure(const PairSource& pair) {
    m_measured.store(0);
    m_total = 0;
    m_points.clear();
    try {
        // Opened here just for the frame count, so a file error shows at once and no thread is
        // started; the worker opens the files for itself.
        PairFiles probe(pair);
        m_total = probe.CommonFrameCount();
    } catch (const PairFileError& e) {
        m_error = e.what();
        Tick();
        return;
    }
    // Sized once for all frames, so the vector does not reallocate while the thread writes and the
    // painter reads.
    m_points.assign(static_cast<size_t>(m_total), Point{});
    // Both flags are set before the thread exists. Cancel left m_cancel true, and clearing m_done
    // later could overwrite the worker's own true, leaving the window computing for good.
    m_cancel.store(false);
    m_done.store(false);
    m_worker = std::thread([this, pair] {
        try {
            PairFiles files(pair);
            MeasurePair(files, m_total, [this](int64_t frame, const PairMeasures& m) {
                Point& point = m_points[static_cast<size_t>(frame - 1)];
                for (int p = 0; p < 3; ++p) {
                    // A plane the pair lacks, or one without a PSNR, becomes NaN, which the scale
                    // and the curves skip.
                    const auto psnr = p < m.planeCount ? m.Psnr(p) : std::nullopt;
                    point.psnr[p] =
                        psnr ? static_cast<float>(*psnr) : std::numeric_limits<float>::quiet_NaN();
                }
                point.identical = m.Identical();
                // Stored after the point is filled, so a reader that loads n finds points 1 to n
                // complete. This relies on frames arriving in order from 1.
                m_measured.store(frame, std::memory_order_release);
                return !m_cancel.load();
            });
        } catch (const PairFileError& e) {
            m_error = e.what();
        }
        // The worker's last act, reached after a PairFileError too, so that Computing() turns
        // false either way.
        m_done.store(true, std::memory_order_release);
    });
    Tick();
}

// Blocks the caller until the worker ends; harmless when none runs. The points measured so far and
// their count stay, so a cancelled plot remains visible.
void PsnrPlotWindow::Cancel() {
    m_cancel.store(true);
    if (m_worker.joinable()) m_worker.join();
}

void PsnrPlotWindow::closeEvent(QCloseEvent* event) {
    // Closed while measuring: the thread stops; opening the plot again starts afresh.
    if (Computing()) m_bCancelled = true;
    // The flag above has to be set before this join, because afterwards Computing() is false and
    // an interrupted measurement would look finished.
    Cancel();
    QWidget::closeEvent(event);
}

void PsnrPlotWindow::Tick() {
    const bool computing = Computing();
    // m_done is the worker's last store, so this join hardly waits.
    if (!computing && m_worker.joinable()) m_worker.join();
    const int64_t measured = MeasuredFrames();
    QString status;
    if (!computing && !m_error.empty()) {
        status = QString::fromStdString(m_error);
    } else if (computing) {
        status = QStringLiteral("Measuring: frame %1 of %2").arg(measured).arg(m_total);
    } else if (m_bCancelled) {
        status = QStringLiteral("Cancelled at frame %1 of %2").arg(measured).arg(m_total);
    } else {
        status = QStringLiteral("%1 frames").arg(m_total);
    }
    if (m_status->text() != status) m_status->setText(status);
    m_progress->setVisible(computing);
    m_cancelButton->setVisible(computing);
    if (computing) {
        m_progress->setRange(0, 1000);
        // Multiplied before dividing, as integer division would otherwise give 0 until the end:
        // 250 of 2000 frames gives 125 of 1000.
        m_progress->setValue(m_total > 0 ? static_cast<int>(measured * 1000 / m_total) : 0);
    }
    if (const CMainFrameState* state = m_doc.GetFrameState())
        m_area->SetCurrentFrame(state->m_nFrameNumber);
    m_area->update();
}

QString PsnrPlotWindow::StatusText() const {
    return m_status->text();
}

PsnrPlotArea::PsnrPlotArea(PsnrPlotWindow& window) : QWidget(&window), m_window(window) {
    setMinimumSize(240, 120);
    setCursor(Qt::CrossCursor);
}

// Recomputed on each call by a pass over the measured points, so the value axis may shift during
// measuring. The frame axis uses the total, so a frame keeps its column as the curve grows.
PlotScale PsnrPlotArea::Scale() const {
    PlotScale s;
    s.left = kMarginLeft;
    s.top = kMarginTop + kIdenticalStrip + 4;
    s.width = std::max(1, width() - kMarginLeft - kMarginRight);
    s.height = std::max(1, height() - s.top - kMarginBottom);
    s.frames = std::max<int64_t>(1, m_window.FrameCount());
    double low = std::numeric_limits<double>::infinity(), high = -low;
    const int64_t measured = m_window.MeasuredFrames();
    for (int64_t f = 1; f <= measured; ++f)
        for (float v : m_window.PointOf(f).psnr)
            if (!std::isnan(v)) {
                low = std::min(low, double(v));
                high = std::max(high, double(v));
            }
    // With no finite bounds yet, low is still above high, and a fixed range of 20 to 50 stands in.
    const DbRange range = low <= high ? RoundDbRange(low, high) : DbRange{20.0, 50.0, 5.0};
    s.lowDb = range.low;
    s.highDb = range.high;
    return s;
}

QRect PsnrPlotArea::IdenticalStrip() const {
    const PlotScale s = Scale();
    return QRect(s.left, kMarginTop, s.width, kIdenticalStrip);
}

int PsnrPlotArea::XOfFrame(int64_t frame) const {
    return ::XOfFrame(Scale(), frame);
}

int64_t PsnrPlotArea::FrameAt(int x) const {
    return ::FrameAtX(Scale(), x);
}

// Does not repaint by itself; callers follow it with update().
void PsnrPlotArea::SetCurrentFrame(int64_t frame) {
    m_currentFrame = frame;
}

void PsnrPlotArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const PlotScale s = Scale();
    // PlotScale carries no step, so the rounding is asked again for it: 30 to 46 gives step 2 and
    // nine lines.
    const DbRange range = RoundDbRange(s.lowDb, s.highDb);
    // Grid and labels.
    painter.setPen(QColor(225, 225, 225));
    for (double db = range.low; db <= range.high + 1e-9; db += range.step) {
        const int y = YOfDb(s, db);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(s.left, y, s.left + s.width - 1, y);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, y - 8, s.left - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(db, 'f', 0));
    }
    painter.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than its given size, so this frame lies just
    // outside the plot area.
    painter.drawRect(s.left - 1, s.top - 1, s.width + 1, s.height + 1);
    painter.drawText(QRect(0, 0, s.left - 4, kMarginTop), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("dB"));
    const int bottom = s.top + s.height;
    painter.drawText(QRect(s.left - 20, bottom + 2, 40, 16), Qt::AlignCenter, QStringLiteral("1"));
    painter.drawText(QRect(s.left + s.width - 60, bottom + 2, 60, 16), Qt::AlignRight,
                     QString::number(s.frames));
    // Legend.
    int legendX = s.left;
    for (int p = 0; p < 3; ++p) {
        painter.setPen(QPen(kPlaneColours[p], 2));
        painter.drawLine(legendX, kMarginTop / 2, legendX + 16, kMarginTop / 2);
        painter.setPen(Qt::black);
        painter.drawText(legendX + 20, kMarginTop / 2 + 5, QString::fromLatin1(kPlaneNames[p]));
        legendX += 44;
    }
    painter.fillRect(legendX, kMarginTop / 2 - 4, 8, 8, QColor(0, 160, 0));
    painter.drawText(legendX + 12, kMarginTop / 2 + 5, QStringLiteral("identical"));

    // Each plane: per pixel column the range of values of the frames it covers, joined to the
    // next, so a long sequence costs one line a column rather than one a frame.
    const int64_t measured = m_window.MeasuredFrames();
    const int stripTop = kMarginTop;
    for (int p = 0; p < 3; ++p) {
        painter.setPen(QPen(kPlaneColours[p], 1));
        int lastX = -1, lastLow = 0, lastHigh = 0;
        bool havePrevious = false;
        // Columns never decrease with the frame number, so those sharing one are consecutive:
        // 10000 frames over 500 columns make runs of about 20. The inner loop takes at least frame
        // f, so the outer one advances.
        for (int64_t f = 1; f <= measured;) {
            const int x = ::XOfFrame(s, f);
            int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
            int64_t g = f;
            for (; g <= measured && ::XOfFrame(s, g) == x; ++g) {
                const float v = m_window.PointOf(g).psnr[static_cast<size_t>(p)];
                if (std::isnan(v)) continue;
                const int y = YOfDb(s, v);
                low = std::min(low, y);
                high = std::max(high, y);
            }
            f = g;
            if (low > high) {
                havePrevious = false; // an identical plane leaves a gap
                continue;
            }
            // Neighbouring columns are joined at the middle of their ranges; the vertical line
            // then shows the full spread within this one.
            if (havePrevious)
                painter.drawLine(lastX, (lastLow + lastHigh) / 2, x, (low + high) / 2);
            painter.drawLine(x, low, x, high);
            lastX = x;
            lastLow = low;
            lastHigh = high;
            havePrevious = true;
        }
    }
    // Goes frame by frame, so a single identical frame marks its column even where others sharing
    // it differ.
    for (int64_t f = 1; f <= measured; ++f)
        if (m_window.PointOf(f).identical)
            painter.fillRect(::XOfFrame(s, f), stripTop, 1, kIdenticalStrip, QColor(0, 160, 0));
    // The frame on display.
    if (m_currentFrame >= 1 && m_currentFrame <= s.frames) {
        const int x = ::XOfFrame(s, m_currentFrame);
        painter.setPen(QPen(QColor(255, 140, 0), 1));
        painter.drawLine(x, stripTop, x, bottom - 1);
        painter.drawText(QRect(x - 40, bottom + 2, 80, 16), Qt::AlignCenter,
                         QString::number(m_currentFrame));
    }
}

void PsnrPlotArea::mousePressEvent(QMouseEvent* event) {
    // Without a measured pair there is no frame to choose. While measuring, frames not yet reached
    // can be clicked, since the total is already known.
    if (event->button() != Qt::LeftButton || m_window.FrameCount() < 1) return;
    const int64_t frame = FrameAt(event->position().toPoint().x());
    COstrandDoc& doc = m_window.Document();
    // A click is not a command from the menu: a file error here is reported as theirs are.
    RunCommandReportingErrors([&] {
        doc.StopPlayback();
        doc.GoToFrame(static_cast<int32_t>(frame));
    });
    // Read back from the view rather than taken from the click, so the marker shows the frame the
    // view reports, without waiting for the next Tick.
    if (const CMainFrameState* state = doc.GetFrameState()) SetCurrentFrame(state->m_nFrameNumber);
    update();
}
