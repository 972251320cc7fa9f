// The change-year dialog through its widgets: opened by F2's action as the user
// opens it, typed into, closed by keys and clicks; the grid and the title read after.
#include "app/main_window.h"
#include "app/navigation_commands.h"
#include "dialogs/change_year_dialog.h"
#include "tests/support/english_date.h"
#include "tests/support/modal.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <array>
#include <utility>

using namespace velorin;
using velorin::testing::englishLongDate;
using velorin::testing::ErrorBoxes;
using velorin::testing::whenModal;

namespace {

// Reads the grid's three parts back as one QDate, so that a test can compare the whole date at
// once. A combination that is no real date would give an invalid QDate, which equals none of the
// valid dates the tests expect.
QDate gridDate(const MainWindow& window) {
    const MonthGrid& grid = *window.grid();
    return QDate(grid.year(), grid.month(), grid.day());
}

void setGridDate(MainWindow& window, const QDate& date) {
    MonthGrid& grid = *window.grid();
    // Day 1 exists in every month, so no step on the way names a day its month lacks: going from
    // 31 January to 29 February 2024 passes 1 January and 1 February, not 31 February. The real
    // day goes in last, because whether 29 February exists depends on both year and month.
    grid.setDay(1);
    grid.setYear(date.year());
    grid.setMonth(date.month());
    grid.setDay(date.day());
}

// Opens the dialog through the "C&hange year..." action and runs `steps` on it
// while it is modal; a dialog the steps leave open is cancelled. Returns the result.
int runDialog(MainWindow& window, const std::function<void(ChangeYearDialog&)>& steps) {
    // Armed before the action is triggered, as trigger() comes back only once the dialog has
    // closed. The dialog is found by its object name, and the cast is unchecked, so this name has
    // to belong to a ChangeYearDialog.
    whenModal(QStringLiteral("FCambAnio"), [&steps](QWidget* modal) {
        auto& dialog = static_cast<ChangeYearDialog&>(*modal);
        steps(dialog);
        // Steps that closed the dialog have already set its result, and a reject() after them
        // would turn Accepted into Rejected. One still open has to be closed here, or the
        // trigger() below would not return.
        if (dialog.isVisible())
            dialog.reject();
    });
    window.changeYearAction()->trigger();
    // The dialog object outlives its closing, so its result can still be read here; the tests that
    // call this rely on the same object being opened again.
    return window.navigation().changeYearDialog()->result();
}

// Empties the box through the keyboard, as a user would: Backspace with everything selected
// removes it all. keyFilter() calls this with its refusal counter already in place, so this
// Backspace must not ring.
void clearBox(ChangeYearDialog& dialog) {
    dialog.yearEdit()->selectAll();
    QTest::keyClick(dialog.yearEdit(), Qt::Key_Backspace);
}

// The ways text comes into the box other than by typing.
enum Way { ByCtrlV, ByShiftInsert, ByContextMenu, ByDrop };

// Puts `text` on the clipboard and pastes it into the box, or drops it at the
// box's right end.
void pasteFrom(QLineEdit* box, const QString& text, Way way = ByCtrlV) {
    // Overwrites whatever the clipboard held. An empty `text` is allowed and stands for having
    // nothing to paste. A drop does not read the clipboard; it carries its own copy of the text
    // below.
    QGuiApplication::clipboard()->setText(text);
    switch (way) {
    case ByCtrlV:
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case ByShiftInsert:
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case ByContextMenu: {
        // The request is sent straight to the box with no mouse press before it, so the selection
        // and the caret a test has set up stay as they are.
        const QPoint at(4, box->height() / 2);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        // sendEvent() has to return with the menu still open, since the popup is looked up after
        // it. If no menu came up, nothing is pasted and the caller's comparison of the text tells.
        QApplication::sendEvent(box, &request);
        // "&Paste" by its access key.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            QTest::keyClick(menu, Qt::Key_P);
        break;
    }
    case ByDrop: {
        // Both events below only point to this object, so it has to outlive the two sendEvent()
        // calls.
        QMimeData data;
        data.setText(text);
        // Four pixels inside the right edge lies beyond the short texts used here, so the drop
        // lands after their last character.
        const QPoint at(box->width() - 4, box->height() / 2);
        // The drop goes where the drag entered.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        break;
    }
    }
}

// Types `keys` into `box` as a keyboard would: ASCII by its keys, any other
// character (a code point, in two UTF-16 halves outside the BMP) as the text of a
// key the layout has, which Qt does not know; "\b" is Backspace.
void typeKeys(QWidget* box, const QString& keys) {
    // toUcs4() joins the two halves of a character outside the BMP, so an Adlam digit is sent as
    // one key press. A loop over the QChars would send each half as a key of its own.
    for (const char32_t key : keys.toUcs4()) {
        // Tested before the ASCII range, because "\b" is below 0x80 too and would otherwise be
        // sent as text.
        if (key == u'\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else if (key < 0x80)
            QTest::keyClicks(box, QString(QChar(char16_t(key))));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString::fromUcs4(&key, 1),
                                Qt::NoModifier);
    }
}

// What an input method commits, as it hands it to the box.
void commitToBox(QWidget* box, const QString& text) {
    // The whole text arrives in one event rather than key by key, so the box has to cut a long
    // commit itself: "19845" comes in at once and leaves "1984".
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// `ascii` with each digit written in the script whose zero is `zero`.
QString inScript(char32_t zero, const char* ascii) {
    QString text;
    // Needs a null-terminated ASCII string. Signs, blanks and dollars pass through unchanged:
    // inScript(0x0660, "+200") gives "+", U+0662, U+0660, U+0660.
    for (const char* c = ascii; *c != 0; ++c) {
        // The addition works because the ten digits of each script stand in a row from its zero.
        // fromUcs4() yields one or two UTF-16 halves as needed, which a single QChar could not
        // hold for Adlam.
        if (*c >= '0' && *c <= '9')
            text += QChar::fromUcs4(zero + char32_t(*c - '0'));
        else
            text += QLatin1Char(*c);
    }
    return text;
}

// Scripts whose keyboards or input methods write their own decimal digits; Adlam's
// lie beyond the BMP, each digit two UTF-16 halves.
struct Script {
    // Goes into the names of the data rows, so it should differ from script to script for a
    // failure to be traced to its row.
    const char* name;
    // A full code point: Adlam's zero, 0x1E950, does not fit into 16 bits.
    char32_t zero;
};
// accept_data() and keyFilter_data() loop over this table, so a script added here gets its rows in
// both, eleven in the first and two in the second. Its digits must be ten consecutive code points
// starting at `zero`.
constexpr std::array<Script, 9> kScripts{{{"Arabic-Indic", 0x0660},
                                          {"Persian", 0x06F0},
                                          {"Devanagari", 0x0966},
                                          {"Bengali", 0x09E6},
                                          {"Thai", 0x0E50},
                                          {"Tibetan", 0x0F20},
                                          {"Myanmar", 0x1040},
                                          {"full-width", 0xFF10},
                                          {"Adlam", 0x1E950}}};

// How an entry gets into the box before Enter.
enum Entry { Typed, Pasted, SetByProgram, Committed };

} // namespace

// Qt Test runs these private slots in the order declared, filling a test's table from the slot of
// the same name ending in _data. One main window and its dialog serve all of them, so whatever a
// test changes on the dialog lasts into the next unless it is put back.
class ChangeYearDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void window();
    void opensOnGridYearWithFocusInBox();
    void textIsRefilledOnEveryShow();
    void accept_data();
    void accept();
    void acceptWays_data();
    void acceptWays();
    void cancelWays_data();
    void cancelWays();
    void keyFilter_data();
    void keyFilter();
    void modifiedKeys_data();
    void modifiedKeys();
    void paste_data();
    void paste();
    void typedYearSurvivesMinimising();
    void fullBoxTakesNoMoreTypedCharacters();
    void focusByTabSelectsNothing();
    void programTextIsNotCut();
    void centredFirstThenWhereLeft();

private:
    // Made in initTestCase() and deleted in cleanupTestCase(); in between, each test uses this
    // same window.
    MainWindow* mainWindow_ = nullptr;
};

void ChangeYearDialogTest::initTestCase() {
    // Error boxes carry this name as their title, and accept() compares against it.
    QApplication::setApplicationName(QStringLiteral("Velorin"));
    mainWindow_ = new MainWindow;
    mainWindow_->navigation().changeYearDialog();
    mainWindow_->show();
    // The tests send keys and read the focus, which needs a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow_));
}

void ChangeYearDialogTest::cleanupTestCase() {
    delete mainWindow_;
}

void ChangeYearDialogTest::init() {
    // Runs before each test and before each row of a table, so a test that sets no date of its own
    // starts from 15 June 2024; acceptWays() and cancelWays() count on that.
    setGridDate(*mainWindow_, QDate(2024, 6, 15));
}

void ChangeYearDialogTest::window() {
    // The dialog is checked here without being opened, so everything below has to hold from its
    // construction on.
    ChangeYearDialog& dialog = *mainWindow_->navigation().changeYearDialog();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Change year..."));
    QCOMPARE(dialog.size(), QSize(379, 202));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowContextHelpButtonHint)));
    QVERIFY(dialog.minimumSize() != dialog.maximumSize()); // sizeable

    // The search goes through all descendants, so a child may move to another panel as long as it
    // keeps its object name.
    for (const char* name :
         {"PanelInf", "BCancelar", "BAceptar", "AreaCliente", "EtAnio", "EdAnio"})
        QVERIFY2(dialog.findChild<QWidget*>(QLatin1String(name)) != nullptr, name);
    QCOMPARE(dialog.yearCaption()->text(), QStringLiteral("Go to year:"));
    // Whatever face stands in for "Standout", the label is not cut and stays clear of the box.
    QVERIFY(dialog.yearCaption()->width() >= dialog.yearCaption()->sizeHint().width());
    QVERIFY(dialog.yearCaption()->geometry().right() < dialog.yearEdit()->x());
    // family() returns the name that was asked for, not the face the system found, so this holds
    // on a machine without the font too. The same goes for the box's font below.
    QCOMPARE(dialog.yearCaption()->font().family(), QStringLiteral("Standout"));
    QCOMPARE(dialog.yearCaption()->font().pixelSize(), 27);
    QCOMPARE(dialog.yearEdit()->font().family(), QStringLiteral("Arrus BT"));
    QCOMPARE(dialog.yearEdit()->font().pixelSize(), 24);
    QCOMPARE(dialog.yearEdit()->geometry(), QRect(204, 39, 147, 38));
    QCOMPARE(dialog.okButton()->text(), QStringLiteral("&Accept"));
    QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("&Cancel"));
    // Being the default button is what lets Enter in the box accept the dialog.
    QVERIFY(dialog.okButton()->isDefault());
    QVERIFY(!dialog.okButton()->icon().isNull());
    QVERIFY(!dialog.cancelButton()->icon().isNull());
    // A layout places its widgets only when it is activated, and this dialog may not have been
    // shown yet. Without this call the panel's geometry read below could still be out of date.
    dialog.layout()->activate();
    QCOMPARE(dialog.bottomPanel()->height(), 55);
    // QRect::bottom() is the last row inside the rectangle, not the one after it: a panel 55 high,
    // flush with the end of a dialog 202 high, starts at row 147 and ends at 201.
    QCOMPARE(dialog.bottomPanel()->geometry().bottom(), dialog.height() - 1);

    // The button panel first, then the box.
    QCOMPARE(dialog.cancelButton()->nextInFocusChain(), dialog.okButton());
    // The focus chain also holds widgets that take no focus, such as labels, so they are stepped
    // over. The chain is a ring, so the loop ends at the latest when it comes round to a button
    // again.
    QWidget* next = dialog.okButton()->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus)
        next = next->nextInFocusChain();
    QCOMPARE(next, dialog.yearEdit());
}

void ChangeYearDialogTest::opensOnGridYearWithFocusInBox() {
    setGridDate(*mainWindow_, QDate(1837, 3, 4));
    // These start out as values the test does not expect (empty, null, true, -1), so it fails if
    // the callback never runs.
    QString text;
    QWidget* focus = nullptr;
    bool selected = true;
    int cursor = -1;
    // Opened by its shortcut, F2, on the main window.
    mainWindow_->activateWindow();
    // A shortcut reaches only the active window, so F2 would be lost without this wait.
    QVERIFY(QTest::qWaitForWindowActive(mainWindow_));
    // runDialog() is not used here because it triggers the action directly and would pass by the
    // shortcut under test.
    whenModal(QStringLiteral("FCambAnio"), [&](QWidget* modal) {
        auto& dialog = static_cast<ChangeYearDialog&>(*modal);
        text = dialog.yearEdit()->text();
        focus = QApplication::focusWidget();
        selected = dialog.yearEdit()->hasSelectedText();
        cursor = dialog.yearEdit()->cursorPosition();
        // Closes the dialog, so that the F2 key click that opened it can return.
        QTest::keyClick(dialog.yearEdit(), Qt::Key_Escape);
    });
    QTest::keyClick(mainWindow_, Qt::Key_F2);
    QVERIFY(!mainWindow_->navigation().changeYearDialog()->isVisible());
    QCOMPARE(text, QStringLiteral("1837"));
    QCOMPARE(focus, mainWindow_->navigation().changeYearDialog()->yearEdit());
    QVERIFY(!selected);
    // The caret stands after the fourth digit with nothing selected, so Backspace at once removes
    // the last digit of the year.
    QCOMPARE(cursor, 4);
}

void ChangeYearDialogTest::textIsRefilledOnEveryShow() {
    setGridDate(*mainWindow_, QDate(1999, 5, 5));
    runDialog(*mainWindow_, [](ChangeYearDialog& dialog) {
        // Leaves "12" behind in a cancelled dialog. The next opening must show the grid's new
        // year, 2031, and neither this leftover nor 1999.
        clearBox(dialog);
        QTest::keyClicks(dialog.yearEdit(), QStringLiteral("12"));
        QTest::keyClick(dialog.yearEdit(), Qt::Key_Escape);
    });
    QCOMPARE(gridDate(*mainWindow_), QDate(1999, 5, 5));
    setGridDate(*mainWindow_, QDate(2031, 5, 5));
    QString text;
    runDialog(*mainWindow_, [&](ChangeYearDialog& dialog) { text = dialog.yearEdit()->text(); });
    QCOMPARE(text, QStringLiteral("2031"));
}

// Each row keeps the month and day of `start` and enters a year. Where `expected` equals `start`
// nothing may change, and accept() works out the signal count and the title from that. As an empty
// `shown` stands for the entry itself, a row cannot expect an empty box after a non-empty entry.
void ChangeYearDialogTest::accept_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("entered");   // Entry
    QTest::addColumn<QString>("shown"); // the box before Enter; empty: the entry
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("error");

    const QDate june(2024, 6, 15);
    QTest::newRow("decimal year") << june << "1492" << int(Typed) << "" << QDate(1492, 6, 15) << "";
    QTest::newRow("plus sign") << june << "+200" << int(Typed) << "" << QDate(200, 6, 15) << "";
    QTest::newRow("hex after dollar")
        << june << "$100" << int(Typed) << "" << QDate(256, 6, 15) << "";
    QTest::newRow("year 1") << june << "1" << int(Typed) << "" << QDate(1, 6, 15) << "";
    QTest::newRow("year 9999") << june << "9999" << int(Typed) << "" << QDate(9999, 6, 15) << "";
    // Zero and negative years are read as valid numbers, so no error comes up; the grid just stays
    // where it is.
    QTest::newRow("zero changes nothing") << june << "0" << int(Typed) << "" << june << "";
    QTest::newRow("negative changes nothing") << june << "-5" << int(Typed) << "" << june << "";
    QTest::newRow("same year changes nothing") << june << "2024" << int(Typed) << "" << june << "";
    QTest::newRow("31 January to 1900")
        << QDate(1999, 1, 31) << "1900" << int(Typed) << "" << QDate(1900, 1, 31) << "";
    // 2000 is divisible by 400 and so has a 29 February; 1900, in the next row, is divisible by
    // 100 but not by 400 and has none. The day is not moved to the 28th: the change is refused
    // with an error and the grid stays in 2024.
    QTest::newRow("29 February to a leap year")
        << QDate(2024, 2, 29) << "2000" << int(Typed) << "" << QDate(2000, 2, 29) << "";
    QTest::newRow("29 February to a common year")
        << QDate(2024, 2, 29) << "1900" << int(Typed) << "" << QDate(2024, 2, 29)
        << "Invalid argument to date encode.";
    QTest::newRow("empty box") << june << "" << int(Typed) << "" << june
                               << "'' is not a valid integer value.";
    // A blank is refused after the number but accepted before it, as the rows with a leading blank
    // show.
    QTest::newRow("trailing blank")
        << june << "12 " << int(Typed) << "" << june << "'12 ' is not a valid integer value.";
    QTest::newRow("minus inside") << june << "1-2" << int(Typed) << "" << june
                                  << "'1-2' is not a valid integer value.";
    QTest::newRow("lone dollar") << june << "$" << int(Typed) << "" << june
                                 << "'$' is not a valid integer value.";
    QTest::newRow("two signs") << june << "--5" << int(Typed) << "" << june
                               << "'--5' is not a valid integer value.";
    // Five characters can be neither typed nor pasted; the program can set them.
    QTest::newRow("leading blank, set by the program")
        << june << " 1492" << int(SetByProgram) << "" << QDate(1492, 6, 15) << "";
    // 10000 is read as a number and fails only when a date is made of it, hence the other message.
    QTest::newRow("beyond 9999, set by the program")
        << june << "10000" << int(SetByProgram) << "" << june << "Invalid argument to date encode.";
    // The blank counts as one of the four characters, so the last digit is lost: " 1492" becomes "
    // 149", which is read as 149.
    QTest::newRow("leading blank, pasted")
        << june << " 1492" << int(Pasted) << " 149" << QDate(149, 6, 15) << "";
    QTest::newRow("five digits, pasted")
        << june << "19845" << int(Pasted) << "1984" << QDate(1984, 6, 15) << "";
    QTest::newRow("letters, pasted")
        << june << "12ab" << int(Pasted) << "" << june << "'12ab' is not a valid integer value.";
    // Pasted letters are lower case in the box, and so in the message.
    QTest::newRow("capitals, pasted") << june << "AB12xyz" << int(Pasted) << "ab12" << june
                                      << "'ab12' is not a valid integer value.";
    // The settings file reads "0x" as "$"; this box does not.
    QTest::newRow("0x prefix, pasted")
        << june << "0x10" << int(Pasted) << "" << june << "'0x10' is not a valid integer value.";
    // The message quotes the entry as it stands, markup and all.
    QTest::newRow("markup, pasted")
        << june << "<i>" << int(Pasted) << "" << june << "'<i>' is not a valid integer value.";
    // Hex digits are read in lower case too: 7 * 256 + 12 * 16 + 15 = 1999.
    QTest::newRow("hex letters, pasted")
        << june << "$7CF" << int(Pasted) << "$7cf" << QDate(1999, 6, 15) << "";

    // Every script's decimal digits are those digits in every form of the rule, by
    // every way in; the box shows them and a message quotes them as they stand.
    const auto message = [](const QString& text) {
        return QStringLiteral("'%1' is not a valid integer value.").arg(text);
    };
    for (const Script& script : kScripts) {
        // Binds the script's zero, so that the rows below can be written in ASCII and differ only
        // in the digits they enter.
        const auto digits = [&script](const char* ascii) { return inScript(script.zero, ascii); };
        QTest::addRow("%s, typed", script.name)
            << june << digits("1999") << int(Typed) << "" << QDate(1999, 6, 15) << "";
        QTest::addRow("%s, pasted", script.name)
            << june << digits("1492") << int(Pasted) << "" << QDate(1492, 6, 15) << "";
        QTest::addRow("%s, committed by an input method", script.name)
            << june << digits("1776") << int(Committed) << "" << QDate(1776, 6, 15) << "";
        QTest::addRow("%s, plus sign", script.name)
            << june << digits("+200") << int(Typed) << "" << QDate(200, 6, 15) << "";
        // After a dollar the script's digits count as hex digits: 1 * 256 = 256, not 100.
        QTest::addRow("%s, after a dollar", script.name)
            << june << digits("$100") << int(Typed) << "" << QDate(256, 6, 15) << "";
        QTest::addRow("%s, leading blank", script.name)
            << june << digits(" 149") << int(Typed) << "" << QDate(149, 6, 15) << "";
        QTest::addRow("%s, negative", script.name)
            << june << digits("-5") << int(Typed) << "" << june << "";
        // The fifth digit is dropped one key at a time here and cut from a single text in the
        // pasted row; both must leave the same four characters.
        QTest::addRow("%s, five typed", script.name)
            << june << digits("19845") << int(Typed) << digits("1984") << QDate(1984, 6, 15) << "";
        QTest::addRow("%s, five pasted", script.name)
            << june << digits("19845") << int(Pasted) << digits("1984") << QDate(1984, 6, 15) << "";
        QTest::addRow("%s, trailing blank", script.name)
            << june << digits("12 ") << int(Typed) << "" << june << message(digits("12 "));
        QTest::addRow("%s, minus inside", script.name)
            << june << digits("1-2") << int(Typed) << "" << june << message(digits("1-2"));
    }
    QTest::newRow("five digits, committed by an input method")
        << june << "19845" << int(Committed) << "1984" << QDate(1984, 6, 15) << "";
    // Four digits from four sources, Arabic-Indic 1, Persian 9, ASCII 9 and Devanagari 9, make
    // 1999: each character is read by itself, with no need for one script throughout.
    QTest::newRow("scripts mixed")
        << june << inScript(0x0660, "1") + inScript(0x06F0, "9") + "9" + inScript(0x0966, "9")
        << int(Typed) << "" << QDate(1999, 6, 15) << "";
    // Other numbers than decimal digits are no digits: superscripts, Roman numerals.
    QTest::newRow("superscript two, pasted")
        << june << QString::fromUtf8("\xC2\xB2") << int(Pasted) << "" << june
        << QString::fromUtf8("'\xC2\xB2' is not a valid integer value.");
    // This numeral has a lower-case form, so the pasted capital is shown, and quoted in the
    // message, as the small one.
    QTest::newRow("Roman twelve, pasted")
        << june << QString::fromUtf8("\xE2\x85\xAB") << int(Pasted)
        << QString::fromUtf8("\xE2\x85\xBB") << june
        << QString::fromUtf8("'\xE2\x85\xBB' is not a valid integer value.");
    // Hex letters keep to ASCII: full-width ones are no hex digits.
    QTest::newRow("full-width hex letter, pasted")
        << june << QStringLiteral("$1") + QChar(0xFF41) << int(Pasted) << "" << june
        << QStringLiteral("'$1") + QChar(0xFF41) +
               QStringLiteral("' is not a valid integer value.");
}

void ChangeYearDialogTest::accept() {
    QFETCH(QDate, start);
    QFETCH(QString, entry);
    QFETCH(int, entered);
    QFETCH(QString, shown);
    QFETCH(QDate, expected);
    QFETCH(QString, error);

    setGridDate(*mainWindow_, start);
    // Makes sure the grid really stands on the start date, so that a failure further down is the
    // dialog's.
    QCOMPARE(gridDate(*mainWindow_), start);
    const QString titleBefore = mainWindow_->windowTitle();
    // Created after the start date is set, so that only changes made through the dialog are
    // counted.
    QSignalSpy changes(mainWindow_->grid(), &MonthGrid::changed);
    // Has to be in place before the dialog opens, since its texts are read as soon as runDialog()
    // returns.
    ErrorBoxes errors;
    QString typed;
    const int result = runDialog(*mainWindow_, [&](ChangeYearDialog& dialog) {
        clearBox(dialog);
        if (entered == Pasted)
            pasteFrom(dialog.yearEdit(), entry);
        else if (entered == SetByProgram)
            dialog.yearEdit()->setText(entry);
        else if (entered == Committed)
            commitToBox(dialog.yearEdit(), entry);
        else
            typeKeys(dialog.yearEdit(), entry);
        // Read before Enter, so the text is compared as the entry left it.
        typed = dialog.yearEdit()->text();
        QTest::keyClick(dialog.yearEdit(), Qt::Key_Return);
    });

    // The checks stand outside the callback because a failed QCOMPARE only returns from the
    // function it is in; inside the lambda the test would carry on.
    QCOMPARE(typed, shown.isEmpty() ? entry : shown);
    // The dialog closes as accepted even when the entry is refused: an error is reported but does
    // not hold the dialog open.
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!mainWindow_->navigation().changeYearDialog()->isVisible());
    QCOMPARE(gridDate(*mainWindow_), expected);
    // Compares the whole list, so a second error box fails the row as well as a missing one.
    QCOMPARE(errors.texts, error.isEmpty() ? QStringList() : QStringList{error});
    if (!error.isEmpty())
        QCOMPARE(errors.titles, QStringList{QStringLiteral("Velorin")});
    // A change of year must signal exactly once, and an entry that leaves the date as it was not
    // at all.
    QCOMPARE(changes.count(), expected == start ? 0 : 1);
    QCOMPARE(mainWindow_->windowTitle(),
             expected == start ? titleBefore : englishLongDate(expected));
}

void ChangeYearDialogTest::acceptWays_data() {
    // The numbers are matched by the switch in acceptWays(), where the last one falls to
    // `default`; a new row needs a case of its own before it.
    QTest::addColumn<int>("way");
    QTest::newRow("Enter in the box") << 0;
    QTest::newRow("mouse on Accept") << 1;
    QTest::newRow("Alt+A") << 2;
    QTest::newRow("Space on focused Accept") << 3;
}

void ChangeYearDialogTest::acceptWays() {
    QFETCH(int, way);
    const int result = runDialog(*mainWindow_, [way](ChangeYearDialog& dialog) {
        clearBox(dialog);
        QTest::keyClicks(dialog.yearEdit(), QStringLiteral("1776"));
        switch (way) {
        case 0:
            QTest::keyClick(dialog.yearEdit(), Qt::Key_Return);
            break;
        case 1:
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            break;
        case 2:
            // An access key presses its button after the button's short animation.
            QTest::keyClick(dialog.yearEdit(), Qt::Key_A, Qt::AltModifier);
            // If the dialog stays open, this returns from the callback only; runDialog() then
            // cancels the dialog and the check of the result fails.
            QTRY_VERIFY(!dialog.isVisible());
            break;
        default:
            // Space presses the button that has the focus, whichever is the default, so the focus
            // has to be moved there first.
            dialog.okButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog.okButton(), Qt::Key_Space);
            break;
        }
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(gridDate(*mainWindow_), QDate(1776, 6, 15));
}

void ChangeYearDialogTest::cancelWays_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Esc in the box") << 0;
    QTest::newRow("mouse on Cancel") << 1;
    QTest::newRow("Alt+C") << 2;
    QTest::newRow("close box") << 3;
    QTest::newRow("Enter on focused Cancel") << 4;
}

void ChangeYearDialogTest::cancelWays() {
    QFETCH(int, way);
    bool closed = false;
    const int result = runDialog(*mainWindow_, [way, &closed](ChangeYearDialog& dialog) {
        clearBox(dialog);
        // A year other than the grid's, so that a way of cancelling that accepted by mistake would
        // show in the grid's date.
        QTest::keyClicks(dialog.yearEdit(), QStringLiteral("1776"));
        switch (way) {
        case 0:
            QTest::keyClick(dialog.yearEdit(), Qt::Key_Escape);
            break;
        case 1:
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            break;
        case 2:
            QTest::keyClick(dialog.yearEdit(), Qt::Key_C, Qt::AltModifier);
            QTRY_VERIFY(!dialog.isVisible());
            break;
        case 3:
            dialog.close();
            break;
        default:
            // Accept is the default button, so this shows that Enter goes to the focused button
            // instead.
            dialog.cancelButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog.cancelButton(), Qt::Key_Return);
            break;
        }
        // Noted before runDialog() rejects a dialog left open. Its result would be Rejected then
        // too, so the result alone could not tell a working way of cancelling from one that did
        // nothing.
        closed = !dialog.isVisible();
    });
    QVERIFY(closed);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(gridDate(*mainWindow_), QDate(2024, 6, 15));
}

// Each key the box refuses rings the refusal signal (the desktop's bell): a
// screen reader echoes every key, so the user hears nothing else of the refusal.
void ChangeYearDialogTest::keyFilter_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("refused");
    // Takes in both ends of the digit range, 0 and 9.
    QTest::newRow("digits") << "0189"
                            << "0189" << 0;
    QTest::newRow("letters") << "aZ"
                             << "" << 2;
    // In ASCII the colon comes directly after 9, so it is the first character to be refused.
    QTest::newRow("colon and above") << ":;@[~"
                                     << "" << 5;
    QTest::newRow("minus") << "-"
                           << "-" << 0;
    // The slash comes directly before 0. These signs pass the filter although most make no valid
    // year; that is found out on Enter.
    QTest::newRow("blank and punctuation below the digits") << " !/$"
                                                            << " !/$" << 0;
    QTest::newRow("mixed") << "1a2:3"
                           << "123" << 2;
    QTest::newRow("beyond ASCII") << QString::fromUtf8("é5") << "5" << 1;
    // A digit too many rings just as a wrong character does: 5 and 6 are the two refused.
    QTest::newRow("at most four typed") << "123456"
                                        << "1234" << 2;
    // Refused letters take up no room: of seven keys three ring, and the four digits still fill
    // the box.
    QTest::newRow("discarded keys do not count") << "1x2y3z4"
                                                 << "1234" << 3;
    // "12" loses its 2 to Backspace and then gains the 3.
    QTest::newRow("Backspace passes") << "12\b3"
                                      << "13" << 0;
    // Other scripts' decimal digits pass, one character each, outside the BMP too;
    // their letters and signs, and numbers that are no decimal digits, do not.
    for (const Script& script : kScripts) {
        QTest::addRow("%s digits", script.name)
            << inScript(script.zero, "0189") << inScript(script.zero, "0189") << 0;
        // Four Adlam digits are eight UTF-16 halves, so this row holds only if the limit counts
        // characters and not QChars.
        QTest::addRow("%s, at most four", script.name)
            << inScript(script.zero, "123456") << inScript(script.zero, "1234") << 2;
    }
    QTest::newRow("Arabic letter and decimal separator") << QString::fromUtf8("\xD8\xA8"
                                                                              "1"
                                                                              "\xD9\xAB"
                                                                              "2")
                                                         << "12" << 2;
    QTest::newRow("superscript and Roman numeral") << QString::fromUtf8("\xC2\xB2"
                                                                        "3"
                                                                        "\xE2\x85\xAB")
                                                   << "3" << 2;
    QTest::newRow("full-width letter and colon")
        << QString::fromUtf8("\xEF\xBC\xA1\xEF\xBC\x9A") << "" << 2;
}

void ChangeYearDialogTest::keyFilter() {
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, refused);
    QString text;
    int rung = 0;
    runDialog(*mainWindow_, [&](ChangeYearDialog& dialog) {
        // Puts a counter in place of the box's own signal and keeps the old one. It has to be put
        // back before the test ends, because the dialog lives on while the counter refers to the
        // local `rung`.
        const auto ring = std::exchange(dialog.yearEdit()->refused, [&rung] { ++rung; });
        clearBox(dialog);
        typeKeys(dialog.yearEdit(), keys);
        text = dialog.yearEdit()->text();
        dialog.yearEdit()->refused = ring;
    });
    QCOMPARE(text, shown);
    QCOMPARE(rung, refused);
}

// With Alt or Meta held a key types nothing; Ctrl's keys stay commands. Ctrl+Alt
// is how some systems bring AltGr's characters: those are typed, and filtered.
void ChangeYearDialogTest::modifiedKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown"); // after "12"
    QTest::newRow("Alt+B") << int(Qt::Key_B) << "b" << int(Qt::AltModifier) << "12";
    QTest::newRow("Alt+Shift+X") << int(Qt::Key_X) << "X"
                                 << int(Qt::AltModifier | Qt::ShiftModifier) << "12";
    // A digit would pass the filter, so this row shows that Alt itself keeps it out; the letters
    // above would be refused even without Alt.
    QTest::newRow("Alt+5") << int(Qt::Key_5) << "5" << int(Qt::AltModifier) << "12";
    QTest::newRow("Meta+5") << int(Qt::Key_5) << "5" << int(Qt::MetaModifier) << "12";
    QTest::newRow("Ctrl+Alt digit, typed") << int(Qt::Key_5) << "5"
                                           << int(Qt::ControlModifier | Qt::AltModifier) << "125";
    QTest::newRow("Ctrl+Alt @, filtered") << int(Qt::Key_At) << "@"
                                          << int(Qt::ControlModifier | Qt::AltModifier) << "12";
    // The key brings a control character as its text, which must not get into the box; the command
    // works on "12" and leaves it as it is.
    QTest::newRow("Ctrl+A selects all") << int(Qt::Key_A) << QString(QChar(1))
                                        << int(Qt::ControlModifier) << "12";
}

void ChangeYearDialogTest::modifiedKeys() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    QString after;
    QString selected;
    runDialog(*mainWindow_, [&](ChangeYearDialog& dialog) {
        clearBox(dialog);
        QTest::keyClicks(dialog.yearEdit(), QStringLiteral("12"));
        // sendKeyEvent() takes the text separately from the key, so a row can say exactly which
        // character arrives with which modifiers.
        QTest::sendKeyEvent(QTest::Click, dialog.yearEdit(), Qt::Key(key), text,
                            Qt::KeyboardModifiers(modifiers));
        after = dialog.yearEdit()->text();
        selected = dialog.yearEdit()->selectedText();
    });
    QCOMPARE(after, shown);
    // Looked up by the row's name, so renaming the row would silently drop this check.
    if (QTest::currentDataTag() == QLatin1String("Ctrl+A selects all"))
        QCOMPARE(selected, QStringLiteral("12"));
}

// Pasted or dropped text obeys the box's rules for what comes in, as typed keys do
// not: its first line, in lower case, as many characters as fit beside those that
// stay (four in all). The key filter is for typed keys only.
void ChangeYearDialogTest::paste_data() {
    QTest::addColumn<int>("way");            // Way
    QTest::addColumn<QString>("before");     // set by the program
    QTest::addColumn<int>("selectionStart"); // -1: none, the caret at the end
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");

    const std::array<std::pair<Way, const char*>, 3> ways{
        {{ByCtrlV, "Ctrl+V"}, {ByShiftInsert, "Shift+Insert"}, {ByContextMenu, "context menu"}}};
    for (const auto& [way, name] : ways) {
        // All four characters are selected and give way, so there is room for four of the seven
        // pasted.
        QTest::addRow("%s over the selected year", name)
            << int(way) << "2024" << 0 << 4 << "AB12xyz" << "ab12";
        QTest::addRow("%s into a full box", name) << int(way) << "1999" << -1 << 0 << "5" << "1999";
    }
    QTest::newRow("into an empty box") << int(ByCtrlV) << "" << -1 << 0 << "12345" << "1234";
    QTest::newRow("after two characters") << int(ByCtrlV) << "12" << -1 << 0 << "3456" << "1234";
    // The selected "99" goes and "19" stays, which leaves room for two characters: "xy".
    QTest::newRow("over part of the year") << int(ByCtrlV) << "1999" << 2 << 2 << "XYZ" << "19xy";
    QTest::newRow("the first line only")
        << int(ByCtrlV) << "" << -1 << 0 << "1492\n1776" << "1492";
    QTest::newRow("a Windows line end") << int(ByCtrlV) << "" << -1 << 0 << "12\r\n34" << "12";
    // Typed, each of these three characters would be refused; pasted, they come in as they are.
    QTest::newRow("what the keys would drop")
        << int(ByCtrlV) << "" << -1 << 0 << QString::fromUtf8(":\xC3\xA9@")
        << QString::fromUtf8(":\xC3\xA9@");
    QTest::newRow("capitals beyond ASCII")
        << int(ByCtrlV) << "" << -1 << 0 << QString::fromUtf8("\xC3\x89\xC3\x80")
        << QString::fromUtf8("\xC3\xA9\xC3\xA0");
    // U+1F600, two UTF-16 halves, is one character of the four.
    QTest::newRow("a character beyond the BMP counts as one")
        << int(ByCtrlV) << "12" << -1 << 0
        << QString::fromUtf8("3\xF0\x9F\x98\x80"
                             "4")
        << QString::fromUtf8("123\xF0\x9F\x98\x80");
    QTest::newRow("two characters beyond the BMP with room for one")
        << int(ByCtrlV) << "123" << -1 << 0 << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80")
        << QString::fromUtf8("123\xF0\x9F\x98\x80");
    // Nothing fits into a box that is already over the limit, but what the program put there is
    // not cut back either.
    QTest::newRow("program text beyond the limit")
        << int(ByCtrlV) << "123456" << -1 << 0 << "7" << "123456";
    // Of "123456" only the 6 stays, so three of the pasted characters fit in front of it.
    QTest::newRow("over program text beyond the limit")
        << int(ByCtrlV) << "123456" << 0 << 5 << "ABCDEF" << "abc6";
    QTest::newRow("nothing to paste clears the selection")
        << int(ByCtrlV) << "1999" << 0 << 4 << "" << "";
    // A drop goes in at the pointer, here the end, and leaves the selection.
    QTest::newRow("drop into an empty box") << int(ByDrop) << "" << -1 << 0 << "AB12xyz" << "ab12";
    QTest::newRow("drop beside two characters")
        << int(ByDrop) << "12" << -1 << 0 << "3456" << "1234";
    // As the selected year stays, the box is still full and the dropped 5 finds no room.
    QTest::newRow("drop onto the selected year")
        << int(ByDrop) << "1999" << 0 << 4 << "5" << "1999";
}

void ChangeYearDialogTest::paste() {
    QFETCH(int, way);
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QString shown;
    runDialog(*mainWindow_, [&](ChangeYearDialog& dialog) {
        // setText() leaves the caret at the end, which the rows without a selection rely on.
        dialog.yearEdit()->setText(before);
        if (selectionStart >= 0)
            dialog.yearEdit()->setSelection(selectionStart, selectionLength);
        pasteFrom(dialog.yearEdit(), text, Way(way));
        shown = dialog.yearEdit()->text();
    });
    QCOMPARE(shown, after);
}

// Minimised and brought back, the dialog keeps what was typed: the box is filled
// from the grid only when the dialog is opened.
void ChangeYearDialogTest::typedYearSurvivesMinimising() {
    QString after;
    runDialog(*mainWindow_, [&](ChangeYearDialog& dialog) {
        clearBox(dialog);
        QTest::keyClicks(dialog.yearEdit(), QStringLiteral("1492"));
        dialog.showMinimized();
        // Gives the window system time to carry out the change and deliver its events, here and
        // after the restore.
        QTest::qWait(20);
        dialog.showNormal();
        QTest::qWait(20);
        after = dialog.yearEdit()->text();
    });
    // Had the box been filled again on the way back, it would show 2024, the year init() gave the
    // grid.
    QCOMPARE(after, QStringLiteral("1492"));
}

void ChangeYearDialogTest::fullBoxTakesNoMoreTypedCharacters() {
    setGridDate(*mainWindow_, QDate(1999, 6, 15));
    QStringList seen;
    int rung = 0;
    runDialog(*mainWindow_, [&](ChangeYearDialog& dialog) {
        const auto ring = std::exchange(dialog.yearEdit()->refused, [&rung] { ++rung; });
        // Opened full and unselected: the digit is refused, and heard to be.
        QTest::keyClick(dialog.yearEdit(), Qt::Key_5);
        seen << dialog.yearEdit()->text();
        // Removing the last digit makes room again: "199", then "1995".
        QTest::keyClick(dialog.yearEdit(), Qt::Key_Backspace);
        QTest::keyClick(dialog.yearEdit(), Qt::Key_5);
        seen << dialog.yearEdit()->text();
        QTest::keyClick(dialog.yearEdit(), Qt::Key_Home);
        // Selects the first digit, so the 2 replaces it in a full box and is not refused: "2995".
        QTest::keyClick(dialog.yearEdit(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(dialog.yearEdit(), Qt::Key_2);
        seen << dialog.yearEdit()->text();
        // The caret stands after the 2, so Delete takes the first 9 and the 8 goes into its place:
        // "2895".
        QTest::keyClick(dialog.yearEdit(), Qt::Key_Delete);
        QTest::keyClick(dialog.yearEdit(), Qt::Key_8);
        seen << dialog.yearEdit()->text();
        dialog.yearEdit()->selectAll();
        QTest::keyClick(dialog.yearEdit(), Qt::Key_7);
        seen << dialog.yearEdit()->text();
        dialog.yearEdit()->refused = ring;
    });
    QCOMPARE(seen, (QStringList{"1999", "1995", "2995", "2895", "7"}));
    // Only the very first key was refused; each later digit had room or a selection to replace.
    QCOMPARE(rung, 1);
}

void ChangeYearDialogTest::focusByTabSelectsNothing() {
    bool selected = true;
    QWidget* focus = nullptr;
    runDialog(*mainWindow_, [&](ChangeYearDialog& dialog) {
        // Box -> Cancel -> Accept -> box.
        for (int step = 0; step < 3; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Back at the box after a full round. A plain QLineEdit selects all its text when Tab
        // brings the focus, so this one has to behave otherwise.
        focus = QApplication::focusWidget();
        selected = dialog.yearEdit()->hasSelectedText();
    });
    QCOMPARE(focus, mainWindow_->navigation().changeYearDialog()->yearEdit());
    QVERIFY(!selected);
}

void ChangeYearDialogTest::programTextIsNotCut() {
    QString text;
    runDialog(*mainWindow_, [&](ChangeYearDialog& dialog) {
        // A QLineEdit with a maximum length would cut this to fit, so the limit of four must apply
        // only to what the user brings in. The refused 7 must not set off a cut either.
        dialog.yearEdit()->setText(QStringLiteral("123456"));
        QTest::keyClick(dialog.yearEdit(), Qt::Key_7);
        text = dialog.yearEdit()->text();
    });
    QCOMPARE(text, QStringLiteral("123456"));
}

void ChangeYearDialogTest::centredFirstThenWhereLeft() {
    // A dialog of its own, so that this is its first show; the main window off the
    // centre, so that centring on it is told apart from centring on the screen.
    const QPoint home = mainWindow_->pos();
    mainWindow_->move(0, 0);
    mainWindow_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow_));
    auto* dialog = new ChangeYearDialog(*mainWindow_->grid(), mainWindow_);
    // A name of its own, so that whenModal() finds this dialog and not the one the main window
    // keeps.
    dialog->setObjectName(QStringLiteral("FreshDialog"));
    QRect first;
    whenModal(QStringLiteral("FreshDialog"), [&](QWidget* modal) {
        first = modal->frameGeometry();
        // Dragged by the user: the window system moves it, not the program.
        modal->windowHandle()->setFramePosition(QPoint(30, 40));
        QTRY_COMPARE(modal->pos(), QPoint(30, 40));
        static_cast<QDialog*>(modal)->reject();
    });
    dialog->exec();
    const QRect area = mainWindow_->screen()->availableGeometry();
    // QRect::center() rounds to whole pixels, so the two centres may differ by one when the sizes
    // are not both odd or both even.
    QVERIFY2(qAbs(first.center().x() - area.center().x()) <= 1,
             qPrintable(QString::number(first.center().x())));
    QVERIFY2(qAbs(first.center().y() - area.center().y()) <= 1,
             qPrintable(QString::number(first.center().y())));

    QPoint second;
    whenModal(QStringLiteral("FreshDialog"), [&](QWidget* modal) {
        // pos() includes the window frame, as setFramePosition() does, so the two can be compared
        // directly.
        second = modal->pos();
        static_cast<QDialog*>(modal)->reject();
    });
    dialog->exec();
    QCOMPARE(second, QPoint(30, 40));
    // Deleted here so that it does not stay with the main window, its parent, which would
    // otherwise delete it at the end.
    delete dialog;
    mainWindow_->move(home);
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in this
// source file, so the code moc generates for it is included after it.
QTEST_MAIN(ChangeYearDialogTest)
#include "tst_change_year_dialog.moc"
