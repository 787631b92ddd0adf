// The status pane that shows the measures of the pair on display.
#pragma once

#include <cstddef>

class CVidSeq;

// The widest text the pane is laid out for.
inline constexpr const char kPsnrPaneTemplate[] = "PSNR identical / identical / 999.99 dB (999.99)";

// The pane's text for the frames on display into `out` (`size` bytes), allocating nothing:
// "PSNR 41.23 / 44.02 / 44.80 dB (42.01)", "identical", or empty with one picture. While playing
// it is what the playback thread measured with the frame; stopped, the pair is measured here.
size_t FormatPsnrPane(CVidSeq& seq, char* out, size_t size);
