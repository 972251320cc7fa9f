#include "platform/window_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace velorin {
namespace {

// More frame than any window manager draws on a side.
constexpr int kMostFrame = 100;

bool canBeTrue(const QMargins& frame) {
    for (const int side : {frame.left(), frame.top(), frame.right(), frame.bottom()}) {
        if (side < 0 || side > kMostFrame)
            return false;
    }
    return true;
}

// A frame in device pixels as the window's logical pixels: each pair of opposite
// sides is rounded as a whole, so that the outer size comes out nearest to the
// device pixels the window manager draws.
QMargins logical(const QMargins& device, qreal ratio) {
    if (ratio == 1.0)
        return device;
    const auto scaled = [ratio](int pixels) { return int(std::lround(pixels / ratio)); };
    const int left = scaled(device.left());
    const int top = scaled(device.top());
    return {left, top, scaled(device.left() + device.right()) - left,
            scaled(device.top() + device.bottom()) - top};
}

} // namespace

WindowFrame::WindowFrame(QWidget& window, QObject* parent)
    : QObject(parent), window_(window), reports_(x11::FrameReports::forWindow(window)) {
    if (reports_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        reports_->request();
    } else {
        window.installEventFilter(this);
    }
}

WindowFrame::~WindowFrame() = default;

void WindowFrame::learnBeforeMap() {
    if (!reports_) {
        takeQtFrame();
        // A frame Qt draws itself exists once the window is made visible, after its
        // show event, and brings no move or resize with it.
        QTimer::singleShot(0, this, &WindowFrame::takeQtFrame);
        return;
    }
    if (!known_)
        takeReported();
}

void WindowFrame::takeReported() {
    if (const std::optional<QMargins> device = reports_->read())
        take(logical(*device, window_.devicePixelRatioF()));
}

void WindowFrame::take(const std::optional<QMargins>& frame) {
    if (!frame || !canBeTrue(*frame) || frame == known_)
        return;
    known_ = frame;
    emit frameChanged(*frame);
}

void WindowFrame::takeQtFrame() {
    const QRect outer = window_.frameGeometry();
    const QRect inner = window_.geometry();
    take(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom()));
}

// Qt takes the event in after the native event filters and the resize event's
// own filters have run: the signal waits for the next turn of the event loop.
void WindowFrame::tellConfigured() {
    QMetaObject::invokeMethod(this, &WindowFrame::configured, Qt::QueuedConnection);
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::Resize:
            if (event->spontaneous())
                tellConfigured();
            takeQtFrame();
            break;
        case QEvent::Move:
        case QEvent::WindowActivate:
            takeQtFrame();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool WindowFrame::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    if (reports_->isFrameChange(message)) {
        takeReported();
    } else if (const std::optional<QSize> device = reports_->toldSize(message)) {
        const qreal ratio = window_.devicePixelRatioF();
        toldSize_ = QSize(qRound(device->width() / ratio), qRound(device->height() / ratio));
        tellConfigured();
    } else if (reports_->isExposure(message)) {
        tellConfigured();
    } else if (reports_->isDestruction(message) && window_.isVisible()) {
        // Told after the native event filter returns: a receiver that closes the
        // window must not do so inside the filter, while Qt is still dispatching.
        QMetaObject::invokeMethod(this, &WindowFrame::nativeWindowDestroyed,
                                  Qt::QueuedConnection);
    }
    return false;
}

} // namespace velorin
