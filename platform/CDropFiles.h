// Files dropped onto a window from the desktop.
#pragma once

#include "platform/CWnd.h"

#include <string>
#include <vector>

struct CDropFiles {
    CPoint point;                   // the drop point in the window's client coordinates
    BOOL bInClient = TRUE;          // whether the point lies inside the client area
    std::vector<std::string> files; // full paths, in the order the desktop lists them
};
