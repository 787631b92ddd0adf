// Window and client rectangles of a widget, as the framework's window functions report them.
#pragma once

#include "platform/CWnd.h"

#include <QWidget>

// The outer rectangle in screen coordinates; a top-level window's decorations included.
inline CRect WindowRectOf(const QWidget& widget) {
    const QRect r = widget.isWindow() ? widget.frameGeometry()
                                      : QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    return CRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

inline CRect ClientRectOf(const QWidget& widget) {
    return CRect{0, 0, widget.width(), widget.height()};
}
