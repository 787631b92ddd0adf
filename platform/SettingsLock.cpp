/*
 * Opens the folder and takes an exclusive flock on that descriptor, waiting again after a signal;
 * if either step fails, m_fd is -1 and nothing is held.
 */
#include "platform/SettingsLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SettingsLock::SettingsLock(const std::string& folder) {
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return;
    int result;
    do
        result = ::flock(m_fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

SettingsLock::~SettingsLock() {
    if (m_fd >= 0) ::close(m_fd); // closing lets the lock go
}
