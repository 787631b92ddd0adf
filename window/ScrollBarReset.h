// The view's scroll bars as the document resets them, for code that must not see the widget.
#pragma once

class CVidSeq;

// Clears m_bHScroll and m_bVScroll and hides both of the view's bars, without the guard: where
// the picture still does not fit, the size notification that hiding causes shows a bar again,
// at position 0.
void HideViewScrollBars(CVidSeq& seq);
