// A window that accepts the viewer's two messages, sent from any thread; the sender waits.
#pragma once

#include <cstdint>

inline constexpr unsigned WM_USER = 0x0400;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

class CMessageTarget {
public:
    virtual ~CMessageTarget() = default;
    // Handles the message on the window's own thread and returns its result. Called from another
    // thread, it blocks until that thread has handled it.
    virtual LRESULT SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
};
using HWND = CMessageTarget*;

// Returns at once with 0 when there is no window.
inline LRESULT SendMessage(HWND window, unsigned message, WPARAM wParam, LPARAM lParam) {
    return window ? window->SendMessage(message, wParam, lParam) : 0;
}
