// Names and roles a screen reader finds in the program's windows, through
// QAccessible on the real widgets offscreen: the main window's buttons, logo and
// menu, both dialogs and their fields, the font and colour dialogs, and the error
// box's message.
#include "app/main_window.h"
#include "platform/host.h"
#include "dialogs/about_box.h"
#include "dialogs/change_year_dialog.h"
#include "dialogs/color_dialog.h"
#include "dialogs/font_dialog.h"
#include "dialogs/text_box_accessible.h"
#include "tests/support/modal.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <functional>
#include <memory>
#include <vector>

using namespace velorin;

namespace {

QAccessibleInterface* Interface(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Calls `visit` on `root` and everything under it.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit,
          int depth = 0) {
    if (root == nullptr || depth > 40)
        return;
    visit(root);
    for (int index = 0; index < root->childCount(); ++index)
        Walk(root->child(index), visit, depth + 1);
}

QAccessibleInterface* FindUnder(QAccessibleInterface* root, QAccessible::Role role,
                                const QString& name) {
    QAccessibleInterface* found = nullptr;
    Walk(root, [&](QAccessibleInterface* node) {
        if (!found && node->role() == role && node->text(QAccessible::Name) == name)
            found = node;
    });
    return found;
}

QString Describe(QAccessibleInterface* node) {
    QObject* object = node->object();
    return QStringLiteral("%1 (role 0x%2)")
        .arg(object ? object->objectName() + QLatin1Char(' ') +
                          QLatin1String(object->metaObject()->className())
                    : QStringLiteral("child of ") + Describe(node->parent()))
        .arg(int(node->role()), 0, 16);
}

// The controls a user reaches or is shown as a thing: whatever takes the focus,
// and buttons, menu items and pictures.
bool IsControl(QAccessibleInterface* node) {
    switch (node->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::MenuItem:
    case QAccessible::Graphic:
        return true;
    default:
        return node->state().focusable;
    }
}

// The names the main window was told by, as a screen reader hears them: each
// NameChanged of a top-level window, with the name it has at that moment.
std::vector<QString>& WindowNamesTold() {
    static std::vector<QString> told;
    return told;
}

// What the window's notification showed, as a screen reader hears it.
std::vector<QString>& NotificationsShown() {
    static std::vector<QString> shown;
    return shown;
}

void CaptureWindowNames(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged && qobject_cast<TFicha*>(event->object()))
        WindowNamesTold().push_back(event->accessibleInterface()->text(QAccessible::Name));
    QAccessibleInterface* face = event->accessibleInterface();
    // A screen reader speaks the labels in a notification that shows.
    if (event->type() == QAccessible::ObjectShow && face &&
        face->role() == QAccessible::Notification && face->childCount() == 1 &&
        face->child(0)->role() == QAccessible::StaticText)
        NotificationsShown().push_back(face->child(0)->text(QAccessible::Name));
}

} // namespace

class TestWindowAccessible : public QObject {
    Q_OBJECT

    std::unique_ptr<TFicha> window_;

    void Open(const QDate& today) {
        const host::Clock clock = [today] { return today; };
        window_ = std::make_unique<TFicha>(nullptr, clock);
        window_->FCambAnio = new TFCambAnio(*window_->Calendario, window_.get());
        window_->AcercaDE = new TAcercaDE(window_.get(), clock);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

private slots:
    void initTestCase() {
        QApplication::setApplicationName(QStringLiteral("Velorin"));
        InstallWidgetAccessibility();
    }
    void init() { Open(QDate(2015, 8, 12)); }
    void cleanup() { window_.reset(); }

    void mainWindowIsNamedByItsTitle() {
        QAccessibleInterface* frame = Interface(window_.get());
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Wednesday, 12 August 2015"));
        QVERIFY(FindUnder(frame, QAccessible::Table, QStringLiteral("Calendar, August 2015")));
    }

    // Only the windows are windows: a screen reader takes the nearest window around
    // the focus for the one whose title it reads, and a panel taken for one (Qt
    // calls a plain frame a border, a frame to assistive tools) hid every new title.
    void panelsAreNoWindows() {
        std::vector<QDialog*> dialogs{window_->FCambAnio, window_->AcercaDE};
        FontDialog fonts(window_.get());
        ColorDialog colors(window_.get());
        dialogs.push_back(&fonts);
        dialogs.push_back(&colors);
        std::vector<QAccessibleInterface*> roots{Interface(window_.get())};
        for (QDialog* dialog : dialogs)
            roots.push_back(Interface(dialog));
        for (QAccessibleInterface* root : roots) {
            for (int index = 0; index < root->childCount(); ++index) {
                Walk(root->child(index), [](QAccessibleInterface* node) {
                    const QAccessible::Role role = node->role();
                    QVERIFY2(role != QAccessible::Window && role != QAccessible::Border &&
                                 role != QAccessible::Dialog,
                             qPrintable(Describe(node)));
                });
            }
        }
    }

    // A button's move is told once, when the command is done, by the window's
    // notification, and once by the window's new name: on the 31st the title
    // passes through the 30th of the same month first. The focus stays on the
    // button, and the notification is the window's child.
    void buttonMoveTellsTheNewTitleOnce_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("told");
        QTest::newRow("Next month on the 31st") << QDate(2026, 8, 31) << "BMesSig"
                                                << "Wednesday, 30 September 2026";
        QTest::newRow("Previous month") << QDate(2026, 8, 10) << "BMesAnt"
                                        << "Friday, 10 July 2026";
        QTest::newRow("Next year") << QDate(2026, 8, 10) << "BAnSig"
                                   << "Tuesday, 10 August 2027";
        QTest::newRow("Previous year on the 31st") << QDate(2026, 12, 31) << "BAnAnt"
                                                   << "Wednesday, 31 December 2025";
    }
    void buttonMoveTellsTheNewTitleOnce() {
        QFETCH(QDate, today);
        QFETCH(QString, button);
        QFETCH(QString, told);
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        Open(today);
        auto* pressed = window_->findChild<QPushButton*>(button);
        QVERIFY(pressed);
        window_->activateWindow();
        pressed->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QCoreApplication::processEvents();
        WindowNamesTold().clear();
        NotificationsShown().clear();
        QAccessible::installUpdateHandler(&CaptureWindowNames);
        QTest::keyClick(pressed, Qt::Key_Space);
        QTest::qWait(50);
        QAccessible::installUpdateHandler(nullptr);
        platform->setActive(false);
        QCOMPARE(WindowNamesTold(), std::vector<QString>{told});
        QCOMPARE(NotificationsShown(), std::vector<QString>{told});
        QCOMPARE(window_->windowTitle(), told);
        QVERIFY(pressed->hasFocus());
        QAccessibleInterface* frame = Interface(window_.get());
        QAccessibleInterface* message = FindUnder(frame, QAccessible::StaticText, told);
        QVERIFY(message);
        QAccessibleInterface* notification = message->parent();
        QCOMPARE(notification->role(), QAccessible::Notification);
        QCOMPARE(notification->child(0), message);
        QCOMPARE(notification->parent(), frame);
        QCOMPARE(frame->child(frame->indexOfChild(notification)), notification);
    }

    // The buttons by what they do: their captions alone say "Year" and "Month" twice.
    void buttonsAndLogoByPurpose_data() {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("BAnAnt") << "BAnAnt" << int(QAccessible::PushButton) << "Previous year";
        QTest::newRow("BMesAnt") << "BMesAnt" << int(QAccessible::PushButton) << "Previous month";
        QTest::newRow("BMesSig") << "BMesSig" << int(QAccessible::PushButton) << "Next month";
        QTest::newRow("BAnSig") << "BAnSig" << int(QAccessible::PushButton) << "Next year";
        QTest::newRow("Logotipo") << "Logotipo" << int(QAccessible::Graphic) << "Velorin logo";
    }
    void buttonsAndLogoByPurpose() {
        QFETCH(QString, objectName);
        QFETCH(int, role);
        QFETCH(QString, name);
        QWidget* widget = window_->findChild<QWidget*>(objectName);
        QVERIFY(widget);
        QCOMPARE(int(Interface(widget)->role()), role);
        QCOMPARE(Interface(widget)->text(QAccessible::Name), name);
    }

    // Every item of every menu is a menu item named with its caption.
    void menuItemsAreNamed() {
        QAccessibleInterface* bar = Interface(window_->menuBar());
        int items = 0;
        for (QMenu* menu : {window_->Calendario1, window_->Opciones1, window_->Ayuda1}) {
            QVERIFY(FindUnder(bar, QAccessible::MenuItem, menu->title().remove(QLatin1Char('&'))));
            QAccessibleInterface* popup = Interface(menu);
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                QVERIFY2(FindUnder(popup, QAccessible::MenuItem,
                                   action->text().remove(QLatin1Char('&'))),
                         qPrintable(action->text()));
                ++items;
            }
        }
        QCOMPARE(items, 8);
    }

    // The menu bar's blank spacer that pushes "Help" to the right is read as a
    // separator, between "Options" and "Help", with no name and nothing to choose.
    void menuSpacerIsASeparator() {
        QAccessibleInterface* bar = Interface(window_->menuBar());
        QStringList seen;
        for (int index = 0; index < bar->childCount(); ++index) {
            QAccessibleInterface* item = bar->child(index);
            QVERIFY(item != nullptr);
            seen << (item->role() == QAccessible::Separator ? QStringLiteral("|")
                                                            : item->text(QAccessible::Name));
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("Almanac"), QStringLiteral("Options"),
                                    QStringLiteral("|"), QStringLiteral("Help")}));
        QAccessibleInterface* spacer = Interface(window_->N2);
        QCOMPARE(spacer->role(), QAccessible::Separator);
        QVERIFY(spacer->text(QAccessible::Name).isEmpty());
        QVERIFY(spacer->state().disabled);
        QCOMPARE(spacer->parent(), bar);
        QCOMPARE(spacer->rect().size(), window_->menuBar()->actionGeometry(window_->N2).size());
        QVERIFY(spacer->rect().left() > bar->child(1)->rect().right());
    }

    void changeYearDialogAndItsFields() {
        window_->FCambAnio->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_->FCambAnio));
        QAccessibleInterface* dialog = Interface(window_->FCambAnio);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Change year..."));
        QAccessibleInterface* year = Interface(window_->FCambAnio->EdAnio);
        QCOMPARE(year->role(), QAccessible::EditableText);
        QCOMPARE(year->text(QAccessible::Name), QStringLiteral("Go to year"));
        QCOMPARE(year->text(QAccessible::Description), QStringLiteral("A year from 1 to 9999"));
        QCOMPARE(year->text(QAccessible::Value), QStringLiteral("2015"));
        QCOMPARE(Interface(window_->FCambAnio->BAceptar)->text(QAccessible::Name), QStringLiteral("Accept"));
        QCOMPARE(Interface(window_->FCambAnio->BCancelar)->text(QAccessible::Name),
                 QStringLiteral("Cancel"));
        window_->FCambAnio->hide();
    }

    void aboutBoxAndItsFields() {
        window_->AcercaDE->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_->AcercaDE));
        QAccessibleInterface* dialog = Interface(window_->AcercaDE);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("About..."));
        QAccessibleInterface* picture = Interface(window_->AcercaDE->Imagen);
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Velorin logo"));
        QAccessibleInterface* date = Interface(window_->AcercaDE->Fecha);
        QCOMPARE(date->text(QAccessible::Name), QStringLiteral("Wednesday, 12 August 2015"));
        QCOMPARE(date->text(QAccessible::Description), QStringLiteral("Today's date"));
        QCOMPARE(Interface(window_->AcercaDE->BOK)->text(QAccessible::Name), QStringLiteral("OK"));
        window_->AcercaDE->hide();
    }

    // No control anywhere is left without a name, the dialogs made on demand included.
    void everyControlHasAName_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "main";
        QTest::newRow("change-year dialog") << "year";
        QTest::newRow("About box") << "about";
        QTest::newRow("font dialog") << "font";
        QTest::newRow("colour dialog") << "colour";
    }
    void everyControlHasAName() {
        QFETCH(QString, window);
        std::unique_ptr<QWidget> own;
        QWidget* top = window_.get();
        if (window == QLatin1String("year"))
            top = window_->FCambAnio;
        else if (window == QLatin1String("about"))
            top = window_->AcercaDE;
        else if (window == QLatin1String("font"))
            top = (own = std::make_unique<FontDialog>(window_.get())).get();
        else if (window == QLatin1String("colour"))
            top = (own = std::make_unique<ColorDialog>(window_.get())).get();
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        QStringList unnamed;
        int controls = 0;
        Walk(Interface(top), [&](QAccessibleInterface* node) {
            // A combo box's own drop-down list speaks for the box.
            if (!IsControl(node) ||
                (node->parent() && node->parent()->role() == QAccessible::ComboBox))
                return;
            ++controls;
            if (node->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << Describe(node);
        });
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        QVERIFY(controls >= 2);
        if (top != window_.get())
            top->hide();
    }

    // A failed move's error box reads its message to a screen reader.
    void errorBoxReadsTheMessage() {
        Open(QDate(9999, 12, 31));
        QString title;
        bool messageFound = false;
        testing::WhenModal(QStringLiteral("ErrorBox"), [&](QWidget* box) {
            QAccessibleInterface* alert = Interface(box);
            title = alert->text(QAccessible::Name);
            messageFound = FindUnder(alert, QAccessible::StaticText,
                                     QStringLiteral("Invalid argument to date encode.")) != nullptr;
        });
        window_->BAnSig->click();
        QCOMPARE(title, QStringLiteral("Velorin"));
        QVERIFY(messageFound);
        QCOMPARE(window_->windowTitle(), QStringLiteral("Friday, 31 December 9999"));
    }
};

QTEST_MAIN(TestWindowAccessible)
#include "tst_window_accessible.moc"
