// The raised panels of the main window: each ring of the bevel light along the top
// and left, dark along the bottom and right, the inside left to the background.
#include "app/bevel_panel.h"

#include <QApplication>
#include <QTest>

using namespace velorin;

class TestBevelPanel : public QObject {
    Q_OBJECT

private slots:
    void rings_data() {
        QTest::addColumn<int>("bevel");
        QTest::newRow("one pixel") << 1;
        QTest::newRow("two pixels") << 2;
    }

    void rings() {
        QFETCH(int, bevel);
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(1, 2, 3));
        palette.setColor(QPalette::Light, QColor(250, 250, 250));
        palette.setColor(QPalette::Dark, QColor(90, 90, 90));
        window.setPalette(palette);
        auto* panel = new BevelPanel(&window, bevel);
        panel->setGeometry(0, 0, 40, 20);
        QCOMPARE(panel->contentsRect(), QRect(bevel, bevel, 40 - 2 * bevel, 20 - 2 * bevel));

        const QImage image = window.grab(QRect(0, 0, 40, 20)).toImage();
        const auto at = [&image](int x, int y) { return QColor(image.pixel(x, y)); };
        const QColor light(250, 250, 250), dark(90, 90, 90), inside(1, 2, 3);
        for (int i = 0; i < bevel; ++i) {
            QCOMPARE(at(20, i), light);     // top
            QCOMPARE(at(i, 10), light);     // left
            QCOMPARE(at(i, i), light);      // the top left corner
            QCOMPARE(at(20, 19 - i), dark); // bottom
            QCOMPARE(at(39 - i, 10), dark); // right
            QCOMPARE(at(39 - i, i), dark);  // the top right corner goes to the dark edge
            QCOMPARE(at(i, 19 - i), dark);  // and so does the bottom left one
            QCOMPARE(at(39 - i, 19 - i), dark);
        }
        QCOMPARE(at(bevel, bevel), inside);
        QCOMPARE(at(39 - bevel, 19 - bevel), inside);
        QCOMPARE(at(20, 10), inside);
    }
};

QTEST_MAIN(TestBevelPanel)
#include "tst_bevel_panel.moc"
