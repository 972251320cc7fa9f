// A window kept to the states its flags allow, driven through its native window as
// Qt's own title bar on Wayland drives it (offscreen, which confirms each state).
#include "platform/window_states.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using velorin::FlaggedStatesOnly;

// Checks which window states a set of flags rules out, and what happens when a window is put into
// such a state. The first test compares the flag rule alone, table row by table row. The others
// attach a FlaggedStatesOnly to a widget, show it, wait until it is exposed and then set a state
// on its native window. A ruled-out maximise or full screen has to be undone, a ruled-out minimise
// closes the dialog, and an allowed maximise has to last.
class WindowStatesTest : public QObject {
    Q_OBJECT
private slots:
    void leftOut_data();
    void leftOut();
    void maximiseComesBack_data();
    void maximiseComesBack();
    void minimiseCloses();
    void allowedStatesStay();
};

namespace {

constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

} // namespace

void WindowStatesTest::leftOut_data() {
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<Qt::WindowStates>("states");
    QTest::newRow("dialog: close box only")
        << kDialogFlags << Qt::WindowStates(Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
    // Full screen goes with the maximise button: without that hint both states are left out, while
    // the minimise hint keeps minimising allowed.
    QTest::newRow("main window: minimise, no maximise")
        << (Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
            Qt::WindowCloseButtonHint)
        << Qt::WindowStates(Qt::WindowMaximized | Qt::WindowFullScreen);
    QTest::newRow("every button") << (Qt::Window | Qt::WindowMinMaxButtonsHint) << Qt::WindowStates();
}

void WindowStatesTest::leftOut() {
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(Qt::WindowStates, states);
    QCOMPARE(FlaggedStatesOnly::leftOut(flags), states);
}

void WindowStatesTest::maximiseComesBack_data() {
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("fixed, maximised") << true << Qt::WindowMaximized;
    QTest::newRow("fixed, full screen") << true << Qt::WindowFullScreen;
    QTest::newRow("sizeable, maximised") << false << Qt::WindowMaximized;
}

// The window takes the screen's size while the state lasts (Wayland's compositor
// requires it), then its own size and limits again.
void WindowStatesTest::maximiseComesBack() {
    QFETCH(bool, fixed);
    QFETCH(Qt::WindowState, state);
    QDialog dialog;
    dialog.setWindowFlags(kDialogFlags);
    if (fixed)
        dialog.setFixedSize(300, 200);
    else
        dialog.resize(300, 200);
    // Read before the states change, for comparison at the end. With the fixed size both are 300 x
    // 200; otherwise they are the widget's defaults, so limits left over from the full-size phase
    // would show.
    const QSize minimum = dialog.minimumSize();
    const QSize maximum = dialog.maximumSize();
    new FlaggedStatesOnly(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The native window exists only once the dialog has been created, and starting the spy after
    // exposure keeps the changes made by showing out of the count.
    QSignalSpy states(dialog.windowHandle(), &QWindow::windowStateChanged);

    dialog.windowHandle()->setWindowStates(state);
    // The state is confirmed, then left.
    QTRY_VERIFY(states.count() >= 2);
    // The wait for two signals has to come first: the dialog starts with neither state and at 300
    // x 200, so these checks alone would pass before anything had happened.
    QTRY_COMPARE(dialog.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen), Qt::WindowNoState);
    QTRY_COMPARE(dialog.size(), QSize(300, 200));
    QCOMPARE(dialog.minimumSize(), minimum);
    QCOMPARE(dialog.maximumSize(), maximum);
    QVERIFY(dialog.isVisible());
}

void WindowStatesTest::minimiseCloses() {
    QDialog dialog;
    dialog.setWindowFlags(kDialogFlags);
    dialog.setFixedSize(300, 200);
    new FlaggedStatesOnly(dialog);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.windowHandle()->setWindowStates(Qt::WindowMinimized);
    QTRY_VERIFY(!dialog.isVisible());
    // One rejection, as when the user closes the dialog; a second would run the caller's cancel
    // handling twice.
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(dialog.windowHandle()->windowStates() & Qt::WindowMinimized, Qt::WindowNoState);
}

void WindowStatesTest::allowedStatesStay() {
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window.resize(300, 200);
    new FlaggedStatesOnly(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.windowHandle()->setWindowStates(Qt::WindowMaximized);
    QTRY_VERIFY(window.isMaximized());
    // The wait above ends as soon as the window is maximised, so a delayed undo would go unseen
    // without this pause and the second check.
    QTest::qWait(300);
    QVERIFY(window.isMaximized());
    QVERIFY(window.isVisible());
}

QTEST_MAIN(WindowStatesTest)
#include "tst_window_states.moc"
