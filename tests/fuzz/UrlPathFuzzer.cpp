// Random bytes as dropped URLs and as file names. Decoding a path never grows it; any bytes,
// percent-encoded, decode back to exactly those bytes (a Latin-1 name included); and a
// text/uri-list made of such names, comments and other URLs, gives back exactly its local names.
#include "FuzzCheck.h"

#include "files/UrlPath.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '-' || c == '_' || c == '~';
}

// As a file manager writes a name into a URL; `lower` picks the case of the hexadecimal digits.
std::string Encoded(std::string_view bytes, bool lower) {
    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The input as it came: whatever it holds is decoded without growing, and read as a list.
    FUZZ_CHECK(DecodeUrlPath(input).size() <= input.size());
    for (const std::string& file : LocalFilesOfUriList(input))
        FUZZ_CHECK(!file.empty() && file.front() == '/');

    // The input as names, split at each zero byte: each encoded, then decoded, is itself.
    std::vector<std::string> names;
    for (size_t from = 0; from <= input.size();) {
        const size_t end = std::min(input.find('\0', from), input.size());
        names.push_back("/" + std::string(input.substr(from, end - from)));
        from = end + 1;
    }
    std::string list = "# dropped\r\n";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string url = Encoded(names[i], i % 2 == 0);
        FUZZ_CHECK(DecodeUrlPath(url) == names[i]);
        // Every form a local file takes in a drop, between lines that name no local file.
        // ("file:" alone before "//" would name a host.)
        const char* forms[] = {"file://", "file://localhost", "file:"};
        const char* form = i % 3 == 2 && names[i].starts_with("//") ? forms[0] : forms[i % 3];
        list += std::string(form) + url + (i % 2 ? "\n" : "\r\n");
        list += i % 2 ? "http://example.com/x.yuv\n" : "file://elsewhere/x.yuv\r\n";
    }
    FUZZ_CHECK(LocalFilesOfUriList(list) == names);
    return 0;
}
