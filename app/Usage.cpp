/*
 * Builds the texts for the help and version switches as strings and leaves printing to the caller.
 * UsageText joins the fixed forms, the switch table, the settings path and a key list drawn from
 * the command table, so a command given a key there appears in the help without a change here.
 * AppendColumns lays out both lists.
 */
#include "app/Usage.h"

#include "window/CommandTable.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kForms =
    "Usage: ostrand [switches]\n"
    "       ostrand [switches] <filename>\n"
    "       ostrand [switches] <width> <height> [<framerate>]\n"
    "       ostrand [switches] <width> <height> <framerate> <file1> [<file2>]\n"
    "       ostrand [switches] <file1> [<file2>]\n"
    "       ostrand [switches] <width>x<height> [<framerate>] [<file1> [<file2>]]\n"
    "\n"
    "A raw YUV video viewer. One file name alone opens that file at the stored frame size; a\n"
    "width and a height (and a frame rate) take their place and become the stored ones; a second\n"
    "file is shown beside the first for comparison. Existing files alone open at the stored\n"
    "size; 1920x1080 as one word is a size. A word that is not a number where one belongs is\n"
    "reported, and nothing of that command line is used.\n";

struct SwitchHelp {
    std::string_view name;
    std::string_view meaning;
};

constexpr SwitchHelp kSwitches[] = {
    {"--format=NAME", "pixel layout of the files, by its FFmpeg name (yuv420p, nv12, ...)"},
    {"--colour=NAME", "colour matrix and range the pictures are converted with"},
    {"-h, --help", "print this help and end"},
    {"--version", "print the version and end"},
};

// "&Open...\tCtrl+O" shows as "Open": no mnemonic marker, key hint or trailing dots.
std::string PlainItemText(std::string_view text) {
    // Without a tab, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\t'));
    if (text.ends_with("...")) text.remove_suffix(3);
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // The character after a marker is copied unexamined, so "Save && Close" becomes "Save &
        // Close"; an "&" at the very end stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

void AppendColumns(std::string& out, std::string_view left, std::string_view right, size_t width) {
    out += "  ";
    out += left;
    // "--format=NAME" has 13 characters, so width 16 adds 3 spaces. A left text as long as the
    // column or longer still gets one.
    out.append(left.size() < width ? width - left.size() : 1, ' ');
    out += right;
    out += '\n';
}

} // namespace

std::string UsageText(const std::string& settingsFile) {
    std::string out(kForms);
    out += "\nSwitches:\n";
    for (const SwitchHelp& s : kSwitches)
        AppendColumns(out, s.name, s.meaning, 16);
    out += "  Any other word starting with \"-\" is skipped, with a warning.\n"
           "  Qt takes its own settings from its environment variables only (QT_QPA_PLATFORM,\n"
           "  QT_SCALE_FACTOR, ...), never from the command line.\n";

    out += "\nSettings are kept in " + settingsFile + "\n";

    out += "\nKeys:\n";
    // The first pass finds the longest key text and the second prints. Both need the same
    // condition, or a key that was not measured could break the column.
    size_t width = 0;
    for (const CommandRow& row : GetCommandTable())
        if (row.kind == RowKind::Command && row.key.kind != KeyKind::None)
            width = std::max(width, std::string_view(row.key.text).size());
    for (const CommandRow& row : GetCommandTable())
        if (row.kind == RowKind::Command && row.key.kind != KeyKind::None)
            AppendColumns(out, row.key.text, PlainItemText(row.text), width + 2);
    return out;
}

std::string VersionText() {
    return std::string("ostrand ") + OSTRAND_VERSION + "\n";
}
