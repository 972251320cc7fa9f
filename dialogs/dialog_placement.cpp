/*
 * Moves a window within its screen by sharing out the space left around its outer frame; with no
 * screen found, the window stays put.
 */
#include "dialogs/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velorin {

QPoint DialogPosition(const QRect& screen, const QSize& outer) {
    // A 400 x 300 dialog on a 1920 x 1080 screen at 0, 0 goes to 760, 260.
    return {screen.left() + (screen.width() - outer.width()) / 2,
            screen.top() + (screen.height() - outer.height()) / 3};
}

void PlaceDialog(QWidget* dialog) {
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize frame = dialog->frameGeometry().size() - dialog->geometry().size();
    dialog->move(DialogPosition(screen->geometry(), dialog->size() + frame));
}

void CentreOnScreen(QWidget& window) {
    const QWidget* owner = window.parentWidget();
    QScreen* screen = owner != nullptr ? owner->screen() : window.screen();
    if (screen == nullptr)
        return;
    // Leaves out panels and task bars; its x and y carry the offset of a second monitor.
    const QRect area = screen->availableGeometry();
    const QSize outer = window.frameGeometry().size();
    window.move(area.x() + (area.width() - outer.width()) / 2,
                area.y() + (area.height() - outer.height()) / 2);
    window.setAttribute(Qt::WA_Moved);
}

} // namespace velorin
