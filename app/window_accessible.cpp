/*
 * Adds two objects with no widget behind them to the main window's accessibility tree: a
 * notification as the window's last child, and a text label inside it. A factory builds the
 * window's interface when Qt asks for it, and each constructor registers the level below, so the
 * whole branch comes and goes with the window's interface. The levels hold each other's
 * registration ids and look the interfaces up through Qt. An announcement finds the window's
 * interface, then hides the notification, changes the label's text and shows the notification
 * again.
 */
#include "app/window_accessible.h"

#include "app/main_window.h"

#include <QAccessibleWidget>
#include <QWindow>

namespace velorin {
namespace {

// The window's notification (unnamed, shown at each message) and its one child,
// the message: a screen reader speaks a notification's role and the labels in it,
// and flashes those labels on a braille display.
class AnnouncementAccessible final : public QAccessibleInterface {
public:
    // The notification, or with `notification` given, the message inside it.
    AnnouncementAccessible(QWidget* window, AnnouncementAccessible* notification = nullptr)
        : window_(window), notification_(notification) {
        // Only the notification makes a child. The message is built with a non-null
        // `notification`, which ends the recursion after one level and leaves its messageId_ at 0.
        if (!notification)
            messageId_ = QAccessible::registerAccessibleInterface(new AnnouncementAccessible(window, this));
    }
    ~AnnouncementAccessible() override {
        if (messageId_ != 0)
            QAccessible::deleteAccessibleInterface(messageId_);
    }

    AnnouncementAccessible* Message() const {
        return static_cast<AnnouncementAccessible*>(QAccessible::accessibleInterface(messageId_));
    }
    void SetMessage(const QString& message) { Message()->message_ = message; }

    bool isValid() const override { return !window_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        if (notification_)
            return notification_;
        return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && messageId_ != 0 ? Message() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return messageId_ != 0 ? 1 : 0; }
    // On the message itself Message() is null, so without the null test a null `child` would be
    // found at index 0.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child == Message() ? 0 : -1;
    }
    QString text(QAccessible::Text type) const override {
        // SetMessage writes to the child's message_, so the notification's own stays empty and it
        // has no name.
        return type == QAccessible::Name ? message_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Nowhere on the screen: the title bar shows the date to the eye.
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override {
        return notification_ ? QAccessible::StaticText : QAccessible::Notification;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        // Both levels follow the message's text: invisible until the first announcement, and again
        // after an empty one.
        state.invisible = (notification_ ? message_ : Message()->message_).isEmpty();
        return state;
    }

private:
    QPointer<QWidget> window_;
    AnnouncementAccessible* notification_ = nullptr;
    QAccessible::Id messageId_ = 0;
    QString message_;
};

// Qt's window, its last child the notification.
class MainWindowAccessible final : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window) {
        announcementId_ =
            QAccessible::registerAccessibleInterface(new AnnouncementAccessible(window));
    }
    // Deleting the notification runs its destructor, which deletes the message in turn.
    ~MainWindowAccessible() override { QAccessible::deleteAccessibleInterface(announcementId_); }

    AnnouncementAccessible* Announcement() const {
        return static_cast<AnnouncementAccessible*>(
            QAccessible::accessibleInterface(announcementId_));
    }

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        // The widgets keep their own indexes: with three of them, 0 to 2 go to the base class and
        // 3 is the notification. childCount and indexOfChild must agree with this.
        return index == widgets ? Announcement() : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child == Announcement() ? QAccessibleWidget::childCount()
                                       : QAccessibleWidget::indexOfChild(child);
    }

private:
    QAccessible::Id announcementId_ = 0;
};

QAccessibleInterface* windowInterfaceFactory(const QString& className, QObject* object) {
    // A null return lets Qt go on to other factories or its own interface for the object.
    if (object && className == QLatin1String(MainWindow::staticMetaObject.className()))
        return new MainWindowAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

// Qt keeps a factory once however often it is installed.
void installWindowAccessibility() {
    QAccessible::installFactory(&windowInterfaceFactory);
}

void announce(QWidget& window, const QString& message) {
    if (!QAccessible::isActive())
        return;
    // The cast gives null when the window's interface is not the one made by the factory above.
    auto* face =
        dynamic_cast<MainWindowAccessible*>(QAccessible::queryAccessibleInterface(&window));
    if (!face)
        return;
    AnnouncementAccessible* announcement = face->Announcement();
    // Hidden, then shown with the new message: each showing is one message.
    QAccessibleEvent hidden(announcement, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    announcement->SetMessage(message);
    QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
    // Hide and show are sent even when the text is unchanged, so a repeated message is announced
    // again.
    QAccessible::updateAccessibility(&shown);
}

} // namespace velorin
