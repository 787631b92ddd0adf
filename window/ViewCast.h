// The viewer pane behind the framework's view pointer, for code that must not see the widget.
#pragma once

class COstrandView;
class CView;

COstrandView* AsOstrandView(CView* view);
