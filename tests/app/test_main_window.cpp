// The main window through its real widgets: title, navigation buttons with the 31st
// guard, failing moves, menu, focus and close.
#include "app/main_window.h"
#include "tests/support/modal.h"
#include "month/system_services.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace velorin;

namespace {

QString LongDate(const QDate& date) { return QLocale::system().toString(date, QLocale::LongFormat); }

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TFicha> OpenOn(const QDate& today) {
        host::SetClockForTesting([today] { return today; });
        auto window = std::make_unique<TFicha>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

    QPushButton* Button(TFicha& window, const QString& name) {
        return window.findChild<QPushButton*>(name);
    }

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velorin")); }
    void cleanup() { host::SetClockForTesting({}); }

    void opensOnTodayWithItsLongDate() {
        const QDate today(2015, 8, 31);
        auto window = OpenOn(today);
        QVERIFY(window);
        QCOMPARE(window->Calendario->SelectedDate(), host::FromQDate(today));
        QCOMPARE(window->windowTitle(), LongDate(today));
        QCOMPARE(QApplication::focusWidget(), window->BAnAnt);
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
        QWidget* client = window->AreaCentral->parentWidget();
        const QSize area = client->size() - QSize(0, 49);
        QCOMPARE(in(window->AreaCentral, client), QRect(QPoint(0, 0), area));
        QCOMPARE(in(window->PanelInf, client), QRect(0, area.height(), area.width(), 49));
        QCOMPARE(in(window->PanelSup, window->AreaCentral), QRect(1, 1, area.width() - 2, 21));
        QCOMPARE(in(window->Calendario, window->AreaCentral),
                 QRect(1, 22, area.width() - 2, area.height() - 23));
        QCOMPARE(window->BAnAnt->geometry(), QRect(22, 7, 75, 36));
        QCOMPARE(window->BMesAnt->geometry(), QRect(114, 7, 79, 36));
        QCOMPARE(window->BMesSig->geometry(), QRect(280, 8, 81, 36));
        QCOMPARE(window->BAnSig->geometry(), QRect(369, 8, 75, 34));
    }

    void navigation_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<int>("changes");
        QTest::newRow("31 Dec, year forward") << QDate(2014, 12, 31) << "BAnSig" << QDate(2015, 12, 31) << 3;
        QTest::newRow("31 May, month forward") << QDate(2015, 5, 31) << "BMesSig" << QDate(2015, 6, 30) << 2;
        QTest::newRow("30 Jun, month forward") << QDate(2015, 6, 30) << "BMesSig" << QDate(2015, 7, 30) << 1;
        QTest::newRow("31 Jul, month forward") << QDate(2015, 7, 31) << "BMesSig" << QDate(2015, 8, 31) << 3;
        QTest::newRow("31 Jan leap, month forward") << QDate(2000, 1, 31) << "BMesSig" << QDate(2000, 2, 29) << 2;
        QTest::newRow("31 Mar, month back") << QDate(2001, 3, 31) << "BMesAnt" << QDate(2001, 2, 28) << 2;
        QTest::newRow("15 Mar, month back") << QDate(2015, 3, 15) << "BMesAnt" << QDate(2015, 2, 15) << 1;
        QTest::newRow("29 Feb 2000, year back") << QDate(2000, 2, 29) << "BAnAnt" << QDate(1999, 2, 28) << 2;
        QTest::newRow("15 Dec, month forward") << QDate(2001, 12, 15) << "BMesSig" << QDate(2002, 1, 15) << 1;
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
        QSignalSpy spy(window->Calendario, &MonthGrid::OnChange);
        QTest::mouseClick(Button(*window, button), Qt::LeftButton);
        QCOMPARE(host::ToQDate(window->Calendario->SelectedDate()), expected);
        QCOMPARE(spy.count(), changes);
        QCOMPARE(window->windowTitle(), LongDate(expected));
    }

    // A move past the end of the range shows the grid's error and leaves the date
    // and the title as they were, the 31st included.
    void failedMoveChangesNothing_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("button");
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
        testing::ErrorBoxes boxes;
        QTest::mouseClick(Button(*window, button), Qt::LeftButton);
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Velorin")});
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Invalid argument to date encode.")});
        QCOMPARE(host::ToQDate(window->Calendario->SelectedDate()), start);
        QCOMPARE(window->windowTitle(), LongDate(start));
    }

    void menu_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("Color1") << "Color1" << "Color..." << QKeySequence("Ctrl+C") << true << false;
        QTest::newRow("Salir1") << "Salir1" << "Quit" << QKeySequence("F10") << true << false;
        QTest::newRow("Cambiarao1") << "Cambiarao1" << "C&hange year..." << QKeySequence("F2") << true << false;
        QTest::newRow("CamFuen") << "CamFuen" << "&Change font..." << QKeySequence("F3") << true << false;
        QTest::newRow("Fdepoca") << "Fdepoca" << "&Age Letter" << QKeySequence("Ctrl+E") << false << true;
        QTest::newRow("OcLogo") << "OcLogo" << "Hide Logo" << QKeySequence("Ctrl+O") << true << false;
        QTest::newRow("RegulaTam") << "RegulaTam" << "Resize window" << QKeySequence("Ctrl+V") << true << true;
        QTest::newRow("N2") << "N2" << QString(62, QLatin1Char(' ')) << QKeySequence() << false << false;
        QTest::newRow("Acercade1") << "Acercade1" << "About..." << QKeySequence() << true << false;
    }
    void menu() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        QFETCH(bool, checkable);
        auto window = OpenOn(QDate(2015, 8, 31));
        QVERIFY(window);
        auto* action = window->findChild<QAction*>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->isCheckable(), checkable);
        QVERIFY(!action->isChecked());
    }

    void menuOrder() {
        auto window = OpenOn(QDate(2015, 8, 31));
        QVERIFY(window);
        QStringList top;
        for (QAction* action : window->menuBar()->actions())
            top << (action->menu() ? action->menu()->objectName() : action->objectName());
        QCOMPARE(top, QStringList({"Calendario1", "Opciones1", "N2", "Ayuda1"}));
        QStringList options;
        for (QAction* action : window->Opciones1->actions())
            options << action->objectName();
        QCOMPARE(options, QStringList({"Cambiarao1", "N1", "CamFuen", "Fdepoca", "N4", "OcLogo", "RegulaTam"}));
    }

    // Tab runs through the panel's buttons, then the grid; arrows wrap among the buttons.
    void keyboardFocus() {
        auto window = OpenOn(QDate(2015, 8, 15));
        QVERIFY(window);
        QApplication::setActiveWindow(window.get());
        window->BAnAnt->setFocus();
        const QList<QWidget*> order{window->BMesAnt, window->BMesSig, window->BAnSig, window->Calendario};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        window->BAnAnt->setFocus();
        QTest::keyClick(window->BAnAnt, Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), window->BAnSig);
        QTest::keyClick(window->BAnSig, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), window->BAnAnt);
        QTest::keyClick(window->BAnAnt, Qt::Key_Right);
        QTest::keyClick(window->BMesAnt, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), window->BMesSig);
        // The focused button is pressed by Enter and by Space.
        QTest::keyClick(window->BMesSig, Qt::Key_Return);
        QCOMPARE(host::ToQDate(window->Calendario->SelectedDate()), QDate(2015, 9, 15));
        QTest::keyClick(window->BMesSig, Qt::Key_Space);
        QCOMPARE(host::ToQDate(window->Calendario->SelectedDate()), QDate(2015, 10, 15));
    }

    void quitClosesTheWindow() {
        auto window = OpenOn(QDate(2015, 8, 31));
        QVERIFY(window);
        window->Salir1->trigger();
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
