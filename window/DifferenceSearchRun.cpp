/*
 * Runs the search for the next or previous differing frame on a worker thread, while the calling
 * thread stays in a nested event loop that keeps windows painting and timers firing. The worker
 * reports through atomics: a timer turns its progress into message text, and Escape sets the flag
 * its cancel callback reads. The result is a plain struct, written by the worker and read only
 * after the join.
 */
#include "window/DifferenceSearchRun.h"

#include "compare/PairFiles.h"
#include "window/MainFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <atomic>
#include <thread>
#include <utility>

std::string SearchProgressText(int64_t frame, int64_t total) {
    return "Searching: frame " + std::to_string(frame) + " of " + std::to_string(total);
}

std::string NoDifferenceText(SearchDirection direction, int64_t current) {
    return std::string("No difference ") +
           (direction == SearchDirection::Next ? "after" : "before") + " frame " +
           std::to_string(current) + ".";
}

namespace {

// Read on the worker without a lock, so set it only while no search is running.
std::function<void(int64_t, int64_t)> g_blockHook;

// While the search runs: Escape cancels it, and every other input to the program's windows waits
// (is dropped), so that no command, drop or close touches the sequence meanwhile.
class SearchInputGuard : public QObject {
public:
    explicit SearchInputGuard(std::atomic<bool>& cancel) : m_cancel(cancel) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SearchInputGuard() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    // Installed on the application object, it sees events before their receivers do. True swallows
    // an event; the default lets paint and timer events through, which the repainting and the
    // progress text depend on.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) m_cancel.store(true);
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }

private:
    std::atomic<bool>& m_cancel;
};

} // namespace

void SetDifferenceSearchBlockHookForTesting(std::function<void(int64_t, int64_t)> hook) {
    g_blockHook = std::move(hook);
}

DifferenceSearchResult RunDifferenceSearch(const PairSource& pair, int64_t current,
                                           SearchDirection direction, CMainFrame* frame) {
    std::atomic<bool> cancel{false}, done{false};
    std::atomic<int64_t> reached{0}, total{0};
    SearchInputGuard guard(cancel);
    // An Escape already waiting is seen before the search starts.
    QCoreApplication::processEvents();

    DifferenceSearchResult result;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            // Opened inside the try, so a PairFileError from opening is reported in the result
            // just as one from searching is.
            PairFiles files(pair);
            SearchCallbacks callbacks;
            callbacks.cancelled = [&] { return cancel.load(); };
            callbacks.progress = [&](int64_t frameReached, int64_t frames) {
                reached.store(frameReached);
                total.store(frames);
                if (g_blockHook) g_blockHook(frameReached, frames);
            };
            result.outcome = FindDifference(files, current, direction, callbacks);
        } catch (const PairFileError& e) {
            result.error = e.what();
        }
        done.store(true);
        // The loop may not run yet: the queued quit then ends it as soon as it does.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });

    QElapsedTimer clock;
    clock.start();
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
        // A total of 0 means that no progress has arrived yet. Ticks at about 100 to 400 ms fall
        // within the quiet time and show nothing.
        if (!frame || clock.elapsed() < kSearchQuietMilliseconds || total.load() == 0) return;
        frame->SetMessageText(SearchProgressText(reached.load(), total.load()));
    });
    progress.start(100);
    if (!done.load()) loop.exec();
    // Needed even when the loop was skipped: the worker uses this function's locals, including the
    // loop it posts quit to, until it ends.
    worker.join();
    return result;
}
