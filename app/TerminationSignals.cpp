/*
 * Carries a signal from its handler to the event loop through a pipe. The handler writes the
 * signal's number as one byte, the notifier on the read end wakes the loop, and the slot empties
 * the pipe, then calls quit. The pipe is made before the handlers that write to it.
 */
#include "app/TerminationSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept for the code the signal interrupted.
void OnTerminationSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void DrainSignalPipe() {
    std::array<char, 64> bytes;
    // The read end does not block, so an empty pipe gives -1 and ends the loop.
    while (::read(g_signalPipe[0], bytes.data(), bytes.size()) > 0) {
    }
}

} // namespace

bool QuitOnTerminationSignals(QObject* owner, std::function<void()> quit) {
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [quit = std::move(quit)] {
        // Unread bytes would wake the notifier again; signals that arrived together give one quit.
        DrainSignalPipe();
        quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 &&
           ::sigaction(SIGHUP, &action, nullptr) == 0;
}
