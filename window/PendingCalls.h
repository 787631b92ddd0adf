// Calls from the window into work that is built separately. Each does the framework's default
// until that work is in; then it becomes a plain call of the member named.
#pragma once

#include "platform/CDropFiles.h"

class CMainFrame;

// Becomes frame.OnDropFiles(drop), the drop rule that opens dual sequences.
void CallOnDropFiles(CMainFrame& frame, const CDropFiles& drop);
