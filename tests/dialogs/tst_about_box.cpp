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
using velorin::testing::EnglishLongDate;
using velorin::testing::WhenModal;

namespace {

// Opens the box by `open` and runs `steps` on it while it is modal; a box the steps
// leave open is closed with OK. Returns the result.
int RunAbout(TFicha& window, const std::function<void(TFicha&)>& open,
             const std::function<void(TAcercaDE&)>& steps) {
    WhenModal(QStringLiteral("AcercaDE"), [&steps](QWidget* modal) {
        auto& box = static_cast<TAcercaDE&>(*modal);
        steps(box);
        if (box.isVisible())
            box.BOK->click();
    });
    open(window);
    return window.AcercaDE->result();
}

void ByMenu(TFicha& window) {
    window.Acercade1->trigger();
}
void ByLogo(TFicha& window) {
    QTest::mouseDClick(window.Logotipo, Qt::LeftButton);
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
    TFicha* ficha_ = nullptr;
    // What the clock says: today's date while invalid.
    QDate today_;
};

void AboutBoxTest::initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Velorin"));
    const host::Clock clock = [this] { return today_.isValid() ? today_ : QDate::currentDate(); };
    ficha_ = new TFicha(nullptr, clock);
    ficha_->AcercaDE = new TAcercaDE(ficha_, clock);
    ficha_->show();
    QVERIFY(QTest::qWaitForWindowExposed(ficha_));
}

void AboutBoxTest::cleanupTestCase() {
    delete ficha_;
}

void AboutBoxTest::cleanup() {
    today_ = QDate();
}

void AboutBoxTest::window() {
    TAcercaDE& box = *ficha_->AcercaDE;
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
    QCOMPARE(box.Producto->text(), QStringLiteral("Velorin"));
    QCOMPARE(box.Producto->font().family(), QStringLiteral("Parade"));
    QCOMPARE(box.Version->text(), QStringLiteral("Version 1.0"));
    QCOMPARE(box.EtFechaActual->text(), QStringLiteral("Actual Date:"));
    QVERIFY(!box.Credito->text().trimmed().isEmpty());
    QCOMPARE(box.BOK->text(), QStringLiteral("OK"));
    // Whatever faces stand in for the designed ones, no label is cut.
    for (QLabel* label : {box.Producto, box.Version, box.EtFechaActual})
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
    QVERIFY(box.BOK->isDefault());
    QCOMPARE(box.BOK->geometry(), QRect(160, 236, 75, 25));
    QVERIFY(!box.Imagen->pixmap().isNull());
    QVERIFY(box.Imagen->hasScaledContents());
}

void AboutBoxTest::showsTodayNotTheGridsDate() {
    today_ = QDate(2026, 12, 15);
    ficha_->Calendario->SetYear(1850);
    QString shown;
    const int result = RunAbout(*ficha_, ByMenu, [&](TAcercaDE& box) { shown = box.Fecha->text(); });
    QCOMPARE(shown, EnglishLongDate(QDate(2026, 12, 15)));
    QCOMPARE(result, int(QDialog::Accepted));
    // The whole date is on show, not cut at the designed width.
    QVERIFY(ficha_->AcercaDE->Fecha->width() >= ficha_->AcercaDE->Fecha->sizeHint().width());
}

void AboutBoxTest::newDayAfterMidnight() {
    today_ = QDate(2026, 12, 31);
    QStringList shown;
    RunAbout(*ficha_, ByMenu, [&](TAcercaDE& box) { shown << box.Fecha->text(); });
    today_ = QDate(2027, 1, 1);
    RunAbout(*ficha_, ByLogo, [&](TAcercaDE& box) { shown << box.Fecha->text(); });
    QCOMPARE(shown, (QStringList{EnglishLongDate(QDate(2026, 12, 31)), EnglishLongDate(QDate(2027, 1, 1))}));
}

// A date wider than the panel has room for, as some locales write it, wraps onto
// the free lines below instead of being cut at the panel's edge; here a bigger face
// makes the date of the test's locale that wide.
void AboutBoxTest::longDateWraps() {
    const QDate today(2026, 12, 16);
    today_ = today;
    QLabel& date = *ficha_->AcercaDE->Fecha;
    const QFont designed = date.font();
    // The smallest face that makes the date wider than the panel beside the label.
    QFont big = designed;
    const int room = ficha_->AcercaDE->Area->contentsRect().right() - date.x();
    while (QFontMetrics(big).horizontalAdvance(EnglishLongDate(today)) <= room)
        big.setPixelSize(big.pixelSize() + 1);
    date.setFont(big);
    QRect shown;
    int needed = 0;
    RunAbout(*ficha_, ByMenu, [&](TAcercaDE& box) {
        shown = box.Fecha->geometry();
        needed = box.Fecha->heightForWidth(shown.width());
    });
    date.setFont(designed);
    QVERIFY2(ficha_->AcercaDE->Area->contentsRect().contains(shown),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y())
                            .arg(shown.width()).arg(shown.height())));
    QVERIFY(date.wordWrap());
    QVERIFY(shown.height() >= needed);
    QVERIFY(shown.height() >= 2 * QFontMetrics(big).lineSpacing()); // more than one line

    // The designed face puts the same date on one line again.
    RunAbout(*ficha_, ByMenu, [](TAcercaDE&) {});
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
    const int outcome = RunAbout(*ficha_, ByMenu, [&](TAcercaDE& box) {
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
