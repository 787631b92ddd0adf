// Reference clips written by FFmpeg for the tests: the same source frames in several layouts.
#pragma once

#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs ffmpeg quietly with `arguments`; true when it succeeds.
inline bool RunFfmpeg(const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -v error -y " + arguments + " </dev/null";
    return std::system(command.c_str()) == 0;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One file FFmpeg writes: raw in `pixFmt`, or Y4M when the path ends in .y4m; `filter`, when
// given, is the filter graph on the way.
struct ClipOutput {
    std::string path, pixFmt, filter;
};

// Each output takes `frames` frames (an option applies to the output after it).
inline std::string OutputArguments(const std::vector<ClipOutput>& outputs, int frames) {
    std::string arguments;
    for (const ClipOutput& o : outputs) {
        arguments += " -frames:v " + std::to_string(frames);
        const bool y4m = o.path.size() > 4 && o.path.substr(o.path.size() - 4) == ".y4m";
        if (!o.filter.empty()) arguments += " -vf " + o.filter;
        arguments += " -pix_fmt " + o.pixFmt +
                     (y4m ? " -strict -1 -f yuv4mpegpipe " : " -f rawvideo ") + o.path;
    }
    return arguments;
}

// `frames` frames of FFmpeg's test picture at w x h, written to every output in one run.
inline bool WriteTestClips(int w, int h, int frames, const std::vector<ClipOutput>& outputs) {
    return RunFfmpeg("-f lavfi -i testsrc=size=" + std::to_string(w) + "x" + std::to_string(h) +
                     ":rate=25" + OutputArguments(outputs, frames));
}

// The raw clip `from` (in `fromFmt`) converted by FFmpeg to every output in one run.
inline bool ConvertClip(const std::string& from, const std::string& fromFmt, int w, int h,
                        const std::vector<ClipOutput>& outputs, int frames = 1000) {
    return RunFfmpeg("-f rawvideo -pix_fmt " + fromFmt + " -s " + std::to_string(w) + "x" +
                     std::to_string(h) + " -i " + from + OutputArguments(outputs, frames));
}
