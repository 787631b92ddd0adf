#include "platform/EventPump.h"

#include "platform/AfxMessageBox.h"
#include "platform/CWnd.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// The user-interface thread's nested waits and what waits for their end.
thread_local int t_waitDepth = 0;
thread_local std::vector<std::function<void()>> t_afterWaits;

// Hands what was held back to the event loop once the outermost wait ends.
class WaitScope {
public:
    WaitScope() { ++t_waitDepth; }
    ~WaitScope() {
        if (--t_waitDepth > 0) return;
        std::vector<std::function<void()>> actions;
        actions.swap(t_afterWaits);
        for (auto& action : actions)
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, std::move(action), Qt::QueuedConnection);
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
};

} // namespace

bool InsideEventWait() {
    return t_waitDepth > 0;
}

void RunOutsideEventWaits(std::function<void()> action) {
    if (!InsideEventWait()) {
        action();
        return;
    }
    t_afterWaits.push_back(std::move(action));
}

void DispatchEventsUntil(const std::function<bool()>& done) {
    const WaitScope scope;
    // Without an event dispatcher nothing can arrive to be dispatched: look again now and then.
    const bool canDispatch =
        QCoreApplication::instance() && QAbstractEventDispatcher::instance() != nullptr;
    while (!done()) {
        if (canDispatch)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::function<void()> MakeEventPumpWaker() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return [] {};
    // wakeUp is the one dispatcher call that is safe from any thread; an early wake-up is kept
    // until the next wait, so it is never lost between the check and the wait.
    return [dispatcher] { dispatcher->wakeUp(); };
}

void AfxMessageBoxWhenIdle(const std::string& text, unsigned type, CWnd* owner) {
    QObject* context = owner ? dynamic_cast<QObject*>(owner) : nullptr;
    if (!context) context = QCoreApplication::instance();
    if (!context) {
        AfxMessageBox(text, type);
        return;
    }
    QTimer::singleShot(0, context, [text, type] { AfxMessageBox(text, type); });
}
