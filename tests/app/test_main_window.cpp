// The main window through its real widgets: title, navigation buttons with the 31st
// guard, failing moves, menu, focus and close.
#include "app/application.h"
#include "app/main_window.h"
#include "app/navigation_commands.h"
#include "tests/support/english_date.h"
#include "tests/support/modal.h"
#include "month/qdate_conversion.h"
#include "platform/host.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

using namespace velorin;
using velorin::testing::englishLongDate;

namespace {

} // namespace

// Each test opens its own window on a date it chooses, drives it with simulated mouse and keys,
// and checks what the window then shows. Qt Test runs the private slots; a slot ending in _data
// fills the table for the slot of the same name, which then runs once per row. The helpers above
// the slots are not slots, so they are not run as tests.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> OpenOn(const QDate& today) {
        // The second argument stands in for the clock, so a test gives the same result on whatever
        // day it runs.
        auto window = std::make_unique<MainWindow>(nullptr, [today] { return today; });
        window->show();
        // QVERIFY returns without a value and cannot be used in a function that returns a pointer;
        // the null goes to the caller, whose own QVERIFY fails the test.
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

    QPushButton* Button(MainWindow& window, const QString& name) {
        return window.findChild<QPushButton*>(name);
    }

private slots:
    // Named, styled and dressed as the program's start-up does it.
    void initTestCase() { configureApplication(*qApp); }

    void opensOnTodayWithItsLongDate() {
        const QDate today(2015, 8, 31);
        auto window = OpenOn(today);
        QVERIFY(window);
        QCOMPARE(window->grid()->selectedDate(), fromQDate(today));
        QCOMPARE(window->windowTitle(), englishLongDate(today));
        QCOMPARE(QApplication::focusWidget(), window->yearBackButton());
    }

    // The designed rectangles, each in its parent. The client area's size comes from
    // the window's outer size and the platform's frame; the panels fill it around a
    // one-pixel bevel.
    void layout() {
        auto window = OpenOn(QDate(2015, 8, 31));
        QVERIFY(window);
        const auto in = [](QWidget* widget, QWidget* parent) {
            return QRect(widget->mapTo(parent, QPoint(0, 0)), widget->size());
        };
        QWidget* client = window->centralArea()->parentWidget();
        const QSize area = client->size() - QSize(0, 49);
        QCOMPARE(in(window->centralArea(), client), QRect(QPoint(0, 0), area));
        QCOMPARE(in(window->bottomPanel(), client), QRect(0, area.height(), area.width(), 49));
        QCOMPARE(in(window->topPanel(), window->centralArea()), QRect(1, 1, area.width() - 2, 21));
        // The grid starts under the top panel, at 1 + 21 = 22, and its height is 23 less than the
        // area's: those 22 rows and the bevel at the bottom. In an area 300 high it covers rows 22
        // to 298, and row 299 is bevel.
        QCOMPARE(in(window->grid(), window->centralArea()),
                 QRect(1, 22, area.width() - 2, area.height() - 23));
        QCOMPARE(window->yearBackButton()->geometry(), QRect(22, 7, 75, 36));
        QCOMPARE(window->monthBackButton()->geometry(), QRect(114, 7, 79, 36));
        QCOMPARE(window->monthForwardButton()->geometry(), QRect(280, 8, 81, 36));
        QCOMPARE(window->yearForwardButton()->geometry(), QRect(369, 8, 75, 34));
    }

    // `changes` is how many times the grid reports a change for one click. The counts from a 31st
    // fit a step to the 30th, the move, and a step back to 31 where the new month has one: 31 Jul
    // gives 30 Jul, 30 Aug, 31 Aug, so 3; 31 May ends at 30 Jun, so 2.
    void navigation_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<int>("changes");
        QTest::newRow("31 Dec, year forward") << QDate(2014, 12, 31) << "BAnSig" << QDate(2015, 12, 31) << 3;
        QTest::newRow("31 May, month forward") << QDate(2015, 5, 31) << "BMesSig" << QDate(2015, 6, 30) << 2;
        // The day number is kept, not the place at the month's end: 30 Jun goes to 30 Jul, not 31.
        QTest::newRow("30 Jun, month forward") << QDate(2015, 6, 30) << "BMesSig" << QDate(2015, 7, 30) << 1;
        QTest::newRow("31 Jul, month forward") << QDate(2015, 7, 31) << "BMesSig" << QDate(2015, 8, 31) << 3;
        QTest::newRow("31 Jan leap, month forward") << QDate(2000, 1, 31) << "BMesSig" << QDate(2000, 2, 29) << 2;
        QTest::newRow("31 Mar, month back") << QDate(2001, 3, 31) << "BMesAnt" << QDate(2001, 2, 28) << 2;
        QTest::newRow("15 Mar, month back") << QDate(2015, 3, 15) << "BMesAnt" << QDate(2015, 2, 15) << 1;
        QTest::newRow("29 Feb 2000, year back") << QDate(2000, 2, 29) << "BAnAnt" << QDate(1999, 2, 28) << 2;
        QTest::newRow("15 Dec, month forward") << QDate(2001, 12, 15) << "BMesSig" << QDate(2002, 1, 15) << 1;
        // Going back from year 1 leaves the date alone without a single signal; the rows that
        // expect an error box are in failedMoveChangesNothing_data.
        QTest::newRow("year 1, year back") << QDate(1, 6, 10) << "BAnAnt" << QDate(1, 6, 10) << 0;
        QTest::newRow("31 Dec 9998, year forward") << QDate(9998, 12, 31) << "BAnSig" << QDate(9999, 12, 31) << 3;
    }
    void navigation() {
        QFETCH(QDate, start);
        QFETCH(QString, button);
        QFETCH(QDate, expected);
        QFETCH(int, changes);
        auto window = OpenOn(start);
        QVERIFY(window);
        // Connected after the window has opened, so changes made while it was set up are not
        // counted.
        QSignalSpy spy(window->grid(), &MonthGrid::changed);
        QTest::mouseClick(Button(*window, button), Qt::LeftButton);
        QCOMPARE(toQDate(window->grid()->selectedDate()), expected);
        QCOMPARE(spy.count(), changes);
        QCOMPARE(window->windowTitle(), englishLongDate(expected));
    }

    // A move past the end of the range shows the grid's error and leaves the date
    // and the title as they were, the 31st included.
    void failedMoveChangesNothing_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("button");
        // The rows start on the 31st and on other days, since a move from the 31st takes several
        // steps and could stop half-way.
        QTest::newRow("31 Dec 9999, year forward") << QDate(9999, 12, 31) << "BAnSig";
        QTest::newRow("30 Jun 9999, year forward") << QDate(9999, 6, 30) << "BAnSig";
        QTest::newRow("31 Dec 9999, month forward") << QDate(9999, 12, 31) << "BMesSig";
        QTest::newRow("1 Jan 0001, month back") << QDate(1, 1, 1) << "BMesAnt";
        QTest::newRow("31 Jan 0001, month back") << QDate(1, 1, 31) << "BMesAnt";
    }
    void failedMoveChangesNothing() {
        QFETCH(QDate, start);
        QFETCH(QString, button);
        auto window = OpenOn(start);
        QVERIFY(window);
        // In place before the click, because the box comes up during it.
        testing::ErrorBoxes boxes;
        QTest::mouseClick(Button(*window, button), Qt::LeftButton);
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Velorin")});
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Invalid argument to date encode.")});
        QCOMPARE(toQDate(window->grid()->selectedDate()), start);
        QCOMPARE(window->windowTitle(), englishLongDate(start));
    }

    // What the user reads in the menus.
    void menu_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Color1") << "Color1" << "Color..." << true;
        QTest::newRow("Salir1") << "Salir1" << "Quit" << true;
        QTest::newRow("Cambiarao1") << "Cambiarao1" << "C&hange year..." << true;
        QTest::newRow("CamFuen") << "CamFuen" << "&Change font..." << true;
        QTest::newRow("Fdepoca") << "Fdepoca" << "&Age Letter" << false;
        QTest::newRow("OcLogo") << "OcLogo" << "Hide Logo" << true;
        QTest::newRow("RegulaTam") << "RegulaTam" << "Resize window" << true;
        QTest::newRow("N2") << "N2" << QString(62, QLatin1Char(' ')) << false;
        QTest::newRow("Acercade1") << "Acercade1" << "About..." << true;
    }
    void menu() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        auto window = OpenOn(QDate(2015, 8, 31));
        QVERIFY(window);
        auto* action = window->findChild<QAction*>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->isEnabled(), enabled);
        QVERIFY(!action->isChecked());
    }

    // Each shortcut, pressed in the window, does what its item does: a dialog named
    // `opens` comes up, or the window changes as `effect` says.
    void shortcuts_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+C: colour") << QKeySequence("Ctrl+C") << "Dcolor" << "";
        QTest::newRow("F2: change year") << QKeySequence("F2") << "FCambAnio" << "";
        QTest::newRow("F3: font") << QKeySequence("F3") << "Dfuentes" << "";
        QTest::newRow("F10: quit") << QKeySequence("F10") << "" << "closed";
        QTest::newRow("Ctrl+O: logo") << QKeySequence("Ctrl+O") << "" << "logo hidden";
        QTest::newRow("Ctrl+V: resizing") << QKeySequence("Ctrl+V") << "" << "resizable";
        // Both columns are empty: the item is disabled, so its shortcut must do nothing.
        QTest::newRow("Ctrl+E: disabled item") << QKeySequence("Ctrl+E") << "" << "";
    }
    void shortcuts() {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, opens);
        QFETCH(QString, effect);
        auto window = OpenOn(QDate(2015, 8, 31));
        QVERIFY(window);
        // Window shortcuts fire only in the active window, so the keys wait until it is.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QFont face = window->grid()->font();
        QString opened;
        // The handler has to be set up before the keys are pressed: `opened` is compared as soon
        // as keySequence returns, so the dialog must have come up by then. It is rejected, which
        // leaves the font as it was for the last check.
        if (!opens.isEmpty()) {
            testing::whenModal(opens, [&opened](QWidget* modal) {
                opened = modal->objectName();
                static_cast<QDialog*>(modal)->reject();
            });
        }
        QTest::keySequence(window.get(), keys);
        QCOMPARE(opened, opens);
        // Each of these lines compares a state with whether the row expects it, so a row also
        // proves that the other effects did not happen: after F10 the window is closed, but the
        // logo is not hidden and the height limit stands.
        QCOMPARE(!window->isVisible(), effect == QLatin1String("closed"));
        // isHidden is true only for a widget hidden by itself; isVisible would also be false once
        // the window has closed, and the F10 row would fail.
        QCOMPARE(window->logo()->isHidden(), effect == QLatin1String("logo hidden"));
        // QWIDGETSIZE_MAX is Qt's value for no limit: the window opens with its height capped, and
        // the resizing item lifts the cap.
        QCOMPARE(window->maximumHeight() == QWIDGETSIZE_MAX, effect == QLatin1String("resizable"));
        QCOMPARE(window->grid()->font(), face); // Ctrl+E's period faces stay off
    }

    void menuOrder() {
        auto window = OpenOn(QDate(2015, 8, 31));
        QVERIFY(window);
        QStringList top;
        for (QAction* action : window->menuBar()->actions())
            top << (action->menu() ? action->menu()->objectName() : action->objectName());
        QCOMPARE(top, QStringList({"Calendario1", "Opciones1", "N2", "Ayuda1"}));
        QStringList options;
        for (QAction* action : window->optionsMenu()->actions())
            options << action->objectName();
        QCOMPARE(options, QStringList({"Cambiarao1", "N1", "CamFuen", "Fdepoca", "N4", "OcLogo", "RegulaTam"}));
    }

    // Tab runs through the panel's buttons, then the grid; arrows wrap among the buttons.
    void keyboardFocus() {
        auto window = OpenOn(QDate(2015, 8, 15));
        QVERIFY(window);
        // Without an active window focusWidget() is null and the checks below have nothing to
        // compare.
        QApplication::setActiveWindow(window.get());
        window->yearBackButton()->setFocus();
        const QList<QWidget*> order{window->monthBackButton(), window->monthForwardButton(),
                                    window->yearForwardButton(), window->grid()};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        window->yearBackButton()->setFocus();
        // Left from the first button wraps to the last, and Down from the last wraps to the first:
        // Down moves forward as Right does.
        QTest::keyClick(window->yearBackButton(), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), window->yearForwardButton());
        QTest::keyClick(window->yearForwardButton(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), window->yearBackButton());
        QTest::keyClick(window->yearBackButton(), Qt::Key_Right);
        QTest::keyClick(window->monthBackButton(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), window->monthForwardButton());
        // The focused button is pressed by Enter and by Space.
        QTest::keyClick(window->monthForwardButton(), Qt::Key_Return);
        // Return and Space each move one month, 15 August to 15 September to 15 October; the 15th
        // exists in every month, so the day is never cut.
        QCOMPARE(toQDate(window->grid()->selectedDate()), QDate(2015, 9, 15));
        QTest::keyClick(window->monthForwardButton(), Qt::Key_Space);
        QCOMPARE(toQDate(window->grid()->selectedDate()), QDate(2015, 10, 15));
    }

    // The logo's hint shows once the pointer has rested on it for half a second, and
    // goes two and a half seconds later (the toolkit's own would wait 700 ms and stay
    // for ten).
    void logoHint() {
        auto window = OpenOn(QDate(2015, 8, 31));
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QElapsedTimer resting;
        resting.start();
        QTest::mouseMove(window->logo(), window->logo()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
        // Qt's coarse timers may fire up to 5 % early, and noticing takes a poll.
        const qint64 shownAfter = resting.elapsed();
        QCOMPARE(QToolTip::text(), QStringLiteral("Haga doble click aquí"));
        // 475 is 500 ms less the 5 %; the 5000 ms above is only the limit for giving up.
        QVERIFY2(shownAfter >= 475, qPrintable(QString::number(shownAfter)));
        // Shorter than the toolkit's ten seconds, so a hint with that lifetime fails here.
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 4500);
        const qint64 goneAfter = resting.elapsed();
        // Counted from the same start, hence the sum: 475 + 2375 = 2850 ms, where 2375 is 2500
        // less 5 %.
        QVERIFY2(goneAfter >= 475 + 2375, qPrintable(QString::number(goneAfter)));
    }

    void quitClosesTheWindow() {
        auto window = OpenOn(QDate(2015, 8, 31));
        QVERIFY(window);
        window->quitAction()->trigger();
        QVERIFY(!window->isVisible());
    }
};

// Makes a main with a QApplication, which initTestCase needs; the moc file is included after it
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
