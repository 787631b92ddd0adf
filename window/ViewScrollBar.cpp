#include "window/ViewScrollBar.h"

#include <QAbstractSlider>
#include <QScrollBar>
#include <QStyle>

int ScrollCodeOfSliderAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINELEFT;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINERIGHT;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGELEFT;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGERIGHT;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK; // the thumb being dragged: the picture follows at once
    case QAbstractSlider::SliderToMinimum:
        return SB_LEFT;
    case QAbstractSlider::SliderToMaximum:
        return SB_RIGHT;
    default:
        return -1;
    }
}

CViewScrollBar::CViewScrollBar(Qt::Orientation orientation, QWidget* parent, ScrollHandler onScroll)
    : m_bar(new QScrollBar(orientation, parent)), m_onScroll(std::move(onScroll)) {
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->setSingleStep(1);
    m_bar->setRange(0, 0);
    m_bar->setPageStep(0);
    m_bar->hide();

    // Qt has moved its slider position when this arrives, but not yet the value: the handler
    // decides the position, and Qt's own move is undone so that the value it commits is ours.
    QObject::connect(m_bar, &QAbstractSlider::actionTriggered, m_bar, [this](int action) {
        const int code = ScrollCodeOfSliderAction(action);
        if (code < 0) return;
        Report(code, m_bar->sliderPosition());
        m_bar->setSliderPosition(m_bar->value());
    });
    // Releasing the thumb ends a drag as on the platform the view was designed for.
    QObject::connect(m_bar, &QAbstractSlider::sliderReleased, m_bar, [this] {
        Report(SB_THUMBPOSITION, m_bar->sliderPosition());
        Report(SB_ENDSCROLL, m_bar->value());
    });
    // A move that comes as no action (the bar's context menu "Scroll here") is a thumb position.
    QObject::connect(m_bar, &QAbstractSlider::valueChanged, m_bar, [this](int value) {
        if (!m_bSettingUp) Report(SB_THUMBPOSITION, value);
    });
}

void CViewScrollBar::Report(int code, int position) {
    if (m_onScroll) m_onScroll(code, position);
}

void CViewScrollBar::SetScrollInfo(ScrollRange range) {
    m_range = range;
    m_bSettingUp = true;
    m_bar->setRange(0, LargestScrollPosition(range));
    m_bar->setPageStep(EffectivePage(range));
    m_bSettingUp = false;
}

int CViewScrollBar::GetScrollPos() const {
    return m_bar->value();
}

void CViewScrollBar::SetScrollPos(int position) {
    m_bSettingUp = true;
    m_bar->setValue(position);
    m_bSettingUp = false;
}

void CViewScrollBar::SetShown(bool shown) {
    m_shown = shown;
    m_bar->setVisible(shown);
}

int CViewScrollBar::Thickness() const {
    return m_bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_bar);
}
