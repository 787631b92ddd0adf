// Messages sent to a window from other threads, each sender waiting until the window's thread has
// handled its message. One slot serves every message and senders take turns, so a send allocates
// nothing: the playback thread sends one for every frame.
#pragma once

#include "platform/Window.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <mutex>

class QSocketNotifier;

class CSentMessages : public QObject {
public:
    using Handler = std::function<LRESULT(unsigned message, WPARAM wParam, LPARAM lParam)>;

    // Created on the window's thread, where `handler` then runs.
    explicit CSentMessages(Handler handler, QObject* parent = nullptr);
    // Releases a sender still waiting, with 0. No other thread may start a send once destruction
    // has begun.
    ~CSentMessages() override;

    // From any thread but the window's: hands the message over and waits for its result. 0 when
    // the window goes before handling it.
    LRESULT Send(unsigned message, WPARAM wParam, LPARAM lParam);
    // From the handler, on the window's thread: the sender of the message being handled goes on
    // with `result` now, as though the handler had returned, while the handler finishes what no
    // longer needs the sender held (the handler's own return value is then ignored). Nothing
    // happens outside a delivery, or once the sender has been answered.
    void Reply(LRESULT result);

private:
    void Deliver();
    void Wake();

    Handler m_handler;
    int m_wakeFd = -1; // an eventfd the window's event loop watches
    QSocketNotifier* m_notifier = nullptr;
    // Qt guards the notifier while it delivers, with a reference count it creates when the first
    // guard appears and frees when the last goes; this one stays, so no delivery allocates it.
    QPointer<QSocketNotifier> m_notifierGuard;

    std::mutex m_turn; // held by the one sender whose message is in the slot
    std::mutex m_mutex;
    std::condition_variable m_handled;
    bool m_bPending = false; // a message waits in the slot
    bool m_bDone = false;    // its result is there
    bool m_bClosed = false;
    bool m_bDelivering = false; // the window's thread is in the handler (only it looks)
    unsigned m_message = 0;
    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;
    LRESULT m_result = 0;
};
