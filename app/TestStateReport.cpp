/*
 * Writes a text snapshot of the visible user interface to a file, for a reader outside the
 * process. A timer calls WriteIfChanged, which has Describe build the whole snapshot from the live
 * widgets and replaces the file only when the text differs from the last one written. Describe
 * finds the main window and passes one output string through the helpers, each of which appends
 * its own records, or none when its widget is absent or hidden. The widgets are read on the
 * timer's thread, which must be the GUI thread.
 */
#include "app/TestStateReport.h"

#include "platform/CStatusBar.h"
#include "platform/ShmViewport.h"
#include "window/PsnrPlotWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSaveFile>
#include <QSlider>
#include <QToolBar>
#include <QWindow>

#include <cstdlib>

namespace {

// Often enough that a test waiting for a change never waits long, rare enough to cost nothing.
constexpr int kPollMilliseconds = 20;

// The backslash goes first: done last, it would double the one in a fresh "\t", and a tab could no
// longer be told from a typed backslash and t.
QString Escaped(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

QString Rect(const QRect& r) {
    return QStringLiteral("%1\t%2\t%3\t%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// An action that cannot be checked gives 0 in the second field.
QString Flags(const QAction* action) {
    return QStringLiteral("%1\t%2")
        .arg(action->isEnabled() ? 1 : 0)
        .arg(action->isCheckable() && action->isChecked() ? 1 : 0);
}

QMainWindow* FindMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(widget)) return main;
    return nullptr;
}

// Only the corner is mapped; the size is the same in both coordinate systems.
QRect GlobalRect(const QWidget* widget, const QRect& local) {
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

void DescribeMenus(const QMainWindow& main, QString& out) {
    const QMenuBar* bar = main.menuBar();
    for (QAction* action : bar->actions())
        out +=
            QStringLiteral("menu\t%1\t%2\n")
                .arg(Escaped(action->text()), Rect(GlobalRect(bar, bar->actionGeometry(action))));
    // A combo box's open list is a popup too, so the cast lets only menus through. With a submenu
    // open, the submenu is the active popup and its items are the ones listed.
    const auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    for (QAction* action : popup->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        out += QStringLiteral("item\t%1\t%2\t%3\n")
                   .arg(Escaped(action->text()),
                        Rect(GlobalRect(popup, popup->actionGeometry(action))), Flags(action));
    }
}

void DescribeToolBar(const QMainWindow& main, QString& out) {
    const auto* bar = main.findChild<QToolBar*>();
    if (!bar || bar->isHidden()) return;
    for (QAction* action : bar->actions()) {
        const QWidget* button = bar->widgetForAction(action);
        // A separator is nothing to click, and a button that does not fit on the bar is hidden by
        // Qt, so neither gets a record.
        if (action->isSeparator() || !button || !button->isVisible()) continue;
        out += QStringLiteral("button\t%1\t%2\t%3\n")
                   .arg(Escaped(action->text()), Rect(GlobalRect(button, button->rect())),
                        Flags(action));
    }
}

void DescribeModal(QString& out) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    const auto* box = qobject_cast<const QMessageBox*>(modal);
    const QWindow* window = modal->windowHandle();
    // The id goes in first and both texts in one call, so a "%1" inside a title is not taken for a
    // place to fill. A dialog without a native window gives id 0.
    out += QStringLiteral("modal\t%1\t%2\t%3\n")
               .arg(window ? window->winId() : 0)
               .arg(Escaped(modal->windowTitle()), box ? Escaped(box->text()) : QString());
    // The search goes down through all levels, so the line edit inside a spin box is reported as a
    // field, and buttons nested in group boxes are found.
    for (const QWidget* child : modal->findChildren<QWidget*>()) {
        if (!child->isVisible()) continue;
        QString kind, text;
        if (const auto* field = qobject_cast<const QLineEdit*>(child)) {
            kind = QStringLiteral("field");
            text = field->text();
        } else if (const auto* list = qobject_cast<const QComboBox*>(child)) {
            kind = QStringLiteral("field");
            text = list->currentText();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            kind = QStringLiteral("control");
            text = button->text();
        } else {
            continue;
        }
        out += QStringLiteral("%1\t%2\t%3\t%4\t0\n")
                   .arg(kind, Escaped(text), Rect(GlobalRect(child, child->rect())))
                   .arg(child->isEnabled() ? 1 : 0);
    }
}

// Whether the whole text of a pane shows: inside its border, and the pane inside the bar.
void DescribePaneBox(const CStatusBar& bar, int index, const QString& text, QString& out) {
    const auto* pane = qobject_cast<const QFrame*>(bar.GetPaneWidget(index));
    if (!pane) return;
    // The frame takes its width on both sides: a pane 80 wide with a frame of 1 leaves 78, so a
    // text 78 wide is whole and one 79 wide is not.
    const int inside = pane->width() - 2 * pane->frameWidth();
    const QPoint inBar = pane->mapTo(&bar, QPoint(0, 0));
    // A pane that runs past the bar's right edge is cut off there, even when its text fits the
    // pane itself.
    const bool whole = pane->fontMetrics().horizontalAdvance(text) <= inside &&
                       inBar.x() + pane->width() <= bar.width();
    out += QStringLiteral("panebox\t%1\t%2\t%3\n")
               .arg(index)
               .arg(Rect(GlobalRect(pane, pane->rect())))
               .arg(whole ? 1 : 0);
}

void DescribeSlider(const QMainWindow& main, QString& out) {
    const auto* slider = main.findChild<QSlider*>();
    if (!slider || !slider->isVisible()) return;
    // sliderPosition follows the handle during a drag, while value() may lag behind when tracking
    // is off.
    out += QStringLiteral("slider\t%1\t%2\t%3\t%4\t%5\n")
               .arg(Rect(GlobalRect(slider, slider->rect())))
               .arg(slider->isEnabled() ? 1 : 0)
               .arg(slider->minimum())
               .arg(slider->maximum())
               .arg(slider->sliderPosition());
}

// The PSNR plot's window while it is shown: where its values lie, the frames across and the values
// from bottom to top, the strip of identical frames, the frame its marker shows, how far it has
// measured and its status line.
void DescribePlot(const QMainWindow& main, QString& out) {
    const auto* plot = main.findChild<PsnrPlotWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!plot || !plot->isVisible()) return;
    const PsnrPlotArea* area = plot->Area();
    const PlotScale s = area->Scale();
    // The scale's left and top are in the area's own coordinates and become global here. The
    // decibel limits have four decimals and a point in any locale, so 38.5 is written 38.5000.
    out += QStringLiteral("plot\t%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
               .arg(Rect(GlobalRect(area, QRect(s.left, s.top, s.width, s.height))))
               .arg(s.frames)
               .arg(s.lowDb, 0, 'f', 4)
               .arg(s.highDb, 0, 'f', 4)
               .arg(Rect(GlobalRect(area, area->IdenticalStrip())))
               .arg(area->CurrentFrame())
               .arg(plot->MeasuredFrames())
               .arg(plot->Computing() ? 1 : 0)
               .arg(Escaped(plot->StatusText()));
}

} // namespace

CTestStateReport* CTestStateReport::StartIfAsked(QObject* parent) {
    const char* path = std::getenv("OSTRAND_TEST_STATE_FILE");
    // An empty variable counts as unset. The report made below belongs to `parent`, which deletes
    // it.
    if (!path || !*path) return nullptr;
    return new CTestStateReport(QString::fromLocal8Bit(path), parent);
}

CTestStateReport::CTestStateReport(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path)) {
    connect(&m_timer, &QTimer::timeout, this, &CTestStateReport::WriteIfChanged);
    // The timer also fires in the nested event loop of a modal dialog, which is how an open dialog
    // gets reported.
    m_timer.start(kPollMilliseconds);
}

void CTestStateReport::WriteIfChanged() {
    const QString state = Describe();
    // m_lastWritten starts empty, so no file is made while there is nothing to describe.
    if (state == m_lastWritten) return;
    // A reader sees the old file or the new one, never half of one.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(state.toUtf8());
    // The text is remembered only after a successful commit, so a failed write is tried again at
    // the next tick.
    if (file.commit()) m_lastWritten = state;
}

QString CTestStateReport::Describe() const {
    QString out;
    // A message box may come before the window is shown: it is reported alone then.
    const QMainWindow* main = FindMainWindow();
    // The native handle is tested as well, because the window record below reads its id.
    if (!main || !main->isVisible() || !main->windowHandle()) {
        DescribeModal(out);
        return out;
    }
    out += QStringLiteral("window\t%1\t%2\n")
               .arg(main->windowHandle()->winId())
               .arg(Rect(QRect(main->mapToGlobal(QPoint(0, 0)), main->size())));
    out += QStringLiteral("title\t%1\n").arg(Escaped(main->windowTitle()));
    // statusBar() makes a plain bar when the window has none; the cast then gives null and no pane
    // is written.
    if (const auto* bar = qobject_cast<const CStatusBar*>(main->statusBar()))
        for (int i = 0; i < bar->GetCount(); ++i) {
            const QString text = QString::fromStdString(bar->GetPaneText(i));
            out += QStringLiteral("pane\t%1\t%2\n").arg(i).arg(Escaped(text));
            DescribePaneBox(*bar, i, text, out);
        }
    DescribeSlider(*main, out);
    if (const auto* view = qobject_cast<const QAbstractScrollArea*>(main->centralWidget())) {
        const QWidget* client = view->viewport();
        // Both rectangles are relative to the main window, unlike the global ones of the menus.
        // With the window at 100,50 and the view at 0,60, the view's corner is at 100,110 on the
        // screen.
        out += QStringLiteral("view\t%1\t%2\n")
                   .arg(Rect(QRect(view->mapTo(main, QPoint(0, 0)), view->size())),
                        Rect(QRect(client->mapTo(main, QPoint(0, 0)), client->size())));
        // Any other kind of viewport makes the cast null and is reported as "backing store".
        const auto* shm = dynamic_cast<const CShmViewport*>(client);
        out += QStringLiteral("presenter\t%1\n")
                   .arg(shm && shm->PresenterInUse() ? "shared memory" : "backing store");
    }
    DescribeMenus(*main, out);
    DescribeToolBar(*main, out);
    DescribePlot(*main, out);
    DescribeModal(out);
    return out;
}
