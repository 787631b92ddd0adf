// The texts and width templates of the status panes that change as the viewer goes: the frame
// number's pane and the sequence length and format pane. Plain text arithmetic; the main frame
// measures and shows the results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The width template of the frame pane for a shown number of `shownLength` characters: "9999",
// the pane's initial text, up to four, and as many nines as the number has beyond that, so the
// pane grows to hold every digit (frame 12345 shows as 12345, not 1234).
std::string FramePaneTemplate(size_t shownLength);

// What the length and format pane says: the whole frames of the sequence, then the frame size,
// the layout and the desired rate the bytes are cut and played by,
// "of 300  1920x1080 yuv420p 25 fps". `frames` is negative while no sequence is open: only the
// format is shown then.
std::string LengthPaneText(int64_t frames, const std::string& format, double framesPerSecond);
