/*
 * Builds the About box from fixed text. A static template describes the labels and the OK button,
 * and the constructor hands it to CDialog; the class has no fields or data exchange of its own.
 */
#include "dialogs/CAboutDlg.h"

namespace {

// The version number, command forms and shortcuts are plain literals here, tied to no constant or
// parser, so a change to them elsewhere has to be repeated by hand.
const DialogTemplate& AboutTemplate() {
    // The controls are not listed top to bottom: the last label, at y 90, continues the ways to
    // open sequences begun at y 57. The lowest block, the shortcuts, ends at 243 + 73 = 316 of the
    // 337 units of height.
    static const DialogTemplate dialog{
        .id = IDD_ABOUTBOX,
        .caption = "About ostrand",
        .cx = 249,
        .cy = 337,
        .controls = {
            LText("ostrand Version 2.6.1", {9, 10, 119, 8}),
            DefPushButton(IDOK, "OK", {207, 7, 32, 14}),
            LText("A viewer for raw YUV video", {9, 41, 123, 8}),
            LTextNoWordWrap("There are different ways to open sequences:\n\n"
                            "  - Use the File menu to open sequences.\n"
                            "  - Drag file onto the executable or its shortcut.",
                            {9, 57, 208, 35}),
            LTextNoWordWrap("Command prompt options:\n\n"
                            "  ostrand\n"
                            "    Launch empty viewer.\n\n"
                            "  ostrand <width> <height> [<framerate>]\n"
                            "    Launch empty viewer using specified parameters.",
                            {9, 120, 198, 61}),
            LText("  ostrand <filename>\n"
                  "    Open one file.\n\n"
                  "  ostrand <width> <height> <framerate> <file1> [<file2>]\n"
                  "    Open one or two files with specified parameters.\n"
                  "    Note that width, height and framerate must be specified.",
                  {9, 183, 196, 54}),
            LText("Keyboard shortcuts:\n"
                  "  Space: Play\n"
                  "  Period: Stop\n"
                  "  Left Arrow: Step Back\n"
                  "  Right Arrow: Step Forward\n"
                  "  g: Goto Frame\n"
                  "  z: Zoom toggle\n"
                  " Ctrl-o: Open File\n"
                  "  q: Quit",
                  {15, 243, 177, 73}),
            LText("Copyright (C) the ostrand developers", {9, 24, 173, 12}),
            LTextNoWordWrap("  - Drag files into an already-open viewer window. Dragging\n"
                            "      works in dual-display mode, too.\n"
                            "  - Launch viewer at a command prompt.",
                            {9, 90, 208, 30}),
        }};
    // Being static, the template outlives this call; a reference to a plain local would dangle
    // before CDialog could read it.
    return dialog;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* pParent) : CDialog(AboutTemplate(), pParent) {}
