// The main window's outer size, kept by its WindowGeometry (platform/window_geometry.h)
// as the window manager's frame becomes known or changes; a window that may be
// made lower than its bottom panel scrolls its client area.
#include "app/main_window.h"

#include "platform/window_geometry.h"

#include <QApplication>
#include <QMenuBar>
#include <QScrollArea>

namespace velorin {
namespace {

// Room kept beside a button scrolled into view: its focus frame and a little more.
constexpr int kButtonScrollMargin = 8;

} // namespace

QSize MainWindow::outerSize() const {
    return geometry_->outerSize();
}

QSize MainWindow::sizeToSave() const {
    return geometry_->sizeToSave();
}

void MainWindow::setOuterSize(const QSize& size) {
    geometry_->setOuterSize(size);
}

bool MainWindow::resizeAllowed() const {
    return geometry_->resizable();
}

// A window that may be made lower than its bottom panel scrolls its client area.
// A window of fixed size seldom needs to, so the scroll area is made when it first
// does: when resizing is allowed, or when a fixed size leaves the client lower than
// the panel.
void MainWindow::ensureClientScrolls() {
    if (clientScroll_)
        return;
    // Moving the client hides it for a moment, which takes the focus from the
    // control inside it that had it, or was to have it at the first show.
    QWidget* focused = focusWidget();
    QWidget* client = takeCentralWidget();
    clientScroll_ = new QScrollArea;
    clientScroll_->setObjectName(QStringLiteral("ClientScroll"));
    clientScroll_->setFrameShape(QFrame::NoFrame);
    clientScroll_->setWidgetResizable(true);
    clientScroll_->setFocusPolicy(Qt::NoFocus);
    clientScroll_->setWidget(client);
    // A button reached by the keyboard is scrolled into view.
    connect(qApp, &QApplication::focusChanged, clientScroll_, [this](QWidget*, QWidget* now) {
        if (now != nullptr && bottomPanel_->isAncestorOf(now))
            clientScroll_->ensureWidgetVisible(now, kButtonScrollMargin, 0);
    });
    setCentralWidget(clientScroll_);
    if (isVisible())
        clientScroll_->show(); // now, not at the next turn of the event loop
    if (focused != nullptr && focused->isVisibleTo(this) && !focused->hasFocus())
        focused->setFocus(Qt::OtherFocusReason);
}

// A fixed client lower than the menu bar and the bottom panel scrolls, and one
// narrower than the bottom row (a window fitted to a small screen) scrolls across
// it, so that every button stays reachable. An empty size is a resizable window's,
// which may be made as low as a pixel; its grid follows the width the user gives.
void MainWindow::fitClient(const QSize& client) {
    const bool narrow = !client.isEmpty() && client.width() < kDesignedClientWidth;
    if (client.isEmpty() || narrow ||
        client.height() - menuBar()->sizeHint().height() < kBottomPanelHeight)
        ensureClientScrolls();
    if (clientScroll_ != nullptr)
        clientScroll_->widget()->setMinimumWidth(narrow ? kDesignedClientWidth : 0);
}

} // namespace velorin
