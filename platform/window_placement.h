// Where the dialogs open at their first showing: placed by their outer size, their
// frame included as the window manager draws it, within the available area of the
// screen of the window they belong to (a dialog larger than the area is made as
// large as it, its contents in a scroll area). Later showings open where the user
// left them, unless that window has gone to another screen since the last showing:
// the dialog is then placed by its rule again, on that screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace velorin {

// left = (screen width - dialog width) / 2, top = (screen height - dialog height) / 3,
// measured on the whole screen; `outer` is the dialog's size with its frame.
QPoint dialogPosition(const QRect& screen, const QSize& outer);

// Places `dialog` (the font or colour dialog) there, on the screen of the window it
// belongs to, at its first showing; call it from showEvent, once the dialog has its
// size.
void placeThirdDownOnce(QWidget& dialog);

// Centres `window` on the screen of the window it belongs to (its own before it
// belongs to one), at the outer size `outer` when one is given (its client then
// takes what the frame leaves). Placed once, like placeThirdDownOnce: later showings open
// where the user left the window (Qt would centre a dialog again at every show
// until the program moves it, even after the user has dragged it elsewhere), but
// for a showing after the owner has gone to another screen.
void placeCentredOnce(QWidget& window, std::optional<QSize> outer = std::nullopt);

} // namespace velorin
