// The viewer's fixed texts outside the command table.
#pragma once

// The application's name: the caption until a file is open, the settings' profile name.
inline constexpr const char kAppTitle[] = "ostrand";
// The settings key, which is also the section of every value of the viewer's own.
inline constexpr const char kRegistryKey[] = "ostrand application";
// The message pane's text while no prompt is shown.
inline constexpr const char kIdleMessage[] = "Ready";

// Initial texts of the status-bar panes; the two values are width templates.
inline constexpr const char kIndicatorFrameLabel[] = "Frame:";
inline constexpr const char kIndicatorFrame[] = "9999";
inline constexpr const char kIndicatorFpsLabel[] = "fps:";
inline constexpr const char kIndicatorFps[] = "00000.00";
