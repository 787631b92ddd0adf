// A disk whose reads can be held: installed as the file layer's read hook, it makes every read
// of a chosen file at or beyond a chosen offset wait until the test lets it go, and counts the
// bytes asked of each file. Waits are on events, never on time.
#pragma once

#include "platform/CFile.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class HeldReads : public CFileReadHook {
public:
    HeldReads() { CFile::SetReadHook(this); }
    ~HeldReads() override {
        Release();
        CFile::SetReadHook(nullptr);
    }
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    // Reads of the file at `path` from `offset` on wait from now on.
    void Hold(const std::string& path, uint64_t offset) {
        std::lock_guard lock(m_lock);
        m_path = path;
        m_from = offset;
        m_released = false;
    }
    void Release() {
        {
            std::lock_guard lock(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }
    // Whether a read is waiting now.
    bool Waiting() const {
        std::lock_guard lock(m_lock);
        return m_waiting > 0;
    }
    // Blocks the calling thread, serving nothing, until a read waits: for a thread that must not
    // run its event loop meanwhile.
    void WaitUntilWaiting() {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_waiting > 0; });
    }
    // The bytes asked of the file at `path` since it was chosen with Count.
    uint64_t BytesAsked() const {
        std::lock_guard lock(m_lock);
        return m_asked;
    }
    void Count(const std::string& path) {
        std::lock_guard lock(m_lock);
        m_counted = path;
        m_asked = 0;
    }

    void BeforeRead(const CFile& file, uint64_t offset, uint32_t count) override {
        std::unique_lock lock(m_lock);
        if (file.GetFilePath() == m_counted) m_asked += count;
        if (m_released || file.GetFilePath() != m_path || offset < m_from) return;
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        --m_waiting;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_path, m_counted;
    uint64_t m_from = 0, m_asked = 0;
    bool m_released = true;
    int m_waiting = 0;
};
