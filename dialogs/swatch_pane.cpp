/*
 * Passes the focus a pane receives on to its checked swatch, or to the first when none is checked;
 * swatches must hold a button by then.
 */
#include "dialogs/swatch_pane.h"

#include <QFocusEvent>
#include <QPushButton>

#include <algorithm>

namespace velorin {

SwatchPane::SwatchPane() {
    // Focusable, yet no Tab stop of its own.
    setFocusPolicy(Qt::ClickFocus);
}

void SwatchPane::focusChosen(Qt::FocusReason reason) const {
    const auto chosen = std::find_if(swatches.begin(), swatches.end(),
                                     [](const QPushButton* swatch) { return swatch->isChecked(); });
    (chosen != swatches.end() ? *chosen : swatches.front())->setFocus(reason);
}

void SwatchPane::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    focusChosen(event->reason());
}

} // namespace velorin
