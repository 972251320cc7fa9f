// The logo toggle and the resizable border, driven from their menu items.
#include "appearance_fixture.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace velorin;
using namespace velorin::testing;

namespace {

bool Fixed(const QWidget& window) {
    return window.minimumSize() == window.size() && window.maximumSize() == window.size();
}

bool LogoShown(const TFicha& window) {
    return window.Logotipo->isVisibleTo(&window) && window.RecLogo->isVisibleTo(&window);
}

bool LogoHidden(const TFicha& window) {
    return !window.Logotipo->isVisibleTo(&window) && !window.RecLogo->isVisibleTo(&window);
}

} // namespace

class TestWindowToggles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velorin")); }
    void init() { ClearConfiguration(); }

    void logoTwiceGivesBackTheLookButNotTheCaption() {
        auto window = StartRun();
        QVERIFY(window);
        QVERIFY(LogoShown(*window));
        QCOMPARE(window->OcLogo->text(), QStringLiteral("Hide Logo"));
        const QImage before = window->PanelInf->grab().toImage();

        window->OcLogo->trigger();
        QVERIFY(LogoHidden(*window));
        QCOMPARE(window->OcLogo->text(), QStringLiteral("Mostrar logotipo"));
        QVERIFY(window->PanelInf->grab().toImage() != before);

        window->OcLogo->trigger();
        QVERIFY(LogoShown(*window));
        QCOMPARE(window->OcLogo->text(), QStringLiteral("Ocultar logotipo"));
        QCOMPARE(window->PanelInf->grab().toImage(), before);
    }

    // The image's own visibility decides, not whether the window is on screen.
    void logoToggledBeforeTheWindowShows() {
        TFicha window;
        window.OcLogo->trigger();
        QCOMPARE(window.OcLogo->text(), QStringLiteral("Mostrar logotipo"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.Logotipo->isVisible());
        QVERIFY(!window.RecLogo->isVisible());
    }

    void hiddenLogoIsRecordedAtClose() {
        auto window = StartRun();
        QVERIFY(window);
        window->OcLogo->trigger();
        EndRun(window);
        QCOMPARE(Entry(QStringLiteral("Opciones"), QStringLiteral("Logotipo")), QStringLiteral("0"));
        window = StartRun();
        QVERIFY(window);
        QVERIFY(LogoHidden(*window));
        QCOMPARE(window->OcLogo->text(), QStringLiteral("Mostrar logotipo"));
        window->OcLogo->trigger();
        QVERIFY(LogoShown(*window));
    }

    void resizeSwitchKeepsSizeAndPosition() {
        auto window = StartRun();
        QVERIFY(window);
        QVERIFY(Fixed(*window));
        QVERIFY(!window->RegulaTam->isChecked());
        const QRect outer = window->frameGeometry();

        window->RegulaTam->trigger();
        QVERIFY(window->ResizeAllowed);
        QVERIFY(window->RegulaTam->isChecked());
        QCOMPARE(window->frameGeometry(), outer);
        QVERIFY(window->minimumHeight() < 49 && window->minimumWidth() < window->width());
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);

        // The grid's cells follow the client area.
        const QSize grid = window->Calendario->size();
        const QSize enlarged = window->size() + QSize(120, 90);
        window->resize(enlarged);
        QTRY_COMPARE(window->Calendario->size(), grid + QSize(120, 90));

        window->RegulaTam->trigger();
        QVERIFY(!window->ResizeAllowed);
        QVERIFY(!window->RegulaTam->isChecked());
        QCOMPARE(window->size(), enlarged);
        QCOMPARE(window->frameGeometry().topLeft(), outer.topLeft());
        QVERIFY(Fixed(*window));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // Lower than the bottom panel, the client area scrolls; as high as the panel or
    // higher, the panel shows whole at the foot and the area above it gives way.
    void clientLowerThanTheBottomPanelScrolls_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("30, lower than the panel") << 30 << true;
        QTest::newRow("49, the panel's height") << 49 << false;
        QTest::newRow("60") << 60 << false;
        QTest::newRow("72, the panel and the top strip") << 72 << false;
        QTest::newRow("200") << 200 << false;
    }
    void clientLowerThanTheBottomPanelScrolls() {
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        auto window = StartRun();
        QVERIFY(window);
        window->RegulaTam->trigger();
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("ClientScroll"));
        QVERIFY(scroll);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        const int aboveClient = window->height() - scroll->height();
        window->resize(window->width(), aboveClient + height);
        QTRY_COMPARE(scroll->viewport()->height(), height);
        QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
        QCOMPARE(window->PanelInf->height(), 49);
        if (!scrolls) {
            const QRect panel(window->PanelInf->mapTo(scroll->viewport(), QPoint(0, 0)),
                              window->PanelInf->size());
            QCOMPARE(panel.bottom(), height - 1);
        }
    }

    // A window of fixed size, its client as high as designed, has no scroll area;
    // allowing resizing makes one round the client, and the control that had the
    // focus keeps it and the window looks the same.
    void allowingResizingKeepsTheFocusAndTheLook() {
        auto window = StartRun();
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(!window->findChild<QScrollArea*>());
        window->Calendario->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(window->Calendario->hasFocus());
        const QImage before = window->grab().toImage();

        window->RegulaTam->trigger();
        QVERIFY(window->findChild<QScrollArea*>(QStringLiteral("ClientScroll")));
        QVERIFY(window->Calendario->hasFocus());
        QVERIFY(window->Calendario->isVisible());
        QCOMPARE(window->grab().toImage(), before);

        window->RegulaTam->trigger(); // the scroll area stays
        QVERIFY(window->findChild<QScrollArea*>(QStringLiteral("ClientScroll")));
        QVERIFY(window->Calendario->hasFocus());
    }

    // A fixed size whose client area is lower than the bottom panel (a tall menu bar
    // under the smallest window) scrolls from the start.
    void fixedClientLowerThanThePanelScrollsFromTheStart() {
        const QFont standard = QApplication::font();
        QFont large = standard;
        large.setPixelSize(90);
        QApplication::setFont(large);
        QFile file(SettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Opciones]\nAnchoVentana=482\nAltoVentana=120\n");
        file.close();
        auto window = StartRun();
        QApplication::setFont(standard);
        QVERIFY(window);
        QVERIFY(Fixed(*window));
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("ClientScroll"));
        QVERIFY(scroll);
        QVERIFY(scroll->viewport()->height() < 49);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QCOMPARE(window->PanelInf->height(), 49);
    }

    void enlargedWindowReopensAtItsSizeWithAFixedBorder() {
        auto window = StartRun();
        QVERIFY(window);
        window->RegulaTam->trigger();
        const QSize larger = window->size() + QSize(100, 60);
        window->resize(larger);
        QTRY_COMPARE(window->size(), larger);
        const QSize enlarged = window->OuterSize();
        EndRun(window);
        QCOMPARE(Entry(QStringLiteral("Opciones"), QStringLiteral("AnchoVentana")), QString::number(enlarged.width()));
        QCOMPARE(Entry(QStringLiteral("Opciones"), QStringLiteral("AltoVentana")), QString::number(enlarged.height()));

        window = StartRun();
        QVERIFY(window);
        QTRY_COMPARE(window->OuterSize(), enlarged);
        QVERIFY(Fixed(*window));
        QVERIFY(!window->RegulaTam->isChecked());
        QVERIFY(!window->ResizeAllowed);
    }
};

QTEST_MAIN(TestWindowToggles)
#include "tst_window_toggles.moc"
