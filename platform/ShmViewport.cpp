#include "platform/ShmViewport.h"

#include "platform/ShmPresenter.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace {

bool SharedMemoryTurnedOff() {
    const char* off = std::getenv("OSTRAND_NO_SHM");
    return off && std::strcmp(off, "1") == 0;
}

bool SharedMemoryWanted() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && !SharedMemoryTurnedOff() &&
           qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

} // namespace

CShmViewport::CShmViewport(QWidget* parent) : QWidget(parent) {
    if (!SharedMemoryWanted()) return;
    // A window of its own, below the frame's, that Qt neither paints into its backing store nor
    // flushes that store over; the frame and its ancestors stay as they are.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
}

CShmViewport::~CShmViewport() = default;

void CShmViewport::KeepToolkitOffSharedMemory() {
    // Without the view's own images the picture goes through Qt's backing store, where shared
    // memory saves more than its waits cost.
    if (SharedMemoryTurnedOff() || qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) return;
    qputenv("QT_XCB_NO_MITSHM", "1");
}

CShmPresenter* CShmViewport::Presenter() {
    if (!m_presenter && PaintsThroughPresenter()) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display* display = x11 ? x11->display() : nullptr;
        // The images hold the window's pixels one for one.
        if (devicePixelRatio() == 1.0)
            m_presenter = CShmPresenter::Create(display ? DisplayString(display) : nullptr,
                                                uint32_t(winId()));
        if (!m_presenter) GiveUp();
    }
    return m_presenter.get();
}

void CShmViewport::GiveUp() {
    m_presenter.reset();
    setAttribute(Qt::WA_PaintOnScreen, false);
    update();
}

QPaintEngine* CShmViewport::paintEngine() const {
    return PaintsThroughPresenter() ? nullptr : QWidget::paintEngine();
}
