// Dialog units: the font-relative coordinates that dialog templates are written in.
#pragma once

// The dialog font's average character width and character height, in pixels.
struct DialogBaseUnits {
    int cx = 0;
    int cy = 0;
};

// A position and size; in dialog units in a template, in pixels once mapped.
struct DialogRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

// number * numerator / denominator, rounded to the nearest integer (halves away from zero), in
// 64-bit arithmetic so that no intermediate product overflows. 0 when denominator is 0.
int MulDivRound(int number, int numerator, int denominator);

// The base units of a font whose 52 letters A-Z a-z together are `alphabetWidth` pixels wide and
// whose characters are `charHeight` pixels high. The average width is rounded to the nearest pixel.
DialogBaseUnits BaseUnitsFromMetrics(int alphabetWidth, int charHeight);

// A horizontal dialog unit is a quarter of the average character width, a vertical one an eighth
// of the character height.
int DialogUnitsToPixelsX(int du, DialogBaseUnits base);
int DialogUnitsToPixelsY(int du, DialogBaseUnits base);
DialogRect MapDialogRect(DialogRect du, DialogBaseUnits base);

// The smallest base units, not below `base`, at which a text of textWidth by textHeight pixels
// fits into a control of `du`. Templates are drawn for a narrower font than most Linux desktops
// use; widening the units scales the whole dialog so that no label is cut off.
DialogBaseUnits WidenToFit(DialogBaseUnits base, DialogRect du, int textWidth, int textHeight);
