// Where the dialogs open at their first showing.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace velorin {

// left = (screen width - dialog width) / 2, top = (screen height - dialog height) / 3,
// measured on the whole screen; `outer` is the dialog's size with its frame.
QPoint DialogPosition(const QRect& screen, const QSize& outer);

// Moves the font or colour dialog there; call it from showEvent, once the dialog
// has its size. The frame counts where the window system already reports one.
void PlaceDialog(QWidget* dialog);

// Centres `window` on the screen of the window it belongs to (its own before it
// belongs to one) and marks it as placed. The dialogs call it at their first show
// only: Qt would centre a dialog again at every show until the program moves it,
// even after the user has dragged it elsewhere.
void CentreOnScreen(QWidget& window);

} // namespace velorin
