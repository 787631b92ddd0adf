// Calls from the application into work that is built separately. Until it is in, each does
// nothing.
#pragma once

// Becomes: CAboutDlg aboutDlg; aboutDlg.DoModal();
void RunAboutDialog();
