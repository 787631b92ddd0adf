// Window rectangles and the few window operations the document asks of a window, free of the
// window toolkit so that document code can call them.
#pragma once

#include "platform/Types.h"

#include <cstdint>

struct CRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const CRect&) const = default;
};

struct CPoint {
    int32_t x = 0, y = 0;
    bool operator==(const CPoint&) const = default;
};

struct CSize {
    int32_t cx = 0, cy = 0;
    bool operator==(const CSize&) const = default;
};

// The size and position a window is created with, which PreCreateWindow may change.
struct CREATESTRUCT {
    int32_t x = 0, y = 0;   // ignored while usePlatformPosition is set
    int32_t cx = 0, cy = 0; // outer size; 0 leaves the platform's default
    bool usePlatformPosition = true;
};

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

class CWnd {
public:
    virtual ~CWnd() = default;
    // The window's outer rectangle, its border and (for a top-level window) its decorations
    // included, in screen coordinates.
    virtual void GetWindowRect(CRect* rect) const = 0;
    // The client area, from (0, 0).
    virtual void GetClientRect(CRect* rect) const = 0;
    virtual BOOL IsWindowVisible() const = 0;
};
