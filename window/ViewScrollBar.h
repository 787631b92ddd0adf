// One of the view's scroll bars, kept in the Win32 model: a range from 0 to a maximum, a page,
// and positions from 0 to maximum - page + 1. This is the one place where that model meets
// QScrollBar: the Qt bar runs from 0 to the largest position, its page step is the page and its
// line step 1. Every action on the bar reaches the view as a scroll code and a position; the
// bar's own move is then undone, since the view sets the position it decides on.
#pragma once

#include "window/ScrollArithmetic.h"

#include <Qt>

#include <functional>

class QScrollBar;
class QWidget;

// The scroll code of a QAbstractSlider action (SliderSingleStepAdd and so on), or -1 for none.
int ScrollCodeOfSliderAction(int action);

class CViewScrollBar {
public:
    using ScrollHandler = std::function<void(int code, int position)>;

    // A hidden bar, child of `parent`, reporting its actions to `onScroll`.
    CViewScrollBar(Qt::Orientation orientation, QWidget* parent, ScrollHandler onScroll);
    CViewScrollBar(const CViewScrollBar&) = delete;
    CViewScrollBar& operator=(const CViewScrollBar&) = delete;

    QScrollBar* Bar() const { return m_bar; }

    // Range (minimum 0) and page together. The position moves down to the new largest position
    // where it lies beyond it.
    void SetScrollInfo(ScrollRange range);
    ScrollRange GetScrollInfo() const { return m_range; }
    int GetScrollPos() const;
    // Clamped into 0 to the largest position, as the platform does.
    void SetScrollPos(int position);
    // The largest position: maximum - page + 1.
    int GetScrollLimit() const { return LargestScrollPosition(m_range); }

    // Whether the bar takes room beside the view's client area; the view lays it out.
    bool IsShown() const { return m_shown; }
    void SetShown(bool shown);
    // Width of a vertical bar, height of a horizontal one.
    int Thickness() const;

private:
    void Report(int code, int position);

    QScrollBar* m_bar; // owned by its parent widget
    ScrollHandler m_onScroll;
    ScrollRange m_range;
    bool m_shown = false;
    bool m_bSettingUp = false; // the bar changes because this class changes it
};
