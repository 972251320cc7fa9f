/*
 * Presents a marked menu bar item to assistive technology as a nameless, disabled separator
 * without children. Marking sets a dynamic property on the action and installs the factory on
 * first use; when Qt later asks for the action's interface, the factory looks for that property
 * and for a menu bar as parent, and declines everything else.
 */
#include "app/menu_spacer_accessible.h"

#include <QAccessible>
#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace velorin {
namespace {

constexpr char kSpacerProperty[] = "velorinMenuSpacer";

class MenuSpacerAccessible final : public QAccessibleInterface {
public:
    MenuSpacerAccessible(QMenuBar* bar, QAction* spacer) : bar_(bar), spacer_(spacer) {}

    bool isValid() const override { return bar_ && spacer_; }
    QObject* object() const override { return spacer_; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return bar_ ? QAccessible::queryAccessibleInterface(bar_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect local = bar_->actionGeometry(spacer_);
        // The item's rectangle is relative to the bar, so it is shifted by the bar's origin on
        // screen: an item at (200, 0) in a bar at (100, 50) lands at (300, 50).
        return local.translated(bar_->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::Separator; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.disabled = true;
        // The validity test comes first so that a destroyed bar is not dereferenced; such an item
        // counts as invisible.
        state.invisible = !isValid() || !bar_->isVisible();
        return state;
    }

private:
    QPointer<QMenuBar> bar_;
    QPointer<QAction> spacer_;
};

QAccessibleInterface* spacerInterfaceFactory(const QString& className, QObject* object) {
    if (!object || className != QLatin1String("QAction") ||
        !object->property(kSpacerProperty).toBool())
        return nullptr;
    auto* spacer = static_cast<QAction*>(object);
    auto* bar = qobject_cast<QMenuBar*>(spacer->parent());
    return bar ? new MenuSpacerAccessible(bar, spacer) : nullptr;
}

} // namespace

void markMenuSpacerForScreenReaders(QAction* spacer) {
    // The static initialiser runs once, however many spacers are marked.
    static const bool installed = [] {
        QAccessible::installFactory(&spacerInterfaceFactory);
        return true;
    }();
    (void)installed;
    // The factory takes the bar from the action's parent, so the mark has effect only on an action
    // whose parent is the menu bar.
    spacer->setProperty(kSpacerProperty, true);
}

} // namespace velorin
