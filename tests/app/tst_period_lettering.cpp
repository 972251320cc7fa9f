// Period lettering: the era table, the switch behind "&Age Letter" (its item stays
// disabled, so the handler is called directly), and the re-application after the
// navigation buttons and the change-year dialog.
#include "app/main_window.h"
#include "app/navigation_commands.h"
#include "dialogs/change_year_dialog.h"
#include "tests/support/modal.h"
#include "month/period_lettering.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <climits>

using namespace velorin;
using velorin::testing::whenModal;

namespace {

// Drives the switch that ties the month grid's face to the era of its year, and checks the family
// name the grid ends up with. One shown window serves all the tests, so init() puts back a known
// face and date and cleanup() turns the switch off again. The era table is read first on its own,
// then through the grid. The later tests toggle the switch, move the year by button or dialog and
// read the face again. Courier is the starting face because no era gives it, which makes an
// unwanted or a missed change visible.
QString gridFace(const MainWindow& window) {
    return window.grid()->font().family();
}

// The day goes to 1 before the year and month change, so no step passes through a date that does
// not exist, such as 31 June on the way from 31 December to 15 June. A failed comparison here
// returns only from this helper; the calling test runs on.
void setGridDate(MainWindow& window, const QDate& date) {
    MonthGrid& grid = *window.grid();
    grid.setDay(1);
    grid.setYear(date.year());
    grid.setMonth(date.month());
    grid.setDay(date.day());
    QCOMPARE(QDate(grid.year(), grid.month(), grid.day()), date);
}

} // namespace

class PeriodLetteringTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void eras_data();
    void eras();
    void onlyTheFaceChanges();
    void switchOnAndOff();
    void savedNameKeepsAtMost31Characters();
    void navigationReapplies_data();
    void navigationReapplies();
    void offLeavesTheFaceToNavigation();
    void changeYearDialogReapplies_data();
    void changeYearDialogReapplies();
    void itemStaysDisabled();

private:
    // Created in initTestCase() and shared by all tests. It starts null because cleanupTestCase()
    // also runs after a failed start, and deleting null does nothing.
    MainWindow* mainWindow_ = nullptr;
};

void PeriodLetteringTest::initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Velorin"));
    mainWindow_ = new MainWindow;
    mainWindow_->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow_));
}

void PeriodLetteringTest::cleanupTestCase() {
    delete mainWindow_;
}

// Resets only the face and the date. Pixel size, bold, italic and font colour carry over from the
// test before, so a test that depends on them has to set them itself. The year 2024 belongs to the
// "Stop" era.
void PeriodLetteringTest::init() {
    QVERIFY(!mainWindow_->navigation().periodLetteringOn());
    mainWindow_->grid()->setFontName(QStringLiteral("Courier"));
    setGridDate(*mainWindow_, QDate(2024, 6, 15));
}

// Runs after a failed test too, so one that returned early with the switch on does not break the
// check at the head of init().
void PeriodLetteringTest::cleanup() {
    if (mainWindow_->navigation().periodLetteringOn())
        mainWindow_->navigation().togglePeriodLettering();
}

// Each era is tested at its first and last year, so a boundary off by one fails on one side: 1599
// and 1600 must give different faces. The int limits show that the outer ranges are open-ended.
void PeriodLetteringTest::eras_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("face"); // empty: no change

    QTest::newRow("lowest int") << INT_MIN << "";
    QTest::newRow("-5") << -5 << "";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1") << 1 << "Old English Text MT";
    QTest::newRow("1599") << 1599 << "Old English Text MT";
    QTest::newRow("1600") << 1600 << "ShelleyVolante BT";
    QTest::newRow("1799") << 1799 << "ShelleyVolante BT";
    QTest::newRow("1800") << 1800 << "StageCoach";
    QTest::newRow("1899") << 1899 << "StageCoach";
    QTest::newRow("1900") << 1900 << "Steamer";
    QTest::newRow("1959") << 1959 << "Steamer";
    QTest::newRow("1960") << 1960 << "Parade";
    QTest::newRow("1979") << 1979 << "Parade";
    QTest::newRow("1980") << 1980 << "Stylus";
    QTest::newRow("1999") << 1999 << "Stylus";
    QTest::newRow("2000") << 2000 << "Stop";
    QTest::newRow("9999") << 9999 << "Stop";
    QTest::newRow("highest int") << INT_MAX << "Stop";
}

void PeriodLetteringTest::eras() {
    QFETCH(int, year);
    QFETCH(QString, face);
    const auto named = periodFaceName(year);
    // A year without a face gives an empty optional, which value_or() turns into the empty string
    // of the "face" column.
    QCOMPARE(named.value_or(QString()), face);
    // Through the grid, where it can hold the year.
    if (year >= 1 && year <= 9999) {
        // The switch is off here; applyPeriodLettering() is called directly and works without it.
        setGridDate(*mainWindow_, QDate(year, 6, 15));
        applyPeriodLettering(*mainWindow_->grid());
        QCOMPARE(gridFace(*mainWindow_), face);
    }
}

// Sets a size, a style and a colour before the era's face is applied, so a font rebuilt from the
// family name alone would lose them and fail.
void PeriodLetteringTest::onlyTheFaceChanges() {
    QFont font(QStringLiteral("Courier"));
    font.setPixelSize(21);
    font.setBold(true);
    font.setItalic(true);
    mainWindow_->grid()->setFont(font);
    mainWindow_->grid()->setFontColor(0x0000FF);
    setGridDate(*mainWindow_, QDate(1650, 6, 15));
    applyPeriodLettering(*mainWindow_->grid());
    const QFont after = mainWindow_->grid()->font();
    QCOMPARE(after.family(), QStringLiteral("ShelleyVolante BT"));
    QCOMPARE(after.pixelSize(), 21);
    QVERIFY(after.bold());
    QVERIFY(after.italic());
    QCOMPARE(mainWindow_->grid()->fontColor(), StoredColor(0x0000FF));
}

void PeriodLetteringTest::switchOnAndOff() {
    // The name begins with "Stylus", the face of 1999, so a comparison by prefix would take the
    // two for the same.
    mainWindow_->grid()->setFontName(QStringLiteral("Stylus Reader"));
    setGridDate(*mainWindow_, QDate(1999, 12, 31));

    mainWindow_->navigation().togglePeriodLettering();
    QVERIFY(mainWindow_->navigation().periodLetteringOn());
    QVERIFY(mainWindow_->periodLetteringAction()->isChecked());
    QVERIFY(!mainWindow_->changeFontAction()->isEnabled());
    QCOMPARE(mainWindow_->navigation().savedFontName(), QStringLiteral("Stylus Reader"));
    QCOMPARE(gridFace(*mainWindow_), QStringLiteral("Stylus"));

    // Several moves through the eras.
    QTest::mouseClick(mainWindow_->monthForwardButton(), Qt::LeftButton);
    // One month on from 31 December 1999 is January 2000, across the era boundary. Three years
    // back from there is 1997, in the "Stylus" era again.
    QCOMPARE(gridFace(*mainWindow_), QStringLiteral("Stop"));
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(mainWindow_->yearBackButton(), Qt::LeftButton);
    QCOMPARE(mainWindow_->grid()->year(), 1997);
    QCOMPARE(gridFace(*mainWindow_), QStringLiteral("Stylus"));

    mainWindow_->navigation().togglePeriodLettering();
    QVERIFY(!mainWindow_->navigation().periodLetteringOn());
    QVERIFY(!mainWindow_->periodLetteringAction()->isChecked());
    QVERIFY(mainWindow_->changeFontAction()->isEnabled());
    QCOMPARE(gridFace(*mainWindow_), QStringLiteral("Stylus Reader"));
}

// The name has 46 characters and is saved as "A Typeface Name Longer Than Thi". Switching off
// restores from that saved copy, so the grid gets the cut name and not the full one.
void PeriodLetteringTest::savedNameKeepsAtMost31Characters() {
    const QString longName = QStringLiteral("A Typeface Name Longer Than Thirty-One Letters");
    QFont font = mainWindow_->grid()->font();
    font.setFamily(longName);
    mainWindow_->grid()->setFont(font);
    mainWindow_->navigation().togglePeriodLettering();
    QCOMPARE(mainWindow_->navigation().savedFontName(), longName.left(31));
    mainWindow_->navigation().togglePeriodLettering();
    QCOMPARE(gridFace(*mainWindow_), longName.left(31));
}

// The "button" column holds object names for findChild(). Each move crosses an era boundary, so
// the face before the click differs from the one expected after it.
void PeriodLetteringTest::navigationReapplies_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("face");
    QTest::newRow("month forward into 2000") << QDate(1999, 12, 31) << "BMesSig" << 2000 << "Stop";
    QTest::newRow("month back into 1999") << QDate(2000, 1, 15) << "BMesAnt" << 1999 << "Stylus";
    QTest::newRow("year back into 1599")
        << QDate(1600, 3, 1) << "BAnAnt" << 1599 << "Old English Text MT";
    QTest::newRow("year forward into 1600")
        << QDate(1599, 3, 1) << "BAnSig" << 1600 << "ShelleyVolante BT";
}

void PeriodLetteringTest::navigationReapplies() {
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(int, year);
    QFETCH(QString, face);
    setGridDate(*mainWindow_, start);
    mainWindow_->navigation().togglePeriodLettering();
    auto* pressed = mainWindow_->findChild<QPushButton*>(button);
    QVERIFY(pressed != nullptr);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(mainWindow_->grid()->year(), year);
    QCOMPARE(gridFace(*mainWindow_), face);
}

// The move into 2000 would give "Stop" if the switch still had an effect after being turned off.
void PeriodLetteringTest::offLeavesTheFaceToNavigation() {
    setGridDate(*mainWindow_, QDate(1999, 12, 31));
    mainWindow_->navigation().togglePeriodLettering();
    mainWindow_->navigation().togglePeriodLettering();
    QCOMPARE(gridFace(*mainWindow_), QStringLiteral("Courier"));
    QTest::mouseClick(mainWindow_->monthForwardButton(), Qt::LeftButton);
    QCOMPARE(mainWindow_->grid()->year(), 2000);
    QCOMPARE(gridFace(*mainWindow_), QStringLiteral("Courier"));
}

void PeriodLetteringTest::changeYearDialogReapplies_data() {
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("face");
    QTest::newRow("accepted") << true << "ShelleyVolante BT";
    QTest::newRow("cancelled") << false << "Stop";
}

void PeriodLetteringTest::changeYearDialogReapplies() {
    QFETCH(bool, accepted);
    QFETCH(QString, face);
    mainWindow_->navigation().togglePeriodLettering();
    QCOMPARE(gridFace(*mainWindow_), QStringLiteral("Stop"));
    // A face the table would not give, so that a cancelled dialog shows the step too.
    mainWindow_->grid()->setFontName(QStringLiteral("Courier"));
    // The answer is arranged before trigger(), since the checks after that call expect the dialog
    // to be finished. The cast relies on "FCambAnio" being the object name of the
    // ChangeYearDialog.
    whenModal(QStringLiteral("FCambAnio"), [accepted](QWidget* modal) {
        auto& dialog = static_cast<ChangeYearDialog&>(*modal);
        // Selecting the old year first makes the typed digits replace it instead of joining it.
        dialog.yearEdit()->selectAll();
        QTest::keyClicks(dialog.yearEdit(), QStringLiteral("1650"));
        QTest::keyClick(dialog.yearEdit(), accepted ? Qt::Key_Return : Qt::Key_Escape);
    });
    mainWindow_->changeYearAction()->trigger();
    // Escape leaves 2024 in place, yet the face must go from Courier back to "Stop": the lettering
    // is applied again whatever the dialog's result.
    QCOMPARE(mainWindow_->grid()->year(), accepted ? 1650 : 2024);
    QCOMPARE(gridFace(*mainWindow_), face);
}

// Qt ignores trigger() on a disabled action. Had either attempt worked, the face for 2024 would be
// "Stop" and not Courier.
void PeriodLetteringTest::itemStaysDisabled() {
    QVERIFY(!mainWindow_->periodLetteringAction()->isEnabled());
    mainWindow_->periodLetteringAction()->trigger();
    QTest::keyClick(mainWindow_, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!mainWindow_->navigation().periodLetteringOn());
    QVERIFY(!mainWindow_->periodLetteringAction()->isChecked());
    QCOMPARE(gridFace(*mainWindow_), QStringLiteral("Courier"));
}

QTEST_MAIN(PeriodLetteringTest)
#include "tst_period_lettering.moc"
