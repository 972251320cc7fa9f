#include "platform/window_geometry.h"

#include "platform/window_frame.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace velorin {
namespace {

// Below this no window is useful; a hand-edited size is brought up to it.
constexpr QSize kMinimumOuterSize{160, 120};
// X11 sizes are 16-bit: no window system gives a window more.
constexpr int kLargestWindowSide = 32767;
// How long after the first show a frame told for the first time is the one the
// show placed the window for. A window manager slower than this (or one started
// later) frames a window the user may have moved since: it keeps where it stands.
constexpr std::chrono::seconds kFirstFrameWait{5};
// How long after a frame change, and how often at most, a fixed window given
// another size than its own asks for its own again.
constexpr std::chrono::milliseconds kSizeHoldTime{1000};
constexpr int kMostSizeReasks = 5;

bool anyWindowSystemGives(const QSize& size) {
    return size.width() >= kMinimumOuterSize.width() && size.height() >= kMinimumOuterSize.height() &&
           size.width() <= kLargestWindowSide && size.height() <= kLargestWindowSide;
}

const QScreen* screenOf(const QWidget& window) {
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

// The part of the screen's `available` area a window is fitted and placed in.
// Where a logical pixel is not a device pixel, the screen's area, the frame's
// sides, the client's size and its place are each rounded to device pixels apart,
// and together can come to a device pixel beyond the screen: a logical pixel at
// each edge is left for it.
QRect roomFor(const QWidget& window, const QRect& available) {
    const int edge = window.devicePixelRatioF() == 1.0 ? 0 : 1;
    return available.adjusted(edge, edge, -edge, -edge);
}

// Moves what a window laid out in a box shows into a scroll area that fills the
// window, so that the window can be smaller than what it shows. False for a window
// laid out otherwise, which keeps its contents as they are.
bool scrollContents(QWidget& window) {
    // Placed anew on another screen, a dialog already scrolled keeps its one scroll area.
    if (window.findChild<QScrollArea*>(QStringLiteral("ContentsScroll")) != nullptr)
        return true;
    auto* box = qobject_cast<QBoxLayout*>(window.layout());
    if (box == nullptr)
        return false;
    auto* content = new QWidget;
    auto* inner = new QBoxLayout(box->direction(), content);
    inner->setContentsMargins(box->contentsMargins());
    inner->setSpacing(box->spacing());
    while (box->count() > 0) {
        const int stretch = box->stretch(0);
        QLayoutItem* item = box->takeAt(0);
        if (QLayout* layout = item->layout()) {
            layout->setParent(nullptr); // taken in, with its widgets, by `inner`
            inner->addLayout(layout, stretch);
        } else if (QWidget* widget = item->widget()) {
            delete item;
            inner->addWidget(widget, stretch);
        } else {
            inner->addItem(item);
        }
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ContentsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSizeConstraint(QLayout::SetDefaultConstraint);
    box->addWidget(scroll);
    return true;
}

// The outer rectangle `outer` moved into `area`, its top left kept in it where
// it is larger.
QRect movedInto(QRect outer, const QRect& area) {
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    return outer;
}

// Runs `action` once `window` is first exposed.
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

} // namespace

WindowGeometry::WindowGeometry(QWidget& window, std::function<void(const QSize&)> makeScrollable)
    : QObject(&window), window_(window), makeScrollable_(std::move(makeScrollable)) {
    window.installEventFilter(this);
}

QSize WindowGeometry::outerSize() const {
    return frame_ ? window_.geometry().marginsAdded(*frame_).size() : requestedOuterSize_;
}

QSize WindowGeometry::sizeToSave() const {
    if (resizedByUser_ || !anyWindowSystemGives(givenOuterSize_))
        return outerSize();
    return givenOuterSize_;
}

void WindowGeometry::setOuterSize(const QSize& size) {
    const QScreen* screen = screenOf(window_);
    const QSize available =
        screen ? roomFor(window_, screen->availableGeometry()).size() : QSize(4096, 4096);
    // Brought within this screen for this run only: the size given is what the
    // close saves, unless the user resizes the window.
    givenOuterSize_ = size;
    requestedOuterSize_ = size.expandedTo(kMinimumOuterSize).boundedTo(available);
    applyClientSize(requestedOuterSize_ - frameExtentSize(frame()));
}

// Sets the window's own size (no frame), fixed unless it may be resized.
void WindowGeometry::applyClientSize(const QSize& size) {
    askedSize_ = size;
    ratio_ = window_.devicePixelRatioF();
    if (resizable_) {
        window_.resize(size);
    } else {
        makeScrollable_(size);
        window_.setFixedSize(size);
    }
}

void WindowGeometry::setResizable(bool resizable) {
    resizable_ = resizable;
    askedSize_ = window_.size();
    if (resizable) {
        // Any size down to a pixel: below its contents the client scrolls.
        makeScrollable_(QSize(0, 0));
        window_.setMinimumSize(1, 1);
        window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (state_ != State::BeforeFirstShow)
            state_ = State::Resizable;
    } else {
        ratio_ = window_.devicePixelRatioF();
        window_.setFixedSize(window_.size());
        if (state_ == State::Resizable || state_ == State::ResizedByUser)
            state_ = State::Settled;
    }
}

// The frame is asked of an X11 window manager now, so that it is known before the
// map and the window need not change after it appears.
void WindowGeometry::followFrame() {
    frameWatch_ = new WindowFrame(window_, this);
    connect(frameWatch_, &WindowFrame::frameChanged, this, &WindowGeometry::takeFrame);
    connect(frameWatch_, &WindowFrame::configured, this, &WindowGeometry::holdAskedSize);
    connect(frameWatch_, &WindowFrame::nativeWindowDestroyed, this,
            &WindowGeometry::nativeWindowDestroyed);
}

// Centred on the screen's available area by the outer size; before the window
// knows its frame, its client has the whole outer size asked for.
void WindowGeometry::onFirstShow() {
    ratio_ = window_.devicePixelRatioF();
    frameWatch_->learnBeforeMap();
    state_ = resizable_ ? State::Resizable : frame_ ? State::Settled : State::WaitingForFrame;
    firstFrameDeadline_.setRemainingTime(kFirstFrameWait);
    const QScreen* screen = screenOf(window_);
    if (!screen)
        return;
    QRect outer(QPoint(), outerSize());
    outer.moveCenter(screen->availableGeometry().center());
    placedOuter_ = outer;
    window_.setGeometry(outer.marginsRemoved(frame()));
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
void WindowGeometry::takeFrame(const QMargins& frame) {
    const std::optional<QMargins> before = frame_;
    frame_ = frame;
    if (state_ == State::BeforeFirstShow) {
        applyClientSize(requestedOuterSize_ - frameExtentSize(frame));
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
        state_ = State::WaitingForExposure;
        fitWhenExposed();
    }
}

void WindowGeometry::fitOuter(const QRect& outer) {
    const QRect client = outer.marginsRemoved(frame());
    applyClientSize(client.size());
    window_.setGeometry(client);
    state_ = State::HoldingAskedSize;
    sizeReasksLeft_ = kMostSizeReasks;
    if (sizeHold_ == nullptr) {
        sizeHold_ = new QTimer(this);
        sizeHold_->setSingleShot(true);
        connect(sizeHold_, &QTimer::timeout, this, [this] {
            holdAskedSize();
            sizeReasksLeft_ = 0;
            if (state_ == State::HoldingAskedSize)
                state_ = State::Settled;
        });
    }
    sizeHold_->start(kSizeHoldTime);
}

// HoldingAskedSize's request again (see the header).
void WindowGeometry::holdAskedSize() {
    QWindow* window = window_.windowHandle();
    if (resizable_ || window == nullptr || sizeReasksLeft_ == 0)
        return;
    if (frameWatch_->toldSize().value_or(window->size()) == askedSize_ &&
        window_.size() == askedSize_)
        return;
    --sizeReasksLeft_;
    // Where Qt has not told the widget of the size given, the widget still has the
    // size it asked for, and only its window can ask again.
    if (window_.size() != askedSize_)
        window_.resize(askedSize_);
    else
        window->resize(askedSize_);
}

// Moved to a monitor of another scale, a fixed window keeps its outer size in
// logical pixels, within that monitor: Qt keeps its size limits, which
// WM_NORMAL_HINTS gives the window manager in device pixels, at the old scale.
// They are let go and set again at the new one.
void WindowGeometry::takeNewScale() {
    const QSize outer = askedSize_ + frameExtentSize(frame());
    {
        const QSignalBlocker quiet(frameWatch_);
        frameWatch_->learnAgain();
    }
    frame_ = frameWatch_->known();
    const QScreen* screen = screenOf(window_);
    const QSize room = screen ? roomFor(window_, screen->availableGeometry()).size() : outer;
    window_.setMinimumSize(1, 1);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window's place as Qt has it now is in the old scale's logical pixels;
    // moved back to it, it is in the new one's.
    const QPoint topLeft = window_.pos();
    applyClientSize(outer.boundedTo(room) - frameExtentSize(frame()));
    window_.move(topLeft);
    // Qt may keep the logical size as it was, and ask nothing of the native window.
    if (QWindow* window = window_.windowHandle())
        window->resize(askedSize_);
    fitOuter(window_.geometry().marginsAdded(frame()));
}

// Once the window is first on screen, the rectangle the first show meant.
void WindowGeometry::fitWhenExposed() {
    if (fitOnExpose_ != nullptr)
        return;
    fitOnExpose_ = new OnExpose(window_.windowHandle(), [this] {
        fitOnExpose_ = nullptr;
        fitOuter(placedOuter_);
    });
}

bool WindowGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        if (state_ == State::BeforeFirstShow)
            onFirstShow();
        break;
    case QEvent::Resize:
        // A size this window did not ask for, while the user may resize it: the
        // user's, which the close saves.
        if ((state_ == State::Resizable || state_ == State::ResizedByUser) &&
            static_cast<QResizeEvent*>(event)->size() != askedSize_) {
            state_ = State::ResizedByUser;
            resizedByUser_ = true;
        }
        break;
    case QEvent::ScreenChangeInternal:
        if (rule_ == nullptr && state_ != State::BeforeFirstShow && !resizable_ &&
            window_.devicePixelRatioF() != ratio_)
            takeNewScale();
        break;
    case QEvent::Hide:
        // A dialog's first placement ends as the dialog is first hidden.
        if (rule_ != nullptr)
            deleteLater();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// A dialog's first placement, by its outer size. The frame is learnt before the
// dialog is mapped where the window manager tells it then; where it comes only
// later (from a slow window manager, or drawn by Qt once the dialog is shown), the
// dialog is placed again when it comes, before the user can have moved it, at the
// size it was first given: a window manager slow to answer the question of the
// frame tells of the size the dialog had before, which Qt takes for the dialog's
// size for a while. A dialog larger than the screen's available area is made as
// large as the area and shows its contents in a scroll area; every dialog is then
// moved within the area.
WindowGeometry::WindowGeometry(QWidget& dialog, Rule rule, const QRect& area,
                               const QRect& available, std::optional<QSize> outer)
    : QObject(&dialog), window_(dialog), state_(State::Placing), rule_(rule), area_(area),
      available_(available), dialogOuter_(outer), dialogClient_(dialog.size()) {
    // Openbox answers the question of the frame by pretending to take the window,
    // which gives the native window the size it then has, brought within the size
    // limits: it is given the size the dialog will show at first, or the dialog
    // could show at its minimum size.
    if (QWindow* window = dialog.windowHandle())
        window->resize(dialog.size());
    frameWatch_ = new WindowFrame(dialog, this);
    frameWatch_->learnBeforeMap();
    placeDialogFor(frameWatch_->known().value_or(QMargins()));
    connect(frameWatch_, &WindowFrame::frameChanged, this, [this](const QMargins& frame) {
        placeDialogFor(frame);
        frameWatch_->disconnect(this);
        state_ = State::Settled;
    });
    dialog.installEventFilter(this);
}

void WindowGeometry::placeDialog(QWidget& dialog, Rule rule, const QRect& area,
                                 const QRect& available, std::optional<QSize> outer) {
    new WindowGeometry(dialog, rule, area, available, outer);
}

void WindowGeometry::placeDialogFor(const QMargins& frame) {
    const QRect available = roomFor(window_, available_);
    QSize client = dialogOuter_ ? *dialogOuter_ - frameExtentSize(frame) : dialogClient_;
    const QSize room = available.size() - frameExtentSize(frame);
    if (client.width() > room.width() || client.height() > room.height()) {
        client = client.boundedTo(room);
        if (!scrolled_)
            scrolled_ = scrollContents(window_);
        if (scrolled_)
            window_.setFixedSize(client);
    }
    const QPoint outerTopLeft = rule_(area_, client + frameExtentSize(frame));
    const QRect outer = movedInto(QRect(outerTopLeft, client + frameExtentSize(frame)), available);
    window_.setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), client));
}

} // namespace velorin
