// Waiting in the event loop, as the user-interface thread does, while a test waits for the
// playback thread, a queued call or a paint.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <functional>
#include <thread>

// Serves the event loop until `done` holds; false after a generous limit.
inline bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QCoreApplication::processEvents();
        // A moment's rest leaves the processor to the thread the test waits for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Counts the paints of a widget: each redraw request, the playback thread's included, paints the
// view once.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++m_nPaints;
        return false;
    }
};
