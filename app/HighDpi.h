// The picture is shown pixel for pixel on every screen: one pixel of the frame is one pixel of the
// screen in 1:1 mode, never a blurred or doubled one. Qt's scaling of whole windows is therefore
// turned off; the texts follow the screen instead, through the font size.
#pragma once

// Before the QApplication exists: turns Qt's window scaling off and returns the factor the user
// asked for with QT_SCALE_FACTOR (1 when none or when it is not a usable number).
double TurnOffWindowScaling();

// Once the QApplication exists: makes the application's font `factor` times as large, so menus,
// status bar and dialogs keep the size the scale factor asked for.
void ScaleApplicationFont(double factor);
