// The program's style: the hint's timing, the push buttons' square bevels, and the
// standard icons it makes only when first drawn, which must look as the desktop
// style's own.
#include "app/velorin_style.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace velorin;

namespace {

constexpr QSize kButton{75, 36};

// The panel of a button of kButton drawn in `state` on an image of `ratio`.
QImage paintedButtonPanel(QStyle::State state, QStyleOptionButton::ButtonFeatures features,
                          qreal ratio, const QStyle* style = QApplication::style()) {
    QImage image(kButton * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    QStyleOptionButton option;
    option.rect = QRect(QPoint(0, 0), kButton);
    option.state = state | QStyle::State_Enabled;
    option.features = features;
    option.palette = QApplication::palette();
    QPainter painter(&image);
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter);
    return image;
}

QRgb role(QPalette::ColorRole role) {
    return QApplication::palette().color(role).rgb();
}

} // namespace

class TestVelorinStyle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new VelorinStyle); }

    // Raised, sunken while pressed or on, and ringed in shadow while default: two
    // rings of whole device pixels, round a face of the button colour.
    void buttonPanel_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QList<int>>("rings"); // colour roles, top left then bottom right
        const QList<int> raised{QPalette::Light, QPalette::Shadow, QPalette::Midlight, QPalette::Dark};
        const QList<int> sunken{QPalette::Dark, QPalette::Light, QPalette::Shadow, QPalette::Midlight};
        const QList<int> black{QPalette::Shadow, QPalette::Shadow};
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QByteArray at = " at " + QByteArray::number(ratio);
            QTest::newRow("raised" + at) << int(QStyle::State_Raised) << false << ratio << raised;
            QTest::newRow("pressed" + at) << int(QStyle::State_Sunken) << false << ratio << sunken;
            QTest::newRow("on" + at) << int(QStyle::State_On) << false << ratio << sunken;
            QTest::newRow("default" + at) << int(QStyle::State_Raised) << true << ratio << black + raised;
            QTest::newRow("default, pressed" + at)
                << int(QStyle::State_Sunken) << true << ratio << black + sunken;
        }
    }

    void buttonPanel() {
        QFETCH(int, state);
        QFETCH(bool, isDefault);
        QFETCH(qreal, ratio);
        QFETCH(QList<int>, rings);
        const QImage image = paintedButtonPanel(
            QStyle::State(state),
            isDefault ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None, ratio);
        const int line = std::max(1, int(ratio));
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        for (qsizetype ring = 0; ring < rings.size() / 2; ++ring) {
            const QRgb topLeft = role(QPalette::ColorRole(rings[2 * ring]));
            const QRgb bottomRight = role(QPalette::ColorRole(rings[2 * ring + 1]));
            for (int step = 0; step < line; ++step) {
                const int in = int(ring) * line + step;
                const int middleX = image.width() / 2;
                const int middleY = image.height() / 2;
                QCOMPARE(image.pixel(middleX, in), topLeft);
                QCOMPARE(image.pixel(in, middleY), topLeft);
                QCOMPARE(image.pixel(middleX, bottom - in), bottomRight);
                QCOMPARE(image.pixel(right - in, middleY), bottomRight);
                // Square corners: the ring's own colours reach them.
                QCOMPARE(image.pixel(in, in), topLeft);
                QCOMPARE(image.pixel(right - in, bottom - in), bottomRight);
            }
        }
        const int face = int(rings.size() / 2) * line;
        QCOMPARE(image.pixel(face, face), role(QPalette::Button));
        QCOMPARE(image.pixel(right - face, bottom - face), role(QPalette::Button));
    }

    // A flat button keeps the desktop style's look, in every state the desktop
    // style draws one in: the same pixels as a style of its own kind draws.
    void flatButtonIsTheDesktopStyles_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("raised") << int(QStyle::State_Raised);
        QTest::newRow("pressed") << int(QStyle::State_Sunken);
        QTest::newRow("on") << int(QStyle::State_On);
        QTest::newRow("hovered") << int(QStyle::State_Raised | QStyle::State_MouseOver);
    }
    void flatButtonIsTheDesktopStyles() {
        QFETCH(int, state);
        const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(proxy);
        const std::unique_ptr<QStyle> desktop(QStyleFactory::create(proxy->baseStyle()->name()));
        QVERIFY(desktop);
        QCOMPARE(
            paintedButtonPanel(QStyle::State(state), QStyleOptionButton::Flat, 1.0),
            paintedButtonPanel(QStyle::State(state), QStyleOptionButton::Flat, 1.0, desktop.get()));
    }

    // A pressed button's caption goes down and right with its face; the dotted
    // focus rectangle shows once the keys have moved the focus.
    void buttonFocusAndPress() {
        QWidget window;
        auto* before = new QPushButton(QStringLiteral("Before"), &window);
        auto* button = new QPushButton(QStringLiteral("Year"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(button);
        button->setFixedSize(kButton);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal), 1);
        QCOMPARE(QApplication::style()->pixelMetric(QStyle::PM_ButtonShiftVertical), 1);

        const QColor text = button->palette().color(QPalette::ButtonText);
        const auto dots = [&] {
            const QImage image = button->grab().toImage();
            // The dots run along a row a few pixels in from the top edge; the caption
            // lies in the middle rows.
            int count = 0;
            for (int y = 2; y < 8; ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) == text.rgb();
            return count;
        };
        button->setFocus(Qt::MouseFocusReason);
        QCOMPARE(dots(), 0);
        before->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        QVERIFY(dots() > 10);

        const auto inkTopLeft = [&] {
            const QImage image = button->grab().toImage();
            QPoint first(image.width(), image.height());
            for (int y = 8; y < image.height() - 8; ++y)
                for (int x = 8; x < image.width() - 8; ++x)
                    if (image.pixel(x, y) == text.rgb())
                        first = QPoint(std::min(first.x(), x), std::min(first.y(), y));
            return first;
        };
        const QPoint up = inkTopLeft();
        button->setDown(true);
        QCOMPARE(inkTopLeft(), up + QPoint(1, 1));
        button->setDown(false);
        QCOMPARE(inkTopLeft(), up);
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
