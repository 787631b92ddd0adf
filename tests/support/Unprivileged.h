// Runs the test process as an ordinary user for a while. Root may read and write every file
// whatever its permissions, which would hide the failures an ordinary user meets.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

class UnprivilegedScope {
public:
    // The user and group "nobody" on Debian.
    static constexpr uid_t kUser = 65534;
    static constexpr gid_t kGroup = 65534;

    // Switches every thread of the process to the user "nobody" when it runs as root; does
    // nothing otherwise. Root stays the saved user, so the destructor can switch back.
    UnprivilegedScope() {
        if (::geteuid() != 0) return;
        m_groups.resize(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
        if (!m_groups.empty() &&
            ::getgroups(static_cast<int>(m_groups.size()), m_groups.data()) < 0)
            std::abort();
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kGroup, kGroup, 0) != 0 ||
            ::setresuid(kUser, kUser, 0) != 0)
            std::abort();
        m_active = true;
    }
    ~UnprivilegedScope() {
        if (!m_active) return;
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0 ||
            ::setgroups(m_groups.size(), m_groups.data()) != 0)
            std::abort();
    }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

    // True while permissions are checked as for an ordinary user (always, unless root).
    static bool PermissionsApply() { return ::geteuid() != 0; }

private:
    bool m_active = false;
    std::vector<gid_t> m_groups;
};
