// Identifiers of the dialogs and of the controls they exchange data with.
#pragma once

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_FRAMERATE = 132;
inline constexpr int IDD_DELTASCALE = 133;
inline constexpr int IDD_GOTO = 134;
inline constexpr int IDD_CUSTOMSIZE = 135;

inline constexpr int IDC_FRAMERATE = 1005;
inline constexpr int IDC_DELTASCALE = 1013;
inline constexpr int IDC_GOTOFRAME = 1014;
inline constexpr int IDC_CUSTOM_HEIGHT = 1015;
inline constexpr int IDC_CUSTOM_WIDTH = 1016;
