// The framework's net under every command: errors that escape a command are reported, and the
// command is abandoned.
#pragma once

#include <functional>

// Runs `command`. A CFileException, a lack of memory or another error that escapes it is reported
// in a message box in plain words (naming the file for a file error); returns false then.
bool RunCommandReportingErrors(const std::function<void()>& command);
