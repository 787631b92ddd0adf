// The view's viewport. On an X display with shared memory it is a native window that Qt's backing
// store leaves alone: its paints are drawn into the images of a CShmPresenter and handed to the
// server from there. Anywhere else, or with OSTRAND_NO_SHM=1 in the environment, or once shared
// memory fails, it is an ordinary widget painted through the backing store.
#pragma once

#include <QWidget>

#include <memory>

class CShmPresenter;

class CShmViewport : public QWidget {
public:
    explicit CShmViewport(QWidget* parent = nullptr);
    ~CShmViewport() override;

    // Before the QApplication exists: unless shared memory is turned off for the view, Qt's own
    // backing store (the frame, its bars, menus and dialogs) is sent to the X server over the
    // connection instead of through shared memory. With shared memory Qt waits, before each
    // repaint of a part it flushed, for the server to finish everything it was given: playing,
    // the status bar's repaint after every frame then waited for the copy of the last picture
    // as well. Its small images go over the socket at no such cost. A user's own
    // QT_XCB_NO_MITSHM is left as it is.
    static void KeepToolkitOffSharedMemory();

    // Paints are drawn through Presenter(), never through a painter on the widget.
    bool PaintsThroughPresenter() const { return testAttribute(Qt::WA_PaintOnScreen); }
    // The presenter, made at the first paint; null when none can be had.
    CShmPresenter* Presenter();
    // The presenter when paints go through one and it has been made.
    CShmPresenter* PresenterInUse() const {
        return PaintsThroughPresenter() ? m_presenter.get() : nullptr;
    }
    // Paints go through Qt's backing store from now on, starting with a paint of everything.
    void GiveUp();

    QPaintEngine* paintEngine() const override;

private:
    std::unique_ptr<CShmPresenter> m_presenter;
};
