#include "platform/window_placement.h"

#include "platform/window_frame.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace velorin {
namespace {

using Rule = QPoint (*)(const QRect& area, const QSize& outer);

QPoint centred(const QRect& area, const QSize& outer) {
    return {area.x() + (area.width() - outer.width()) / 2,
            area.y() + (area.height() - outer.height()) / 2};
}

// Moves what a window laid out in a box shows into a scroll area that fills the
// window, so that the window can be smaller than what it shows. False for a window
// laid out otherwise, which keeps its contents as they are.
bool scrollContents(QWidget& window) {
    // Placed anew on another screen, a dialog already scrolled keeps its one scroll area.
    if (window.findChild<QScrollArea*>(QStringLiteral("ContentsScroll")) != nullptr)
        return true;
    auto* box = qobject_cast<QBoxLayout*>(window.layout());
    if (box == nullptr)
        return false;
    auto* content = new QWidget;
    auto* inner = new QBoxLayout(box->direction(), content);
    inner->setContentsMargins(box->contentsMargins());
    inner->setSpacing(box->spacing());
    while (box->count() > 0) {
        const int stretch = box->stretch(0);
        QLayoutItem* item = box->takeAt(0);
        if (QLayout* layout = item->layout()) {
            layout->setParent(nullptr); // taken in, with its widgets, by `inner`
            inner->addLayout(layout, stretch);
        } else if (QWidget* widget = item->widget()) {
            delete item;
            inner->addWidget(widget, stretch);
        } else {
            inner->addItem(item);
        }
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ContentsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSizeConstraint(QLayout::SetDefaultConstraint);
    box->addWidget(scroll);
    return true;
}

// The outer rectangle `outer` moved into `area`, its top left kept in it where
// it is larger.
QRect movedInto(QRect outer, const QRect& area) {
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    return outer;
}

// Follows the frame of `dialog`, a top-level widget made but not yet mapped, whose
// native window is first given the size the dialog will show at. Qt gives it that
// size only as it maps the window, and the question of the frame reaches the window
// manager before: Openbox answers it by pretending to take the window, which gives
// the window the size it then has, brought within the size limits (a dialog made
// 100 x 30 goes to its minimum size). Sent to a window of the right size, the
// question changes nothing; otherwise which size stays depends on which request
// the busy window manager handles last, and the dialog could first show at its
// minimum size.
WindowFrame* followFrame(QWidget& dialog, QObject* parent) {
    if (QWindow* window = dialog.windowHandle())
        window->resize(dialog.size());
    return new WindowFrame(dialog, parent);
}

// A dialog's first placement, by its outer size. The frame is learnt before the
// dialog is mapped where the window manager tells it then; where it comes only
// later (from a slow window manager, or drawn by Qt once the dialog is shown), the
// dialog is placed again when it comes, before the user can have moved it, at the
// size it was first given: a window manager slow to answer the question of the
// frame tells of the size the dialog had before, which Qt takes for the dialog's
// size for a while. A dialog larger than the screen's available area is made as
// large as the area and shows its contents in a scroll area; every dialog is then
// moved within the area. Ends when the dialog is first hidden.
class FirstPlacement final : public QObject {
public:
    FirstPlacement(QWidget& dialog, Rule rule, const QRect& area, const QRect& available,
                   std::optional<QSize> outer)
        : QObject(&dialog), dialog_(dialog), rule_(rule), area_(area), available_(available),
          outer_(outer), client_(dialog.size()), frame_(followFrame(dialog, this)) {
        frame_->learnBeforeMap();
        Place(frame_->known().value_or(QMargins()));
        connect(frame_, &WindowFrame::frameChanged, this, [this](const QMargins& frame) {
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
        QSize client = outer_ ? *outer_ - frameExtentSize(frame) : client_;
        const QSize room = available_.size() - frameExtentSize(frame);
        if (client.width() > room.width() || client.height() > room.height()) {
            client = client.boundedTo(room);
            if (!scrolled_)
                scrolled_ = scrollContents(dialog_);
            if (scrolled_)
                dialog_.setFixedSize(client);
        }
        const QPoint outerTopLeft = rule_(area_, client + frameExtentSize(frame));
        const QRect outer =
            movedInto(QRect(outerTopLeft, client + frameExtentSize(frame)), available_);
        dialog_.setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), client));
    }

    QWidget& dialog_;
    Rule rule_;
    QRect area_;
    QRect available_;
    std::optional<QSize> outer_;
    bool scrolled_ = false;
    QSize client_;
    WindowFrame* frame_;
};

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
    new FirstPlacement(dialog, dialogPosition, screen->geometry(), screen->availableGeometry(),
                       std::nullopt);
}

void placeCentredOnce(QWidget& window, std::optional<QSize> outer) {
    QScreen* screen = ownerScreen(window);
    if (screen == nullptr || staysWhereItWas(window, screen))
        return;
    new FirstPlacement(window, centred, screen->availableGeometry(), screen->availableGeometry(),
                       outer);
}

} // namespace velorin
