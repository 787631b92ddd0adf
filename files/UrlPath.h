// The file name a file: URL stands for. Names on Linux are bytes and need not be valid UTF-8 (a
// Latin-1 "café.yuv"); a URL carries such bytes percent-encoded, and only decoding them to bytes,
// not to text, gives the name back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// `encodedPath` with every %XX turned into the byte 0xXX; a "%" not followed by two hexadecimal
// digits stays as it is.
std::string DecodeUrlPath(std::string_view encodedPath);

// The local files a text/uri-list names (file:///path or file://localhost/path, one a line, "#"
// lines being comments), as the bytes of their names, in order; other URLs are left out.
std::vector<std::string> LocalFilesOfUriList(std::string_view uriList);
