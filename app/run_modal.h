#pragma once

#include <QDialog>
#include <QWidget>

namespace velorin {

// Runs `dialog` modally and gives the focus back to `window` afterwards: a window
// manager left with the focus on the closed dialog (after an error box on top of
// it, say) would leave no window taking keys.
inline int runModal(QDialog& dialog, QWidget& window) {
    const int result = dialog.exec();
    if (window.isVisible() && !window.isActiveWindow())
        window.activateWindow();
    return result;
}

} // namespace velorin
