#include "platform/EventPump.h"

#include "platform/AfxMessageBox.h"
#include "platform/CWnd.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <thread>

void DispatchEventsUntil(const std::function<bool()>& done) {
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
