// The lock that makes a save of the settings one read-modify-write: held on the folder that holds
// the settings file, by every viewer, from reading what the file holds now to renaming the new
// file over it. A lock on the file itself would not do: every save puts a new file in its place.
#pragma once

#include <string>

class SettingsLock {
public:
    // Waits for the lock on `folder`. When the folder cannot be opened (missing, unreadable), no
    // lock is held and the save goes on as it would alone.
    explicit SettingsLock(const std::string& folder);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

private:
    int m_fd = -1;
};
