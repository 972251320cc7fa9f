#include "platform/window_placement.h"

#include "platform/window_geometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace velorin {
namespace {

QPoint centred(const QRect& area, const QSize& outer) {
    return {area.x() + (area.width() - outer.width()) / 2,
            area.y() + (area.height() - outer.height()) / 2};
}

// The screen the window a dialog belongs to was on when the dialog was last shown.
class OwnerScreen final : public QObject {
public:
    explicit OwnerScreen(QWidget& dialog) : QObject(&dialog) {
        setObjectName(QStringLiteral("OwnerScreen"));
    }
    QPointer<QScreen> screen;
};

// The screen a dialog is placed on: that of the window it belongs to, its own
// before it belongs to one, the primary one before it has any.
QScreen* ownerScreen(const QWidget& dialog) {
    const QWidget* owner =
        dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : &dialog;
    return owner->screen() != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
}

// Whether `dialog`, about to be shown, stays where it was: it has been placed, by
// this rule or by the user, and the window it belongs to is still on the screen it
// was on at the last showing. Remembers that screen for the next showing. A dialog
// the program moved before its first showing stays too.
bool staysWhereItWas(QWidget& dialog, QScreen* screen) {
    auto* last =
        dialog.findChild<OwnerScreen*>(QStringLiteral("OwnerScreen"), Qt::FindDirectChildrenOnly);
    const bool sameScreen = last == nullptr || last->screen == screen;
    if (last == nullptr)
        last = new OwnerScreen(dialog);
    last->screen = screen;
    return dialog.testAttribute(Qt::WA_Moved) && sameScreen;
}

} // namespace

QPoint dialogPosition(const QRect& screen, const QSize& outer) {
    return {screen.left() + (screen.width() - outer.width()) / 2,
            screen.top() + (screen.height() - outer.height()) / 3};
}

void placeThirdDownOnce(QWidget& dialog) {
    QScreen* screen = ownerScreen(dialog);
    if (screen == nullptr || staysWhereItWas(dialog, screen))
        return;
    WindowGeometry::placeDialog(dialog, dialogPosition, screen->geometry(),
                                screen->availableGeometry(), std::nullopt);
}

void placeCentredOnce(QWidget& window, std::optional<QSize> outer) {
    QScreen* screen = ownerScreen(window);
    if (screen == nullptr || staysWhereItWas(window, screen))
        return;
    WindowGeometry::placeDialog(window, centred, screen->availableGeometry(),
                                screen->availableGeometry(), outer);
}

} // namespace velorin
