// The main window's outer size and place: the size asked for counts the window
// manager's frame, which the window follows (platform/window_frame.h) so that the
// window keeps that outer size as the frame becomes known or changes; a window that
// may be made lower than its bottom panel scrolls its client area.
#include "app/main_window.h"

#include "platform/window_frame.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>

namespace velorin {
namespace {

// Below this no window is useful; a hand-edited size is brought up to it.
constexpr QSize kMinimumOuterSize{160, 120};

} // namespace

QSize TFicha::OuterSize() const {
    return frame_ ? geometry().marginsAdded(*frame_).size() : requestedOuterSize_;
}

void TFicha::SetOuterSize(const QSize& size) {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(4096, 4096);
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

void TFicha::ApplyWindowSize(const QSize& size) {
    if (ResizeAllowed ||
        size.height() - menuBar()->sizeHint().height() < kBottomPanelHeight)
        EnsureClientScrolls();
    if (ResizeAllowed) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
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
// After it, a frame that changes (with the resizable border) leaves the window's
// outer rectangle as it stands; a frame that comes only after the first show leaves
// the rectangle the show meant. That one is kept apart, since a window manager slow
// to frame the window tells of where it stood before the show's place reached it,
// which Qt takes for the window's geometry for a while.
void TFicha::TakeFrame(const QMargins& frame) {
    QRect outer;
    if (frame_)
        outer = geometry().marginsAdded(*frame_);
    else if (shownOnce_)
        outer = placedOuter_;
    else
        outer = QRect(QPoint(), requestedOuterSize_);
    frame_ = frame;
    const QRect client = outer.marginsRemoved(frame);
    ApplyWindowSize(client.size());
    if (shownOnce_)
        setGeometry(client);
}

// The frame is followed from here, once the window has the fixed size it is first
// shown with: on X11 the window manager is asked for it now, so that it is known
// before the map and the window need not change after it appears.
void TFicha::FollowFrame() {
    frameWatch_ = new WindowFrame(*this, this);
    connect(frameWatch_, &WindowFrame::Changed, this, &TFicha::TakeFrame);
    if (const std::optional<QMargins> known = frameWatch_->Known())
        TakeFrame(*known);
}

bool TFicha::event(QEvent* event) {
    if (event->type() == QEvent::Show && !shownOnce_) {
        frameWatch_->LearnBeforeMap();
        shownOnce_ = true;
        CentreOuterOnScreen();
    }
    return QMainWindow::event(event);
}

} // namespace velorin
