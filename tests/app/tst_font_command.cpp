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
QString Face(const FontDialog* dialog, int n) {
    for (int row = 0; row < dialog->FaceList->count(); ++row) {
        const QString face = dialog->FaceList->item(row)->text();
        if (!face.contains(QLatin1Char('[')) && n-- == 0)
            return face;
    }
    return {};
}

void ClickItem(QListWidget* list, QListWidgetItem* item) {
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void ChooseFace(FontDialog* dialog, const QString& face) {
    const QList<QListWidgetItem*> items = dialog->FaceList->findItems(face, Qt::MatchFixedString);
    if (!items.isEmpty())
        ClickItem(dialog->FaceList, items.first());
}

void ChooseStyle(FontDialog* dialog, int row) { ClickItem(dialog->StyleList, dialog->StyleList->item(row)); }

void TypeSize(FontDialog* dialog, const QString& size) {
    dialog->SizeEdit->setFocus();
    QTest::keyClick(dialog->SizeEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog->SizeEdit, Qt::Key_Delete);
    QTest::keyClicks(dialog->SizeEdit, size);
}

void ChooseColor(FontDialog* dialog, const QString& name) {
    dialog->ColorList->setCurrentIndex(dialog->ColorList->findText(name));
}

void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

int Pixels(int points) { return PixelHeightFromPoints(points, ScreenDpi()); }

// Opens the font dialog from the menu and runs `step` on it.
void RunFontDialog(TFicha& window, const std::function<void(FontDialog*)>& step) {
    WhenModal(QStringLiteral("Dfuentes"), [step](QWidget* modal) { step(qobject_cast<FontDialog*>(modal)); });
    window.CamFuen->trigger();
}

// What the grid's font shows, in the terms the dialog offers.
struct Shown {
    QString face;
    int pixels = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    TColor color = 0;
};

Shown GridFont(const TFicha& window) {
    const QFont font = window.Calendario->font();
    return {font.family(),     font.pixelSize(), font.weight() > QFont::Normal, font.italic(),
            font.underline(),  font.strikeOut(), window.Calendario->FontColor()};
}

using Entries = std::vector<std::pair<QString, QString>>;

Entries FontEntries(const QString& face, int points, TColor color, bool bold, bool italic) {
    return {{QStringLiteral("Fuente"), face},
            {QStringLiteral("Tamanio"), QString::number(points)},
            {QStringLiteral("Color"), QString::number(color)},
            {QStringLiteral("Negrita"), QString::number(int(bold))},
            {QStringLiteral("Italica"), QString::number(int(italic))}};
}

} // namespace

class TestFontCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velorin")); }
    void init() { ClearConfiguration(); }

    void applyThenLeavingWithoutOk_data() {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Escape") << "Escape";
    }
    void applyThenLeavingWithoutOk() {
        QFETCH(QString, leave);
        auto window = StartRun();
        QVERIFY(window);
        QString recordedFace;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            recordedFace = Face(dialog, 0);
            ChooseFace(dialog, recordedFace);
            ChooseStyle(dialog, FontDialog::Regular);
            TypeSize(dialog, QStringLiteral("12"));
            ChooseColor(dialog, QStringLiteral("Black"));
            Click(dialog->OkButton);
        });
        const Entries recorded = SectionEntries(QStringLiteral("Fuentes"));
        QCOMPARE(recorded, FontEntries(recordedFace, 12, 0, false, false));

        QString appliedFace;
        Shown atApply;
        bool openAfterApply = false;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            appliedFace = Face(dialog, 1);
            ChooseFace(dialog, appliedFace);
            ChooseStyle(dialog, FontDialog::BoldItalic);
            TypeSize(dialog, QStringLiteral("20"));
            QTest::mouseClick(dialog->Underline, Qt::LeftButton);
            ChooseColor(dialog, QStringLiteral("Red"));
            Click(dialog->ApplyButton);
            atApply = GridFont(*window);
            openAfterApply = dialog->isVisible();
            if (leave == QLatin1String("Cancel"))
                Click(dialog->CancelButton);
            else if (leave == QLatin1String("close box"))
                dialog->close();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(openAfterApply);
        QCOMPARE(atApply.face, appliedFace);
        QCOMPARE(atApply.pixels, Pixels(20));
        QVERIFY(atApply.bold && atApply.italic && atApply.underline);
        QCOMPARE(atApply.color, 0x0000FF);

        // The applied font stays for the rest of the run; the file keeps the font
        // recorded before.
        const Shown after = GridFont(*window);
        QCOMPARE(after.face, appliedFace);
        QCOMPARE(after.pixels, Pixels(20));
        QVERIFY(after.bold && after.italic && after.underline);
        QCOMPARE(after.color, 0x0000FF);
        QCOMPARE(SectionEntries(QStringLiteral("Fuentes")), recorded);

        EndRun(window);
        window = StartRun();
        QVERIFY(window);
        const Shown next = GridFont(*window);
        QCOMPARE(next.face, recordedFace);
        QCOMPARE(next.pixels, Pixels(12));
        QVERIFY(!next.bold && !next.italic && !next.underline);
        QCOMPARE(next.color, 0);
    }

    void okRecordsTheFiveKeysInOrder() {
        auto window = StartRun();
        QVERIFY(window);
        QString face;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            face = Face(dialog, 1);
            ChooseFace(dialog, face);
            ChooseStyle(dialog, FontDialog::Bold);
            TypeSize(dialog, QStringLiteral("14"));
            ChooseColor(dialog, QStringLiteral("Teal"));
            Click(dialog->OkButton);
        });
        QVERIFY(!face.isEmpty());
        // A first write makes the section, and each new key goes after the last.
        QCOMPARE(SectionEntries(QStringLiteral("Fuentes")), FontEntries(face, 14, 0x808000, true, false));
        const Shown shown = GridFont(*window);
        QCOMPARE(shown.face, face);
        QCOMPARE(shown.pixels, Pixels(14));
        QVERIFY(shown.bold && !shown.italic);
        QCOMPARE(shown.color, 0x808000);
    }

    // What the dialog opens on is the grid's font; OK with nothing touched records it.
    void opensOnTheGridsFont_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<TColor>("color");
        QTest::addColumn<QString>("shownColor");
        QTest::addColumn<QString>("recordedFace");
        const QString forty = QStringLiteral("Abcdefghij Klmnopqrst Uvwxyzabcd Efghijkl");
        QTest::newRow("standard colour") << "Nimbus Sans" << 18 << true << TColor(0x800000) << "Navy"
                                         << "Nimbus Sans";
        QTest::newRow("colour outside the list")
            << "Nimbus Sans" << 9 << false << TColor(0x123456) << "Custom" << "Nimbus Sans";
        QTest::newRow("face of 40 characters") << forty << 28 << false << TColor(0) << "Black" << forty.left(31);
        QTest::newRow("face no font bears") << "Stylus" << 8 << true << TColor(0xFFFFFF) << "White" << "Stylus";
    }
    void opensOnTheGridsFont() {
        QFETCH(QString, face);
        QFETCH(int, points);
        QFETCH(bool, italic);
        QFETCH(TColor, color);
        QFETCH(QString, shownColor);
        QFETCH(QString, recordedFace);
        auto window = StartRun();
        QVERIFY(window);
        QFont font(face);
        font.setFamilies({face});
        font.setPixelSize(Pixels(points));
        font.setItalic(italic);
        window->Calendario->setFont(font);
        window->Calendario->SetFontColor(color);

        QString shownFace, shownSize, shownColorName;
        int shownStyle = -1;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            shownFace = dialog->FaceEdit->text();
            shownSize = dialog->SizeEdit->text();
            shownStyle = dialog->StyleList->currentRow();
            shownColorName = dialog->ColorList->currentText();
            Click(dialog->OkButton);
        });
        QCOMPARE(shownFace, recordedFace);
        QCOMPARE(shownSize, QString::number(points));
        QCOMPARE(shownStyle, italic ? int(FontDialog::Italic) : int(FontDialog::Regular));
        QCOMPARE(shownColorName, shownColor);
        QCOMPARE(SectionEntries(QStringLiteral("Fuentes")), FontEntries(recordedFace, points, color, false, italic));
    }

    // A face installed nowhere shows in the sample as the grid draws it: the
    // unchosen "Error" of a first run in the desktop's face, "Stylus" in its stand-in.
    void sampleShowsTheFaceTheGridDraws_data() {
        QTest::addColumn<QString>("face");
        QTest::newRow("first run") << QString();
        QTest::newRow("face no font bears") << QStringLiteral("Stylus");
    }
    void sampleShowsTheFaceTheGridDraws() {
        QFETCH(QString, face);
        auto window = StartRun();
        QVERIFY(window);
        if (!face.isEmpty())
            window->Calendario->SetFontName(face);
        const QString chosen = window->Calendario->font().family();
        QString shownFace, sampleFace;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            shownFace = dialog->FaceEdit->text();
            sampleFace = dialog->Sample->font().family();
            Click(dialog->CancelButton);
        });
        QCOMPARE(shownFace, chosen);
        const QString drawn = InstalledFace(chosen);
        QVERIFY2(drawn.compare(chosen, Qt::CaseInsensitive) != 0, qPrintable(drawn));
        QCOMPARE(sampleFace, drawn);
    }

    // A first run leaves the size to the platform: the size box is empty, and OK
    // with it empty records size 0 again.
    void defaultSizeIsRecordedAsZero() {
        auto window = StartRun();
        QVERIFY(window);
        const QFont before = window->Calendario->font();
        QString shownSize;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            shownSize = dialog->SizeEdit->text();
            ChooseStyle(dialog, FontDialog::Bold);
            Click(dialog->OkButton);
        });
        QCOMPARE(shownSize, QString());
        QCOMPARE(Entry(QStringLiteral("Fuentes"), QStringLiteral("Tamanio")), QStringLiteral("0"));
        QCOMPARE(window->Calendario->font().pointSizeF(), before.pointSizeF());
        QCOMPARE(window->Calendario->font().pixelSize(), before.pixelSize());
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
        auto window = StartRun();
        QVERIFY(window);
        for (int style : {before, chosen}) {
            RunFontDialog(*window, [&](FontDialog* dialog) {
                ChooseStyle(dialog, style);
                Click(dialog->OkButton);
            });
        }
        QCOMPARE(Entry(QStringLiteral("Fuentes"), QStringLiteral("Negrita")), QString::number(int(bold)));
        QCOMPARE(Entry(QStringLiteral("Fuentes"), QStringLiteral("Italica")), QString::number(int(italic)));

        EndRun(window);
        window = StartRun();
        QVERIFY(window);
        const Shown next = GridFont(*window);
        QCOMPARE(next.bold, bold);
        QCOMPARE(next.italic, italic);
    }

    void underlineAndStrikeOutShowButAreNotRecorded() {
        auto window = StartRun();
        QVERIFY(window);
        // A day's cell, not the highlighted one: the lines run under and through
        // the whole label.
        const auto widestInk = [&window] {
            MonthGrid* grid = window->Calendario;
            const int column = (grid->Model().CurrentCell().column + 3) % 7;
            return testing::WidestInkInCell(*window, *grid, column, 3);
        };
        const int plain = widestInk();
        RunFontDialog(*window, [&](FontDialog* dialog) {
            QTest::mouseClick(dialog->Underline, Qt::LeftButton);
            QTest::mouseClick(dialog->StrikeOut, Qt::LeftButton);
            Click(dialog->OkButton);
        });
        QVERIFY(GridFont(*window).underline);
        QVERIFY(GridFont(*window).strikeOut);
        const int lined = widestInk();
        QVERIFY2(lined > plain + 4, qPrintable(QStringLiteral("%1 pixels against %2").arg(lined).arg(plain)));
        QCOMPARE(SectionKeys(QStringLiteral("Fuentes")),
                 QStringList({"Fuente", "Tamanio", "Color", "Negrita", "Italica"}));

        EndRun(window);
        window = StartRun();
        QVERIFY(window);
        QVERIFY(!GridFont(*window).underline);
        QVERIFY(!GridFont(*window).strikeOut);
    }

    void sizeLimits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("7, below the least") << "7" << false;
        QTest::newRow("8, the least") << "8" << true;
        QTest::newRow("13, not listed") << "13" << true;
        QTest::newRow("28, the most") << "28" << true;
        QTest::newRow("29, above the most") << "29" << false;
    }
    void sizeLimits() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        auto window = StartRun();
        QVERIFY(window);
        const QFont before = window->Calendario->font();
        QStringList warnings;
        bool openAfterWarning = false;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            TypeSize(dialog, typed);
            if (!taken) {
                AnswerMessage(QStringLiteral("SizeWarning"), warnings);
            }
            Click(dialog->OkButton);
            if (!taken) {
                // The warning has come and gone; the dialog waits for a size in range.
                openAfterWarning = dialog->isVisible();
                Click(dialog->CancelButton);
            }
        });
        if (taken) {
            QCOMPARE(Entry(QStringLiteral("Fuentes"), QStringLiteral("Tamanio")), typed);
            QCOMPARE(GridFont(*window).pixels, Pixels(typed.toInt()));
        } else {
            QCOMPARE(warnings, QStringList{QStringLiteral("Size must be between 8 and 28 points.")});
            QVERIFY(openAfterWarning);
            QVERIFY(!QFile::exists(SettingsPath()));
            QCOMPARE(window->Calendario->font(), before);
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
        auto window = StartRun();
        QVERIFY(window);
        QString listed;
        QStringList warnings;
        bool openAfterWarning = false;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            listed = typed.isEmpty() ? Face(dialog, 1) : typed;
            const QString keys = typed.isEmpty() ? listed.toUpper() : typed;
            dialog->FaceEdit->setFocus();
            QTest::keyClick(dialog->FaceEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog->FaceEdit, keys);
            TypeSize(dialog, QStringLiteral("12"));
            if (!taken) {
                AnswerMessage(QStringLiteral("FaceWarning"), warnings);
            }
            QTest::keyClick(dialog->SizeEdit, Qt::Key_Return);
            if (!taken) {
                // The warning has come and gone; the dialog waits in the face box.
                openAfterWarning = dialog->isVisible() && dialog->focusWidget() == dialog->FaceEdit;
                Click(dialog->CancelButton);
            }
        });
        if (taken) {
            QCOMPARE(Entry(QStringLiteral("Fuentes"), QStringLiteral("Fuente")), listed);
            QCOMPARE(GridFont(*window).face, listed);
        } else {
            QCOMPARE(warnings, QStringList{QStringLiteral("There is no font with that name.\n"
                                                          "Choose a font from the list of fonts.")});
            QVERIFY(openAfterWarning);
            QVERIFY(!QFile::exists(SettingsPath()));
        }
    }

    // Moving through the dialog with Tab chooses nothing: a list with no row chosen
    // makes its first row current as it takes the focus, but the face and the size
    // stay what the dialog opened on ("Error" and no size, on a first run).
    void tabbingChoosesNothing() {
        auto window = StartRun();
        QVERIFY(window);
        QStringList order;
        QStringList shown;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            (void)QTest::qWaitForWindowActive(dialog);
            for (int step = 0; step < 11; ++step) {
                order << dialog->focusWidget()->objectName();
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            }
            shown << dialog->FaceEdit->text() << dialog->SizeEdit->text();
            Click(dialog->OkButton);
        });
        QCOMPARE(shown, (QStringList{"Error", ""}));
        QCOMPARE(order, (QStringList{"FaceEdit", "FaceList", "StyleList", "SizeEdit", "SizeList",
                                     "StrikeOut", "Underline", "ColorList", "OkButton",
                                     "CancelButton", "ApplyButton"}));
        QCOMPARE(SectionEntries(QStringLiteral("Fuentes")),
                 FontEntries(QStringLiteral("Error"), 0, 0, false, false));
    }

    // Each opening starts in the face box, wherever the focus was at the last close:
    // Enter then is OK, not Apply.
    void reopensInTheFaceBox() {
        auto window = StartRun();
        QVERIFY(window);
        RunFontDialog(*window, [&](FontDialog* dialog) {
            dialog->ApplyButton->setFocus();
            QTest::keyClick(dialog->ApplyButton, Qt::Key_Escape);
        });
        bool faceBoxFocused = false;
        bool closedByEnter = false;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            (void)QTest::qWaitForWindowActive(dialog);
            faceBoxFocused = dialog->focusWidget() == dialog->FaceEdit &&
                             dialog->FaceEdit->selectedText() == dialog->FaceEdit->text();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            closedByEnter = !dialog->isVisible();
            if (dialog->isVisible())
                Click(dialog->CancelButton);
        });
        QVERIFY(faceBoxFocused);
        QVERIFY(closedByEnter);
        QVERIFY(QFile::exists(SettingsPath()));
    }

    void failedWriteIsShownOnceAndTheGridKeepsTheFont() {
        // A directory where the file should be: every write fails.
        QVERIFY(QDir().mkpath(SettingsPath()));
        auto window = StartRun();
        QVERIFY(window);
        QString face;
        QStringList errors;
        RunFontDialog(*window, [&](FontDialog* dialog) {
            face = Face(dialog, 1);
            ChooseFace(dialog, face);
            TypeSize(dialog, QStringLiteral("16"));
            AnswerMessage(QStringLiteral("ErrorBox"), errors);
            Click(dialog->OkButton);
        });
        QTest::qWait(100);
        // The first line says what failed, the second why, with the path.
        QCOMPARE(errors, QStringList{QStringLiteral("Unable to write to Velorin.ini.\n%1 is a folder.")
                                         .arg(QDir(SettingsPath()).canonicalPath())});
        QCOMPARE(GridFont(*window).face, face);
        QCOMPARE(GridFont(*window).pixels, Pixels(16));
        QDir(SettingsPath()).removeRecursively();
    }
};

QTEST_MAIN(TestFontCommand)
#include "tst_font_command.moc"
