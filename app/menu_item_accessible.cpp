/*
 * Gives each item of a popup menu its own accessible interface, built on the item's QAction and
 * the QMenu that is its parent. Qt asks the installed factory for an object's interface, and the
 * factory answers a matching action with an adapter that reads name, state, geometry and key
 * bindings from the live pair at each call, so it keeps no copy to update. A submenu appears as
 * the single child of its item. Once the menu or the action is destroyed the adapter reports
 * itself invalid.
 */
#include "app/menu_item_accessible.h"

#include <QAccessible>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace velorin {
namespace {

// A key sequence of one chord in GTK's notation: "<Control>c", "F10".
QString gtkNotation(const QKeySequence& sequence) {
    if (sequence.isEmpty())
        return {};
    // Only the first chord is written: Ctrl+K, Ctrl+C gives "<Control>k".
    const QKeyCombination chord = sequence[0];
    QString written;
    const Qt::KeyboardModifiers held = chord.keyboardModifiers();
    if (held & Qt::ShiftModifier)
        written += QStringLiteral("<Shift>");
    if (held & Qt::ControlModifier)
        written += QStringLiteral("<Control>");
    if (held & Qt::AltModifier)
        written += QStringLiteral("<Alt>");
    if (held & Qt::MetaModifier)
        written += QStringLiteral("<Super>");
    // Portable text keeps the key's name untranslated, and only a one-character name is lowered:
    // Ctrl+C becomes "<Control>c", while F10 keeps its capital.
    const QString key = QKeySequence(chord.key()).toString(QKeySequence::PortableText);
    return written + (key.size() == 1 ? key.toLower() : key);
}

// The access key of a caption ("C&hange year..." has h), or none.
QString accessKeyOf(const QString& caption) {
    // Stopping one short of the end keeps index + 1 in range and passes over a lone ampersand in
    // last place.
    for (qsizetype index = 0; index + 1 < caption.size(); ++index) {
        if (caption[index] != u'&')
            continue;
        if (caption[index + 1] != u'&')
            return caption.mid(index + 1, 1).toLower();
        // A doubled ampersand stands for a literal one, so both are skipped: "R&&&D" passes the
        // pair and then finds d.
        ++index;
    }
    return {};
}

class MenuItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    bool isValid() const override { return menu_ && action_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override {
        return menu_ ? menu_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && subMenu() ? QAccessible::queryAccessibleInterface(subMenu())
                                       : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return subMenu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && subMenu() && child->object() == subMenu() ? 0 : -1;
    }
    QString text(QAccessible::Text type) const override {
        if (!isValid())
            return {};
        switch (type) {
        case QAccessible::Name:
            return QString(action_->text()).remove(QLatin1Char('&'));
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        case QAccessible::Description:
            return action_->statusTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // The menu gives the item's rectangle in its own coordinates; only the corner is mapped to
        // the screen, since the size is the same in both.
        const QRect local = menu_->actionGeometry(action_);
        return {menu_->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override {
        return action_ && action_->isSeparator() ? QAccessible::Separator
                                                 : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !menu_->isVisible() || !action_->isVisible();
        state.offscreen = state.invisible;
        state.disabled = !action_->isEnabled();
        // Reached by the arrows even when disabled.
        state.focusable = !action_->isSeparator();
        // An action cannot hold the keyboard focus itself, so the item the menu highlights is the
        // one reported as focused.
        if (menu_->activeAction() == action_) {
            state.focused = true;
            state.hotTracked = true;
        }
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        state.hasPopup = subMenu() != nullptr;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // QAccessibleActionInterface
    QStringList actionNames() const override {
        // A disabled item can still be reached through its focusable state, but it offers nothing
        // to do.
        if (!isValid() || action_->isSeparator() || !action_->isEnabled())
            return {};
        return {subMenu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid() || !action_->isEnabled())
            return;
        if (name == pressAction()) {
            // The menu is hidden before the trigger: a handler that runs a modal dialog returns
            // only when that closes, and the menu would stay up until then.
            menu_->hide();
            action_->trigger();
        } else if (name == showMenuAction()) {
            menu_->setActiveAction(action_);
        }
    }
    // "mnemonic;path;accelerator": the item's access key, the keys that reach it
    // from the window (Alt and the menu's key, then the item's), and its shortcut.
    QStringList keyBindingsForAction(const QString&) const override {
        if (!isValid())
            return {};
        const QString own = accessKeyOf(action_->text());
        const QString menuKey = accessKeyOf(menu_->title());
        QString path;
        // A path needs both keys: a menu "&Options" and its item "C&hange year..." give
        // "<Alt>o:h".
        if (!menuKey.isEmpty() && !own.isEmpty())
            path = QStringLiteral("<Alt>") + menuKey + QLatin1Char(':') + own;
        const QString shortcut = gtkNotation(action_->shortcut());
        if (own.isEmpty() && path.isEmpty() && shortcut.isEmpty())
            return {};
        // Both semicolons stay even when a field is blank, since a field is known by its position:
        // that same item without a shortcut gives "h;<Alt>o:h;".
        return {own + QLatin1Char(';') + path + QLatin1Char(';') + shortcut};
    }

private:
    QMenu* subMenu() const { return action_ ? action_->menu<QMenu*>() : nullptr; }

    // These pointers own nothing and turn null when their object is destroyed, which is what
    // isValid() tests.
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

// A null result declines the object and leaves it to other factories; an interface that is
// returned belongs to Qt's accessibility cache.
QAccessibleInterface* menuItemFactory(const QString& className, QObject* object) {
    if (!object || className != QLatin1String("QAction"))
        return nullptr;
    auto* action = static_cast<QAction*>(object);
    // A menu's own action is its item in the menu bar, not one of its items.
    auto* menu = qobject_cast<QMenu*>(action->parent());
    return menu && action != menu->menuAction() ? new MenuItemAccessible(menu, action) : nullptr;
}

} // namespace

void installMenuItemAccessibility() {
    QAccessible::installFactory(&menuItemFactory);
}

} // namespace velorin
