#include "platform/SettingsFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxLinks = 40; // as the system's own path resolution

SettingsFileCheck Refused(SettingsFileVerdict verdict) {
    return {verdict, {}};
}

std::string LinkTarget(const std::string& link) {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

// A relative link target is relative to the folder that holds the link.
std::string ResolveAgainst(const std::string& link, const std::string& target) {
    if (target.starts_with('/')) return target;
    const size_t slash = link.find_last_of('/');
    return slash == std::string::npos ? target : link.substr(0, slash + 1) + target;
}

// The regular file as it is opened: a pipe put in its place since it was looked at cannot block,
// and what is then read is a regular file too. (Another viewer may have put a new file in its
// place meanwhile: the settings are replaced by a rename with every save.)
SettingsFileVerdict ConfirmOpened(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ELOOP ? SettingsFileVerdict::notRegular
                              : SettingsFileVerdict::usable; // unreadable: the read says so
    struct stat opened {};
    SettingsFileVerdict verdict = SettingsFileVerdict::usable;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        verdict = SettingsFileVerdict::notRegular;
    else if (opened.st_size > kSettingsFileSizeLimit)
        verdict = SettingsFileVerdict::tooLarge;
    ::close(fd);
    return verdict;
}

} // namespace

SettingsFileCheck CheckSettingsFile(const std::string& path, LinkStatFunction linkStat) {
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (linkStat(current.c_str(), &st) != 0) {
            // The name itself missing is a first run; a link leading nowhere is not written
            // through, or the write would create a file wherever it points.
            if (links == 0) return {SettingsFileVerdict::usable, current};
            return Refused(SettingsFileVerdict::notRegular);
        }
        if (S_ISLNK(st.st_mode)) {
            const std::string target = LinkTarget(current);
            if (target.empty()) return Refused(SettingsFileVerdict::notRegular);
            current = ResolveAgainst(current, target);
            continue;
        }
        if (!S_ISREG(st.st_mode)) return Refused(SettingsFileVerdict::notRegular);
        if (st.st_size > kSettingsFileSizeLimit) return Refused(SettingsFileVerdict::tooLarge);
        const SettingsFileVerdict opened = ConfirmOpened(current);
        if (opened != SettingsFileVerdict::usable) return Refused(opened);
        return {SettingsFileVerdict::usable, current};
    }
    return Refused(SettingsFileVerdict::notRegular); // a loop of links
}

std::optional<std::string> ReadSettingsBytes(const std::string& target) {
    const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string bytes;
    struct stat st {};
    bool complete = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[16384];
    while (complete) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
        complete = static_cast<int64_t>(bytes.size()) <= kSettingsFileSizeLimit;
    }
    ::close(fd);
    return complete ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}
