// The command-line parse: every argument after the program's name is handed to ParseParam.
#pragma once

#include "platform/Types.h"

class CCommandLineInfo {
public:
    virtual ~CCommandLineInfo() = default;
    // `param` is the argument without its leading "-" when `isFlag` is true; `isLast` is
    // true for the last argument of the whole list.
    virtual void ParseParam(const char* param, BOOL isFlag, BOOL isLast) = 0;
};

// Feeds argv[1] to argv[argc - 1] to `info`.
void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info);
