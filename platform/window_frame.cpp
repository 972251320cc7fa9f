#include "platform/window_frame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace velorin {
namespace {

// More frame than any window manager draws on a side.
constexpr int kMostFrame = 100;
// How long a first show waits for the window manager to tell the frame: an idle one
// answers within a millisecond; one slower than this answers after the map.
constexpr std::chrono::milliseconds kAnswerWait{250};

bool CanBeTrue(const QMargins& frame) {
    for (const int side : {frame.left(), frame.top(), frame.right(), frame.bottom()}) {
        if (side < 0 || side > kMostFrame)
            return false;
    }
    return true;
}

} // namespace

WindowFrame::WindowFrame(QWidget& window, QObject* parent)
    : QObject(parent), window_(window), reports_(x11::FrameReports::For(window)) {
    if (reports_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        asked_ = reports_->Request();
        Take(reports_->Read());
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
    const QDeadlineTimer deadline(asked_ ? kAnswerWait : std::chrono::milliseconds(0));
    while (!known_) {
        Take(reports_->Read());
        if (known_ || deadline.hasExpired())
            break;
        QThread::msleep(1);
    }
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

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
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
    if (type == "xcb_generic_event_t" && reports_->IsFrameChange(message))
        Take(reports_->Read());
    return false;
}

} // namespace velorin
