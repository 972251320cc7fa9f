// The main window's outer size and place: the size asked for counts the window
// manager's frame, known only once the window is on screen; a window that may be
// made lower than its bottom panel scrolls its client area.
#include "app/main_window.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

namespace velorin {
namespace {

// Below this no window is useful; a hand-edited size is brought up to it.
constexpr QSize kMinimumOuterSize{160, 120};
// More frame than any window manager draws, across or down: a reading beyond it is
// not the frame yet.
constexpr int kMostFrame = 200;

} // namespace

QSize TFicha::OuterSize() const { return frameGeometry().size(); }

void TFicha::SetOuterSize(const QSize& size) {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(4096, 4096);
    requestedOuterSize_ = size.expandedTo(kMinimumOuterSize).boundedTo(available);
    const QSize frame = frameApplied_ ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    ApplyWindowSize(requestedOuterSize_ - frame);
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

void TFicha::CentreOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect outer = frameGeometry();
    outer.moveCenter(screen->availableGeometry().center());
    move(outer.topLeft());
}

// The outer size asked for includes the frame, known only once the window is on
// screen: the size is applied again, once, when the frame first shows.
void TFicha::ApplyKnownFrame() {
    if (!shownOnce_ || frameApplied_ || frameGeometry().size() == geometry().size())
        return;
    // While the window manager is still framing the window, Qt can report a frame
    // that does not hold the window (under load, one of a few starts under openbox):
    // taken as it stood, it doubled the window. A later event brings the real one.
    const QRect frame = frameGeometry();
    const QRect window = geometry();
    if (!frame.contains(window) || frame.width() - window.width() > kMostFrame ||
        frame.height() - window.height() > kMostFrame)
        return;
    frameApplied_ = true;
    ApplyWindowSize(requestedOuterSize_ - (frame.size() - window.size()));
    CentreOnScreen();
}

bool TFicha::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (!shownOnce_) {
            shownOnce_ = true;
            CentreOnScreen();
            // A frame drawn by the program itself (client-side decorations, as on
            // Wayland) exists once the window is made visible, after this event,
            // and brings no move or resize with it.
            QTimer::singleShot(0, this, [this] { ApplyKnownFrame(); });
        }
        ApplyKnownFrame();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        ApplyKnownFrame();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

} // namespace velorin
