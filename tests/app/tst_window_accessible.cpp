// Names and roles a screen reader finds in the program's windows, through
// QAccessible on the real widgets offscreen: the main window's buttons, logo and
// menu, both dialogs and their fields, the font and colour dialogs, and the error
// box's message.
#include "app/main_window.h"
#include "app/appearance_commands.h"
#include "app/navigation_commands.h"
#include "app/velorin_style.h"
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
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace velorin;

namespace {

QAccessibleInterface* interface(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Calls `visit` on `root` and everything under it.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit,
          int depth = 0) {
    if (root == nullptr || depth > 40)
        return;
    visit(root);
    for (int index = 0; index < root->childCount(); ++index)
        walk(root->child(index), visit, depth + 1);
}

QAccessibleInterface* findUnder(QAccessibleInterface* root, QAccessible::Role role,
                                const QString& name) {
    QAccessibleInterface* found = nullptr;
    walk(root, [&](QAccessibleInterface* node) {
        if (!found && node->role() == role && node->text(QAccessible::Name) == name)
            found = node;
    });
    return found;
}

QString describe(QAccessibleInterface* node) {
    QObject* object = node->object();
    return QStringLiteral("%1 (role 0x%2)")
        .arg(object ? object->objectName() + QLatin1Char(' ') +
                          QLatin1String(object->metaObject()->className())
                    : QStringLiteral("child of ") + describe(node->parent()))
        .arg(int(node->role()), 0, 16);
}

// The controls a user reaches or is shown as a thing: whatever takes the focus,
// and buttons, menu items and pictures.
bool isControl(QAccessibleInterface* node) {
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
std::vector<QString>& windowNamesTold() {
    static std::vector<QString> told;
    return told;
}

// What the window's notification showed, as a screen reader hears it.
std::vector<QString>& notificationsShown() {
    static std::vector<QString> shown;
    return shown;
}

// Every event, as (type, the object it is about, the child, the text it carries).
struct Told {
    QAccessible::Event type;
    QObject* object;
    int child;
    QString text;
};
std::vector<Told>& everythingTold() {
    static std::vector<Told> told;
    return told;
}

void captureEverything(QAccessibleEvent* event) {
    QString text;
    if (event->type() == QAccessible::TextUpdated)
        text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    everythingTold().push_back({event->type(), event->object(), event->child(), text});
}

void captureWindowNames(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged && qobject_cast<MainWindow*>(event->object()))
        windowNamesTold().push_back(event->accessibleInterface()->text(QAccessible::Name));
    QAccessibleInterface* face = event->accessibleInterface();
    // A screen reader speaks the labels in a notification that shows.
    if (event->type() == QAccessible::ObjectShow && face &&
        face->role() == QAccessible::Notification && face->childCount() == 1 &&
        face->child(0)->role() == QAccessible::StaticText)
        notificationsShown().push_back(face->child(0)->text(QAccessible::Name));
}

// As when a screen reader listens: the events Qt would send it go to `capture`.
struct Listening {
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    explicit Listening(QAccessible::UpdateHandler capture) {
        platform->setActive(true);
        QAccessible::installUpdateHandler(capture);
    }
    ~Listening() {
        QAccessible::installUpdateHandler(nullptr);
        platform->setActive(false);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
};

} // namespace

class TestWindowAccessible : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window_;

    void Open(const QDate& today) {
        const host::Clock clock = [today] { return today; };
        window_ = std::make_unique<MainWindow>(nullptr, clock);
        window_->navigation().changeYearDialog();
        window_->aboutBox();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

private slots:
    void initTestCase() {
        QApplication::setApplicationName(QStringLiteral("Velorin"));
        // The program's style, which decides how the keys move through a menu.
        QApplication::setStyle(new VelorinStyle);
        installWidgetAccessibility();
    }
    void init() { Open(QDate(2015, 8, 12)); }
    void cleanup() { window_.reset(); }

    void mainWindowIsNamedByItsTitle() {
        QAccessibleInterface* frame = interface(window_.get());
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Wednesday, 12 August 2015"));
        QVERIFY(findUnder(frame, QAccessible::Table, QStringLiteral("Calendar, August 2015")));
    }

    // Only the windows are windows: a screen reader takes the nearest window around
    // the focus for the one whose title it reads, and a panel taken for one (Qt
    // calls a plain frame a border, a frame to assistive tools) hid every new title.
    void panelsAreNoWindows() {
        std::vector<QDialog*> dialogs{window_->navigation().changeYearDialog(), window_->aboutBox()};
        FontDialog fonts(window_.get());
        ColorDialog colors(window_.get());
        dialogs.push_back(&fonts);
        dialogs.push_back(&colors);
        std::vector<QAccessibleInterface*> roots{interface(window_.get())};
        for (QDialog* dialog : dialogs)
            roots.push_back(interface(dialog));
        for (QAccessibleInterface* root : roots) {
            for (int index = 0; index < root->childCount(); ++index) {
                walk(root->child(index), [](QAccessibleInterface* node) {
                    const QAccessible::Role role = node->role();
                    QVERIFY2(role != QAccessible::Window && role != QAccessible::Border &&
                                 role != QAccessible::Dialog,
                             qPrintable(describe(node)));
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
        windowNamesTold().clear();
        notificationsShown().clear();
        QAccessible::installUpdateHandler(&captureWindowNames);
        QTest::keyClick(pressed, Qt::Key_Space);
        QTest::qWait(50);
        QAccessible::installUpdateHandler(nullptr);
        platform->setActive(false);
        QCOMPARE(windowNamesTold(), std::vector<QString>{told});
        QCOMPARE(notificationsShown(), std::vector<QString>{told});
        QCOMPARE(window_->windowTitle(), told);
        QVERIFY(pressed->hasFocus());
        QAccessibleInterface* frame = interface(window_.get());
        QAccessibleInterface* message = findUnder(frame, QAccessible::StaticText, told);
        QVERIFY(message);
        QAccessibleInterface* notification = message->parent();
        QCOMPARE(notification->role(), QAccessible::Notification);
        QCOMPARE(notification->child(0), message);
        QCOMPARE(notification->parent(), frame);
        QCOMPARE(frame->child(frame->indexOfChild(notification)), notification);
    }

    // Ctrl+O and Ctrl+V keep the focus where it is: each tells its new state,
    // both ways, through the window's notification.
    void togglesTellTheirNewState() {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        notificationsShown().clear();
        {
            const Listening listening(&captureWindowNames);
            for (int press = 0; press < 2; ++press) {
                QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
                QTest::keyClick(window_.get(), Qt::Key_V, Qt::ControlModifier);
            }
        }
        QCOMPARE(notificationsShown(),
                 (std::vector<QString>{QStringLiteral("Logo hidden"),
                                       QStringLiteral("Window can be resized"),
                                       QStringLiteral("Logo shown"),
                                       QStringLiteral("Window size fixed")}));
    }

    // The font dialog's Apply tells the grid's new font while the dialog stays.
    void fontApplyTellsTheNewFont() {
        FontDialog* fonts = window_->appearance().fontDialog();
        fonts->load(QFont(QStringLiteral("DejaVu Sans")), 0);
        fonts->faceEdit()->setText(QStringLiteral("DejaVu Serif"));
        fonts->sizeEdit()->setText(QStringLiteral("18"));
        fonts->styleList()->setCurrentRow(FontDialog::Bold);
        fonts->colorList()->setCurrentIndex(fonts->colorList()->findText(QStringLiteral("Red")));
        notificationsShown().clear();
        {
            const Listening listening(&captureWindowNames);
            fonts->applyButton()->click();
        }
        QCOMPARE(notificationsShown(),
                 std::vector<QString>{
                     QStringLiteral("Font applied: DejaVu Serif, 18 points, bold, Red")});
    }

    // Typing in the font dialog's Font and Size boxes moves the lists on screen,
    // but tells assistive tools nothing of them: a list's focus or selection
    // event is taken for the focus moving into it, away from the box typed in.
    void fontListsFollowTheBoxesInSilence_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Font") << "FaceEdit" << "DejaVu Serif";
        QTest::newRow("Size") << "SizeEdit" << "18";
    }
    void fontListsFollowTheBoxesInSilence() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        window_->hide(); // the dialog alone takes the keys
        FontDialog fonts(window_.get());
        fonts.load(QFont(QStringLiteral("DejaVu Sans")), 0);
        fonts.show();
        fonts.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fonts));
        auto* edit = fonts.findChild<QLineEdit*>(box);
        QListWidget* list = edit == fonts.faceEdit() ? fonts.faceList() : fonts.sizeList();
        edit->setFocus();
        edit->selectAll();
        everythingTold().clear();
        {
            const Listening listening(&captureEverything);
            QTest::keyClicks(edit, typed);
        }
        QCOMPARE(fonts.focusWidget(), edit);
        QCOMPARE(edit->text(), typed);
        QStringList fromLists;
        for (const Told& told : everythingTold()) {
            if (told.object == fonts.faceList() || told.object == fonts.sizeList() ||
                told.object == fonts.styleList())
                fromLists << QString::number(int(told.type), 16);
        }
        QVERIFY2(fromLists.isEmpty(), qPrintable(fromLists.join(QLatin1Char(' '))));
        // On screen the list shows what was typed.
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().first()->text(), typed);
        QCOMPARE(list->currentItem()->text(), typed);
    }

    // The colour box is read as a screen reader reads a combo box's value: its
    // text, the colour's name, which is told anew as another colour is chosen.
    void colorBoxTellsItsColor() {
        FontDialog fonts(window_.get());
        fonts.load(QFont(QStringLiteral("DejaVu Sans")), 0x000000);
        QAccessibleInterface* box = interface(fonts.colorList());
        QCOMPARE(box->role(), QAccessible::ComboBox);
        QVERIFY(box->textInterface());
        QCOMPARE(box->textInterface()->text(0, -1), QStringLiteral("Black"));
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("Black"));
        int start = -1, end = -1;
        box->textInterface()->attributes(2, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 5));
        QVERIFY(box->child(0) && box->child(0)->object() == fonts.colorList()->view());
        everythingTold().clear();
        {
            const Listening listening(&captureEverything);
            fonts.colorList()->setCurrentIndex(1);
        }
        QVERIFY(std::any_of(everythingTold().begin(), everythingTold().end(),
                            [&fonts](const Told& told) {
                                return told.object == fonts.colorList() &&
                                       told.type == QAccessible::TextUpdated &&
                                       told.text == QStringLiteral("Maroon");
                            }));
        QCOMPARE(box->textInterface()->text(0, -1), QStringLiteral("Maroon"));
        // Selected whole: a screen reader speaks a new text that comes in selected.
        QCOMPARE(box->textInterface()->selectionCount(), 1);
        box->textInterface()->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 6));
    }

    // The swatches are a group of radio buttons, the one holding the dialog's
    // colour selected; it has the focus, shown from the start.
    void colorSwatchOfTheColorIsSelected_data() {
        QTest::addColumn<StoredColor>("color"); // 0x00BBGGRR
        QTest::addColumn<int>("swatch");
        QTest::newRow("red") << StoredColor(0x0000FF) << 16;
        // Made from hue and lightness: 255, 223, 191 once stored.
        QTest::newRow("light orange") << StoredColor(0xBFDFFF) << 1;
    }
    void colorSwatchOfTheColorIsSelected() {
        QFETCH(StoredColor, color);
        QFETCH(int, swatch);
        window_->hide(); // the dialog alone takes the keys
        ColorDialog colors(window_.get());
        colors.setColor(color);
        colors.show();
        colors.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&colors));
        QPushButton* chosen = colors.basicColors()[std::size_t(swatch)];
        QCOMPARE(chosen->property("swatchColor").value<QColor>(), toQColor(color));
        QAccessibleInterface* face = interface(chosen);
        QCOMPARE(face->role(), QAccessible::RadioButton);
        QVERIFY(face->state().checkable);
        QVERIFY(face->state().checked);
        QPushButton* other = colors.basicColors()[std::size_t(swatch) + 1];
        QVERIFY(!interface(other)->state().checked);
        QCOMPARE(colors.focusWidget(), chosen);
        QVERIFY(colors.testAttribute(Qt::WA_KeyboardFocusChange));
        QVERIFY(face->actionInterface());
        other->setFocus();
        interface(other)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(interface(other)->state().checked);
        QVERIFY(!face->state().checked);
    }

    // Menu items tell their shortcuts as AT-SPI screen readers read them,
    // "access key;path;shortcut" in GTK's notation; a toggle is checkable when
    // off, the disabled item is reached by the arrows, and each popup is named
    // after its menu.
    void menuItemsTellTheirKeys_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("keys");
        QTest::newRow("Color...") << "Color1" << ";;<Control>c";
        QTest::newRow("Quit") << "Salir1" << ";;F10";
        QTest::newRow("Change year...") << "Cambiarao1" << "h;<Alt>o:h;F2";
        QTest::newRow("Change font...") << "CamFuen" << "c;<Alt>o:c;F3";
        QTest::newRow("Age Letter") << "Fdepoca" << "a;<Alt>o:a;<Control>e";
        QTest::newRow("Hide Logo") << "OcLogo" << ";;<Control>o";
        QTest::newRow("Resize window") << "RegulaTam" << ";;<Control>v";
    }
    void menuItemsTellTheirKeys() {
        QFETCH(QString, item);
        QFETCH(QString, keys);
        auto* action = window_->findChild<QAction*>(item);
        QVERIFY(action);
        QAccessibleInterface* face = interface(action);
        QVERIFY(face && face->actionInterface());
        QCOMPARE(face->role(), QAccessible::MenuItem);
        QCOMPARE(face->actionInterface()->keyBindingsForAction(
                     QAccessibleActionInterface::pressAction()),
                 QStringList{keys});
        QCOMPARE(face->state().checkable, action->isCheckable());
        QCOMPARE(face->parent()->object(), action->parent());
    }
    void menusAreNamedAndReachEveryItem() {
        for (QMenu* menu : {window_->almanacMenu(), window_->optionsMenu(), window_->helpMenu()})
            QCOMPARE(interface(menu)->text(QAccessible::Name),
                     menu->title().remove(QLatin1Char('&')));
        QAccessibleInterface* resize = interface(window_->resizeWindowAction());
        QVERIFY(!window_->resizeWindowAction()->isChecked());
        QVERIFY(resize->state().checkable);
        QVERIFY(!resize->state().checked);
        QAccessibleInterface* disabled = interface(window_->periodLetteringAction());
        QVERIFY(disabled->state().disabled);
        QVERIFY(disabled->state().focusable);
        QVERIFY(disabled->actionInterface()->actionNames().isEmpty());
        // The arrows stop on it.
        QMenu* options = window_->optionsMenu();
        options->popup(window_->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(options));
        options->setActiveAction(window_->changeFontAction());
        QTest::keyClick(options, Qt::Key_Down);
        QCOMPARE(options->activeAction(), window_->periodLetteringAction());
        // Alt in an open menu leaves it open (a screen reader's bridge hands the
        // Alt of Alt+O on only after the menu opened).
        QTest::keyClick(options, Qt::Key_Alt);
        QVERIFY(options->isVisible());
        options->hide();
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
        QCOMPARE(int(interface(widget)->role()), role);
        QCOMPARE(interface(widget)->text(QAccessible::Name), name);
    }

    // Every item of every menu is a menu item named with its caption.
    void menuItemsAreNamed() {
        QAccessibleInterface* bar = interface(window_->menuBar());
        int items = 0;
        for (QMenu* menu : {window_->almanacMenu(), window_->optionsMenu(), window_->helpMenu()}) {
            QVERIFY(findUnder(bar, QAccessible::MenuItem, menu->title().remove(QLatin1Char('&'))));
            QAccessibleInterface* popup = interface(menu);
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                QVERIFY2(findUnder(popup, QAccessible::MenuItem,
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
        QAccessibleInterface* bar = interface(window_->menuBar());
        QStringList seen;
        for (int index = 0; index < bar->childCount(); ++index) {
            QAccessibleInterface* item = bar->child(index);
            QVERIFY(item != nullptr);
            seen << (item->role() == QAccessible::Separator ? QStringLiteral("|")
                                                            : item->text(QAccessible::Name));
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("Almanac"), QStringLiteral("Options"),
                                    QStringLiteral("|"), QStringLiteral("Help")}));
        QAccessibleInterface* spacer = interface(window_->blankAction());
        QCOMPARE(spacer->role(), QAccessible::Separator);
        QVERIFY(spacer->text(QAccessible::Name).isEmpty());
        QVERIFY(spacer->state().disabled);
        QCOMPARE(spacer->parent(), bar);
        QCOMPARE(spacer->rect().size(),
                 window_->menuBar()->actionGeometry(window_->blankAction()).size());
        QVERIFY(spacer->rect().left() > bar->child(1)->rect().right());
    }

    void changeYearDialogAndItsFields() {
        window_->navigation().changeYearDialog()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_->navigation().changeYearDialog()));
        QAccessibleInterface* dialog = interface(window_->navigation().changeYearDialog());
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Change year..."));
        QAccessibleInterface* year = interface(window_->navigation().changeYearDialog()->yearEdit());
        QCOMPARE(year->role(), QAccessible::EditableText);
        QCOMPARE(year->text(QAccessible::Name), QStringLiteral("Go to year"));
        QCOMPARE(year->text(QAccessible::Description), QStringLiteral("A year from 1 to 9999"));
        QCOMPARE(year->text(QAccessible::Value), QStringLiteral("2015"));
        QCOMPARE(interface(window_->navigation().changeYearDialog()->okButton())->text(QAccessible::Name),
                 QStringLiteral("Accept"));
        QCOMPARE(interface(window_->navigation().changeYearDialog()->cancelButton())->text(QAccessible::Name),
                 QStringLiteral("Cancel"));
        window_->navigation().changeYearDialog()->hide();
    }

    void aboutBoxAndItsFields() {
        window_->aboutBox()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_->aboutBox()));
        QAccessibleInterface* dialog = interface(window_->aboutBox());
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("About..."));
        QAccessibleInterface* picture = interface(window_->aboutBox()->picture());
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Velorin logo"));
        QAccessibleInterface* date = interface(window_->aboutBox()->dateLabel());
        // Read with its caption and the short labels with their neighbours: a screen
        // reader reads a dialog's labels of three words or more as it opens.
        QCOMPARE(date->text(QAccessible::Name),
                 QStringLiteral("Actual Date: Wednesday, 12 August 2015"));
        QCOMPARE(interface(window_->aboutBox()->productLabel())->text(QAccessible::Name),
                 QStringLiteral("Velorin, Version 1.0"));
        QCOMPARE(date->text(QAccessible::Description), QStringLiteral("Today's date"));
        QCOMPARE(interface(window_->aboutBox()->okButton())->text(QAccessible::Name),
                 QStringLiteral("OK"));
        window_->aboutBox()->hide();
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
            top = window_->navigation().changeYearDialog();
        else if (window == QLatin1String("about"))
            top = window_->aboutBox();
        else if (window == QLatin1String("font"))
            top = (own = std::make_unique<FontDialog>(window_.get())).get();
        else if (window == QLatin1String("colour"))
            top = (own = std::make_unique<ColorDialog>(window_.get())).get();
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        QStringList unnamed;
        int controls = 0;
        walk(interface(top), [&](QAccessibleInterface* node) {
            // A combo box's own drop-down list speaks for the box.
            if (!isControl(node) ||
                (node->parent() && node->parent()->role() == QAccessible::ComboBox))
                return;
            ++controls;
            if (node->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << describe(node);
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
        testing::whenModal(QStringLiteral("ErrorBox"), [&](QWidget* box) {
            QAccessibleInterface* alert = interface(box);
            title = alert->text(QAccessible::Name);
            messageFound = findUnder(alert, QAccessible::StaticText,
                                     QStringLiteral("Invalid argument to date encode.")) != nullptr;
        });
        window_->yearForwardButton()->click();
        QCOMPARE(title, QStringLiteral("Velorin"));
        QVERIFY(messageFound);
        QCOMPARE(window_->windowTitle(), QStringLiteral("Friday, 31 December 9999"));
    }
};

QTEST_MAIN(TestWindowAccessible)
#include "tst_window_accessible.moc"
