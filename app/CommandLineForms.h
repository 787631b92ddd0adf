// What a command line asks of start-up: the frame size, the rate and the files to open. The
// described forms with proper numbers mean what they always did; beside them, the forms users
// type by mistake are either understood or reported, never silently taken as zeros:
//   - a first word that is not a number and names an existing file: every positional word is a
//     file name (one or two files, at the stored size and rate);
//   - `1920x1080` in the width's place is that size, then an optional rate and up to two files;
//   - any other word that is not a number where a number belongs, and a frame rate above 500 (the
//     largest the viewer plays and keeps), is an error that names the word and the form expected,
//     and nothing of that command line is used or stored.
#pragma once

#include "app/OstrandCommandLineInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct StartupCommand {
    bool hasSize = false; // else the stored size
    int32_t width = 0, height = 0;
    bool hasRate = false; // else the stored rate
    double rate = 0.0;
    // Opened in order: the primary, then the dual file. An empty name is opened (and refused)
    // as the described one-word form followed by a switch asks.
    std::vector<std::string> files;
    // Set when the command line is refused: one line naming the word and the expected form.
    std::string error;
};

// `fileExists` tells whether a name names an existing file.
StartupCommand ResolveCommandLine(const COstrandCommandLineInfo& info,
                                  const std::function<bool(const std::string&)>& fileExists);

// A size word such as 1920x1080: digits, 'x', digits, nothing else. False for anything else.
bool ParseSizeWord(const std::string& word, int32_t& width, int32_t& height);
