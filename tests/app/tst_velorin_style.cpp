// The program's style: the hint's timing, and the standard icons it makes only
// when first drawn, which must look as the desktop style's own.
#include "app/velorin_style.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace velorin;

class TestVelorinStyle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new VelorinStyle); }

    void hintWakesAfterHalfASecond() {
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    }

    void deferredIconsLookAsTheDesktopStyles_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("menu bar overflow")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false;
        QTest::newRow("menu bar overflow, right to left")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true;
        QTest::newRow("vertical tool bar overflow")
            << int(QStyle::SP_ToolBarVerticalExtensionButton) << false;
    }

    void deferredIconsLookAsTheDesktopStyles() {
        QFETCH(int, icon);
        QFETCH(bool, rightToLeft);
        const auto which = QStyle::StandardPixmap(icon);
        QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QIcon deferred = QApplication::style()->standardIcon(which);
        const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(proxy);
        const std::unique_ptr<QStyle> own(QStyleFactory::create(proxy->baseStyle()->name()));
        QVERIFY(own);
        const QIcon desktop = own->standardIcon(which);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QVERIFY(!desktop.isNull());
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.availableSizes(), desktop.availableSizes());
        for (const int side : {8, 12, 16, 24, 32}) {
            QCOMPARE(deferred.actualSize(QSize(side, side)), desktop.actualSize(QSize(side, side)));
            QCOMPARE(deferred.pixmap(side).toImage(), desktop.pixmap(side).toImage());
            QCOMPARE(deferred.pixmap(QSize(side, side), 2.0).toImage(),
                     desktop.pixmap(QSize(side, side), 2.0).toImage());
        }
        const QIcon copy = deferred; // shares the pictures once made
        QCOMPARE(copy.pixmap(16).toImage(), desktop.pixmap(16).toImage());
    }

    // A menu bar too narrow for its items shows its overflow button, with its icon.
    void narrowMenuBarShowsItsOverflowIcon() {
        QMainWindow window;
        for (const char* caption : {"&Almanac", "&Options", "&Help", "&Window", "&Tools", "&View"})
            window.menuBar()->addMenu(QLatin1String(caption));
        window.resize(120, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* overflow = window.menuBar()->findChild<QToolButton*>();
        QVERIFY(overflow);
        QTRY_VERIFY(overflow->isVisible());
        const QImage drawn = overflow->grab().toImage();
        QCOMPARE(overflow->icon().pixmap(overflow->iconSize()).isNull(), false);
        // Some pixel of the button differs from its background: the icon is drawn.
        const QRgb corner = drawn.pixel(0, 0);
        bool marked = false;
        for (int y = 0; y < drawn.height() && !marked; ++y)
            for (int x = 0; x < drawn.width() && !marked; ++x)
                marked = drawn.pixel(x, y) != corner;
        QVERIFY(marked);
    }

    // After Escape out of a menu opened by its access key the bar keeps the keys,
    // and its current item stays lit; a second Escape gives the keys back and the
    // light goes.
    void menuBarShowsTheItemWithTheKeys() {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&Almanac"))->addAction(QStringLiteral("Quit"));
        QMenu* options = window.menuBar()->addMenu(QStringLiteral("&Options"));
        options->addAction(QStringLiteral("Change year..."));
        auto* button = new QPushButton(QStringLiteral("Year"));
        window.setCentralWidget(button);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        QMenuBar* bar = window.menuBar();
        const QRect item = bar->actionGeometry(options->menuAction());
        const QColor highlight = bar->palette().color(QPalette::Active, QPalette::Highlight);
        const auto lit = [&] {
            const QImage image = bar->grab().toImage();
            int count = 0;
            for (int y = item.top(); y <= item.bottom(); ++y)
                for (int x = item.left(); x <= item.right(); ++x)
                    count += QColor(image.pixel(x, y)) == highlight;
            return count > item.width(); // more than an edge line
        };
        QVERIFY(!lit());

        QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(options->isVisible());
        QTest::keyClick(options, Qt::Key_Escape);
        QTRY_VERIFY(!options->isVisible());
        QVERIFY(bar->hasFocus());
        QVERIFY(lit());

        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(button->hasFocus());
        QVERIFY(!lit());
    }
};

QTEST_MAIN(TestVelorinStyle)
#include "tst_velorin_style.moc"
