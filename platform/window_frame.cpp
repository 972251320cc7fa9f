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

bool CanBeTrue(const QMargins& frame) {
    for (const int side : {frame.left(), frame.top(), frame.right(), frame.bottom()}) {
        if (side < 0 || side > kMostFrame)
            return false;
    }
    return true;
}

// A frame in device pixels as the window's logical pixels: each pair of opposite
// sides is rounded as a whole, so that the outer size comes out nearest to the
// device pixels the window manager draws.
QMargins Logical(const QMargins& device, qreal ratio) {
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
    : QObject(parent), window_(window), reports_(x11::FrameReports::For(window)) {
    if (reports_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        reports_->Request();
    } else {
        window.installEventFilter(this);
    }
}

WindowFrame::~WindowFrame() = default;

void WindowFrame::LearnBeforeMap() {
    if (!reports_) {
        TakeQtFrame();
        // A frame Qt draws itself exists once the window is made visible, after its
        // show event, and brings no move or resize with it.
        QTimer::singleShot(0, this, &WindowFrame::TakeQtFrame);
        return;
    }
    if (!known_)
        TakeReported();
}

void WindowFrame::TakeReported() {
    if (const std::optional<QMargins> device = reports_->Read())
        Take(Logical(*device, window_.devicePixelRatioF()));
}

void WindowFrame::Take(const std::optional<QMargins>& frame) {
    if (!frame || !CanBeTrue(*frame) || frame == known_)
        return;
    known_ = frame;
    emit Changed(*frame);
}

void WindowFrame::TakeQtFrame() {
    const QRect outer = window_.frameGeometry();
    const QRect inner = window_.geometry();
    Take(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom()));
}

// Qt takes the event in after the native event filters and the resize event's
// own filters have run: the signal waits for the next turn of the event loop.
void WindowFrame::TellConfigured() {
    QMetaObject::invokeMethod(this, &WindowFrame::Configured, Qt::QueuedConnection);
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::Resize:
            if (event->spontaneous())
                TellConfigured();
            TakeQtFrame();
            break;
        case QEvent::Move:
        case QEvent::WindowActivate:
            TakeQtFrame();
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
    if (reports_->IsFrameChange(message)) {
        TakeReported();
    } else if (const std::optional<QSize> device = reports_->ToldSize(message)) {
        const qreal ratio = window_.devicePixelRatioF();
        toldSize_ = QSize(qRound(device->width() / ratio), qRound(device->height() / ratio));
        TellConfigured();
    } else if (reports_->IsExposure(message)) {
        TellConfigured();
    } else if (reports_->IsDestruction(message) && window_.isVisible()) {
        emit Destroyed();
    }
    return false;
}

} // namespace velorin
