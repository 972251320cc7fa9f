// See window_size_keeper.h.
#include "app/window_size_keeper.h"

#include "platform/window_frame.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <chrono>

namespace velorin {
namespace {

// Below this no window is useful; a hand-edited size is brought up to it.
constexpr QSize kMinimumOuterSize{160, 120};
// How long after the first show a frame told for the first time is the one the
// show placed the window for. A window manager slower than this (or one started
// later) frames a window the user may have moved since: it keeps where it stands.
constexpr std::chrono::seconds kFirstFrameWait{5};
// How long after a frame change, and how often at most, a fixed window given
// another size than its own asks for its own again.
constexpr std::chrono::milliseconds kSizeHoldTime{1000};
constexpr int kMostSizeReasks = 5;

} // namespace

WindowSizeKeeper::WindowSizeKeeper(QMainWindow& window, int leastClientHeight)
    : QObject(&window), window_(window), leastClientHeight_(leastClientHeight) {}

QSize WindowSizeKeeper::outerSize() const {
    return frame_ ? window_.geometry().marginsAdded(*frame_).size() : requestedOuterSize_;
}

QSize WindowSizeKeeper::sizeToSave() const {
    return userResized_ ? outerSize() : userOuterSize_;
}

void WindowSizeKeeper::setOuterSize(const QSize& size) {
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(4096, 4096);
    // Brought within this screen for this run only: the user's size is what the
    // close saves, unless the user resizes the window.
    userOuterSize_ = size;
    requestedOuterSize_ = size.expandedTo(kMinimumOuterSize).boundedTo(available);
    applyWindowSize(requestedOuterSize_ - frameExtentSize(frame_.value_or(QMargins())));
}

// A window that may be made lower than its bottom panel scrolls its client area.
// A window of fixed size seldom needs to, so the scroll area is made when it first
// does: when resizing is allowed, or when a fixed size leaves the client lower than
// the panel.
void WindowSizeKeeper::ensureClientScrolls() {
    if (clientScroll_)
        return;
    // Moving the client hides it for a moment, which takes the focus from the
    // control inside it that had it.
    QWidget* focused = window_.focusWidget();
    QWidget* client = window_.takeCentralWidget();
    clientScroll_ = new QScrollArea;
    clientScroll_->setObjectName(QStringLiteral("ClientScroll"));
    clientScroll_->setFrameShape(QFrame::NoFrame);
    clientScroll_->setWidgetResizable(true);
    clientScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clientScroll_->setFocusPolicy(Qt::NoFocus);
    clientScroll_->setWidget(client);
    window_.setCentralWidget(clientScroll_);
    if (window_.isVisible())
        clientScroll_->show(); // now, not at the next turn of the event loop
    if (focused != nullptr && focused->isVisible() && !focused->hasFocus())
        focused->setFocus(Qt::OtherFocusReason);
}

// The size limits of the border: fixed at the window's size, or none worth the
// name while resizing is allowed (any size down to a pixel: below the bottom
// panel's height the client scrolls).
void WindowSizeKeeper::setResizable(bool resizable) {
    resizable_ = resizable;
    applySizeLimits();
}

void WindowSizeKeeper::applySizeLimits() {
    askedSize_ = window_.size();
    if (resizable_) {
        ensureClientScrolls();
        window_.setMinimumSize(1, 1);
        window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        window_.setFixedSize(window_.size());
    }
}

void WindowSizeKeeper::applyWindowSize(const QSize& size) {
    if (!resizable_ && size.height() - window_.menuBar()->sizeHint().height() < leastClientHeight_)
        ensureClientScrolls();
    askedSize_ = size;
    if (resizable_) {
        window_.resize(size);
    } else {
        window_.setFixedSize(size);
    }
}

// Before the window knows its frame, its client has the whole outer size asked for.
void WindowSizeKeeper::centreOuterOnScreen() {
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect outer(QPoint(), outerSize());
    outer.moveCenter(screen->availableGeometry().center());
    placedOuter_ = outer;
    window_.setGeometry(outer.marginsRemoved(frame_.value_or(QMargins())));
}

// The outer rectangle stays and the client takes what the new frame leaves of it.
// Before the first show that is the size asked for: the show places the window.
// After it, a frame that changes (with the resizable border, or another window
// manager) leaves the window's outer rectangle as it stands; a first frame that
// comes soon after the first show leaves the rectangle the show meant. That one is
// kept apart, since a window manager slow to frame the window tells of where it
// stood before the show's place reached it, which Qt takes for the window's
// geometry for a while. A resizable window keeps the size the window manager
// gives it: a window manager may change the frame as it takes the user's first
// resize (Openbox adds the resize handle then), and the client must not undo it.
void WindowSizeKeeper::takeFrame(const QMargins& frame) {
    const std::optional<QMargins> before = frame_;
    frame_ = frame;
    if (!shownOnce_) {
        applyWindowSize(requestedOuterSize_ - frameExtentSize(frame));
        return;
    }
    if (resizable_)
        return;
    if (before) {
        fitOuter(window_.geometry().marginsAdded(*before));
    } else if (firstFrameDeadline_.hasExpired()) {
        fitOuter(window_.geometry());
    } else if (window_.windowHandle() != nullptr && window_.windowHandle()->isExposed()) {
        fitOuter(placedOuter_);
    } else {
        // The window manager is still taking the window: a place asked of it now
        // can be lost to the one it gives the window as it shows it.
        fitWhenExposed();
    }
}

void WindowSizeKeeper::fitOuter(const QRect& outer) {
    const QRect client = outer.marginsRemoved(frame_.value_or(QMargins()));
    applyWindowSize(client.size());
    window_.setGeometry(client);
    sizeReasksLeft_ = kMostSizeReasks;
    if (sizeHold_ == nullptr) {
        sizeHold_ = new QTimer(this);
        sizeHold_->setSingleShot(true);
        connect(sizeHold_, &QTimer::timeout, this, [this] {
            holdAskedSize();
            sizeReasksLeft_ = 0;
        });
    }
    sizeHold_->start(kSizeHoldTime);
}

// A window manager that has just taken the window (started, or replacing another)
// can give it its old size even after setting _NET_FRAME_EXTENTS and receiving the
// window's resize: it may have read WM_NORMAL_HINTS (the fixed size's limits)
// before the window changed them, or leave the request unanswered until something
// else wakes it (Openbox on a busy machine). So for kSizeHoldTime after a frame
// change, a fixed window asks again whenever a ConfigureNotify or an Expose shows
// it at another size, and once more when the time is up; at most kMostSizeReasks
// times, so as not to fight a window manager that insists on its own size.
void WindowSizeKeeper::holdAskedSize() {
    QWindow* window = window_.windowHandle();
    if (resizable_ || window == nullptr || sizeReasksLeft_ == 0)
        return;
    if (frameWatch_->toldSize().value_or(window->size()) == askedSize_ && window_.size() == askedSize_)
        return;
    --sizeReasksLeft_;
    // Where Qt has not told the widget of the size given, the widget still has the
    // size it asked for, and only its window can ask again.
    if (window_.size() != askedSize_)
        window_.resize(askedSize_);
    else
        window->resize(askedSize_);
}

// Once the window is first on screen, the rectangle the first show meant.
void WindowSizeKeeper::fitWhenExposed() {
    class OnExpose final : public QObject {
    public:
        OnExpose(QWindow* window, std::function<void()> action)
            : QObject(window), action_(std::move(action)) {
            window->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
                watched->removeEventFilter(this);
                action_();
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> action_;
    };
    if (fitOnExpose_ != nullptr)
        return;
    fitOnExpose_ = new OnExpose(window_.windowHandle(), [this] {
        fitOnExpose_ = nullptr;
        fitOuter(placedOuter_);
    });
}

// Started once the window has the fixed size it is first shown with: on X11 this
// sends _NET_REQUEST_FRAME_EXTENTS now, so the frame is known before the map and
// the window need not change after it appears.
void WindowSizeKeeper::followFrame() {
    frameWatch_ = new WindowFrame(window_, this);
    connect(frameWatch_, &WindowFrame::frameChanged, this, &WindowSizeKeeper::takeFrame);
    connect(frameWatch_, &WindowFrame::configured, this, &WindowSizeKeeper::holdAskedSize);
    // Destroyed by another client (a task manager's close, say): the close's save,
    // then the program ends, as it would with no window left.
    connect(frameWatch_, &WindowFrame::nativeWindowDestroyed, &window_, &QWidget::close);
}

void WindowSizeKeeper::windowEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (!shownOnce_) {
            frameWatch_->learnBeforeMap();
            shownOnce_ = true;
            firstFrameDeadline_.setRemainingTime(kFirstFrameWait);
            centreOuterOnScreen();
        }
        break;
    case QEvent::Resize:
        // A size this window did not ask for, while the user may resize it: the
        // user's, which the close saves.
        if (shownOnce_ && resizable_ && static_cast<QResizeEvent*>(event)->size() != askedSize_)
            userResized_ = true;
        break;
    default:
        break;
    }
}

} // namespace velorin
