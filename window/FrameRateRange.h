// The desired frame rates the viewer accepts: 0 (every frame as soon as it is ready) to 500
// frames a second, both included. The frame-rate dialog accepts exactly the rates that a stored
// rate is taken back in at start-up, so a rate the user chose is never dropped at the next run.
#pragma once

#include <string>

inline constexpr double kSmallestFrameRate = 0.0;
inline constexpr double kLargestFrameRate = 500.0;
inline constexpr double kDefaultFrameRate = 30.0;

// The rate a stored "framerate" text gives: its number read as sscanf reads "%lf" (12abc reads
// as 12), or 30 when the text holds no number or one outside the accepted range.
double StoredFrameRate(const std::string& text);
