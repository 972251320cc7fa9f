#include "platform/window_states.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace velorin {
namespace {

constexpr Qt::WindowStates kSized = Qt::WindowMaximized | Qt::WindowFullScreen;
// How long a compositor may take to configure the state asked for; one that
// ignores the request (a fixed-size window, for some) leaves the limits lifted no
// longer.
constexpr std::chrono::seconds kConfirmWait{2};
// A compositor takes the window out of the state only once it has shown a frame in
// it (Weston ignores the request before): asked again this often while it stays.
constexpr std::chrono::milliseconds kNormalAskInterval{200};
constexpr int kMostNormalAsks = 25;

} // namespace

FlaggedStatesOnly::FlaggedStatesOnly(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    follow(window.windowHandle());
}

Qt::WindowStates FlaggedStatesOnly::leftOut(Qt::WindowFlags flags) {
    Qt::WindowStates states;
    if (!flags.testFlag(Qt::WindowMaximizeButtonHint))
        states |= kSized;
    if (!flags.testFlag(Qt::WindowMinimizeButtonHint))
        states |= Qt::WindowMinimized;
    return states;
}

// The native window is made at the first show, and again after a change of flags
// or parent. A state the window system puts the window in reaches the widget; one
// only asked for reaches the native window alone.
bool FlaggedStatesOnly::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            follow(window_.windowHandle());
            break;
        case QEvent::WindowStateChange:
            takeConfirmed();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FlaggedStatesOnly::follow(QWindow* window) {
    if (window == nullptr || window == followed_)
        return;
    if (followed_ != nullptr)
        disconnect(followed_, nullptr, this, nullptr);
    followed_ = window;
    connect(window, &QWindow::windowStateChanged, this, [this, window] { takeAsked(window); });
    connect(window, &QObject::destroyed, this, [this, window] {
        if (followed_ == window)
            followed_ = nullptr;
    });
}

// Emitted as the request goes out, before the compositor's answer is read: the
// limits are lifted in time for Qt to take the configured size unbounded. A
// minimise is neither confirmed nor undone on Wayland: a client has no request to
// bring a window back, and Weston hides even a modal dialog, leaving the window it
// blocks dead to input. The window is closed as by its close box, after the title
// bar's click.
void FlaggedStatesOnly::takeAsked(QWindow* window) {
    const Qt::WindowStates states = window->windowStates();
    const Qt::WindowStates refused = states & leftOut(window->flags());
    if (refused & kSized) {
        liftLimits();
        confirmWait_->start(kConfirmWait);
    }
    if (refused & Qt::WindowMinimized) {
        window->setWindowStates(states & ~Qt::WindowMinimized);
        QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
    }
}

void FlaggedStatesOnly::takeConfirmed() {
    const Qt::WindowStates states = window_.windowState();
    if ((states & kSized & leftOut(window_.windowFlags())) != Qt::WindowNoState) {
        // The frame for this state is drawn at the configured size; the normal
        // state asked for now comes after it.
        liftLimits();
        confirmWait_->stop();
        normalAsksLeft_ = kMostNormalAsks;
        askNormal();
    } else if (!(states & kSized)) {
        normalAsksLeft_ = 0;
        restoreLimits();
    }
}

void FlaggedStatesOnly::askNormal() {
    if (normalAsksLeft_ == 0 || !(window_.windowState() & kSized))
        return;
    --normalAsksLeft_;
    // Asked after the frame at the configured size: from the next turn of the event
    // loop, by which the resize it brings has been painted and committed.
    QTimer::singleShot(normalAsksLeft_ + 1 == kMostNormalAsks ? std::chrono::milliseconds(0) : kNormalAskInterval,
                       this, [this] {
                           if (QWindow* window = window_.windowHandle(); window && window_.windowState() & kSized)
                               window->setWindowStates(window->windowStates() & ~kSized);
                           askNormal();
                       });
}

void FlaggedStatesOnly::liftLimits() {
    if (confirmWait_ == nullptr) {
        confirmWait_ = new QTimer(this);
        confirmWait_->setSingleShot(true);
        connect(confirmWait_, &QTimer::timeout, this, [this] {
            if (window_.windowState() & kSized)
                return;
            restoreLimits();
            if (QWindow* window = window_.windowHandle())
                window->setWindowStates(window->windowStates() & ~kSized);
        });
    }
    if (liftedLimits_)
        return;
    liftedLimits_.emplace(window_.minimumSize(), window_.maximumSize());
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void FlaggedStatesOnly::restoreLimits() {
    if (!liftedLimits_)
        return;
    const auto [minimum, maximum] = *liftedLimits_;
    liftedLimits_.reset();
    window_.setMinimumSize(minimum);
    window_.setMaximumSize(maximum);
}

void keepToFlaggedStates(QWidget& window) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        new FlaggedStatesOnly(window);
}

} // namespace velorin
