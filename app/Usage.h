// What `ostrand --help` and `ostrand --version` print.
#pragma once

#include <string>

// The usage: the command-line forms, every switch, where the settings are kept
// (`settingsFile`), and the keys of the command table.
std::string UsageText(const std::string& settingsFile);
// "ostrand <version>" and a new line.
std::string VersionText();
