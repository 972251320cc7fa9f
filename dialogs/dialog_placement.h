// Where the font and colour dialogs open: centred across the screen and one third
// of the way down.
#pragma once

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace velorin {

// left = (screen width - dialog width) / 2, top = (screen height - dialog height) / 3,
// measured on the whole screen; `outer` is the dialog's size with its frame.
inline QPoint DialogPosition(const QRect& screen, const QSize& outer) {
    return {screen.left() + (screen.width() - outer.width()) / 2,
            screen.top() + (screen.height() - outer.height()) / 3};
}

// Moves the dialog there; call it from showEvent, once the dialog has its size.
// The frame counts where the window system already reports one.
inline void PlaceDialog(QWidget* dialog) {
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize frame = dialog->frameGeometry().size() - dialog->geometry().size();
    dialog->move(DialogPosition(screen->geometry(), dialog->size() + frame));
}

} // namespace velorin
