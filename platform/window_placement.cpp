#include "platform/window_placement.h"

#include "platform/window_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velorin {
namespace {

using Rule = QPoint (*)(const QRect& area, const QSize& outer);

QPoint Centred(const QRect& area, const QSize& outer) {
    return {area.x() + (area.width() - outer.width()) / 2,
            area.y() + (area.height() - outer.height()) / 2};
}

// A dialog's first placement, by its outer size. The frame is learnt before the
// dialog is mapped where the window manager tells it then; where it comes only
// later (from a slow window manager, or drawn by Qt once the dialog is shown), the
// dialog is placed again when it comes, before the user can have moved it, at the
// size it was first given: a window manager slow to answer the question of the
// frame tells of the size the dialog had before, which Qt takes for the dialog's
// size for a while. Ends when the dialog is first hidden.
class FirstPlacement final : public QObject {
public:
    FirstPlacement(QWidget& dialog, Rule rule, const QRect& area, std::optional<QSize> outer)
        : QObject(&dialog), dialog_(dialog), rule_(rule), area_(area), outer_(outer),
          client_(dialog.size()), frame_(new WindowFrame(dialog, this)) {
        frame_->LearnBeforeMap();
        Place(frame_->Known().value_or(QMargins()));
        connect(frame_, &WindowFrame::Changed, this, [this](const QMargins& frame) {
            Place(frame);
            frame_->disconnect(this);
        });
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Hide)
            deleteLater();
        return QObject::eventFilter(watched, event);
    }

private:
    void Place(const QMargins& frame) {
        const QSize client = outer_ ? *outer_ - FrameSize(frame) : client_;
        const QPoint outerTopLeft = rule_(area_, client + FrameSize(frame));
        dialog_.setGeometry(QRect(outerTopLeft + QPoint(frame.left(), frame.top()), client));
    }

    QWidget& dialog_;
    Rule rule_;
    QRect area_;
    std::optional<QSize> outer_;
    QSize client_;
    WindowFrame* frame_;
};

} // namespace

QPoint DialogPosition(const QRect& screen, const QSize& outer) {
    return {screen.left() + (screen.width() - outer.width()) / 2,
            screen.top() + (screen.height() - outer.height()) / 3};
}

void PlaceThirdDownOnce(QWidget& dialog) {
    // Placed once: later showings open where the user left the dialog.
    if (dialog.testAttribute(Qt::WA_Moved))
        return;
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    new FirstPlacement(dialog, DialogPosition, screen->geometry(), std::nullopt);
}

void PlaceCentredOnce(QWidget& window, std::optional<QSize> outer) {
    if (window.testAttribute(Qt::WA_Moved))
        return;
    const QWidget* owner = window.parentWidget();
    const QScreen* screen = owner != nullptr ? owner->screen() : window.screen();
    if (screen == nullptr)
        return;
    new FirstPlacement(window, Centred, screen->availableGeometry(), outer);
}

} // namespace velorin
