// The dialogs on two screens side by side (Qt's offscreen platform, configured with
// two_screens.json): each opens by its rule on the screen of the main window, again
// after the main window has gone to the other screen, and where the user left it
// while the main window stays on its screen.
#include "app/main_window.h"
#include "tests/support/modal.h"

#include <QAction>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace velorin;
using velorin::testing::whenModal;

namespace {

enum Rule { Centred, ThirdDown };

// The dialog's frame on `screen` by `rule` (no frame is drawn offscreen).
QPoint placedBy(Rule rule, const QScreen& screen, const QSize& size) {
    const QRect area = rule == Centred ? screen.availableGeometry() : screen.geometry();
    return {area.x() + (area.width() - size.width()) / 2,
            area.y() + (area.height() - size.height()) / (rule == Centred ? 2 : 3)};
}

} // namespace

class DialogScreensTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void followTheMainWindow_data();
    void followTheMainWindow();

private:
    // Opens the dialog named `name` by `action`, runs `step` on it and closes it.
    void open(QAction* action, const QString& name, const std::function<void(QDialog&)>& step);
    // Moves the main window onto `screen` and waits until Qt has it there.
    void moveMainWindowTo(const QScreen& screen);

    MainWindow* mainWindow_ = nullptr;
};

void DialogScreensTest::initTestCase() {
    QCOMPARE(QGuiApplication::screens().size(), 2);
    mainWindow_ = new MainWindow;
    mainWindow_->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow_));
}

void DialogScreensTest::cleanupTestCase() {
    delete mainWindow_;
}

void DialogScreensTest::open(QAction* action, const QString& name,
                             const std::function<void(QDialog&)>& step) {
    bool opened = false;
    whenModal(name, [&](QWidget* modal) {
        opened = true;
        step(static_cast<QDialog&>(*modal));
        static_cast<QDialog*>(modal)->reject();
    });
    action->trigger();
    QVERIFY2(opened, qPrintable(name));
}

void DialogScreensTest::moveMainWindowTo(const QScreen& screen) {
    mainWindow_->move(screen.geometry().topLeft() + QPoint(100, 100));
    QTRY_COMPARE(mainWindow_->screen(), &screen);
}

void DialogScreensTest::followTheMainWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rule");
    QTest::newRow("change-year dialog") << "FCambAnio" << int(Centred);
    QTest::newRow("About box") << "AcercaDE" << int(Centred);
    QTest::newRow("font dialog") << "Dfuentes" << int(ThirdDown);
    QTest::newRow("colour dialog") << "Dcolor" << int(ThirdDown);
}

void DialogScreensTest::followTheMainWindow() {
    QFETCH(QString, name);
    QFETCH(int, rule);
    QAction* action = name == QLatin1String("FCambAnio")  ? mainWindow_->changeYearAction()
                      : name == QLatin1String("AcercaDE") ? mainWindow_->aboutAction()
                      : name == QLatin1String("Dfuentes") ? mainWindow_->changeFontAction()
                                                          : mainWindow_->colorAction();
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen& left = *screens.at(0);
    QScreen& right = *screens.at(1);

    // Opened on each screen in turn, first by the rule, then where the user left it.
    for (QScreen* screen : {&left, &right, &left}) {
        moveMainWindowTo(*screen);
        QPoint shown;
        QSize size;
        open(action, name, [&](QDialog& dialog) {
            shown = dialog.frameGeometry().topLeft();
            size = dialog.frameGeometry().size();
        });
        QCOMPARE(shown, placedBy(Rule(rule), *screen, size));

        const QPoint dragged = screen->geometry().topLeft() + QPoint(30, 40);
        open(action, name, [&](QDialog& dialog) {
            // Dragged by the user: the window system moves it, not the program.
            dialog.windowHandle()->setFramePosition(dragged);
            QTRY_COMPARE(dialog.pos(), dragged);
        });
        open(action, name, [&](QDialog& dialog) { shown = dialog.frameGeometry().topLeft(); });
        QCOMPARE(shown, dragged);
    }
}

QTEST_MAIN(DialogScreensTest)
#include "tst_dialog_screens.moc"
