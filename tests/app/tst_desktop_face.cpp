// The application's face where the desktop names none of its own: the generic name
// Qt gives it ("Sans Serif", "Serif", "Monospace") becomes the face Qt itself would
// draw that name in, at the size Qt gave; a face of the desktop's own stays as it is.
#include "app/application.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QTest>

using namespace velorin;

class TestDesktopFace : public QObject {
    Q_OBJECT

    QFont standard_;

private slots:
    void initTestCase() { standard_ = QApplication::font(); }
    void cleanup() { QApplication::setFont(standard_); }

    void desktopFace_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("generic");
        QTest::newRow("Qt's own default") << QStringLiteral("Sans Serif") << 9 << true;
        QTest::newRow("serif") << QStringLiteral("Serif") << 11 << true;
        QTest::newRow("monospace") << QStringLiteral("Monospace") << 10 << true;
        QTest::newRow("fontconfig's name") << QStringLiteral("sans-serif") << 12 << true;
        QTest::newRow("an installed face") << QStringLiteral("DejaVu Serif") << 12 << false;
    }
    void desktopFace() {
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, generic);
        QApplication::setFont(QFont(family, points));
        const QString drawnIn = QFontInfo(QFont(family, points)).family();
        configureApplication(*qApp);
        const QFont face = QApplication::font();
        QCOMPARE(face.pointSize(), points);
        QCOMPARE(face.family(), generic ? drawnIn : family);
        QCOMPARE(QFontInfo(face).family(), drawnIn);
    }
};

QTEST_MAIN(TestDesktopFace)
#include "tst_desktop_face.moc"
