// Qt's own translations loaded for a locale: Qt's standard texts (the year box's
// context menu, message-box buttons) and the font and colour dialogs' words follow
// the language, the program's own captions stay as designed, and nothing is loaded
// for the C locale or a language Qt has no translation for.
#include "app/application.h"
#include "app/main_window.h"
#include "app/navigation_commands.h"
#include "dialogs/about_box.h"
#include "dialogs/change_year_dialog.h"
#include "dialogs/color_dialog.h"
#include "dialogs/font_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace velorin;

namespace {

// The texts of `dialog`'s labels, check boxes and group boxes.
QStringList captions(const QWidget& dialog) {
    // findChildren() searches the whole tree below the dialog, so captions nested in group boxes
    // are found. Push buttons come in with the check boxes as QAbstractButton, while a QGroupBox
    // is no button and needs its own search.
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
        texts << box->title();
    return texts;
}

QStringList rows(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// The line edit's standard context menu, its entries without their shortcuts.
QStringList contextMenuTexts(QLineEdit& box) {
    // Qt hands the menu over to the caller, so the unique_ptr has to delete it.
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // Qt puts the shortcut after a tab in the action's text: "&Undo\tCtrl+Z" becomes "&Undo".
        // A text without a tab stays whole.
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    }
    return texts;
}

} // namespace

// Translators are application-wide and owned by qApp, so the tests count them, and cleanup() finds
// them, among its children. Each test calls install() before it builds a widget, because many
// texts are looked up once, at construction.
class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void standardTexts_data();
    void standardTexts();
    void fontAndColorDialogs();
    void captionsStayAsDesigned();

private:
    void install(const QString& localeName);
};

// Each case starts from Qt's English, the translators of the one before gone.
void QtTranslationsTest::cleanup() {
    // findChildren() returns a list of its own, so deleting the translators does not disturb the
    // loop. Each is taken out of the application before it is deleted.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // The layout direction outlives a test as well, and the Persian row checks it.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

void QtTranslationsTest::install(const QString& localeName) {
    // Only the language part names Qt's file: "de_DE" looks for qtbase_de.qm. The C locale needs
    // no file, and the row for a language without a translation must get past this check, as its
    // missing file is the very case it tests.
    if (localeName != QLatin1String("C") &&
        !QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
             .exists(QStringLiteral("qtbase_%1.qm").arg(localeName.section(u'_', 0, 0))) &&
        QTest::currentDataTag() != QLatin1String("no translation for the language"))
        QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
    installQtTranslations(*qApp, QLocale(localeName));
}

// The "menu" column lists the entries in menu order with their mnemonics. "translators" is the
// number expected under qApp after the install: 0 where nothing is loaded, 1 for a language Qt
// has.
void QtTranslationsTest::standardTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<int>("translators");
    const QStringList english{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"};
    QTest::newRow("C locale") << "C" << english << "Cancel" << 0;
    // Kalaallisut: Qt has no translation for it.
    QTest::newRow("no translation for the language") << "kl_GL" << english << "Cancel" << 0;
    QTest::newRow("German") << "de_DE"
                            << QStringList{QString::fromUtf8("&Rückgängig"),
                                           QString::fromUtf8("Wieder&herstellen"),
                                           "&Ausschneiden",
                                           "&Kopieren",
                                           QString::fromUtf8("Einf&ügen"),
                                           QString::fromUtf8("Löschen"),
                                           QString::fromUtf8("Alles auswählen")}
                            << "Abbrechen" << 1;
    // Persian is written right to left, which gives the layout check at the end of standardTexts()
    // its meaning.
    QTest::newRow("Persian") << "fa_IR" << QStringList{QString::fromUtf8("&بازگردانی"),
                                                       QString::fromUtf8("باز&انجام"),
                                                       QString::fromUtf8("ب&رش"),
                                                       QString::fromUtf8("&کپی"),
                                                       QString::fromUtf8("&چسباندن"),
                                                       QString::fromUtf8("حذف"),
                                                       QString::fromUtf8("انتخاب همه")}
                             << QString::fromUtf8("انصراف") << 1;
}

void QtTranslationsTest::standardTexts() {
    QFETCH(QString, locale);
    QFETCH(QStringList, menu);
    QFETCH(QString, cancel);
    QFETCH(int, translators);
    install(locale);
    QCOMPARE(qApp->findChildren<QTranslator*>().size(), translators);

    // A YearEdit and not a plain QLineEdit, so the test also shows that the program's own box
    // keeps Qt's standard menu.
    YearEdit box;
    QCOMPARE(contextMenuTexts(box), menu);
    QMessageBox message;
    // The box is never shown; setting the standard buttons already creates them with their
    // translated texts.
    message.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(message.button(QMessageBox::Cancel)->text(), cancel);
    // A right-to-left language's translation mirrors no window.
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

// The dialogs' words where Qt's dialogs hold the same; those Qt has not (the
// colour dialog's "&Lum:") stay English.
void QtTranslationsTest::fontAndColorDialogs() {
    install(QStringLiteral("de_DE"));

    const FontDialog font;
    QCOMPARE(font.windowTitle(), QString::fromUtf8("Schriftart auswählen"));
    const QStringList fontCaptions = captions(font);
    // Only the presence of each text is checked, not its order or what else the dialog holds. The
    // second argument of QVERIFY2 names the caption that was missing.
    for (const char* expected :
         {"&Schriftart:", "Schrifts&til:", "&Größe:", "Effekte", "Durch&gestrichen",
          "&Unterstrichen", "Beispiel", "OK", "Abbrechen", "Anwenden"})
        QVERIFY2(fontCaptions.contains(QString::fromUtf8(expected)), expected);
    // Here the whole list is compared, so order and count matter too. The parentheses around the
    // expected list keep the macro from splitting it at its commas.
    QCOMPARE(rows(font.findChild<QListWidget*>(QStringLiteral("StyleList"))),
             (QStringList{"Normal", "Kursiv", "Fett", "Fett Kursiv"}));

    const ColorDialog color;
    QCOMPARE(color.windowTitle(), QStringLiteral("Farbauswahl"));
    const QStringList colorCaptions = captions(color);
    for (const char* expected :
         {"Grundfar&ben:", "&Benutzerdefinierte Farben:",
          "Zu benutzerdefinierten Farben &hinzufügen",
          "Farb&ton:", "&Sättigung:", "&Lum:", "&Rot:", "&Grün:", "Bla&u:", "OK", "Abbrechen"})
        QVERIFY2(colorCaptions.contains(QString::fromUtf8(expected)), expected);
}

// German is installed, so a caption that went through Qt's translations would change: the dialog's
// button must still read "&Cancel" and not "Abbrechen".
void QtTranslationsTest::captionsStayAsDesigned() {
    install(QStringLiteral("de_DE"));
    MainWindow window;
    QCOMPARE(window.almanacMenu()->title(), QStringLiteral("&Almanac"));
    QCOMPARE(window.navigation().changeYearDialog()->windowTitle(), QStringLiteral("Change year..."));
    QCOMPARE(window.navigation().changeYearDialog()->okButton()->text(), QStringLiteral("&Accept"));
    QCOMPARE(window.navigation().changeYearDialog()->cancelButton()->text(), QStringLiteral("&Cancel"));
    QCOMPARE(window.aboutBox()->windowTitle(), QStringLiteral("About..."));
}

QTEST_MAIN(QtTranslationsTest)
#include "tst_qt_translations.moc"
