// Whether the settings file may be read and written, decided before it is touched. Only a regular
// file of a sane size is, named directly or through links: anything else could block the reader
// (a named pipe), exhaust its memory (a huge sparse file) or have a write replace whatever a link
// points at (a device node).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

// Larger settings files are left unread: ours hold a few hundred bytes.
inline constexpr int64_t kSettingsFileSizeLimit = int64_t{4} << 20;

enum class SettingsFileVerdict {
    usable,     // a regular file, or no file yet where one may be created
    notRegular, // a device, pipe, socket or folder, or a link that leads to no regular file
    tooLarge,   // a regular file beyond kSettingsFileSizeLimit
};

struct SettingsFileCheck {
    SettingsFileVerdict verdict = SettingsFileVerdict::usable;
    // The file a write replaces (a new file is renamed over it, in its own folder): the name
    // itself, or the regular file its links lead to.
    std::string target;
};

using LinkStatFunction = int (*)(const char* path, struct stat* st);

// Follows links from `path` (at most 40) with `linkStat`, the system's lstat unless a test stands
// in for it, then opens a regular target without blocking to confirm it. Errors the caller would
// meet anyway at `path` itself (a folder on the way that is missing or a file) are left to it:
// such a name is `usable` and its read or write fails on its own.
SettingsFileCheck CheckSettingsFile(const std::string& path, LinkStatFunction linkStat = ::lstat);

// The bytes of the settings file `target` as they are now, read without blocking and at most
// kSettingsFileSizeLimit of them: empty when there is no such file, nothing when it cannot be read
// or has grown beyond the limit.
std::optional<std::string> ReadSettingsBytes(const std::string& target);
