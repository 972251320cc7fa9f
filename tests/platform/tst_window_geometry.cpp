// A window's outer size and place through its states, offscreen (where Qt tells
// the frame it draws as the window is shown).
#include "platform/window_geometry.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

using velorin::WindowGeometry;
using State = WindowGeometry::State;

class WindowGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void shownResizedByTheUserAndFixedAgain();
    void fixedClientsAreOfferedToScroll();
};

void WindowGeometryTest::shownResizedByTheUserAndFixedAgain() {
    QWidget window;
    WindowGeometry geometry(window, [](const QSize&) {});
    geometry.setOuterSize(QSize(300, 200));
    QCOMPARE(geometry.state(), State::BeforeFirstShow);
    QCOMPARE(window.size(), QSize(300, 200));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    geometry.followFrame();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(geometry.state(), State::Settled);
    // The outer size asked for, centred on the screen's available area.
    QCOMPARE(window.frameGeometry().size(), QSize(300, 200));
    QCOMPARE(geometry.outerSize(), QSize(300, 200));
    QCOMPARE(window.frameGeometry().center(), window.screen()->availableGeometry().center());
    const QSize frame = window.frameGeometry().size() - window.size();

    geometry.setResizable(true);
    QCOMPARE(geometry.state(), State::Resizable);
    QCOMPARE(geometry.sizeToSave(), QSize(300, 200));
    window.resize(350, 220); // as the window manager tells of a drag
    QCOMPARE(geometry.state(), State::ResizedByUser);
    QCOMPARE(geometry.sizeToSave(), QSize(350, 220) + frame);

    geometry.setResizable(false);
    QCOMPARE(geometry.state(), State::Settled);
    QCOMPARE(window.minimumSize(), QSize(350, 220));
    QCOMPARE(window.maximumSize(), QSize(350, 220));
    // The user's size stays what the close saves.
    QCOMPARE(geometry.sizeToSave(), QSize(350, 220) + frame);
}

void WindowGeometryTest::fixedClientsAreOfferedToScroll() {
    QWidget window;
    QList<QSize> offered;
    WindowGeometry geometry(window, [&offered](const QSize& client) { offered.append(client); });
    geometry.setOuterSize(QSize(100, 50)); // brought up to the smallest useful window
    QCOMPARE(offered, QList<QSize>{QSize(160, 120)});
    geometry.setResizable(true);
    QCOMPARE(offered.last(), QSize(0, 0)); // any size, down to a pixel
    QCOMPARE(window.minimumSize(), QSize(1, 1));
}

QTEST_MAIN(WindowGeometryTest)
#include "tst_window_geometry.moc"
