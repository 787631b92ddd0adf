#include "platform/CCommandLineInfo.h"

void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Only "-" starts a switch: on this platform a leading "/" begins an absolute path.
        const BOOL isFlag = arg[0] == '-' ? TRUE : FALSE;
        info.ParseParam(isFlag ? arg + 1 : arg, isFlag, i == argc - 1 ? TRUE : FALSE);
    }
}
