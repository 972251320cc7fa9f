// The main window's outer size and place: the size asked for counts the window
// manager's frame, which the window follows (platform/window_frame.h) so that the
// window keeps that outer size as the frame becomes known or changes; a window that
// may be made lower than its bottom panel scrolls its client area.
#include "app/main_window.h"

#include "platform/window_frame.h"

#include <QGuiApplication>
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

QSize TFicha::OuterSize() const {
    return frame_ ? geometry().marginsAdded(*frame_).size() : requestedOuterSize_;
}

QSize TFicha::SizeToSave() const { return userResized_ ? OuterSize() : userOuterSize_; }

void TFicha::SetOuterSize(const QSize& size) {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(4096, 4096);
    // Brought within this screen for this run only: the user's size is what the
    // close saves, unless the user resizes the window.
    userOuterSize_ = size;
    requestedOuterSize_ = size.expandedTo(kMinimumOuterSize).boundedTo(available);
    ApplyWindowSize(requestedOuterSize_ - FrameSize(frame_.value_or(QMargins())));
}

// A window that may be made lower than its bottom panel scrolls its client area.
// A window of fixed size seldom needs to, so the scroll area is made when it first
// does: when resizing is allowed, or when a fixed size leaves the client lower than
// the panel.
void TFicha::EnsureClientScrolls() {
    if (ClientScroll)
        return;
    // Moving the client hides it for a moment, which takes the focus from the
    // control inside it that had it.
    QWidget* focused = focusWidget();
    QWidget* client = takeCentralWidget();
    ClientScroll = new QScrollArea;
    ClientScroll->setObjectName(QStringLiteral("ClientScroll"));
    ClientScroll->setFrameShape(QFrame::NoFrame);
    ClientScroll->setWidgetResizable(true);
    ClientScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ClientScroll->setFocusPolicy(Qt::NoFocus);
    ClientScroll->setWidget(client);
    setCentralWidget(ClientScroll);
    if (isVisible())
        ClientScroll->show(); // now, not at the next turn of the event loop
    if (focused != nullptr && focused->isVisible() && !focused->hasFocus())
        focused->setFocus(Qt::OtherFocusReason);
}

// The size limits of the border: fixed at the window's size, or none worth the
// name while resizing is allowed (any size down to a pixel: below the bottom
// panel's height the client scrolls).
void TFicha::ApplySizeLimits() {
    askedSize_ = size();
    if (ResizeAllowed) {
        EnsureClientScrolls();
        setMinimumSize(1, 1);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

void TFicha::ApplyWindowSize(const QSize& size) {
    if (!ResizeAllowed && size.height() - menuBar()->sizeHint().height() < kBottomPanelHeight)
        EnsureClientScrolls();
    askedSize_ = size;
    if (ResizeAllowed) {
        resize(size);
    } else {
        setFixedSize(size);
    }
}

// Before the window knows its frame, its client has the whole outer size asked for.
void TFicha::CentreOuterOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect outer(QPoint(), OuterSize());
    outer.moveCenter(screen->availableGeometry().center());
    placedOuter_ = outer;
    setGeometry(outer.marginsRemoved(frame_.value_or(QMargins())));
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
void TFicha::TakeFrame(const QMargins& frame) {
    const std::optional<QMargins> before = frame_;
    frame_ = frame;
    if (!shownOnce_) {
        ApplyWindowSize(requestedOuterSize_ - FrameSize(frame));
        return;
    }
    if (ResizeAllowed)
        return;
    if (before) {
        FitOuter(geometry().marginsAdded(*before));
    } else if (firstFrameDeadline_.hasExpired()) {
        FitOuter(geometry());
    } else if (windowHandle() != nullptr && windowHandle()->isExposed()) {
        FitOuter(placedOuter_);
    } else {
        // The window manager is still taking the window: a place asked of it now
        // can be lost to the one it gives the window as it shows it.
        FitWhenExposed();
    }
}

void TFicha::FitOuter(const QRect& outer) {
    const QRect client = outer.marginsRemoved(frame_.value_or(QMargins()));
    ApplyWindowSize(client.size());
    setGeometry(client);
    sizeReasksLeft_ = kMostSizeReasks;
    if (sizeHold_ == nullptr) {
        sizeHold_ = new QTimer(this);
        sizeHold_->setSingleShot(true);
        connect(sizeHold_, &QTimer::timeout, this, [this] {
            HoldAskedSize();
            sizeReasksLeft_ = 0;
        });
    }
    sizeHold_->start(kSizeHoldTime);
}

// A window manager that has just taken the window (started, or replacing another)
// can give it the size it had before, even after it has told the new frame and the
// window has asked for its size: it may have read the size limits before the
// window changed them, or hold the window's requests unanswered until something
// else wakes it (Openbox on a busy machine). For a while after a frame change a
// fixed window asks again for its own size each time it is told or shown at
// another, and once more at the end of that while if it still has another; a few
// times at most, so as not to fight a window manager that insists on its own.
void TFicha::HoldAskedSize() {
    QWindow* window = windowHandle();
    if (ResizeAllowed || window == nullptr || sizeReasksLeft_ == 0)
        return;
    if (frameWatch_->ToldSize().value_or(window->size()) == askedSize_ && size() == askedSize_)
        return;
    --sizeReasksLeft_;
    // Where Qt has not told the widget of the size given, the widget still has the
    // size it asked for, and only its window can ask again.
    if (size() != askedSize_)
        resize(askedSize_);
    else
        window->resize(askedSize_);
}

// Once the window is first on screen, the rectangle the first show meant.
void TFicha::FitWhenExposed() {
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
    fitOnExpose_ = new OnExpose(windowHandle(), [this] {
        fitOnExpose_ = nullptr;
        FitOuter(placedOuter_);
    });
}

// The frame is followed from here, once the window has the fixed size it is first
// shown with: on X11 the window manager is asked for it now, so that it is known
// before the map and the window need not change after it appears.
void TFicha::FollowFrame() {
    frameWatch_ = new WindowFrame(*this, this);
    connect(frameWatch_, &WindowFrame::Changed, this, &TFicha::TakeFrame);
    connect(frameWatch_, &WindowFrame::Configured, this, &TFicha::HoldAskedSize);
    // Destroyed by another client (a task manager's close, say): the close's save,
    // then the program ends, as it would with no window left.
    connect(frameWatch_, &WindowFrame::Destroyed, this, &TFicha::close);
}

bool TFicha::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (!shownOnce_) {
            frameWatch_->LearnBeforeMap();
            shownOnce_ = true;
            firstFrameDeadline_.setRemainingTime(kFirstFrameWait);
            CentreOuterOnScreen();
        }
        break;
    case QEvent::Resize:
        // A size this window did not ask for, while the user may resize it: the
        // user's, which the close saves.
        if (shownOnce_ && ResizeAllowed && static_cast<QResizeEvent*>(event)->size() != askedSize_)
            userResized_ = true;
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

} // namespace velorin
