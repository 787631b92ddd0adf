/*
 * Answers document changes with a full repaint, ignoring sender and hint.
 */
#include "platform/CView.h"

void CView::OnUpdate(CView*, LPARAM) {
    Invalidate(TRUE);
}
