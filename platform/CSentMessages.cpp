/*
 * Carries one message at a time from a calling thread to the window's thread and its result back.
 * Send fills the slot under m_mutex and writes to the eventfd; the notifier then runs Deliver in
 * the event loop, which calls the handler, and Reply stores the result and wakes the sender.
 * m_turn keeps other senders out until the slot is free again.
 */
#include "platform/CSentMessages.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

CSentMessages::CSentMessages(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        throw std::runtime_error("The window cannot take messages from other threads.");
    m_notifier = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
    m_notifierGuard = m_notifier;
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Deliver(); });
}

CSentMessages::~CSentMessages() {
    {
        std::lock_guard lock(m_mutex);
        m_bClosed = true;
    }
    m_handled.notify_all();
    // A sender woken above is gone once it has given up its turn.
    { std::lock_guard turn(m_turn); }
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_wakeFd);
}

LRESULT CSentMessages::Send(unsigned message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard turn(m_turn);
    std::unique_lock lock(m_mutex);
    if (m_bClosed) return 0;
    m_message = message;
    m_wParam = wParam;
    m_lParam = lParam;
    m_bDone = false;
    m_bPending = true;
    // The lock is let go before the wake-up, so that Deliver can read the slot at once.
    lock.unlock();
    Wake();
    lock.lock();
    m_handled.wait(lock, [this] { return m_bDone || m_bClosed; });
    m_bPending = false;
    return m_bDone ? m_result : 0;
}

void CSentMessages::Wake() {
    const uint64_t one = 1;
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void CSentMessages::Deliver() {
    uint64_t count = 0;
    while (::read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    {
        std::lock_guard lock(m_mutex);
        // m_bPending stays true until the sender has woken, so m_bDone is tested too: an answered
        // message is not handled twice.
        if (!m_bPending || m_bDone) return;
        message = m_message;
        wParam = m_wParam;
        lParam = m_lParam;
    }
    m_bDelivering = true;
    // The handler runs without m_mutex, because Reply, which it may call, locks it.
    const LRESULT result = m_handler(message, wParam, lParam);
    Reply(result);
}

void CSentMessages::Reply(LRESULT result) {
    if (!m_bDelivering) return;
    m_bDelivering = false;
    {
        std::lock_guard lock(m_mutex);
        m_result = result;
        m_bDone = true;
    }
    m_handled.notify_all();
}
