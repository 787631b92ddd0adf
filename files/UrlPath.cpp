/*
 * Turns the text of a URI list into local file names. LocalFilesOfUriList cuts the list into
 * lines, drops those that are not local file URLs, and passes each remaining path to
 * DecodeUrlPath, which works byte by byte.
 */
#include "files/UrlPath.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string DecodeUrlPath(std::string_view encodedPath) {
    std::string bytes;
    bytes.reserve(encodedPath.size());
    for (size_t i = 0; i < encodedPath.size(); ++i) {
        const char c = encodedPath[i];
        // Both digits must lie inside the text: a closing "%41" is decoded to "A", a closing "%4"
        // is copied as it stands.
        if (c == '%' && i + 2 < encodedPath.size()) {
            const int high = HexValue(encodedPath[i + 1]), low = HexValue(encodedPath[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                // With the loop's own step this passes both digits, so output is not decoded
                // twice: "%2541" gives "%41".
                i += 2;
                continue;
            }
        }
        bytes.push_back(c);
    }
    return bytes;
}

std::vector<std::string> LocalFilesOfUriList(std::string_view uriList) {
    std::vector<std::string> files;
    while (!uriList.empty()) {
        const size_t end = uriList.find('\n');
        std::string_view line = uriList.substr(0, end);
        // A last line without a newline empties the list, which ends the loop.
        uriList = end == std::string_view::npos ? std::string_view() : uriList.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || !line.starts_with("file:")) continue;
        line.remove_prefix(5);
        if (line.starts_with("//")) {
            line.remove_prefix(2);
            const size_t slash = line.find('/');
            if (slash == std::string_view::npos) continue;
            const std::string_view host = line.substr(0, slash);
            if (!host.empty() && host != "localhost") continue;
            // The slash itself stays, as the start of the absolute path.
            line.remove_prefix(slash);
        }
        if (!line.starts_with('/')) continue;
        files.push_back(DecodeUrlPath(line));
    }
    return files;
}
