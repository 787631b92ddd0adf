// The position slider in the toolbar's row: it shows the frame on display among the sequence's
// whole frames, and a drag or a click in it asks for another frame. It never takes the keyboard
// focus, so the arrow, Home and End keys stay the viewer's.
#pragma once

#include <QSlider>

#include <functional>

class CPositionSlider : public QSlider {
    Q_OBJECT
public:
    explicit CPositionSlider(QWidget* parent = nullptr);

    // Frames 1 to `frames` (at least 1), `frame` shown. Changes made here are not the user's and
    // ask for nothing.
    void ShowPosition(int frame, int frames);
    // The same while playing, when the slider is disabled and only shows: the thumb moves without
    // a new value, which Qt would announce to accessibility, allocating, at every frame. The value
    // catches up at the next ShowPosition.
    void FollowPosition(int frame, int frames);

    // Called with the frame the user dragged or clicked to.
    std::function<void(int frame)> onMoved;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The narrowest it gets; it takes whatever room the toolbar's row leaves after the buttons.
    static constexpr int kMinimumWidth = 24;

private:
    void OnValueChanged(int value);
    bool m_bSetting = false;
};
