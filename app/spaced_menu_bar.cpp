#include "app/spaced_menu_bar.h"

#include "app/menu_spacer_accessible.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>
#include <climits>

namespace velorin {

SpacedMenuBar::SpacedMenuBar(QWidget* parent) : QMenuBar(parent) {}

QAction* SpacedMenuBar::addSpacer(int blanks) {
    blanks_ = blanks;
    spacer_ = addAction(QString(blanks, QLatin1Char(' ')));
    spacer_->setEnabled(false);
    markMenuSpacerForScreenReaders(spacer_);
    return spacer_;
}

void SpacedMenuBar::resizeEvent(QResizeEvent* event) {
    QMenuBar::resizeEvent(event);
    fitSpacer();
}

void SpacedMenuBar::changeEvent(QEvent* event) {
    QMenuBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange)
        fitSpacer();
}

int SpacedMenuBar::spareRoom() const {
    // The items must lie within the bar inside its panel's edge, or the bar hides
    // those beyond behind its extension button.
    const int edge = style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this);
    int first = INT_MAX;
    int last = INT_MIN;
    for (QAction* action : actions()) {
        const QRect item = actionGeometry(action);
        if (!item.isValid())
            continue;
        first = std::min(first, item.left());
        last = std::max(last, item.left() + item.width());
    }
    if (last == INT_MIN)
        return 0;
    return isRightToLeft() ? first - edge : width() - edge - last;
}

void SpacedMenuBar::fitSpacer() {
    if (spacer_ == nullptr || isNativeMenuBar())
        return;
    const int blankWidth = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    const auto show = [this](int count) { spacer_->setText(QString(count, QLatin1Char(' '))); };
    int shown = int(spacer_->text().size());
    // Grown by the blanks the room holds, then shrunk until every item fits: a
    // string of blanks is not always exactly so many blanks wide.
    int room = spareRoom();
    if (room >= blankWidth && shown < blanks_) {
        shown = std::min(blanks_, shown + room / blankWidth);
        show(shown);
        room = spareRoom();
    }
    while (room < 0 && shown > 0) {
        shown = std::max(0, shown - (-room + blankWidth - 1) / blankWidth);
        show(shown);
        room = spareRoom();
    }
}

} // namespace velorin
