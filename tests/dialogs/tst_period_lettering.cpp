// Period lettering: the era table, the switch behind "&Age Letter" (its item stays
// disabled, so the handler is called directly), and the re-application after the
// navigation buttons and the change-year dialog.
#include "app/main_window.h"
#include "dialogs/change_year_dialog.h"
#include "tests/support/modal.h"
#include "month/period_lettering.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <climits>

using namespace velorin;
using velorin::testing::WhenModal;

namespace {

// QFont::family() gives the name asked for, not the typeface the system found for it, so the
// comparisons hold on a machine without these fonts.
QString Face() {
    return Ficha->Calendario->font().family();
}

// Goes through day 1 so that no step on the way asks for a day the month lacks: from 31 December
// to June, setting the month first would mean 31 June. The closing QCOMPARE returns only from this
// helper; it marks the test failed, but the caller runs on.
void SetGridDate(const QDate& date) {
    MonthGrid& grid = *Ficha->Calendario;
    grid.SetDay(1);
    grid.SetYear(date.year());
    grid.SetMonth(date.month());
    grid.SetDay(date.day());
    QCOMPARE(QDate(grid.Year(), grid.Month(), grid.Day()), date);
}

} // namespace

// The tests share one window and the globals behind the switch, PeriodLetteringOn and
// SavedFontName. init() and cleanup() bring these back to a known state around every test and
// every data row, so none depends on the one before.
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
    // Owns the window; the tests reach it through the global Ficha, which must point to it once it
    // is constructed.
    TFicha* ficha_ = nullptr;
};

void PeriodLetteringTest::initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Velorin"));
    ficha_ = new TFicha;
    FCambAnio = new TFCambAnio;
    ficha_->show();
    QVERIFY(QTest::qWaitForWindowExposed(ficha_));
}

void PeriodLetteringTest::cleanupTestCase() {
    delete FCambAnio;
    // Cleared before the window is destroyed, so that the global never points to a deleted dialog
    // meanwhile.
    FCambAnio = nullptr;
    delete ficha_;
}

// Courier belongs to no era, so finding it later means the lettering did not act, and any other
// face means it did. 2024 lies in the era of "Stop".
void PeriodLetteringTest::init() {
    QVERIFY(!PeriodLetteringOn);
    Ficha->Calendario->SetFontName(QStringLiteral("Courier"));
    SetGridDate(QDate(2024, 6, 15));
}

// Runs after a failed test too, and some tests end with the switch on. FdepocaClick() toggles, so
// it may be called only while the switch is on; otherwise it would turn it on for the next test.
void PeriodLetteringTest::cleanup() {
    if (PeriodLetteringOn)
        Ficha->FdepocaClick();
}

// Both sides of each border are listed: an era includes its first year, so 1799 still gives
// "ShelleyVolante BT" and 1800 already "StageCoach".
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
    const auto named = PeriodFaceName(year);
    // No face becomes a null QString, which compares equal to the empty string of the table.
    QCOMPARE(named.value_or(QString()), face);
    // Through the grid, where it can hold the year.
    if (year >= 1 && year <= 9999) {
        SetGridDate(QDate(year, 6, 15));
        // Called with the switch off, as init() checked: the function sets the face without asking
        // PeriodLetteringOn.
        ApplyPeriodLettering();
        QCOMPARE(Face(), face);
    }
}

void PeriodLetteringTest::onlyTheFaceChanges() {
    QFont font(QStringLiteral("Courier"));
    // A size in pixels is lost if the font is built anew from its name alone, as are bold and
    // italic.
    font.setPixelSize(21);
    font.setBold(true);
    font.setItalic(true);
    Ficha->Calendario->setFont(font);
    Ficha->Calendario->SetFontColor(0x0000FF);
    SetGridDate(QDate(1650, 6, 15));
    ApplyPeriodLettering();
    const QFont after = Ficha->Calendario->font();
    QCOMPARE(after.family(), QStringLiteral("ShelleyVolante BT"));
    QCOMPARE(after.pixelSize(), 21);
    QVERIFY(after.bold());
    QVERIFY(after.italic());
    QCOMPARE(Ficha->Calendario->FontColor(), TColor(0x0000FF));
}

void PeriodLetteringTest::switchOnAndOff() {
    // The name begins with that of the face for 1999, so only a comparison of whole names tells
    // the saved face from the era's.
    Ficha->Calendario->SetFontName(QStringLiteral("Stylus Reader"));
    SetGridDate(QDate(1999, 12, 31));

    Ficha->FdepocaClick();
    QVERIFY(PeriodLetteringOn);
    QVERIFY(Ficha->Fdepoca->isChecked());
    QVERIFY(!Ficha->CamFuen->isEnabled());
    QCOMPARE(SavedFontName, QStringLiteral("Stylus Reader"));
    QCOMPARE(Face(), QStringLiteral("Stylus"));

    // Several moves through the eras.
    QTest::mouseClick(Ficha->BMesSig, Qt::LeftButton);
    QCOMPARE(Face(), QStringLiteral("Stop"));
    // From January 2000 three years back to January 1997, across the border at 2000 again.
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(Ficha->BAnAnt, Qt::LeftButton);
    QCOMPARE(Ficha->Calendario->Year(), 1997);
    QCOMPARE(Face(), QStringLiteral("Stylus"));

    // The name saved at switching on must outlive the moves between: had each re-application saved
    // the current face, "Stylus" would come back here.
    Ficha->FdepocaClick();
    QVERIFY(!PeriodLetteringOn);
    QVERIFY(!Ficha->Fdepoca->isChecked());
    QVERIFY(Ficha->CamFuen->isEnabled());
    QCOMPARE(Face(), QStringLiteral("Stylus Reader"));
}

// The name has 46 characters and is cut to "A Typeface Name Longer Than Thi". Switching off
// restores from that copy, so the grid ends with the cut name, not the one it had.
void PeriodLetteringTest::savedNameKeepsAtMost31Characters() {
    const QString longName = QStringLiteral("A Typeface Name Longer Than Thirty-One Letters");
    QFont font = Ficha->Calendario->font();
    font.setFamily(longName);
    Ficha->Calendario->setFont(font);
    Ficha->FdepocaClick();
    QCOMPARE(SavedFontName, longName.left(31));
    Ficha->FdepocaClick();
    QCOMPARE(Face(), longName.left(31));
}

// Each row crosses an era border with a single click; the month rows do it by passing the turn of
// the year.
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
    SetGridDate(start);
    // Switching on already sets the face of the starting year, so the expected one can come only
    // from the click.
    Ficha->FdepocaClick();
    auto* pressed = Ficha->findChild<QPushButton*>(button);
    QVERIFY(pressed != nullptr);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(Ficha->Calendario->Year(), year);
    QCOMPARE(Face(), face);
}

void PeriodLetteringTest::offLeavesTheFaceToNavigation() {
    SetGridDate(QDate(1999, 12, 31));
    Ficha->FdepocaClick();
    // On and off again first, so that a saved name left from the earlier use is there when the
    // button is pressed; 2000 would otherwise give "Stop".
    Ficha->FdepocaClick();
    QCOMPARE(Face(), QStringLiteral("Courier"));
    QTest::mouseClick(Ficha->BMesSig, Qt::LeftButton);
    QCOMPARE(Ficha->Calendario->Year(), 2000);
    QCOMPARE(Face(), QStringLiteral("Courier"));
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
    Ficha->FdepocaClick();
    QCOMPARE(Face(), QStringLiteral("Stop"));
    // A face the table would not give, so that a cancelled dialog shows the step too.
    Ficha->Calendario->SetFontName(QStringLiteral("Courier"));
    // Set up before trigger(), which comes back only once the dialog has closed; the checks after
    // it rely on that.
    WhenModal(QStringLiteral("FCambAnio"), [accepted](QWidget* modal) {
        auto& dialog = static_cast<TFCambAnio&>(*modal);
        // Selected so that the typed digits replace the year shown instead of joining it.
        dialog.EdAnio->selectAll();
        QTest::keyClicks(dialog.EdAnio, QStringLiteral("1650"));
        QTest::keyClick(dialog.EdAnio, accepted ? Qt::Key_Return : Qt::Key_Escape);
    });
    Ficha->Cambiarao1->trigger();
    // 1650 is typed in both rows, so the cancelled one also shows that the typed year is dropped.
    QCOMPARE(Ficha->Calendario->Year(), accepted ? 1650 : 2024);
    QCOMPARE(Face(), face);
}

void PeriodLetteringTest::itemStaysDisabled() {
    QVERIFY(!Ficha->Fdepoca->isEnabled());
    // A disabled QAction ignores trigger(), and its shortcut does not fire either.
    Ficha->Fdepoca->trigger();
    QTest::keyClick(Ficha, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!PeriodLetteringOn);
    QVERIFY(!Ficha->Fdepoca->isChecked());
    QCOMPARE(Face(), QStringLiteral("Courier"));
}

QTEST_MAIN(PeriodLetteringTest)
#include "tst_period_lettering.moc"
