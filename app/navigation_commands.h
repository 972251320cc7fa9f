// The commands that move the grid's date: the four navigation buttons, the
// change-year dialog, and period lettering, which follows the year on show.
#pragma once

#include "month/navigation.h"

#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace velorin {

class ChangeYearDialog;
class MonthGrid;

class NavigationCommands : public QObject {
    Q_OBJECT
public:
    // `changeFont` is disabled while period lettering chooses the grid's face.
    NavigationCommands(QWidget& window, MonthGrid& grid, QAction& periodLettering,
                       QAction& changeFont);

    // A navigation button: moves the grid, keeping the 31st where the month
    // reached has one, and tells a screen reader the new date.
    void move(CalendarMove move);
    // "C&hange year...".
    void changeYear();
    // "&Age Letter": switches period lettering on or off.
    void togglePeriodLettering();

    // Made when first asked for: most runs never open it, and start-up stays quick.
    ChangeYearDialog* changeYearDialog();
    bool periodLetteringOn() const { return periodLetteringOn_; }
    // The grid's face from just before period lettering was switched on.
    const QString& savedFontName() const { return savedFontName_; }

private:
    QWidget& window_;
    MonthGrid& grid_;
    QAction& periodLettering_;
    QAction& changeFont_;
    ChangeYearDialog* changeYearDialog_ = nullptr;
    // Period lettering is on; the menu item's check mark always agrees.
    bool periodLetteringOn_ = false;
    QString savedFontName_;
};

} // namespace velorin
