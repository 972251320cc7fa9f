#include "platform/window_placement.h"

#include "platform/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velorin {
namespace {

QPoint centred(const QRect& area, const QSize& outer) {
    return {area.x() + (area.width() - outer.width()) / 2,
            area.y() + (area.height() - outer.height()) / 2};
}

} // namespace

QPoint dialogPosition(const QRect& screen, const QSize& outer) {
    return {screen.left() + (screen.width() - outer.width()) / 2,
            screen.top() + (screen.height() - outer.height()) / 3};
}

void placeThirdDownOnce(QWidget& dialog) {
    // Placed once: later showings open where the user left the dialog.
    if (dialog.testAttribute(Qt::WA_Moved))
        return;
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    WindowGeometry::placeDialog(dialog, dialogPosition, screen->geometry(),
                                screen->availableGeometry(), std::nullopt);
}

void placeCentredOnce(QWidget& window, std::optional<QSize> outer) {
    if (window.testAttribute(Qt::WA_Moved))
        return;
    const QWidget* owner = window.parentWidget();
    const QScreen* screen = owner != nullptr ? owner->screen() : window.screen();
    if (screen == nullptr)
        return;
    WindowGeometry::placeDialog(window, centred, screen->availableGeometry(),
                                screen->availableGeometry(), outer);
}

} // namespace velorin
