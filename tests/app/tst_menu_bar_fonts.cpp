// The main window's menu bar under the desktop's font: at any size up to 14 pt every
// top-level item stays on the bar at the window's designed width, the blank item
// before "&Help" giving its room first; it takes its room back as the bar widens.
#include "app/main_window.h"
#include "app/appearance_commands.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace velorin;

namespace {

constexpr int kDesignedBlanks = 62;

// The bar's items that lie wholly on it, by what the user reads.
QStringList itemsOnBar(QMenuBar& bar) {
    QStringList shown;
    for (QAction* action : bar.actions()) {
        const QRect item = bar.actionGeometry(action);
        if (item.isValid() && bar.rect().contains(item) && !action->text().trimmed().isEmpty())
            shown << action->text();
    }
    return shown;
}

bool extensionShown(QMenuBar& bar) {
    const auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    return extension != nullptr && extension->isVisible();
}

} // namespace

class TestMenuBarFonts : public QObject {
    Q_OBJECT

    QFont standard_;

private slots:
    void initTestCase() {
        QApplication::setApplicationName(QStringLiteral("Velorin"));
        standard_ = QApplication::font();
        // A desktop font many distributions choose, beside the tests' own faces.
        QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"));
    }
    void cleanup() {
        QApplication::setFont(standard_);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void everyItemShows_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        for (const char* family : {"DejaVu Sans", "Noto Sans"})
            for (int points : {9, 11, 12, 14})
                QTest::addRow("%s %d pt", family, points) << QString::fromLatin1(family) << points;
    }
    void everyItemShows() {
        QFETCH(QString, family);
        QFETCH(int, points);
        if (!QFontDatabase::families().contains(family))
            QSKIP("the face is not installed (Debian: fonts-dejavu-core, fonts-noto-core)");
        QApplication::setFont(QFont(family, points));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenuBar& bar = *window.menuBar();
        QCOMPARE(itemsOnBar(bar), QStringList({"&Almanac", "&Options", "&Help"}));
        QVERIFY(!extensionShown(bar));
        // The blank item keeps as many of its blanks as leave the room: one more
        // would push "&Help" off the bar.
        const int blanks = int(window.blankAction()->text().size());
        QVERIFY(blanks <= kDesignedBlanks);
        if (blanks < kDesignedBlanks) {
            const QRect help = bar.actionGeometry(window.helpMenu()->menuAction());
            const int blank = bar.fontMetrics().horizontalAdvance(QLatin1Char(' '));
            QVERIFY2(help.right() + blank > bar.rect().right(),
                     qPrintable(QStringLiteral("%1 blanks leave %2 pixels")
                                    .arg(blanks)
                                    .arg(bar.rect().right() - help.right())));
        }
    }

    // Right to left the bar is mirrored: the blank item still gives its room.
    void rightToLeft() {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.menuBar()->isRightToLeft());
        QCOMPARE(itemsOnBar(*window.menuBar()), QStringList({"&Almanac", "&Options", "&Help"}));
        QVERIFY(!extensionShown(*window.menuBar()));
        QVERIFY(window.blankAction()->text().size() < kDesignedBlanks);
    }

    // The design's font leaves the blank item whole.
    void designFontKeepsEveryBlank() {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.blankAction()->text(), QString(kDesignedBlanks, QLatin1Char(' ')));
    }

    // A resizable window made narrower and wider again, and a desktop font that grows
    // while the window is open.
    void followsTheBar() {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenuBar& bar = *window.menuBar();
        const QString designed = window.blankAction()->text();
        window.appearance().toggleResizable();
        window.resize(320, window.height());
        QTRY_COMPARE(bar.width(), 320);
        QCOMPARE(itemsOnBar(bar), QStringList({"&Almanac", "&Options", "&Help"}));
        QVERIFY(window.blankAction()->text().size() < designed.size());
        window.resize(474, window.height());
        QTRY_COMPARE(bar.width(), 474);
        QCOMPARE(window.blankAction()->text(), designed);

        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        QTRY_COMPARE(itemsOnBar(bar), QStringList({"&Almanac", "&Options", "&Help"}));
        QVERIFY(!extensionShown(bar));
    }
};

QTEST_MAIN(TestMenuBarFonts)
#include "tst_menu_bar_fonts.moc"
