// An opt-in report of what the user sees, for tests that drive the real program from outside.
//
// When OSTRAND_TEST_STATE_FILE names a file, the program rewrites that file whenever what it
// shows changes: the caption, the status-bar texts, the place of the view, the menu titles, the
// items of an open menu, the toolbar buttons shown, and an open dialog or message box. Without the
// variable nothing of this exists. Tests read the status bar's frame number here rather than
// guess it from a screenshot, and find where to click.
//
// One record a line, fields separated by tabs; tabs, new lines and backslashes inside a text are
// written as \t, \n and \\. Positions and sizes are in screen pixels: `window` gives the X window
// and the global position of its client area, `view` the view's outer rectangle inside it and
// its client area (inside its border and scroll bars), and the menus, items and buttons their
// global rectangles.
//   window <xid> <x> <y> <width> <height>
//   title <text>
//   pane <index> <text>
//   panebox <index> <x> <y> <width> <height> <whole text shown 0|1>
//   slider <x> <y> <width> <height> <enabled 0|1> <minimum> <maximum> <value>
//   view <x> <y> <width> <height> <client x> <client y> <client width> <client height>
//   menu <text> <x> <y> <width> <height>
//   item <text> <x> <y> <width> <height> <enabled 0|1> <checked 0|1>
//   button <text> <x> <y> <width> <height> <enabled 0|1> <checked 0|1>
//   plot <x> <y> <width> <height> <frames> <low dB> <high dB> <strip x> <strip y> <strip width>
//        <strip height> <frame marked> <frames measured> <measuring 0|1> <status line>
//                                                   (the PSNR plot's window, while it is shown)
//   modal <xid> <title> <text of a message box, or empty>
//   field <text> <x> <y> <width> <height> <enabled 0|1> 0      (the open dialog's edit fields and
//   lists) control <text> <x> <y> <width> <height> <enabled 0|1> 0    (and its buttons)
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QMainWindow;

class CTestStateReport : public QObject {
public:
    // Starts reporting when the environment asks for it; returns null otherwise.
    static CTestStateReport* StartIfAsked(QObject* parent);

private:
    CTestStateReport(QString path, QObject* parent);
    void WriteIfChanged();
    QString Describe() const;

    QString m_path;
    QString m_lastWritten;
    QTimer m_timer;
};
