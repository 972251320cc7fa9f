// The logo toggle and the resizable border, driven from their menu items.
#include "appearance_fixture.h"
#include "app/window_size_keeper.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace velorin;
using namespace velorin::testing;

namespace {

// Both limits are compared with the current size, not just with each other, so limits left over
// from an earlier size also fail here.
bool fixed(const QWidget& window) {
    return window.minimumSize() == window.size() && window.maximumSize() == window.size();
}

// isVisibleTo() asks whether the widget would show if the window did, so the answer holds even
// while the window itself is not on screen.
bool logoShown(const MainWindow& window) {
    return window.logo()->isVisibleTo(&window) && window.logoFrame()->isVisibleTo(&window);
}

// Not the plain negation of logoShown(): if just one of the image and its frame is hidden, both
// helpers return false, so a half-done toggle fails whichever check is used.
bool logoHidden(const MainWindow& window) {
    return !window.logo()->isVisibleTo(&window) && !window.logoFrame()->isVisibleTo(&window);
}

} // namespace

// The class has no data members; a test that needs a second run carries state over through the
// stored configuration, by endRun() and then another startRun().
class TestWindowToggles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velorin")); }
    // Qt Test calls this before each test function and each data row, so settings stored by one
    // test do not decide how the next one starts.
    void init() { clearConfiguration(); }

    // The first caption is English, but each toggle writes a Spanish one, so two toggles restore
    // the picture and leave "Ocultar logotipo" where "Hide Logo" was.
    void logoTwiceGivesBackTheLookButNotTheCaption() {
        auto window = startRun();
        QVERIFY(window);
        QVERIFY(logoShown(*window));
        QCOMPARE(window->hideLogoAction()->text(), QStringLiteral("Hide Logo"));
        const QImage before = window->bottomPanel()->grab().toImage();

        window->hideLogoAction()->trigger();
        QVERIFY(logoHidden(*window));
        QCOMPARE(window->hideLogoAction()->text(), QStringLiteral("Mostrar logotipo"));
        // Without this check the comparison after the second toggle would also pass if the toggle
        // never changed the panel's picture.
        QVERIFY(window->bottomPanel()->grab().toImage() != before);

        window->hideLogoAction()->trigger();
        QVERIFY(logoShown(*window));
        QCOMPARE(window->hideLogoAction()->text(), QStringLiteral("Ocultar logotipo"));
        QCOMPARE(window->bottomPanel()->grab().toImage(), before);
    }

    // The image's own visibility decides, not whether the window is on screen.
    void logoToggledBeforeTheWindowShows() {
        // Built directly because the action has to be triggered before show().
        MainWindow window;
        window.hideLogoAction()->trigger();
        QCOMPARE(window.hideLogoAction()->text(), QStringLiteral("Mostrar logotipo"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.logo()->isVisible());
        QVERIFY(!window.logoFrame()->isVisible());
    }

    void hiddenLogoIsRecordedAtClose() {
        auto window = startRun();
        QVERIFY(window);
        window->hideLogoAction()->trigger();
        endRun(window);
        // Read after endRun(), as the entry is expected from the closing of the window; "0"
        // records a hidden logo.
        QCOMPARE(entry(QStringLiteral("Opciones"), QStringLiteral("Logotipo")),
                 QStringLiteral("0"));
        window = startRun();
        QVERIFY(window);
        QVERIFY(logoHidden(*window));
        // A run that starts with the logo hidden already has the Spanish caption, unlike the "Hide
        // Logo" of a fresh configuration.
        QCOMPARE(window->hideLogoAction()->text(), QStringLiteral("Mostrar logotipo"));
        window->hideLogoAction()->trigger();
        QVERIFY(logoShown(*window));
    }

    void resizeSwitchKeepsSizeAndPosition() {
        auto window = startRun();
        QVERIFY(window);
        QVERIFY(fixed(*window));
        QVERIFY(!window->resizeWindowAction()->isChecked());
        // The frame is included, so a border that changed the outer size or moved the window would
        // show up in the comparison after the switch.
        const QRect outer = window->frameGeometry();

        window->resizeWindowAction()->trigger();
        QVERIFY(window->sizeKeeper().resizable());
        QVERIFY(window->resizeWindowAction()->isChecked());
        QCOMPARE(window->frameGeometry(), outer);
        // The minimum has to drop below 49, the bottom panel's height, or the window could not be
        // made low enough to need scrolling.
        QVERIFY(window->minimumHeight() < 49 && window->minimumWidth() < window->width());
        // QWIDGETSIZE_MAX is Qt's default maximum, meaning that no upper limit is set.
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);

        // The grid's cells follow the client area.
        const QSize grid = window->grid()->size();
        const QSize enlarged = window->size() + QSize(120, 90);
        window->resize(enlarged);
        // The grid takes the whole increase, 120 across and 90 down; the check retries because
        // layout may follow the resize later.
        QTRY_COMPARE(window->grid()->size(), grid + QSize(120, 90));

        window->resizeWindowAction()->trigger();
        QVERIFY(!window->sizeKeeper().resizable());
        QVERIFY(!window->resizeWindowAction()->isChecked());
        // Switching off freezes the size the window has now, not the one it had before resizing
        // was allowed.
        QCOMPARE(window->size(), enlarged);
        QCOMPARE(window->frameGeometry().topLeft(), outer.topLeft());
        QVERIFY(fixed(*window));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // Lower than the bottom panel, the client area scrolls; as high as the panel or
    // higher, the panel shows whole at the foot and the area above it gives way.
    void clientLowerThanTheBottomPanelScrolls_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("30, lower than the panel") << 30 << true;
        // The boundary row: at exactly 49 the panel just fits, so no scroll bar may appear.
        QTest::newRow("49, the panel's height") << 49 << false;
        QTest::newRow("60") << 60 << false;
        // Leaves 72 - 49 = 23 pixels above the panel.
        QTest::newRow("72, the panel and the top strip") << 72 << false;
        QTest::newRow("200") << 200 << false;
    }
    void clientLowerThanTheBottomPanelScrolls() {
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        auto window = startRun();
        QVERIFY(window);
        // Must come first: the fixed limits would refuse the resize below, and a window at its
        // designed size has no scroll area until resizing is allowed.
        window->resizeWindowAction()->trigger();
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("ClientScroll"));
        QVERIFY(scroll);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        // The part of the window's height outside the scroll area; adding the row's height to it
        // gives a viewport of exactly that height.
        const int aboveClient = window->height() - scroll->height();
        window->resize(window->width(), aboveClient + height);
        QTRY_COMPARE(scroll->viewport()->height(), height);
        QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
        QCOMPARE(window->bottomPanel()->height(), 49);
        if (!scrolls) {
            const QRect panel(window->bottomPanel()->mapTo(scroll->viewport(), QPoint(0, 0)),
                              window->bottomPanel()->size());
            // QRect::bottom() is top + height - 1, so in a viewport of 60 the panel runs from 11
            // to 59.
            QCOMPARE(panel.bottom(), height - 1);
        }
    }

    // A window of fixed size, its client as high as designed, has no scroll area;
    // allowing resizing makes one round the client, and the control that had the
    // focus keeps it and the window looks the same.
    void allowingResizingKeepsTheFocusAndTheLook() {
        auto window = startRun();
        QVERIFY(window);
        window->activateWindow();
        // hasFocus() is true only in the active window, so activation has to be complete before
        // focus is tested.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(!window->findChild<QScrollArea*>());
        window->grid()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(window->grid()->hasFocus());
        // Taken after the focus is set, so that any focus mark is in both pictures.
        const QImage before = window->grab().toImage();

        window->resizeWindowAction()->trigger();
        QVERIFY(window->findChild<QScrollArea*>(QStringLiteral("ClientScroll")));
        QVERIFY(window->grid()->hasFocus());
        // Qt hides a widget that is given a new parent until it is shown again, so visibility is
        // checked along with focus.
        QVERIFY(window->grid()->isVisible());
        QCOMPARE(window->grab().toImage(), before);

        window->resizeWindowAction()->trigger(); // the scroll area stays
        QVERIFY(window->findChild<QScrollArea*>(QStringLiteral("ClientScroll")));
        QVERIFY(window->grid()->hasFocus());
    }

    // A fixed size whose client area is lower than the bottom panel (a tall menu bar
    // under the smallest window) scrolls from the start.
    void fixedClientLowerThanThePanelScrollsFromTheStart() {
        const QFont standard = QApplication::font();
        QFont large = standard;
        large.setPixelSize(90);
        QApplication::setFont(large);
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The stored height is the outer one, so 120 less a menu bar in a 90-pixel face leaves the
        // client lower than the panel's 49.
        file.write("[Opciones]\nAnchoVentana=482\nAltoVentana=120\n");
        file.close();
        auto window = startRun();
        // Restored before the checks that follow, because a failing QVERIFY returns at once and
        // would leave the large face to later tests.
        QApplication::setFont(standard);
        QVERIFY(window);
        QVERIFY(fixed(*window));
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("ClientScroll"));
        QVERIFY(scroll);
        QVERIFY(scroll->viewport()->height() < 49);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QCOMPARE(window->bottomPanel()->height(), 49);
    }

    void enlargedWindowReopensAtItsSizeWithAFixedBorder() {
        auto window = startRun();
        QVERIFY(window);
        window->resizeWindowAction()->trigger();
        const QSize larger = window->size() + QSize(100, 60);
        window->resize(larger);
        QTRY_COMPARE(window->size(), larger);
        // The outer size is what gets stored, not size(), and it is read while the first window
        // still exists.
        const QSize enlarged = window->sizeKeeper().outerSize();
        endRun(window);
        QCOMPARE(entry(QStringLiteral("Opciones"), QStringLiteral("AnchoVentana")),
                 QString::number(enlarged.width()));
        QCOMPARE(entry(QStringLiteral("Opciones"), QStringLiteral("AltoVentana")),
                 QString::number(enlarged.height()));

        window = startRun();
        QVERIFY(window);
        QTRY_COMPARE(window->sizeKeeper().outerSize(), enlarged);
        QVERIFY(fixed(*window));
        // Only the size carries over: resizing was on at close, yet the new run starts with it
        // off.
        QVERIFY(!window->resizeWindowAction()->isChecked());
        QVERIFY(!window->sizeKeeper().resizable());
    }
};

QTEST_MAIN(TestWindowToggles)
#include "tst_window_toggles.moc"
