// Driving modal windows from a test: each step waits in the event loop for its
// window to become the active modal widget, then acts on it.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace velorin::testing {

// Runs `step` on the first visible, active modal widget named `objectName`. Whatever
// happens, the widget is closed afterwards if the step left it open, and after
// about five seconds without it any modal widget is closed, so a failing test
// never hangs in a modal loop.
inline void whenModal(const QString& objectName, std::function<void(QWidget*)> step) {
    auto* timer = new QTimer(qApp);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, objectName, step] {
        QWidget* modal = QApplication::activeModalWidget();
        // Active, not only shown: a busy machine can run a tick between the show
        // and the focus moving into the window.
        if (modal != nullptr && modal->objectName() == objectName && modal->isVisible() &&
            modal->isActiveWindow()) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> guard(modal);
            step(modal);
            if (guard && guard->isVisible() && QApplication::activeModalWidget() == guard)
                guard->close();
        } else if (++*ticks > 500) {
            timer->stop();
            timer->deleteLater();
            if (modal != nullptr)
                modal->close();
        }
    });
    timer->start(10);
}

// While alive, records the message of every error box that shows and closes it with OK.
class ErrorBoxes {
public:
    ErrorBoxes() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->objectName() != QLatin1String("ErrorBox") ||
                !box->isVisible())
                return;
            // What the box shows, read as a screen reader reads it: markup that the
            // box took for rich text would be missing from it.
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            const QAccessibleInterface* shown =
                label ? QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label)) : nullptr;
            texts << (shown ? shown->text(QAccessible::Name) : QStringLiteral("(no message)"));
            titles << box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        timer_.start(10);
    }

    QStringList texts;
    QStringList titles;

private:
    QTimer timer_;
};

} // namespace velorin::testing
