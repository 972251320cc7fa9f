// The settings load at the main window's creation and the save at its close
// request, through a real window and the real "Velorin.ini" in the test's
// private XDG_CONFIG_HOME.
#include "app/main_window.h"
#include "app/window_size_keeper.h"
#include "settings/settings_store.h"
#include "tests/settings/watched_files.h"
#include "tests/support/modal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

using namespace velorin;

namespace {

// Runs a real main window against a settings file on disk: a test writes the file's bytes, opens
// the window, reads the loaded state from its widgets, and closes it to see what was saved. The
// file has to be written before Open(), because the window loads its settings while it is being
// created. All tests share the one path, so init() clears it before each of them. Saves are
// checked byte for byte, and failing ones also by the error boxes they raise.
QString configDir() {
    return defaultSettingsDirectory();
}
QString iniPath() {
    return configDir() + QStringLiteral("/Velorin.ini");
}

// Writes raw bytes without QIODevice::Text, so carriage returns, a byte order mark and invalid
// UTF-8 reach the file as given. A failed check returns only from this helper.
void writeIni(const QByteArray& text) {
    QVERIFY(QDir().mkpath(configDir()));
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// The marker for a file that cannot be opened keeps a missing file apart from an empty one.
QByteArray readIni() {
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// A point is 1/72 inch: at 96 dots per inch 14 pt is 18.67, rounded to 19 pixels. The tests take
// the screen's own value, so they hold at other resolutions.
int pixelsFor(int points) {
    return qRound(points * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0);
}

// The pixel size of the "pixels" column that stands for the application default
// font's size (what size 0 gives).
constexpr int kDefaultSize = 0;

// A QFont holds its size in pixels or in points and gives -1 for the other. Comparing both checks
// the unit as well as the value.
bool hasDefaultSize(const QFont& font) {
    const QFont standard = QApplication::font();
    return font.pixelSize() == standard.pixelSize() && font.pointSizeF() == standard.pointSizeF();
}

} // namespace

class TestSettingsLoad : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> Open() {
        auto window = std::make_unique<MainWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Velorin")); }
    void init() {
        // A failed-save case may leave a folder at this path. remove() deals with a file and
        // rmdir() with an empty folder; the one that does not fit fails without effect.
        QFile::remove(iniPath());
        QDir(configDir()).rmdir(QStringLiteral("Velorin.ini"));
    }

    void noFileGivesTheDefaultsAndWritesNothing();
    void load_data();
    void load();
    void sizesNoScreenCanShowAreBroughtWithinIt_data();
    void sizesNoScreenCanShowAreBroughtWithinIt();
    void closeSavesLogoAndOuterSizeForTheNextStart();
    void closeKeepsEveryHandEditedLine();
    void saveOfAHiddenWindowRecordsTheLogoAsShown();
    void closeSavesInOneReplacementOfTheFile();
    void failedSaveShowsItsErrorOnceAndTheWindowStillCloses_data();
    void failedSaveShowsItsErrorOnceAndTheWindowStillCloses();
};

void TestSettingsLoad::noFileGivesTheDefaultsAndWritesNothing() {
    auto window = Open();
    QVERIFY(window);
    MonthGrid* grid = window->grid();
    // The face when the file or the key is missing. An empty "Fuente=" line is another case and
    // keeps "Stylus", as a row of load_data() shows.
    QCOMPARE(grid->font().family(), QStringLiteral("Error"));
    QVERIFY(hasDefaultSize(grid->font()));
    QVERIFY(!grid->font().bold());
    QVERIFY(!grid->font().italic());
    QCOMPARE(grid->fontColor(), 0);
    QCOMPARE(grid->color(), 16579836);
    QVERIFY(window->logo()->isVisible());
    QVERIFY(window->logoFrame()->isVisible());
    QCOMPARE(window->hideLogoAction()->text(), QStringLiteral("Hide Logo"));
    QCOMPARE(window->sizeKeeper().outerSize(), QSize(482, 399));
    QVERIFY(!QFileInfo::exists(iniPath()));
    QCOMPARE(window->settings().filePath(), QFile::encodeName(iniPath()));
}

// Rows name only the keys they test, and the other columns then hold the defaults. kDefaultSize in
// "pixels" means the application font's size, not a size of zero. "outer" is width by height,
// although the file often gives the height first.
void TestSettingsLoad::load_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("fontColor");
    QTest::addColumn<int>("gridColor");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QSize>("outer");

    const QString error = QStringLiteral("Error");
    QTest::newRow("every key")
        << QByteArray("[Fuentes]\nFuente=Arrus BT\nTamanio=14\nColor=255\nNegrita=1\n"
                      "Italica=1\n[Color]\ncolor=65280\n[Opciones]\nLogotipo=0\n"
                      "AltoVentana=450\nAnchoVentana=600\n")
        << QStringLiteral("Arrus BT") << pixelsFor(14) << true << true << 255 << 65280 << false
        << QSize(600, 450);
    // Any non-zero number is not spelled out elsewhere, but this row fixes that 2 counts as bold
    // while 0 leaves italic off.
    QTest::newRow("bold only") << QByteArray("[Fuentes]\nNegrita=2\nItalica=0\n") << error << kDefaultSize
                               << true << false << 0 << 16579836 << true << QSize(482, 399);
    // The name has 40 letters; the 26 capitals and "abcde" make the 31 that are kept.
    QTest::newRow("face cut to 31")
        << QByteArray("[Fuentes]\nFuente=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn\n")
        << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde") << kDefaultSize << false << false << 0 << 16579836
        << true << QSize(482, 399);
    QTest::newRow("empty face keeps the design face")
        << QByteArray("[Fuentes]\nFuente=\n") << QStringLiteral("Stylus") << kDefaultSize << false << false << 0
        << 16579836 << true << QSize(482, 399);
    // Five spellings of 14: hexadecimal after 0x, 0X or $, a plus sign, and a quoted value with a
    // leading blank.
    for (const char* size : {"0x0E", "0X0e", "$E", "+14", "\" 14\""})
        QTest::newRow(qPrintable(QStringLiteral("size %1").arg(QLatin1String(size))))
            << QByteArray("[Fuentes]\nTamanio=") + size + "\n"
            << error << pixelsFor(14) << false << false << 0 << 16579836 << true << QSize(482, 399);
    QTest::newRow("negative size counts as its magnitude")
        << QByteArray("[Fuentes]\nTamanio=-14\n") << error << pixelsFor(14) << false << false << 0
        << 16579836 << true << QSize(482, 399);
    // None of these is a whole number that fits. A sign before or after 0x spoils it, as does
    // trailing text, and 2147483648 is one above the largest int. The default colour is used, not
    // a partly read number.
    for (const char* junk : {"0x", "-0x10", "0x-10", "12 px", "2147483648"})
        QTest::newRow(qPrintable(QStringLiteral("grid colour %1 reads as the default").arg(QLatin1String(junk))))
            << QByteArray("[Color]\nColor=") + junk + "\n" << error << kDefaultSize << false << false << 0
            << 16579836 << true << QSize(482, 399);
    QTest::newRow("grid colour in capitals") << QByteArray("[COLOR]\nCOLOR=255\n") << error << kDefaultSize
                                             << false << false << 0 << 255 << true << QSize(482, 399);
    // Hexadecimal may use all 32 bits and wraps into the signed range: 0xFFFFFFFF is -1, and
    // 0x80000005 is 2147483653 - 4294967296 = -2147483643. A decimal number of that size is
    // refused, as the junk rows show.
    QTest::newRow("system colours") << QByteArray("[Fuentes]\nColor=0xFFFFFFFF\n[Color]\nColor=0x80000005\n")
                                    << error << kDefaultSize << false << false << -1 << -2147483643 << true
                                    << QSize(482, 399);
    // Neither another number, a word nor an empty value hides the logo; the rows that hide it use
    // 0.
    for (const char* flag : {"2", "-1", "yes", ""})
        QTest::newRow(qPrintable(QStringLiteral("logo %1 is shown").arg(QLatin1String(flag))))
            << QByteArray("[Opciones]\nLogotipo=") + flag + "\n" << error << kDefaultSize << false << false << 0
            << 16579836 << true << QSize(482, 399);
    // Here the byte order mark, the blanks around names and values, the tab and the single quotes
    // must all be skipped. The commented-out height of 1 must not count, so the height is 300 and
    // the width stays at the default 482.
    QTest::newRow("hand-edited: CRLF, mark, blanks, comments, quotes")
        << QByteArray("\xEF\xBB\xBF; mine\r\n [ opciones ]\r\n  logotipo = '0' \r\n;AltoVentana=1\r\n"
                      "altoventana=\t300\r\n")
        << error << kDefaultSize << false << false << 0 << 16579836 << false << QSize(482, 300);
}

void TestSettingsLoad::load() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, face);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, fontColor);
    QFETCH(int, gridColor);
    QFETCH(bool, logo);
    QFETCH(QSize, outer);
    writeIni(ini);
    // Taken before the window opens, so the last check also catches a rewrite with identical
    // bytes.
    const QDateTime written = QFileInfo(iniPath()).lastModified();
    auto window = Open();
    QVERIFY(window);
    const QFont font = window->grid()->font();
    QCOMPARE(font.family(), face);
    if (pixels == kDefaultSize)
        QVERIFY(hasDefaultSize(font));
    else
        QCOMPARE(font.pixelSize(), pixels);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QVERIFY(!font.underline());
    QCOMPARE(window->grid()->fontColor(), fontColor);
    QCOMPARE(window->grid()->color(), gridColor);
    QCOMPARE(window->logo()->isVisible(), logo);
    QCOMPARE(window->logoFrame()->isVisible(), logo);
    // The action names what it would do next, so its text is the opposite of the logo's present
    // state.
    QCOMPARE(window->hideLogoAction()->text(),
             logo ? QStringLiteral("Hide Logo") : QStringLiteral("Mostrar logotipo"));
    QCOMPARE(window->sizeKeeper().outerSize(), outer);
    // Start-up writes nothing.
    QCOMPARE(readIni(), ini);
    QCOMPARE(QFileInfo(iniPath()).lastModified(), written);
}

// $7FFFFFFF is the largest int, 2147483647, so adding anything to it in an int would overflow.
void TestSettingsLoad::sizesNoScreenCanShowAreBroughtWithinIt_data() {
    QTest::addColumn<QByteArray>("height");
    QTest::addColumn<QByteArray>("width");
    QTest::newRow("zero") << QByteArray("0") << QByteArray("0");
    QTest::newRow("negative") << QByteArray("-5") << QByteArray("-2147483647");
    QTest::newRow("huge") << QByteArray("100000") << QByteArray("$7FFFFFFF");
}

void TestSettingsLoad::sizesNoScreenCanShowAreBroughtWithinIt() {
    QFETCH(QByteArray, height);
    QFETCH(QByteArray, width);
    writeIni("[Fuentes]\nTamanio=100000\n[Opciones]\nAltoVentana=" + height +
             "\nAnchoVentana=" + width + "\n");
    auto window = Open();
    QVERIFY(window);
    // The available geometry leaves out panels and docks, so the limit is tighter than the full
    // screen.
    const QSize available = window->screen()->availableGeometry().size();
    const QSize outer = window->sizeKeeper().outerSize();
    QVERIFY2(outer.width() >= 1 && outer.height() >= 1, qPrintable(QStringLiteral("%1x%2").arg(outer.width()).arg(outer.height())));
    QVERIFY(outer.width() <= available.width() && outer.height() <= available.height());
    // QFont gives -1 when its size is not set in pixels, so this also shows that the oversized
    // 100000 was turned into a usable pixel size.
    QVERIFY(window->grid()->font().pixelSize() > 0);
}

void TestSettingsLoad::closeSavesLogoAndOuterSizeForTheNextStart() {
    writeIni("[Opciones]\nAltoVentana=420\nAnchoVentana=520\n");
    QSize outer;
    {
        // The block destroys the first window before the second one loads the file.
        auto window = Open();
        QVERIFY(window);
        window->hideLogoAction()->trigger(); // hide the logo
        QVERIFY(!window->logo()->isVisible());
        // The real outer size is read before closing and compared with the file, because a window
        // manager need not grant exactly 520 by 420.
        outer = window->sizeKeeper().outerSize();
        QVERIFY(window->close());
    }
    // Keys already there are changed in place; the missing Logotipo is added at the end of its
    // section.
    QCOMPARE(readIni(),
             QByteArray("[Opciones]\nAltoVentana=" + QByteArray::number(outer.height()) +
                        "\nAnchoVentana=" + QByteArray::number(outer.width()) + "\nLogotipo=0\n"));

    auto again = Open();
    QVERIFY(again);
    QVERIFY(!again->logo()->isVisible());
    QVERIFY(!again->logoFrame()->isVisible());
    QCOMPARE(again->hideLogoAction()->text(), QStringLiteral("Mostrar logotipo"));
    QCOMPARE(again->sizeKeeper().outerSize(), outer);
    again->hideLogoAction()->trigger(); // show it again
    QVERIFY(again->close());
    QVERIFY(readIni().contains("\nLogotipo=1\n"));
}

void TestSettingsLoad::closeKeepsEveryHandEditedLine() {
    // Mixes what a rewrite could easily lose: a byte order mark, CRLF endings, blanks around "=",
    // a blank line, comments, an unknown section, and a byte that is not valid UTF-8.
    const QByteArray before = "\xEF\xBB\xBF; Velorin, by hand\r\n[Fuentes]\r\nFuente = \"Parade\" \r\n\r\n"
                              "[Opciones]\r\n  Logotipo = 1\r\n; width next\r\nAnchoVentana=482\r\n"
                              "AltoVentana=399\r\n[Other]\r\nx=\xFF\r\n";
    writeIni(before);
    auto window = Open();
    QVERIFY(window);
    const QSize outer = window->sizeKeeper().outerSize();
    QVERIFY(window->close());
    // Only the two numbers may differ. Logotipo already holds the value to be saved, so its line
    // keeps its blanks.
    QByteArray expected = before;
    expected.replace("AnchoVentana=482", "AnchoVentana=" + QByteArray::number(outer.width()));
    expected.replace("AltoVentana=399", "AltoVentana=" + QByteArray::number(outer.height()));
    QCOMPARE(readIni(), expected);
    // Hidden files are listed too, so a lock or temporary file left behind would show up.
    QCOMPARE(QDir(configDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Velorin.ini")});
}

void TestSettingsLoad::saveOfAHiddenWindowRecordsTheLogoAsShown() {
    MainWindow window; // never shown: nothing of it is visible, yet the logo is not hidden
    // isVisible() is false for the children of a window never shown, so a save that relied on it
    // would record a hidden logo. The fallbacks false and 0 differ from the expected values, which
    // must therefore come from the file.
    window.saveSettings();
    QCOMPARE(window.settings().read().readFlag(QStringLiteral("Opciones"),
                                               QStringLiteral("Logotipo"), false),
             true);
    QCOMPARE(window.settings().read().readNumber(QStringLiteral("Opciones"),
                                                 QStringLiteral("AnchoVentana"), 0),
             window.sizeKeeper().outerSize().width());
    QCOMPARE(window.settings().read().readNumber(QStringLiteral("Opciones"),
                                                 QStringLiteral("AltoVentana"), 0),
             window.sizeKeeper().outerSize().height());
}

// The three keys of the close request go in together: one lock, one reading of
// the file, one rename.
void TestSettingsLoad::closeSavesInOneReplacementOfTheFile() {
    writeIni("[Opciones]\nAltoVentana=420\n");
    auto window = Open();
    QVERIFY(window);
    // Shared with the store, so the test can still read the recorded calls after the window has
    // saved.
    const auto files = std::make_shared<testing::WatchedFiles>(configDir());
    // Replaced after the window has loaded, so the log holds the calls of the save and not those
    // of the start.
    window->settings() =
        SettingsStore(QStringLiteral("Velorin.ini"), QFile::encodeName(configDir()), files);
    const QSize outer = window->sizeKeeper().outerSize();
    QVERIFY(window->close());
    // The existing height line stays first; the two missing keys follow in the order they are
    // saved, logo before width.
    QCOMPARE(readIni(),
             QByteArray("[Opciones]\nAltoVentana=" + QByteArray::number(outer.height()) +
                        "\nLogotipo=1\nAnchoVentana=" + QByteArray::number(outer.width()) + "\n"));
    QCOMPARE(files->calls.count(QStringLiteral("link Velorin.ini.lock.new Velorin.ini.lock")), 1);
    QCOMPARE(files->calls.count(QStringLiteral("open Velorin.ini")), 1);
    // The filter returns whole entries, so this fixes both the number of renames and their names:
    // the new text goes to a temporary file that then takes the settings file's place.
    QCOMPARE(files->calls.filter(QStringLiteral("rename ")),
             QStringList{QStringLiteral("rename Velorin.ini.tmp Velorin.ini")});
}

void TestSettingsLoad::failedSaveShowsItsErrorOnceAndTheWindowStillCloses_data() {
    QTest::addColumn<bool>("readOnlyFile"); // else a folder in the file's place
    QTest::addColumn<int>("logOut");        // the session's log-out query saves first: 0 none,
                                            // 1 allowing interaction, 2 allowing none
    QTest::addColumn<bool>("quit");         // then the user's Quit, else the session's close
    QTest::addColumn<int>("boxes");
    QTest::newRow("a folder in the file's place") << false << 0 << false << 1;
    // Read-only for everyone: root too, who passes every access check.
    QTest::newRow("a read-only file") << true << 0 << false << 1;
    QTest::newRow("a read-only file, Quit") << true << 0 << true << 1;
    // The log-out's save, then the close that ends the session: one box in all.
    QTest::newRow("a read-only file at log-out") << true << 1 << false << 1;
    // The log-out was cancelled; later the user quits: that save's failure shows too.
    QTest::newRow("a cancelled log-out, then Quit") << true << 1 << true << 2;
    // No box while the session manager allows none: the failure goes to standard error.
    QTest::newRow("a log-out allowing no interaction") << true << 2 << false << 0;
    // No box for the log-out's save, then one for Quit: the silent failure does not use up the
    // later message.
    QTest::newRow("a log-out allowing no interaction, cancelled, then Quit") << true << 2 << true << 1;
}

void TestSettingsLoad::failedSaveShowsItsErrorOnceAndTheWindowStillCloses() {
    QFETCH(bool, readOnlyFile);
    QFETCH(int, logOut);
    QFETCH(bool, quit);
    QFETCH(int, boxes);
    const QByteArray before = "[Opciones]\nLogotipo=0\n";
    // Keeps the file's inode number, to tell later whether the file was replaced.
    struct stat was {};
    if (readOnlyFile) {
        writeIni(before);
        QVERIFY(QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                                     QFileDevice::ReadGroup |
                                                     QFileDevice::ReadOther));
        QCOMPARE(::stat(QFile::encodeName(iniPath()).constData(), &was), 0);
    } else {
        // Creates a folder named Velorin.ini, which cannot be opened for writing or replaced by a
        // file.
        QVERIFY(QDir().mkpath(iniPath()));
    }
    auto window = Open();
    QVERIFY(window);
    // The file says 0 and the logo is now shown, so there is a new value to write and the save has
    // to meet the obstacle.
    window->hideLogoAction()->trigger(); // show the logo: the save would change the file
    testing::ErrorBoxes errorBoxes;
    int asked = 0;
    if (logOut != 0) {
        // The callback answers whether a box may be shown: yes for 1, no for 2. The counter shows
        // how often it was asked.
        window->saveForLogOut([&] {
            ++asked;
            return logOut == 1;
        });
        QCOMPARE(asked, 1); // asked once, when the save failed
        QTRY_COMPARE(errorBoxes.texts.size(), logOut == 1 ? 1 : 0);
    }
    if (quit)
        window->quitAction()->trigger();
    else
        window->close();
    // The total over both saves: a cancelled log-out followed by Quit gives 1 + 1 = 2, a log-out
    // followed by the session's close stays at 1.
    QTRY_COMPARE(errorBoxes.texts.size(), boxes);
    // QStringList(n, text) holds n copies, so with 0 boxes the expected list is empty.
    QCOMPARE(errorBoxes.titles, QStringList(boxes, QStringLiteral("Velorin")));
    // Resolved while the file or folder still exists, since canonicalFilePath() is empty for a
    // missing path.
    const QString path = QFileInfo(iniPath()).canonicalFilePath();
    QCOMPARE(errorBoxes.texts, QStringList(boxes, (readOnlyFile ? QStringLiteral("Unable to write to Velorin.ini.\nPermission denied: %1.")
                                                                : QStringLiteral("Unable to write to Velorin.ini.\n%1 is a folder."))
                                                      .arg(path)));
    QVERIFY(!window->isVisible());
    // QTRY_COMPARE stops at the first match, so a surplus box that came later would be missed
    // without this wait.
    QTest::qWait(50);
    QCOMPARE(errorBoxes.texts.size(), boxes);
    if (readOnlyFile) {
        QCOMPARE(readIni(), before);
        struct stat now {};
        QCOMPARE(::stat(QFile::encodeName(iniPath()).constData(), &now), 0);
        // A rename over the file needs write access only to the folder, so it could succeed
        // despite the read-only mode. The same inode shows that this did not happen.
        QCOMPARE(now.st_ino, was.st_ino);
        // The file is made writable and removed, so that the listing below can expect no files at
        // all in both cases.
        QVERIFY(QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QFile::remove(iniPath()));
    } else {
        QVERIFY(QFileInfo(iniPath()).isDir());
    }
    // QDir::Files leaves out folders, so the Velorin.ini folder does not count, while a leftover
    // lock or temporary file would.
    QCOMPARE(QDir(configDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestSettingsLoad)
#include "tst_settings_load.moc"
