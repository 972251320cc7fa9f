// See window_size_keeper.h.
#include "app/window_size_keeper.h"

#include "platform/window_geometry.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>

namespace velorin {
namespace {

// Room kept beside a control scrolled into view: its focus frame and a little more.
constexpr int kScrollMargin = 8;

} // namespace

WindowSizeKeeper::WindowSizeKeeper(QMainWindow& window, const QSize& leastClientSize)
    : QObject(&window), window_(window), leastClientSize_(leastClientSize),
      geometry_(new WindowGeometry(window, [this](const QSize& client) { fitClient(client); })) {
    // Destroyed by another client (a task manager's close, say): the close's save,
    // then the program ends, as it would with no window left.
    connect(geometry_, &WindowGeometry::nativeWindowDestroyed, &window_, &QWidget::close);
}

QSize WindowSizeKeeper::outerSize() const {
    return geometry_->outerSize();
}

void WindowSizeKeeper::setOuterSize(const QSize& size) {
    geometry_->setOuterSize(size);
}

QSize WindowSizeKeeper::sizeToSave() const {
    return geometry_->sizeToSave();
}

bool WindowSizeKeeper::resizable() const {
    return geometry_->resizable();
}

void WindowSizeKeeper::setResizable(bool resizable) {
    geometry_->setResizable(resizable);
}

// Started once the window has the fixed size it is first shown with: on X11 this
// sends _NET_REQUEST_FRAME_EXTENTS now, so the frame is known before the map and
// the window need not change after it appears.
void WindowSizeKeeper::followFrame() {
    geometry_->followFrame();
}

// A window that may be made lower than its bottom panel scrolls its client area.
// A window of fixed size seldom needs to, so the scroll area is made when it first
// does: when resizing is allowed, or when a fixed size leaves the client lower than
// the panel.
void WindowSizeKeeper::ensureClientScrolls() {
    if (clientScroll_)
        return;
    // Moving the client hides it for a moment, which takes the focus from the
    // control inside it that had it, or was to have it at the first show.
    QWidget* focused = window_.focusWidget();
    QWidget* client = window_.takeCentralWidget();
    clientScroll_ = new QScrollArea;
    clientScroll_->setObjectName(QStringLiteral("ClientScroll"));
    clientScroll_->setFrameShape(QFrame::NoFrame);
    clientScroll_->setWidgetResizable(true);
    clientScroll_->setFocusPolicy(Qt::NoFocus);
    clientScroll_->setWidget(client);
    // A control reached by the keyboard is scrolled into view, where it fits in it
    // (a button; not the grid, which would jump to its corner).
    connect(qApp, &QApplication::focusChanged, clientScroll_, [this](QWidget*, QWidget* now) {
        if (now == nullptr || !clientScroll_->widget()->isAncestorOf(now))
            return;
        const QSize view = clientScroll_->viewport()->size();
        if (now->width() + 2 * kScrollMargin <= view.width() && now->height() <= view.height())
            clientScroll_->ensureWidgetVisible(now, kScrollMargin, 0);
    });
    window_.setCentralWidget(clientScroll_);
    if (window_.isVisible())
        clientScroll_->show(); // now, not at the next turn of the event loop
    if (focused != nullptr && focused->isVisibleTo(&window_) && !focused->hasFocus())
        focused->setFocus(Qt::OtherFocusReason);
}

// A fixed client lower than the menu bar and the bottom panel scrolls, and one
// narrower than the bottom panel (a window fitted to a small screen) scrolls across
// it, so that every button stays reachable. An empty size is a resizable window's,
// which may be made as low as a pixel; its grid follows the width the user gives.
void WindowSizeKeeper::fitClient(const QSize& client) {
    const bool narrow = !client.isEmpty() && client.width() < leastClientSize_.width();
    if (client.isEmpty() || narrow ||
        client.height() - window_.menuBar()->sizeHint().height() < leastClientSize_.height())
        ensureClientScrolls();
    if (clientScroll_ != nullptr)
        clientScroll_->widget()->setMinimumWidth(narrow ? leastClientSize_.width() : 0);
}

} // namespace velorin
