// "PSNR Plot": a window that draws the PSNR of Y, U and V of every frame of the pair on display,
// measured on a thread of its own with its progress shown (Cancel stops it), frames where the two
// are identical marked in a strip of their own. A click moves the viewer to that frame (playback
// stopped first); a marker follows the frame on display. Drawn with QPainter: see the README.
#pragma once

#include "compare/PairFiles.h"
#include "window/PsnrPlotArithmetic.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class COstrandDoc;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class PsnrPlotArea;

class PsnrPlotWindow : public QWidget {
    Q_OBJECT
public:
    // A window of its own over `parent` (the main frame), which deletes it.
    PsnrPlotWindow(COstrandDoc& doc, QWidget* parent);
    ~PsnrPlotWindow() override;

    // Measures the pair on display afresh, unless that very pair is measured or being measured.
    void Start();
    void Cancel(); // stops the measuring and waits for its thread

    struct Point {
        std::array<float, 3> psnr{}; // NaN where that plane is identical
        bool identical = false;      // the two frames are equal
    };
    bool Computing() const;
    int64_t FrameCount() const { return m_total; }
    int64_t MeasuredFrames() const { return m_measured.load(std::memory_order_acquire); }
    const Point& PointOf(int64_t frame) const { return m_points[static_cast<size_t>(frame - 1)]; }
    const std::string& Error() const { return m_error; }
    // The line under the plot: the progress, the frames measured, or what went wrong.
    QString StatusText() const;
    PsnrPlotArea* Area() const { return m_area; }
    COstrandDoc& Document() const { return m_doc; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Measure(const PairSource& pair);
    void Tick(); // progress, the marker and the end of the measuring

    COstrandDoc& m_doc;
    PsnrPlotArea* m_area = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QTimer* m_timer = nullptr;

    PairSource m_pair;
    bool m_bCancelled = false;
    int64_t m_total = 0;
    std::vector<Point> m_points; // sized before the thread starts; its first m_measured are set
    std::atomic<int64_t> m_measured{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{true};
    std::string m_error; // written by the thread before m_done
    std::thread m_worker;
};

// The plot itself.
class PsnrPlotArea : public QWidget {
    Q_OBJECT
public:
    explicit PsnrPlotArea(PsnrPlotWindow& window);
    // Where frame `frame` lies across, in this widget's coordinates, and the frame a click at x
    // chooses.
    int XOfFrame(int64_t frame) const;
    int64_t FrameAt(int x) const;
    void SetCurrentFrame(int64_t frame);
    int64_t CurrentFrame() const { return m_currentFrame; }
    // The area the values are drawn in, the frames across and the values from bottom to top.
    PlotScale Scale() const;
    // The strip above it where identical frames are marked.
    QRect IdenticalStrip() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PsnrPlotWindow& m_window;
    int64_t m_currentFrame = 0;
};
