// The font command through the real dialog: Apply gives the grid the selection at
// once, OK also records the five keys in their order, Cancel records nothing, and
// the next run shows what was recorded.
#include "appearance_fixture.h"

#include "dialogs/font_dialog.h"
#include "month/installed_face.h"
#include "settings/font_points.h"
#include "tests/support/grid_ink.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

using namespace velorin;
using namespace velorin::testing;

namespace {

// The n-th face of the list that names a family alone (no foundry in brackets).
QString faceInRow(const FontDialog* dialog, int n) {
    // `n` counts down only on rows without a bracket, because the && stops before the decrement on
    // the others. With rows "A [x]", "B", "C" and n = 1, A is passed over, B takes n to 0 and C is
    // returned.
    for (int row = 0; row < dialog->faceList()->count(); ++row) {
        const QString face = dialog->faceList()->item(row)->text();
        if (!face.contains(QLatin1Char('[')) && n-- == 0)
            return face;
    }
    // Too few plain faces give an empty string, which `chooseFace` then finds no row for.
    return {};
}

// The rectangle of an item is in viewport coordinates, so the list has to be scrolled first; the
// click would otherwise fall outside the visible part and choose nothing. A mouse click takes the
// list's own path for user input, which setting the current item would skip.
void clickItem(QListWidget* list, QListWidgetItem* item) {
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// MatchFixedString compares the whole text without regard to case. A face that is not listed
// leaves the dialog as it was and reports nothing, so it shows only in what the caller compares
// afterwards.
void chooseFace(FontDialog* dialog, const QString& face) {
    const QList<QListWidgetItem*> items = dialog->faceList()->findItems(face, Qt::MatchFixedString);
    if (!items.isEmpty())
        clickItem(dialog->faceList(), items.first());
}

// The FontDialog style values serve directly as row numbers, so the order of the list and the
// order of the enum must stay the same.
void chooseStyle(FontDialog* dialog, int row) {
    clickItem(dialog->styleList(), dialog->styleList()->item(row));
}

// The old text is selected and deleted by key before the new one is typed, so the box passes
// through the same edits as under a user's hands. The focus is left in the size box.
void typeSize(FontDialog* dialog, const QString& size) {
    dialog->sizeEdit()->setFocus();
    QTest::keyClick(dialog->sizeEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog->sizeEdit(), Qt::Key_Delete);
    QTest::keyClicks(dialog->sizeEdit(), size);
}

// A name missing from the list gives index -1, which clears the choice. Setting the index emits
// currentIndexChanged but not activated, so the dialog has to follow the former for this to take
// effect.
void chooseColor(FontDialog* dialog, const QString& name) {
    dialog->colorList()->setCurrentIndex(dialog->colorList()->findText(name));
}

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Expected heights are worked out from points at the screen's own resolution, so the comparisons
// do not depend on one fixed dpi.
int pixels(int points) {
    return pixelHeightFromPoints(points, screenDpi());
}

// Opens the font dialog from the menu and runs `step` on it.
void runFontDialog(MainWindow& window, const std::function<void(FontDialog*)>& step) {
    // The step is scheduled before the action is triggered, since the modal dialog holds
    // `trigger()` until it closes. Every step therefore has to close the dialog itself, and
    // whatever it reads there is carried out through captured variables.
    whenModal(QStringLiteral("Dfuentes"),
              [step](QWidget* modal) { step(qobject_cast<FontDialog*>(modal)); });
    window.changeFontAction()->trigger();
}

// What the grid's font shows, in the terms the dialog offers.
struct Shown {
    QString face;
    // In pixels, not points; QFont reports -1 here when its size was set in points.
    int pixels = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Red is in the low byte and blue in the high one: the tests pair "Red" with 0x0000FF and
    // "Navy" with 0x800000.
    StoredColor color = 0;
};

// The face is the name the font was asked for, which need not be the one it is drawn in. Any
// weight above Normal counts as bold.
Shown gridFont(const MainWindow& window) {
    const QFont font = window.grid()->font();
    return {font.family(),    font.pixelSize(), font.weight() > QFont::Normal, font.italic(),
            font.underline(), font.strikeOut(), window.grid()->fontColor()};
}

using Entries = std::vector<std::pair<QString, QString>>;

// Builds what the section should hold, in file order, since comparing two vectors also compares
// the order of the pairs. The size is in points, the colour is decimal and the flags are 1 or 0:
// 14 points, teal and bold give "14", "8421376", "1" and "0".
Entries fontEntries(const QString& face, int points, StoredColor color, bool bold, bool italic) {
    return {{QStringLiteral("Fuente"), face},
            {QStringLiteral("Tamanio"), QString::number(points)},
            {QStringLiteral("Color"), QString::number(color)},
            {QStringLiteral("Negrita"), QString::number(int(bold))},
            {QStringLiteral("Italica"), QString::number(int(italic))}};
}

} // namespace

// Drives the dialog as a user would and checks three results: the font of the live grid, the
// entries in the settings file and, after `endRun` and a second `startRun`, the font a new run
// takes from that file.
class TestFontCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velorin")); }
    // Qt Test calls this before each data row as well as each plain test, so no row starts from a
    // file another one wrote. The checks that the settings file does not exist depend on it.
    void init() { clearConfiguration(); }

    void applyThenLeavingWithoutOk_data() {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Escape") << "Escape";
    }
    void applyThenLeavingWithoutOk() {
        QFETCH(QString, leave);
        auto window = startRun();
        QVERIFY(window);
        QString recordedFace;
        // The first visit records a known font through OK. The second then differs from it in
        // face, style, size and colour, so a value that leaked into the file or failed to reach
        // the grid would show.
        runFontDialog(*window, [&](FontDialog* dialog) {
            recordedFace = faceInRow(dialog, 0);
            chooseFace(dialog, recordedFace);
            chooseStyle(dialog, FontDialog::Regular);
            typeSize(dialog, QStringLiteral("12"));
            chooseColor(dialog, QStringLiteral("Black"));
            click(dialog->okButton());
        });
        const Entries recorded = sectionEntries(QStringLiteral("Fuentes"));
        QCOMPARE(recorded, fontEntries(recordedFace, 12, 0, false, false));

        // Values from inside the step are checked after it has ended: a failing QVERIFY returns
        // only from the function it stands in, which would be the lambda, with the dialog still
        // open.
        QString appliedFace;
        Shown atApply;
        bool openAfterApply = false;
        runFontDialog(*window, [&](FontDialog* dialog) {
            appliedFace = faceInRow(dialog, 1);
            chooseFace(dialog, appliedFace);
            chooseStyle(dialog, FontDialog::BoldItalic);
            typeSize(dialog, QStringLiteral("20"));
            QTest::mouseClick(dialog->underline(), Qt::LeftButton);
            chooseColor(dialog, QStringLiteral("Red"));
            click(dialog->applyButton());
            // Read while the dialog is still up, so what is seen is the work of Apply alone and
            // not of the way the dialog is left.
            atApply = gridFont(*window);
            openAfterApply = dialog->isVisible();
            if (leave == QLatin1String("Cancel"))
                click(dialog->cancelButton());
            else if (leave == QLatin1String("close box"))
                dialog->close();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(openAfterApply);
        QCOMPARE(atApply.face, appliedFace);
        QCOMPARE(atApply.pixels, pixels(20));
        QVERIFY(atApply.bold && atApply.italic && atApply.underline);
        QCOMPARE(atApply.color, 0x0000FF);

        // The applied font stays for the rest of the run; the file keeps the font
        // recorded before.
        const Shown after = gridFont(*window);
        QCOMPARE(after.face, appliedFace);
        QCOMPARE(after.pixels, pixels(20));
        QVERIFY(after.bold && after.italic && after.underline);
        QCOMPARE(after.color, 0x0000FF);
        QCOMPARE(sectionEntries(QStringLiteral("Fuentes")), recorded);

        endRun(window);
        window = startRun();
        QVERIFY(window);
        // The new run must come up with the 12 point regular black font that OK recorded, not the
        // 20 point red one that was only applied.
        const Shown next = gridFont(*window);
        QCOMPARE(next.face, recordedFace);
        QCOMPARE(next.pixels, pixels(12));
        QVERIFY(!next.bold && !next.italic && !next.underline);
        QCOMPARE(next.color, 0);
    }

    void okRecordsTheFiveKeysInOrder() {
        auto window = startRun();
        QVERIFY(window);
        QString face;
        runFontDialog(*window, [&](FontDialog* dialog) {
            face = faceInRow(dialog, 1);
            chooseFace(dialog, face);
            chooseStyle(dialog, FontDialog::Bold);
            typeSize(dialog, QStringLiteral("14"));
            chooseColor(dialog, QStringLiteral("Teal"));
            click(dialog->okButton());
        });
        // With fewer than two plain faces in the list `face` would be empty and nothing chosen;
        // this check stops the test from passing on the font the dialog opened with.
        QVERIFY(!face.isEmpty());
        // A first write makes the section, and each new key goes after the last.
        QCOMPARE(sectionEntries(QStringLiteral("Fuentes")),
                 fontEntries(face, 14, 0x808000, true, false));
        const Shown shown = gridFont(*window);
        QCOMPARE(shown.face, face);
        QCOMPARE(shown.pixels, pixels(14));
        QVERIFY(shown.bold && !shown.italic);
        QCOMPARE(shown.color, 0x808000);
    }

    // The face the settings gave at start-up, drawn once, then another chosen: the
    // grid draws the new face as a start on it does.
    void faceChosenAfterStartDrawsAsAStartOnIt() {
        // Writes only the face and the size, leaving the other three keys absent. The file is
        // closed as the lambda ends, so its text is on disk before the next run reads it.
        const auto writeFace = [](const QString& face) {
            clearConfiguration();
            QFile file(settingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Fuentes]\nFuente=" + face.toUtf8() + "\nTamanio=14\n");
        };
        const QString serif = QStringLiteral("DejaVu Serif"), sans = QStringLiteral("DejaVu Sans");
        writeFace(sans);
        auto window = startRun();
        QVERIFY(window);
        const QImage startedOnSans = window->grid()->grab().toImage();
        endRun(window);

        writeFace(serif);
        window = startRun();
        QVERIFY(window);
        // The grab also makes the grid paint in the serif face before another is chosen, so
        // anything kept from that painting would spoil the last comparison.
        const QImage startedOnSerif = window->grid()->grab().toImage();
        QVERIFY2(startedOnSerif != startedOnSans, "the two faces draw alike");
        runFontDialog(*window, [&](FontDialog* dialog) {
            // Only the face is changed. The size stays at the 14 points both files give, which is
            // what lets the two pictures be compared pixel for pixel.
            chooseFace(dialog, sans);
            click(dialog->okButton());
        });
        QCOMPARE(window->grid()->font().family(), sans);
        QCOMPARE(window->grid()->grab().toImage(), startedOnSans);
    }

    // What the dialog opens on is the grid's font; OK with nothing touched records it.
    void opensOnTheGridsFont_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<StoredColor>("color");
        QTest::addColumn<QString>("shownColor");
        // Differs from `face` only for the long name, where the dialog is expected to show and
        // record the first 31 characters, ending at "Uvwxyzabc".
        QTest::addColumn<QString>("recordedFace");
        const QString forty = QStringLiteral("Abcdefghij Klmnopqrst Uvwxyzabcd Efghijkl");
        QTest::newRow("standard colour")
            << "Nimbus Sans" << 18 << true << StoredColor(0x800000) << "Navy"
            << "Nimbus Sans";
        // The list can only say "Custom" for such a colour, yet OK must record 0x123456 unchanged
        // rather than some colour of the list.
        QTest::newRow("colour outside the list")
            << "Nimbus Sans" << 9 << false << StoredColor(0x123456) << "Custom"
            << "Nimbus Sans";
        QTest::newRow("face of 40 characters")
            << forty << 28 << false << StoredColor(0) << "Black" << forty.left(31);
        QTest::newRow("face no font bears")
            << "Stylus" << 8 << true << StoredColor(0xFFFFFF) << "White"
            << "Stylus";
    }
    void opensOnTheGridsFont() {
        QFETCH(QString, face);
        QFETCH(int, points);
        QFETCH(bool, italic);
        QFETCH(StoredColor, color);
        QFETCH(QString, shownColor);
        QFETCH(QString, recordedFace);
        auto window = startRun();
        QVERIFY(window);
        QFont font(face);
        font.setFamilies({face});
        // The grid gets its size in pixels while the dialog shows points, so a row passes only if
        // the conversion there and back returns the same number, such as 9 for 9.
        font.setPixelSize(pixels(points));
        font.setItalic(italic);
        window->grid()->setFont(font);
        window->grid()->setFontColor(color);

        QString shownFace, shownSize, shownColorName;
        // No style has row -1, so a step that never ran cannot pass for a chosen style.
        int shownStyle = -1;
        runFontDialog(*window, [&](FontDialog* dialog) {
            shownFace = dialog->faceEdit()->text();
            shownSize = dialog->sizeEdit()->text();
            shownStyle = dialog->styleList()->currentRow();
            shownColorName = dialog->colorList()->currentText();
            click(dialog->okButton());
        });
        QCOMPARE(shownFace, recordedFace);
        QCOMPARE(shownSize, QString::number(points));
        QCOMPARE(shownStyle, italic ? int(FontDialog::Italic) : int(FontDialog::Regular));
        QCOMPARE(shownColorName, shownColor);
        QCOMPARE(sectionEntries(QStringLiteral("Fuentes")),
                 fontEntries(recordedFace, points, color, false, italic));
    }

    // A face installed nowhere shows in the sample as the grid draws it: the
    // unchosen "Error" of a first run in the desktop's face, "Stylus" in its stand-in.
    void sampleShowsTheFaceTheGridDraws_data() {
        QTest::addColumn<QString>("face");
        // An empty face means that the grid keeps the font the first run gave it.
        QTest::newRow("first run") << QString();
        QTest::newRow("face no font bears") << QStringLiteral("Stylus");
    }
    void sampleShowsTheFaceTheGridDraws() {
        QFETCH(QString, face);
        auto window = startRun();
        QVERIFY(window);
        if (!face.isEmpty())
            window->grid()->setFontName(face);
        const QString chosen = window->grid()->font().family();
        QString shownFace, sampleFace;
        runFontDialog(*window, [&](FontDialog* dialog) {
            shownFace = dialog->faceEdit()->text();
            sampleFace = dialog->sample()->font().family();
            click(dialog->cancelButton());
        });
        QCOMPARE(shownFace, chosen);
        const QString drawn = installedFace(chosen);
        // The chosen face must really be missing here. Were it installed, the sample would bear
        // the chosen name anyway and the comparison below would prove nothing.
        QVERIFY2(drawn.compare(chosen, Qt::CaseInsensitive) != 0, qPrintable(drawn));
        QCOMPARE(sampleFace, drawn);
    }

    // A first run leaves the size to the platform: the size box is empty, and OK
    // with it empty records size 0 again.
    void defaultSizeIsRecordedAsZero() {
        auto window = startRun();
        QVERIFY(window);
        const QFont before = window->grid()->font();
        QString shownSize;
        runFontDialog(*window, [&](FontDialog* dialog) {
            shownSize = dialog->sizeEdit()->text();
            // Changing the style gives OK something to carry to the grid, so the test shows that a
            // new font is built without a size being invented for it.
            chooseStyle(dialog, FontDialog::Bold);
            click(dialog->okButton());
        });
        QCOMPARE(shownSize, QString());
        QCOMPARE(entry(QStringLiteral("Fuentes"), QStringLiteral("Tamanio")), QStringLiteral("0"));
        // A QFont holds its size either in points or in pixels and reports -1 for the other, so
        // comparing both shows that neither the size nor its unit has changed.
        QCOMPARE(window->grid()->font().pointSizeF(), before.pointSizeF());
        QCOMPARE(window->grid()->font().pixelSize(), before.pixelSize());
    }

    // Only bold and italic are recorded, and the next run shows exactly them.
    void styleIsRecordedAsBoldAndItalic_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("bold, upright") << int(FontDialog::Regular) << int(FontDialog::Bold) << true << false;
        QTest::newRow("italic") << int(FontDialog::Regular) << int(FontDialog::Italic) << false << true;
        QTest::newRow("bold italic") << int(FontDialog::Regular) << int(FontDialog::BoldItalic) << true << true;
        QTest::newRow("upright after italic") << int(FontDialog::Italic) << int(FontDialog::Regular) << false << false;
        QTest::newRow("upright after bold italic")
            << int(FontDialog::BoldItalic) << int(FontDialog::Bold) << true << false;
    }
    void styleIsRecordedAsBoldAndItalic() {
        QFETCH(int, before);
        QFETCH(int, chosen);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        auto window = startRun();
        QVERIFY(window);
        // Each style is confirmed in an opening of its own, so the second starts from what the
        // first left. That is how the "upright after" rows show a flag being turned off again.
        for (int style : {before, chosen}) {
            runFontDialog(*window, [&](FontDialog* dialog) {
                chooseStyle(dialog, style);
                click(dialog->okButton());
            });
        }
        QCOMPARE(entry(QStringLiteral("Fuentes"), QStringLiteral("Negrita")),
                 QString::number(int(bold)));
        QCOMPARE(entry(QStringLiteral("Fuentes"), QStringLiteral("Italica")),
                 QString::number(int(italic)));

        endRun(window);
        window = startRun();
        QVERIFY(window);
        const Shown next = gridFont(*window);
        QCOMPARE(next.bold, bold);
        QCOMPARE(next.italic, italic);
    }

    void underlineAndStrikeOutShowButAreNotRecorded() {
        auto window = startRun();
        QVERIFY(window);
        // A day's cell, not the highlighted one: the lines run under and through
        // the whole label.
        const auto widestInk = [&window] {
            MonthGrid* grid = window->grid();
            // Three columns on, wrapped at seven, is never the column of the current cell: from
            // column 5 it gives (5 + 3) % 7 = 1.
            const int column = (grid->model().currentCell().column + 3) % 7;
            return testing::widestInkInCell(*window, *grid, column, 3);
        };
        const int plain = widestInk();
        runFontDialog(*window, [&](FontDialog* dialog) {
            QTest::mouseClick(dialog->underline(), Qt::LeftButton);
            QTest::mouseClick(dialog->strikeOut(), Qt::LeftButton);
            click(dialog->okButton());
        });
        QVERIFY(gridFont(*window).underline);
        QVERIFY(gridFont(*window).strikeOut);
        const int lined = widestInk();
        // The margin asks for lines clearly wider than the digits: if the plain label's widest ink
        // is 14 pixels, 18 fails and 19 passes.
        QVERIFY2(lined > plain + 4, qPrintable(QStringLiteral("%1 pixels against %2").arg(lined).arg(plain)));
        // Exactly the five keys, so a sixth for underline or strike-out would fail here even if
        // the next run ignored it.
        QCOMPARE(sectionKeys(QStringLiteral("Fuentes")),
                 QStringList({"Fuente", "Tamanio", "Color", "Negrita", "Italica"}));

        endRun(window);
        window = startRun();
        QVERIFY(window);
        QVERIFY(!gridFont(*window).underline);
        QVERIFY(!gridFont(*window).strikeOut);
    }

    void sizeLimits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("7, below the least") << "7" << false;
        QTest::newRow("8, the least") << "8" << true;
        // The list of sizes only offers suggestions; a whole number within the limits is taken
        // though it is not in the list.
        QTest::newRow("13, not listed") << "13" << true;
        QTest::newRow("28, the most") << "28" << true;
        QTest::newRow("29, above the most") << "29" << false;
    }
    void sizeLimits() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        auto window = startRun();
        QVERIFY(window);
        const QFont before = window->grid()->font();
        QStringList warnings;
        bool openAfterWarning = false;
        runFontDialog(*window, [&](FontDialog* dialog) {
            typeSize(dialog, typed);
            if (!taken) {
                // The answer has to be arranged before the click, because the warning is modal and
                // holds the click until it is dismissed.
                answerMessage(QStringLiteral("SizeWarning"), warnings);
            }
            click(dialog->okButton());
            if (!taken) {
                // The warning has come and gone; the dialog waits for a size in range.
                openAfterWarning = dialog->isVisible();
                // A refused OK leaves the dialog open, so the step has to close it for
                // `runFontDialog` to return.
                click(dialog->cancelButton());
            }
        });
        if (taken) {
            QCOMPARE(entry(QStringLiteral("Fuentes"), QStringLiteral("Tamanio")), typed);
            QCOMPARE(gridFont(*window).pixels, pixels(typed.toInt()));
        } else {
            QCOMPARE(warnings, QStringList{QStringLiteral("Size must be between 8 and 28 points.")});
            QVERIFY(openAfterWarning);
            // Neither the refused OK nor the Cancel after it may create the file.
            QVERIFY(!QFile::exists(settingsPath()));
            QCOMPARE(window->grid()->font(), before);
        }
    }

    // A face typed into the box is taken only as one of the list, in the list's
    // spelling; a half-typed name is refused like a size out of range. The face the
    // dialog opened on ("Error", installed nowhere, on a first run) is kept as it is.
    void typedFace_data() {
        QTest::addColumn<QString>("typed"); // empty: the list's second face, in capitals
        QTest::addColumn<bool>("taken");
        QTest::newRow("listed, other case") << QString() << true;
        QTest::newRow("half a name") << "dejavu s" << false;
        QTest::newRow("no such face") << "No Such Face" << false;
        QTest::newRow("the face it opened on") << "Error" << true;
    }
    void typedFace() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        auto window = startRun();
        QVERIFY(window);
        QString listed;
        QStringList warnings;
        bool openAfterWarning = false;
        runFontDialog(*window, [&](FontDialog* dialog) {
            // `listed` is the spelling expected in the file and the grid, `keys` what is typed.
            // For the empty row they differ in case; for "Error" they are the same.
            listed = typed.isEmpty() ? faceInRow(dialog, 1) : typed;
            const QString keys = typed.isEmpty() ? listed.toUpper() : typed;
            dialog->faceEdit()->setFocus();
            QTest::keyClick(dialog->faceEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog->faceEdit(), keys);
            // A valid size leaves the face as the only thing to refuse. It also moves the focus to
            // the size box, so finding it in the face box after the warning shows that the dialog
            // put it there.
            typeSize(dialog, QStringLiteral("12"));
            if (!taken) {
                answerMessage(QStringLiteral("FaceWarning"), warnings);
            }
            QTest::keyClick(dialog->sizeEdit(), Qt::Key_Return);
            if (!taken) {
                // The warning has come and gone; the dialog waits in the face box.
                openAfterWarning =
                    dialog->isVisible() && dialog->focusWidget() == dialog->faceEdit();
                click(dialog->cancelButton());
            }
        });
        if (taken) {
            QCOMPARE(entry(QStringLiteral("Fuentes"), QStringLiteral("Fuente")), listed);
            QCOMPARE(gridFont(*window).face, listed);
        } else {
            QCOMPARE(warnings, QStringList{QStringLiteral("There is no font with that name.\n"
                                                          "Choose a font from the list of fonts.")});
            QVERIFY(openAfterWarning);
            QVERIFY(!QFile::exists(settingsPath()));
        }
    }

    // Moving through the dialog with Tab chooses nothing: a list with no row chosen
    // makes its first row current as it takes the focus, but the face and the size
    // stay what the dialog opened on ("Error" and no size, on a first run).
    void tabbingChoosesNothing() {
        auto window = startRun();
        QVERIFY(window);
        QStringList order;
        QStringList shown;
        runFontDialog(*window, [&](FontDialog* dialog) {
            (void)QTest::qWaitForWindowActive(dialog);
            // One step for each of the eleven names expected below. The name is noted before Tab
            // is sent, so the first entry is where the dialog opened.
            for (int step = 0; step < 11; ++step) {
                order << dialog->focusWidget()->objectName();
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            }
            // Read after the whole round, when each list has had the focus once and had its chance
            // to alter the boxes.
            shown << dialog->faceEdit()->text() << dialog->sizeEdit()->text();
            click(dialog->okButton());
        });
        QCOMPARE(shown, (QStringList{"Error", ""}));
        QCOMPARE(order, (QStringList{"FaceEdit", "FaceList", "StyleList", "SizeEdit", "SizeList",
                                     "StrikeOut", "Underline", "ColorList", "OkButton",
                                     "CancelButton", "ApplyButton"}));
        QCOMPARE(sectionEntries(QStringLiteral("Fuentes")),
                 fontEntries(QStringLiteral("Error"), 0, 0, false, false));
    }

    // Each opening starts in the face box, wherever the focus was at the last close:
    // Enter then is OK, not Apply.
    void reopensInTheFaceBox() {
        auto window = startRun();
        QVERIFY(window);
        runFontDialog(*window, [&](FontDialog* dialog) {
            // Leaves the focus on Apply at the close, the place from which a reopened dialog would
            // go wrong if it kept its old focus.
            dialog->applyButton()->setFocus();
            QTest::keyClick(dialog->applyButton(), Qt::Key_Escape);
        });
        bool faceBoxFocused = false;
        bool closedByEnter = false;
        runFontDialog(*window, [&](FontDialog* dialog) {
            (void)QTest::qWaitForWindowActive(dialog);
            faceBoxFocused = dialog->focusWidget() == dialog->faceEdit() &&
                             dialog->faceEdit()->selectedText() == dialog->faceEdit()->text();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            // Tells OK from Apply, since Apply leaves the dialog open.
            closedByEnter = !dialog->isVisible();
            // If Enter did not close the dialog, Cancel does, so the test ends in a failed check
            // instead of waiting for ever.
            if (dialog->isVisible())
                click(dialog->cancelButton());
        });
        QVERIFY(faceBoxFocused);
        QVERIFY(closedByEnter);
        // Cancel would have closed the dialog too; only the file shows that Enter meant OK.
        QVERIFY(QFile::exists(settingsPath()));
    }

    void failedWriteIsShownOnceAndTheGridKeepsTheFont() {
        // A directory where the file should be: every write fails.
        QVERIFY(QDir().mkpath(settingsPath()));
        auto window = startRun();
        QVERIFY(window);
        QString face;
        QStringList errors;
        runFontDialog(*window, [&](FontDialog* dialog) {
            face = faceInRow(dialog, 1);
            chooseFace(dialog, face);
            typeSize(dialog, QStringLiteral("16"));
            answerMessage(QStringLiteral("ErrorBox"), errors);
            click(dialog->okButton());
        });
        // Runs the event loop a little longer, so that work still queued when the dialog closed is
        // done before the errors are compared.
        QTest::qWait(100);
        // The first line says what failed, the second why, with the path.
        QCOMPARE(errors, QStringList{QStringLiteral("Unable to write to Velorin.ini.\n%1 is a folder.")
                                         .arg(QDir(settingsPath()).canonicalPath())});
        // The font reaches the grid even though it could not be recorded.
        QCOMPARE(gridFont(*window).face, face);
        QCOMPARE(gridFont(*window).pixels, pixels(16));
        QDir(settingsPath()).removeRecursively();
    }
};

QTEST_MAIN(TestFontCommand)
#include "tst_font_command.moc"
