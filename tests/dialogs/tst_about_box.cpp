// The About box through its widgets: opened by "About..." and by a double click on
// the logo, with a test clock that passes midnight between two openings.
#include "app/main_window.h"
#include "platform/host.h"
#include "dialogs/about_box.h"
#include "dialogs/change_year_dialog.h"
#include "tests/support/english_date.h"
#include "tests/support/modal.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace velorin;
using velorin::testing::englishLongDate;
using velorin::testing::whenModal;

namespace {

// Opens the box by `open` and runs `steps` on it while it is modal; a box the steps
// leave open is closed with OK. Returns the result.
int runAbout(MainWindow& window, const std::function<void(MainWindow&)>& open,
             const std::function<void(AboutBox&)>& steps) {
    whenModal(QStringLiteral("AcercaDE"), [&steps](QWidget* modal) {
        auto& box = static_cast<AboutBox&>(*modal);
        steps(box);
        if (box.isVisible())
            box.okButton()->click();
    });
    open(window);
    return window.aboutBox()->result();
}

void byMenu(MainWindow& window) {
    window.aboutAction()->trigger();
}
void byLogo(MainWindow& window) {
    QTest::mouseDClick(window.logo(), Qt::LeftButton);
}

} // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void window();
    void showsTodayNotTheGridsDate();
    void newDayAfterMidnight();
    void longDateWraps();
    void closeKeys_data();
    void closeKeys();

private:
    MainWindow* mainWindow_ = nullptr;
    // What the clock says: today's date while invalid.
    QDate today_;
};

void AboutBoxTest::initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Velorin"));
    const host::Clock clock = [this] { return today_.isValid() ? today_ : QDate::currentDate(); };
    mainWindow_ = new MainWindow(nullptr, clock);
    mainWindow_->aboutBox();
    mainWindow_->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow_));
}

void AboutBoxTest::cleanupTestCase() {
    delete mainWindow_;
}

void AboutBoxTest::cleanup() {
    today_ = QDate();
}

void AboutBoxTest::window() {
    AboutBox& box = *mainWindow_->aboutBox();
    QCOMPARE(box.windowTitle(), QStringLiteral("About..."));
    QCOMPARE(box.minimumSize(), QSize(376, 270));
    QCOMPARE(box.maximumSize(), QSize(376, 270));
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowContextHelpButtonHint)));
    for (const char* name :
         {"Area", "Imagen", "Producto", "Version", "EtFechaActual", "Fecha", "BOK"})
        QVERIFY2(box.findChild<QWidget*>(QLatin1String(name)) != nullptr, name);
    QCOMPARE(box.productLabel()->text(), QStringLiteral("Velorin"));
    QCOMPARE(box.productLabel()->font().family(), QStringLiteral("Parade"));
    QCOMPARE(box.versionLabel()->text(), QStringLiteral("Version 1.0"));
    QCOMPARE(box.todayCaption()->text(), QStringLiteral("Actual Date:"));
    QVERIFY(!box.creditLabel()->text().trimmed().isEmpty());
    QCOMPARE(box.okButton()->text(), QStringLiteral("OK"));
    // Whatever faces stand in for the designed ones, no label is cut.
    for (QLabel* label : {box.productLabel(), box.versionLabel(), box.todayCaption()})
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
    QVERIFY(box.okButton()->isDefault());
    QCOMPARE(box.okButton()->geometry(), QRect(160, 236, 75, 25));
    QVERIFY(!box.picture()->pixmap().isNull());
    QVERIFY(box.picture()->hasScaledContents());
}

void AboutBoxTest::showsTodayNotTheGridsDate() {
    today_ = QDate(2026, 12, 15);
    mainWindow_->grid()->setYear(1850);
    QString shown;
    const int result =
        runAbout(*mainWindow_, byMenu, [&](AboutBox& box) { shown = box.dateLabel()->text(); });
    QCOMPARE(shown, englishLongDate(QDate(2026, 12, 15)));
    QCOMPARE(result, int(QDialog::Accepted));
    // The whole date is on show, not cut at the designed width.
    QVERIFY(mainWindow_->aboutBox()->dateLabel()->width() >=
            mainWindow_->aboutBox()->dateLabel()->sizeHint().width());
}

void AboutBoxTest::newDayAfterMidnight() {
    today_ = QDate(2026, 12, 31);
    QStringList shown;
    runAbout(*mainWindow_, byMenu, [&](AboutBox& box) { shown << box.dateLabel()->text(); });
    today_ = QDate(2027, 1, 1);
    runAbout(*mainWindow_, byLogo, [&](AboutBox& box) { shown << box.dateLabel()->text(); });
    QCOMPARE(shown, (QStringList{englishLongDate(QDate(2026, 12, 31)),
                                 englishLongDate(QDate(2027, 1, 1))}));
}

// A date wider than the panel has room for, as some locales write it, wraps onto
// the free lines below instead of being cut at the panel's edge; here a bigger face
// makes the date of the test's locale that wide.
void AboutBoxTest::longDateWraps() {
    const QDate today(2026, 12, 16);
    today_ = today;
    QLabel& date = *mainWindow_->aboutBox()->dateLabel();
    const QFont designed = date.font();
    // The smallest face that makes the date wider than the panel beside the label.
    QFont big = designed;
    const int room = mainWindow_->aboutBox()->area()->contentsRect().right() - date.x();
    while (QFontMetrics(big).horizontalAdvance(englishLongDate(today)) <= room)
        big.setPixelSize(big.pixelSize() + 1);
    date.setFont(big);
    QRect shown;
    int needed = 0;
    runAbout(*mainWindow_, byMenu, [&](AboutBox& box) {
        shown = box.dateLabel()->geometry();
        needed = box.dateLabel()->heightForWidth(shown.width());
    });
    date.setFont(designed);
    QVERIFY2(mainWindow_->aboutBox()->area()->contentsRect().contains(shown),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())));
    QVERIFY(date.wordWrap());
    QVERIFY(shown.height() >= needed);
    QVERIFY(shown.height() >= 2 * QFontMetrics(big).lineSpacing()); // more than one line

    // The designed face puts the same date on one line again.
    runAbout(*mainWindow_, byMenu, [](AboutBox&) {});
    QVERIFY(!date.wordWrap());
    QVERIFY(date.width() >= date.sizeHint().width());
    QCOMPARE(date.height(), 16);
}

void AboutBoxTest::closeKeys_data() {
    QTest::addColumn<int>("key"); // 0: the title bar's close box
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true << int(QDialog::Accepted);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true << int(QDialog::Accepted);
    QTest::newRow("Space on OK") << int(Qt::Key_Space) << true << int(QDialog::Accepted);
    QTest::newRow("close box") << 0 << true << int(QDialog::Rejected);
    QTest::newRow("Esc leaves it open") << int(Qt::Key_Escape) << false << int(QDialog::Accepted);
}

void AboutBoxTest::closeKeys() {
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(int, result);
    bool closed = false;
    const int outcome = runAbout(*mainWindow_, byMenu, [&](AboutBox& box) {
        if (key == 0)
            box.close();
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box,
                            Qt::Key(key));
        closed = !box.isVisible();
    });
    QCOMPARE(closed, closes);
    QCOMPARE(outcome, result);
}

QTEST_MAIN(AboutBoxTest)
#include "tst_about_box.moc"
