#include "window/PositionSlider.h"

#include <QProxyStyle>

namespace {

// A click in the groove moves the handle there at once (and a drag goes on from there) rather
// than a page towards the click.
class AbsoluteClickStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

CPositionSlider::CPositionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    auto* style = new AbsoluteClickStyle();
    style->setParent(this);
    setStyle(style);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRange(1, 1);
    setPageStep(10);
    setTracking(true);
    connect(this, &QSlider::valueChanged, this, &CPositionSlider::OnValueChanged);
}

namespace {

int LastFrame(int frames) {
    return frames < 1 ? 1 : frames;
}

int ShownFrame(int frame, int last) {
    return frame < 1 ? 1 : frame > last ? last : frame;
}

} // namespace

void CPositionSlider::ShowPosition(int frame, int frames) {
    const int last = LastFrame(frames);
    const int shown = ShownFrame(frame, last);
    if (maximum() == last && value() == shown && sliderPosition() == shown) return;
    m_bSetting = true;
    setRange(1, last);
    setValue(shown);
    m_bSetting = false;
}

void CPositionSlider::FollowPosition(int frame, int frames) {
    const int last = LastFrame(frames);
    m_bSetting = true;
    if (maximum() != last) setRange(1, last);
    // Without tracking a new position is drawn and nothing else: no value, no notice.
    setTracking(false);
    setSliderPosition(ShownFrame(frame, last));
    setTracking(true);
    m_bSetting = false;
}

void CPositionSlider::OnValueChanged(int value) {
    if (m_bSetting || !onMoved) return;
    onMoved(value);
}

QSize CPositionSlider::sizeHint() const {
    return QSize(kMinimumWidth, QSlider::sizeHint().height());
}

QSize CPositionSlider::minimumSizeHint() const {
    return QSize(kMinimumWidth, QSlider::minimumSizeHint().height());
}
