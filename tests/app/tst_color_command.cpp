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

void RunColorDialog(TFicha& window, const std::function<void(ColorDialog*)>& step) {
    WhenModal(QStringLiteral("Dcolor"), [step](QWidget* modal) { step(qobject_cast<ColorDialog*>(modal)); });
    window.Color1->trigger();
}

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Types a value into a spin box, as the user does.
void Type(QSpinBox* box, int value) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
}

void TypeRgb(ColorDialog* dialog, int red, int green, int blue) {
    Type(dialog->Red, red);
    Type(dialog->Green, green);
    Type(dialog->Blue, blue);
}

QColor ShownRgb(const ColorDialog* dialog) {
    return QColor(dialog->Red->value(), dialog->Green->value(), dialog->Blue->value());
}

// Every file under the configuration directory, relative to it.
QStringList ConfigurationFiles() {
    QStringList files;
    QDirIterator it(ConfigDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(ConfigDirectory()).relativeFilePath(it.next());
    return files;
}

} // namespace

class TestColorCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velorin")); }
    void init() { ClearConfiguration(); }

    void okSetsTheBackgroundAndRecordsIt_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<TColor>("expected");
        QTest::newRow("basic red") << "basic" << TColor(0x0000FF);
        QTest::newRow("typed RGB") << "typed" << TColor(0x563412);
        QTest::newRow("the current colour, untouched") << "untouched" << kDefaultGridColor;
    }
    void okSetsTheBackgroundAndRecordsIt() {
        QFETCH(QString, how);
        QFETCH(TColor, expected);
        auto window = StartRun();
        QVERIFY(window);
        QCOMPARE(window->Calendario->Color(), kDefaultGridColor);
        QColor opened;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            opened = ShownRgb(dialog);
            if (how == QLatin1String("basic"))
                Click(dialog->BasicColors[16]); // third row, first column: pure red
            else if (how == QLatin1String("typed"))
                TypeRgb(dialog, 0x12, 0x34, 0x56);
            Click(dialog->OkButton);
        });
        QCOMPARE(opened, ToQColor(kDefaultGridColor));
        QCOMPARE(window->Calendario->Color(), expected);
        QCOMPARE(SectionKeys(QStringLiteral("Color")), QStringList{QStringLiteral("color")});
        QCOMPARE(Entry(QStringLiteral("Color"), QStringLiteral("Color")), QString::number(expected));

        // Start-up reads the same entry as "Color".
        EndRun(window);
        window = StartRun();
        QVERIFY(window);
        QCOMPARE(window->Calendario->Color(), expected);
    }

    void cancelChangesNothing() {
        auto window = StartRun();
        QVERIFY(window);
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            TypeRgb(dialog, 1, 2, 3);
            Click(dialog->CancelButton);
        });
        QCOMPARE(window->Calendario->Color(), kDefaultGridColor);
        QVERIFY(!QFile::exists(SettingsPath()));
        // The next opening starts from the grid's colour, not from the cancelled one.
        QColor opened;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            opened = ShownRgb(dialog);
            dialog->close();
        });
        QCOMPARE(opened, ToQColor(kDefaultGridColor));
        QVERIFY(!QFile::exists(SettingsPath()));
    }

    void aSystemColourGoesInAsItsRgbNow() {
        auto window = StartRun();
        QVERIFY(window);
        constexpr TColor windowBackground = -2147483643; // system colour 5
        window->Calendario->SetColor(windowBackground);
        const QColor now = ToQColor(windowBackground);
        QColor opened;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            opened = ShownRgb(dialog);
            Click(dialog->OkButton);
        });
        QCOMPARE(opened, now);
        QCOMPARE(window->Calendario->Color(), FromQColor(now));
        QCOMPARE(Entry(QStringLiteral("Color"), QStringLiteral("color")), QString::number(FromQColor(now)));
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
        auto window = StartRun();
        QVERIFY(window);
        std::vector<QColor> firstSlots;
        QString slotName;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            for (QPushButton* slot : dialog->CustomColors) {
                Click(slot);
                firstSlots.push_back(ShownRgb(dialog));
            }
            Click(dialog->CustomColors[3]);
            TypeRgb(dialog, defined.red(), defined.green(), defined.blue());
            Click(dialog->AddCustom);
            // A screen reader hears the colour a slot holds.
            slotName = dialog->CustomColors[3]->accessibleName();
            // The next addition goes into the following slot.
            TypeRgb(dialog, second.red(), second.green(), second.blue());
            Click(dialog->AddCustom);
            Click(ok ? dialog->OkButton : dialog->CancelButton);
        });
        QCOMPARE(firstSlots, std::vector<QColor>(ColorDialog::kCustomCount, QColor(Qt::white)));
        QCOMPARE(slotName, QStringLiteral("Custom color 4: red 18, green 52, blue 86"));

        QColor slot3, slot4;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            Click(dialog->CustomColors[3]);
            slot3 = ShownRgb(dialog);
            Click(dialog->CustomColors[4]);
            slot4 = ShownRgb(dialog);
            Click(dialog->CancelButton);
        });
        QCOMPARE(slot3, ok ? defined : QColor(Qt::white));
        QCOMPARE(slot4, ok ? second : QColor(Qt::white));

        EndRun(window);
        window = StartRun();
        QVERIFY(window);
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            Click(dialog->CustomColors[3]);
            slot3 = ShownRgb(dialog);
            Click(dialog->CancelButton);
        });
        QCOMPARE(slot3, QColor(Qt::white));
        EndRun(window);
        // Only our own settings file, holding the logo and window size of the close.
        QCOMPARE(ConfigurationFiles(), QStringList{QStringLiteral("Velorin.ini")});
        QVERIFY(!QFile::exists(ConfigDirectory() + QStringLiteral("/QtProject.conf")));
    }

    // The custom-colour part is open and any colour is taken exactly, not the
    // nearest solid one: here through the hue, saturation and luminance boxes.
    void anyColourByHueSaturationAndLuminance() {
        auto window = StartRun();
        QVERIFY(window);
        QColor shown;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            Type(dialog->Hue, 200);
            Type(dialog->Sat, 77);
            Type(dialog->Lum, 101);
            shown = ShownRgb(dialog);
            Click(dialog->OkButton);
        });
        const QColor expected = QColor::fromHsl(200, 77, 101).toRgb();
        QCOMPARE(shown.rgb(), expected.rgb());
        QCOMPARE(window->Calendario->Color(), FromQColor(expected));
    }

    // The access keys of "Basic colors" and "Custom colors" take the focus to the
    // swatches, each time and in either order, and choose no colour: the colour
    // being made stays.
    void accessKeysKeepTheColourBeingMade() {
        auto window = StartRun();
        QVERIFY(window);
        QStringList focused;
        QList<QColor> shown;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            // Access keys go to the active window.
            dialog->activateWindow();
            (void)QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; });
            TypeRgb(dialog, 10, 200, 30);
            for (Qt::Key key : {Qt::Key_B, Qt::Key_C, Qt::Key_B, Qt::Key_C}) {
                QTest::keyClick(dialog->focusWidget(), key, Qt::AltModifier);
                focused << dialog->focusWidget()->objectName();
                shown << ShownRgb(dialog);
            }
            Click(dialog->CancelButton);
        });
        // The grid's colour is none of the basic ones: no swatch is chosen.
        QCOMPARE(focused, (QStringList{"Basic0", "Custom0", "Basic0", "Custom0"}));
        QCOMPARE(shown, QList<QColor>(4, QColor(10, 200, 30)));
    }

    // Each opening starts on the chosen basic colour, wherever the focus was at the
    // last close, and Enter there is OK.
    void reopensOnTheChosenColour() {
        auto window = StartRun();
        QVERIFY(window);
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            Click(dialog->BasicColors[16]);
            dialog->Red->setFocus();
            Click(dialog->OkButton);
        });
        QString focused;
        bool closedByEnter = false;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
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
        QVERIFY(QDir().mkpath(ConfigDirectory()));
        const QString lock = SettingsPath() + QStringLiteral(".lock");
        {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("0123456789ab 1 1 5eed\n"); // another machine's, fresh
        }
        auto window = StartRun();
        QVERIFY(window);
        QStringList errors;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            Click(dialog->BasicColors[16]);
            Click(dialog->OkButton);
        });
        // The command has returned without the lock: nothing said, nothing saved yet.
        QCOMPARE(window->Calendario->Color(), TColor(0x0000FF));
        QCOMPARE(errors, QStringList());
        QVERIFY(!QFile::exists(SettingsPath()));
        AnswerMessage(QStringLiteral("ErrorBox"), errors);
        if (released) {
            QTimer::singleShot(300, [&lock] { QFile::remove(lock); });
            QTRY_COMPARE(Entry(QStringLiteral("Color"), QStringLiteral("color")), QStringLiteral("255"));
            QTest::qWait(100);
            QCOMPARE(errors, QStringList());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 10000);
            QCOMPARE(errors[0], QStringLiteral("Unable to write to Velorin.ini.\nAnother Velorin is saving %1.")
                                    .arg(QFileInfo(SettingsPath()).canonicalFilePath()));
            QVERIFY(!QFile::exists(SettingsPath()));
            QVERIFY(QFile::remove(lock));
        }
        QCOMPARE(window->Calendario->Color(), TColor(0x0000FF));
    }

    void failedWriteIsShownAndTheGridKeepsTheColour() {
        QVERIFY(QDir().mkpath(SettingsPath()));
        auto window = StartRun();
        QVERIFY(window);
        QStringList errors;
        RunColorDialog(*window, [&](ColorDialog* dialog) {
            Click(dialog->BasicColors[16]);
            AnswerMessage(QStringLiteral("ErrorBox"), errors);
            Click(dialog->OkButton);
        });
        QTest::qWait(100);
        QCOMPARE(errors, QStringList{QStringLiteral("Unable to write to Velorin.ini.\n%1 is a folder.")
                                         .arg(QDir(SettingsPath()).canonicalPath())});
        QCOMPARE(window->Calendario->Color(), TColor(0x0000FF));
        QDir(SettingsPath()).removeRecursively();
    }
};

QTEST_MAIN(TestColorCommand)
#include "tst_color_command.moc"
