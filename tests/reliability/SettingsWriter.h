// The settings the writer child process stores, shared with the test that kills it.
#pragma once

#include <string>
#include <vector>

struct SettingsEntry {
    std::string section, name;
};

// Every entry the writer stores, in the order it writes them: the program's own values and a
// full recent-file list of long paths, so that a write is several kilobytes.
inline std::vector<SettingsEntry> WrittenEntries() {
    std::vector<SettingsEntry> entries;
    for (const char* name : {"width", "height", "framerate", "deltascale", "enable444"})
        entries.push_back({"ostrand application", name});
    for (int i = 1; i <= 10; ++i)
        entries.push_back({"Recent File List", "File" + std::to_string(i)});
    return entries;
}

// The value of entry `index` in the complete set `set` (0 or 1). The two sets differ in every
// entry, so each stored value tells which set it belongs to.
inline std::string WrittenValue(int set, size_t index) {
    const std::string mark = set == 0 ? "a" : "b";
    switch (index) {
    case 0:
        return set == 0 ? "352" : "1920";
    case 1:
        return set == 0 ? "288" : "1080";
    case 2:
        return set == 0 ? "25.000000" : "59.940000";
    case 3:
        return set == 0 ? "1" : "16";
    case 4:
        return set == 0 ? "0" : "1";
    default:
        return "/videos/" + std::string(200, mark[0]) + "/clip " + std::to_string(index) + " " +
               mark + ".yuv";
    }
}
