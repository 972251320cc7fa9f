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

QString Face(const TFicha& window) {
    return window.Calendario->font().family();
}

void SetGridDate(TFicha& window, const QDate& date) {
    MonthGrid& grid = *window.Calendario;
    grid.SetDay(1);
    grid.SetYear(date.year());
    grid.SetMonth(date.month());
    grid.SetDay(date.day());
    QCOMPARE(QDate(grid.Year(), grid.Month(), grid.Day()), date);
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
    TFicha* ficha_ = nullptr;
};

void PeriodLetteringTest::initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Velorin"));
    ficha_ = new TFicha;
    ficha_->show();
    QVERIFY(QTest::qWaitForWindowExposed(ficha_));
}

void PeriodLetteringTest::cleanupTestCase() {
    delete ficha_;
}

void PeriodLetteringTest::init() {
    QVERIFY(!ficha_->PeriodLetteringOn);
    ficha_->Calendario->SetFontName(QStringLiteral("Courier"));
    SetGridDate(*ficha_, QDate(2024, 6, 15));
}

void PeriodLetteringTest::cleanup() {
    if (ficha_->PeriodLetteringOn)
        ficha_->FdepocaClick();
}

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
    QCOMPARE(named.value_or(QString()), face);
    // Through the grid, where it can hold the year.
    if (year >= 1 && year <= 9999) {
        SetGridDate(*ficha_, QDate(year, 6, 15));
        ApplyPeriodLettering(*ficha_->Calendario);
        QCOMPARE(Face(*ficha_), face);
    }
}

void PeriodLetteringTest::onlyTheFaceChanges() {
    QFont font(QStringLiteral("Courier"));
    font.setPixelSize(21);
    font.setBold(true);
    font.setItalic(true);
    ficha_->Calendario->setFont(font);
    ficha_->Calendario->SetFontColor(0x0000FF);
    SetGridDate(*ficha_, QDate(1650, 6, 15));
    ApplyPeriodLettering(*ficha_->Calendario);
    const QFont after = ficha_->Calendario->font();
    QCOMPARE(after.family(), QStringLiteral("ShelleyVolante BT"));
    QCOMPARE(after.pixelSize(), 21);
    QVERIFY(after.bold());
    QVERIFY(after.italic());
    QCOMPARE(ficha_->Calendario->FontColor(), TColor(0x0000FF));
}

void PeriodLetteringTest::switchOnAndOff() {
    ficha_->Calendario->SetFontName(QStringLiteral("Stylus Reader"));
    SetGridDate(*ficha_, QDate(1999, 12, 31));

    ficha_->FdepocaClick();
    QVERIFY(ficha_->PeriodLetteringOn);
    QVERIFY(ficha_->Fdepoca->isChecked());
    QVERIFY(!ficha_->CamFuen->isEnabled());
    QCOMPARE(ficha_->SavedFontName, QStringLiteral("Stylus Reader"));
    QCOMPARE(Face(*ficha_), QStringLiteral("Stylus"));

    // Several moves through the eras.
    QTest::mouseClick(ficha_->BMesSig, Qt::LeftButton);
    QCOMPARE(Face(*ficha_), QStringLiteral("Stop"));
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(ficha_->BAnAnt, Qt::LeftButton);
    QCOMPARE(ficha_->Calendario->Year(), 1997);
    QCOMPARE(Face(*ficha_), QStringLiteral("Stylus"));

    ficha_->FdepocaClick();
    QVERIFY(!ficha_->PeriodLetteringOn);
    QVERIFY(!ficha_->Fdepoca->isChecked());
    QVERIFY(ficha_->CamFuen->isEnabled());
    QCOMPARE(Face(*ficha_), QStringLiteral("Stylus Reader"));
}

void PeriodLetteringTest::savedNameKeepsAtMost31Characters() {
    const QString longName = QStringLiteral("A Typeface Name Longer Than Thirty-One Letters");
    QFont font = ficha_->Calendario->font();
    font.setFamily(longName);
    ficha_->Calendario->setFont(font);
    ficha_->FdepocaClick();
    QCOMPARE(ficha_->SavedFontName, longName.left(31));
    ficha_->FdepocaClick();
    QCOMPARE(Face(*ficha_), longName.left(31));
}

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
    SetGridDate(*ficha_, start);
    ficha_->FdepocaClick();
    auto* pressed = ficha_->findChild<QPushButton*>(button);
    QVERIFY(pressed != nullptr);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(ficha_->Calendario->Year(), year);
    QCOMPARE(Face(*ficha_), face);
}

void PeriodLetteringTest::offLeavesTheFaceToNavigation() {
    SetGridDate(*ficha_, QDate(1999, 12, 31));
    ficha_->FdepocaClick();
    ficha_->FdepocaClick();
    QCOMPARE(Face(*ficha_), QStringLiteral("Courier"));
    QTest::mouseClick(ficha_->BMesSig, Qt::LeftButton);
    QCOMPARE(ficha_->Calendario->Year(), 2000);
    QCOMPARE(Face(*ficha_), QStringLiteral("Courier"));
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
    ficha_->FdepocaClick();
    QCOMPARE(Face(*ficha_), QStringLiteral("Stop"));
    // A face the table would not give, so that a cancelled dialog shows the step too.
    ficha_->Calendario->SetFontName(QStringLiteral("Courier"));
    WhenModal(QStringLiteral("FCambAnio"), [accepted](QWidget* modal) {
        auto& dialog = static_cast<TFCambAnio&>(*modal);
        dialog.EdAnio->selectAll();
        QTest::keyClicks(dialog.EdAnio, QStringLiteral("1650"));
        QTest::keyClick(dialog.EdAnio, accepted ? Qt::Key_Return : Qt::Key_Escape);
    });
    ficha_->Cambiarao1->trigger();
    QCOMPARE(ficha_->Calendario->Year(), accepted ? 1650 : 2024);
    QCOMPARE(Face(*ficha_), face);
}

void PeriodLetteringTest::itemStaysDisabled() {
    QVERIFY(!ficha_->Fdepoca->isEnabled());
    ficha_->Fdepoca->trigger();
    QTest::keyClick(ficha_, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!ficha_->PeriodLetteringOn);
    QVERIFY(!ficha_->Fdepoca->isChecked());
    QCOMPARE(Face(*ficha_), QStringLiteral("Courier"));
}

QTEST_MAIN(PeriodLetteringTest)
#include "tst_period_lettering.moc"
