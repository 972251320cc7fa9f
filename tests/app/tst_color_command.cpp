// The colour command through the real dialog: OK gives the grid the colour and
// writes it under "color" even when it is the current one, Cancel does nothing,
// custom colours last for the run only when kept with OK, and nothing but the
// settings file is ever written.
#include "appearance_fixture.h"

#include "dialogs/color_dialog.h"

#include <QAction>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using namespace velorin;
using namespace velorin::testing;

namespace {

void runColorDialog(MainWindow& window, const std::function<void(ColorDialog*)>& step) {
    whenModal(QStringLiteral("Dcolor"),
              [step](QWidget* modal) { step(qobject_cast<ColorDialog*>(modal)); });
    window.colorAction()->trigger();
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types a value into a spin box, as the user does.
void type(QSpinBox* box, int value) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
}

void typeRgb(ColorDialog* dialog, int red, int green, int blue) {
    type(dialog->redBox(), red);
    type(dialog->greenBox(), green);
    type(dialog->blueBox(), blue);
}

QColor shownRgb(const ColorDialog* dialog) {
    return QColor(dialog->redBox()->value(), dialog->greenBox()->value(),
                  dialog->blueBox()->value());
}

// Every file under the configuration directory, relative to it.
QStringList configurationFiles() {
    QStringList files;
    QDirIterator it(configDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(configDirectory()).relativeFilePath(it.next());
    return files;
}

} // namespace

class TestColorCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velorin")); }
    void init() { clearConfiguration(); }

    void okSetsTheBackgroundAndRecordsIt_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<StoredColor>("expected");
        QTest::newRow("basic red") << "basic" << StoredColor(0x0000FF);
        QTest::newRow("typed RGB") << "typed" << StoredColor(0x563412);
        QTest::newRow("the current colour, untouched") << "untouched" << kDefaultGridColor;
    }
    void okSetsTheBackgroundAndRecordsIt() {
        QFETCH(QString, how);
        QFETCH(StoredColor, expected);
        auto window = startRun();
        QVERIFY(window);
        QCOMPARE(window->grid()->color(), kDefaultGridColor);
        QColor opened;
        runColorDialog(*window, [&](ColorDialog* dialog) {
            opened = shownRgb(dialog);
            if (how == QLatin1String("basic"))
                click(dialog->basicColors()[16]); // third row, first column: pure red
            else if (how == QLatin1String("typed"))
                typeRgb(dialog, 0x12, 0x34, 0x56);
            click(dialog->okButton());
        });
        QCOMPARE(opened, toQColor(kDefaultGridColor));
        QCOMPARE(window->grid()->color(), expected);
        QCOMPARE(sectionKeys(QStringLiteral("Color")), QStringList{QStringLiteral("color")});
        QCOMPARE(entry(QStringLiteral("Color"), QStringLiteral("Color")),
                 QString::number(expected));

        // Start-up reads the same entry as "Color".
        endRun(window);
        window = startRun();
        QVERIFY(window);
        QCOMPARE(window->grid()->color(), expected);
    }

    void cancelChangesNothing() {
        auto window = startRun();
        QVERIFY(window);
        runColorDialog(*window, [&](ColorDialog* dialog) {
            typeRgb(dialog, 1, 2, 3);
            click(dialog->cancelButton());
        });
        QCOMPARE(window->grid()->color(), kDefaultGridColor);
        QVERIFY(!QFile::exists(settingsPath()));
        // The next opening starts from the grid's colour, not from the cancelled one.
        QColor opened;
        runColorDialog(*window, [&](ColorDialog* dialog) {
            opened = shownRgb(dialog);
            dialog->close();
        });
        QCOMPARE(opened, toQColor(kDefaultGridColor));
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void aSystemColourGoesInAsItsRgbNow() {
        auto window = startRun();
        QVERIFY(window);
        constexpr StoredColor windowBackground = -2147483643; // system colour 5
        window->grid()->setColor(windowBackground);
        const QColor now = toQColor(windowBackground);
        QColor opened;
        runColorDialog(*window, [&](ColorDialog* dialog) {
            opened = shownRgb(dialog);
            click(dialog->okButton());
        });
        QCOMPARE(opened, now);
        QCOMPARE(window->grid()->color(), fromQColor(now));
        QCOMPARE(entry(QStringLiteral("Color"), QStringLiteral("color")),
                 QString::number(fromQColor(now)));
    }

    // Custom colours: kept for the run by OK, dropped by Cancel, never stored, so
    // every run starts with sixteen white slots and Qt's own settings file is
    // neither read nor made.
    void customColoursLastTheRunOnlyWhenKeptWithOk_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK keeps them") << true;
        QTest::newRow("Cancel drops them") << false;
    }
    void customColoursLastTheRunOnlyWhenKeptWithOk() {
        QFETCH(bool, ok);
        const QColor defined(0x12, 0x34, 0x56);
        const QColor second(200, 100, 50);
        auto window = startRun();
        QVERIFY(window);
        std::vector<QColor> firstSlots;
        QString slotName;
        runColorDialog(*window, [&](ColorDialog* dialog) {
            for (QPushButton* slot : dialog->customColors()) {
                click(slot);
                firstSlots.push_back(shownRgb(dialog));
            }
            click(dialog->customColors()[3]);
            typeRgb(dialog, defined.red(), defined.green(), defined.blue());
            click(dialog->addCustomButton());
            // A screen reader hears the colour a slot holds.
            slotName = dialog->customColors()[3]->accessibleName();
            // The next addition goes into the following slot.
            typeRgb(dialog, second.red(), second.green(), second.blue());
            click(dialog->addCustomButton());
            click(ok ? dialog->okButton() : dialog->cancelButton());
        });
        QCOMPARE(firstSlots, std::vector<QColor>(ColorDialog::kCustomCount, QColor(Qt::white)));
        QCOMPARE(slotName, QStringLiteral("Custom color 4: red 18, green 52, blue 86"));

        QColor slot3, slot4;
        runColorDialog(*window, [&](ColorDialog* dialog) {
            click(dialog->customColors()[3]);
            slot3 = shownRgb(dialog);
            click(dialog->customColors()[4]);
            slot4 = shownRgb(dialog);
            click(dialog->cancelButton());
        });
        QCOMPARE(slot3, ok ? defined : QColor(Qt::white));
        QCOMPARE(slot4, ok ? second : QColor(Qt::white));

        endRun(window);
        window = startRun();
        QVERIFY(window);
        runColorDialog(*window, [&](ColorDialog* dialog) {
            click(dialog->customColors()[3]);
            slot3 = shownRgb(dialog);
            click(dialog->cancelButton());
        });
        QCOMPARE(slot3, QColor(Qt::white));
        endRun(window);
        // Only our own settings file, holding the logo and window size of the close.
        QCOMPARE(configurationFiles(), QStringList{QStringLiteral("Velorin.ini")});
        QVERIFY(!QFile::exists(configDirectory() + QStringLiteral("/QtProject.conf")));
    }

    // The custom-colour part is open and any colour is taken exactly, not the
    // nearest solid one: here through the hue, saturation and luminance boxes.
    void anyColourByHueSaturationAndLuminance() {
        auto window = startRun();
        QVERIFY(window);
        QColor shown;
        runColorDialog(*window, [&](ColorDialog* dialog) {
            type(dialog->hueBox(), 200);
            type(dialog->satBox(), 77);
            type(dialog->lumBox(), 101);
            shown = shownRgb(dialog);
            click(dialog->okButton());
        });
        const QColor expected = QColor::fromHsl(200, 77, 101).toRgb();
        QCOMPARE(shown.rgb(), expected.rgb());
        QCOMPARE(window->grid()->color(), fromQColor(expected));
    }

    // The access keys of "Basic colors" and "Custom colors" take the focus to the
    // swatches, each time and in either order, and choose no colour: the colour
    // being made stays.
    void accessKeysKeepTheColourBeingMade() {
        auto window = startRun();
        QVERIFY(window);
        QStringList focused;
        QList<QColor> shown;
        runColorDialog(*window, [&](ColorDialog* dialog) {
            // Access keys go to the active window.
            dialog->activateWindow();
            (void)QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; });
            typeRgb(dialog, 10, 200, 30);
            for (Qt::Key key : {Qt::Key_B, Qt::Key_C, Qt::Key_B, Qt::Key_C}) {
                QTest::keyClick(dialog->focusWidget(), key, Qt::AltModifier);
                focused << dialog->focusWidget()->objectName();
                shown << shownRgb(dialog);
            }
            click(dialog->cancelButton());
        });
        // The grid's colour is none of the basic ones: no swatch is chosen.
        QCOMPARE(focused, (QStringList{"Basic0", "Custom0", "Basic0", "Custom0"}));
        QCOMPARE(shown, QList<QColor>(4, QColor(10, 200, 30)));
    }

    // Each opening starts on the chosen basic colour, wherever the focus was at the
    // last close, and Enter there is OK.
    void reopensOnTheChosenColour() {
        auto window = startRun();
        QVERIFY(window);
        runColorDialog(*window, [&](ColorDialog* dialog) {
            click(dialog->basicColors()[16]);
            dialog->redBox()->setFocus();
            click(dialog->okButton());
        });
        QString focused;
        bool closedByEnter = false;
        runColorDialog(*window, [&](ColorDialog* dialog) {
            (void)QTest::qWaitForWindowActive(dialog);
            focused = dialog->focusWidget()->objectName();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            closedByEnter = !dialog->isVisible() && dialog->result() == QDialog::Accepted;
        });
        QCOMPARE(focused, QStringLiteral("Basic16"));
        QVERIFY(closedByEnter);
    }

    // Another copy, on another machine, is saving: OK gives the grid the colour at
    // once and the command returns; the save is made from the event loop once
    // the lock is free, or, when it stays held, the box says who is saving.
    void saveWhileAnotherCopySavesNeverHoldsTheWindow_data() {
        QTest::addColumn<bool>("released");
        QTest::newRow("the other copy ends its save") << true;
        QTest::newRow("the other copy keeps the lock") << false;
    }

    void saveWhileAnotherCopySavesNeverHoldsTheWindow() {
        QFETCH(bool, released);
        QVERIFY(QDir().mkpath(configDirectory()));
        const QString lock = settingsPath() + QStringLiteral(".lock");
        {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("0123456789ab 1 1 5eed\n"); // another machine's, fresh
        }
        auto window = startRun();
        QVERIFY(window);
        ErrorBoxes boxes; // every error box, answered, for as long as the test runs
        runColorDialog(*window, [&](ColorDialog* dialog) {
            click(dialog->basicColors()[16]);
            click(dialog->okButton());
        });
        // The command has returned without the lock: nothing said, nothing saved yet.
        QCOMPARE(window->grid()->color(), StoredColor(0x0000FF));
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY(!QFile::exists(settingsPath()));
        if (released) {
            QTimer::singleShot(300, [&lock] { QFile::remove(lock); });
            QTRY_COMPARE(entry(QStringLiteral("Color"), QStringLiteral("color")), QStringLiteral("255"));
            QTest::qWait(100);
            QCOMPARE(boxes.texts, QStringList());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 10000);
            QCOMPARE(boxes.texts[0], QStringLiteral("Unable to write to Velorin.ini.\nAnother Velorin is saving %1.")
                                    .arg(QDir(configDirectory()).canonicalPath() + QStringLiteral("/Velorin.ini")));
            QVERIFY(!QFile::exists(settingsPath()));
            QVERIFY(QFile::remove(lock));
        }
        QCOMPARE(window->grid()->color(), StoredColor(0x0000FF));
    }

    void failedWriteIsShownAndTheGridKeepsTheColour() {
        QVERIFY(QDir().mkpath(settingsPath()));
        auto window = startRun();
        QVERIFY(window);
        QStringList errors;
        runColorDialog(*window, [&](ColorDialog* dialog) {
            click(dialog->basicColors()[16]);
            answerMessage(QStringLiteral("ErrorBox"), errors);
            click(dialog->okButton());
        });
        QTest::qWait(100);
        QCOMPARE(errors, QStringList{QStringLiteral("Unable to write to Velorin.ini.\n%1 is a folder.")
                                         .arg(QDir(settingsPath()).canonicalPath())});
        QCOMPARE(window->grid()->color(), StoredColor(0x0000FF));
        QDir(settingsPath()).removeRecursively();
    }
};

QTEST_MAIN(TestColorCommand)
#include "tst_color_command.moc"
