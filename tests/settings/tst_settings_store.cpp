// The settings object: the integer rule, the typed reads with their defaults,
// what the writes put in the file, and that nothing is cached.
#include "settings/font_points.h"
#include "settings/settings_store.h"
#include "tests/settings/file_text.h"
#include "tests/settings/settings_writes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <limits>

#include <pwd.h>
#include <unistd.h>

using namespace velorin;
using namespace velorin::testing;

namespace {

// A result no 32-bit integer can equal, so a data row can expect failure in the same qint64 column
// that holds ordinary values, -1 and 0 included.
constexpr qint64 kFails = std::numeric_limits<qint64>::min();

} // namespace

// Qt Test runs each private slot as a test, feeds it the rows of the slot with the same name plus
// _data, and calls init before each row. The tests share one temporary folder and one file path in
// it. Most of them put text in that file, read it through a new SettingsStore and compare, or
// write through the store and compare the file's bytes.
class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void parseInteger_data();
    void parseInteger();
    void parseIntegerAgreesWithPrintfForEveryForm();
    void readNumber_data();
    void readNumber();
    void readFlag_data();
    void readFlag();
    void readText_data();
    void readText();
    void writesSpellNumbersAndFlags();
    void colourWrittenAsLowerCaseKeyReadsBack();
    void nothingIsCachedBetweenOperations();
    void creationTouchesNoFile();
    void writeErrorNamesTheFile();
    void defaultDirectory_data();
    void defaultDirectory();
    void noPlaceForSettings();
    void fontPoints_data();
    void fontPoints();

private:
    // One folder serves the whole run and is deleted with the test object, so what a test leaves
    // in it is seen by the next one unless init or the test itself clears it.
    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(QStringLiteral("Velorin.ini")); }
};

// Gives every row a start without a settings file. The result of remove is ignored because there
// is often nothing to delete. It deletes files only, so a test that makes a folder at this path
// has to take it away itself.
void TestSettingsStore::init() {
    QVERIFY(dir_.isValid());
    QFile::remove(Path());
}

void TestSettingsStore::parseInteger_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    QTest::newRow("plain") << QByteArray("14") << qint64(14);
    QTest::newRow("plus sign") << QByteArray("+14") << qint64(14);
    QTest::newRow("minus sign") << QByteArray("-14") << qint64(-14);
    QTest::newRow("minus zero") << QByteArray("-0") << qint64(0);
    QTest::newRow("leading zeros") << QByteArray("00000000000000014") << qint64(14);
    QTest::newRow("leading spaces") << QByteArray("   14") << qint64(14);
    QTest::newRow("largest") << QByteArray("2147483647") << qint64(2147483647);
    // The decimal range is symmetric: a magnitude up to 2147483647 is accepted with either sign.
    // That is why -2147483648 fails in the next row although it fits in 32 bits.
    QTest::newRow("smallest") << QByteArray("-2147483647") << qint64(-2147483647);
    QTest::newRow("minimum int fails") << QByteArray("-2147483648") << kFails;
    QTest::newRow("one past the largest") << QByteArray("2147483648") << kFails;
    QTest::newRow("far past the largest") << QByteArray("99999999999999999999999") << kFails;
    QTest::newRow("empty") << QByteArray("") << kFails;
    QTest::newRow("spaces only") << QByteArray("   ") << kFails;
    QTest::newRow("sign only") << QByteArray("-") << kFails;
    QTest::newRow("two signs") << QByteArray("+-1") << kFails;
    QTest::newRow("space after sign") << QByteArray("- 1") << kFails;
    QTest::newRow("trailing space") << QByteArray("14 ") << kFails;
    QTest::newRow("trailing letters") << QByteArray("12 px") << kFails;
    QTest::newRow("leading tab") << QByteArray("\t14") << kFails;
    QTest::newRow("decimal point") << QByteArray("1.5") << kFails;
    QTest::newRow("word") << QByteArray("yes") << kFails;
    // The octal escape ends after three digits, so the bytes are '1', NUL, '2'. The explicit
    // length 3 is needed because a length taken from the literal would stop at the NUL and leave a
    // valid "1".
    QTest::newRow("embedded NUL") << QByteArray("1\0002", 3) << kFails;

    QTest::newRow("hex") << QByteArray("$E") << qint64(14);
    QTest::newRow("hex lower case") << QByteArray("$ff") << qint64(255);
    QTest::newRow("hex after spaces") << QByteArray("  $10") << qint64(16);
    // Hex digits give a 32-bit pattern that is then taken as signed, so values from $80000000 up
    // come out negative: $80000005 is 2147483653, less 4294967296 is -2147483643.
    QTest::newRow("hex all ones is -1") << QByteArray("$FFFFFFFF") << qint64(-1);
    QTest::newRow("hex system colour") << QByteArray("$80000005") << qint64(-2147483643);
    QTest::newRow("hex high bit") << QByteArray("$80000008") << qint64(-2147483640);
    // Leading zeros do not count towards the limit of eight hex digits. Sixteen digits pass here
    // because only eight are significant, while $100000000 has nine and fails.
    QTest::newRow("hex eight digits after zeros") << QByteArray("$0000000012345678") << qint64(0x12345678);
    QTest::newRow("hex ninth significant digit fails") << QByteArray("$100000000") << kFails;
    QTest::newRow("hex only zeros") << QByteArray("$000000000000") << qint64(0);
    QTest::newRow("dollar alone") << QByteArray("$") << kFails;
    QTest::newRow("sign before dollar") << QByteArray("-$10") << kFails;
    QTest::newRow("sign after dollar") << QByteArray("$-10") << kFails;
    QTest::newRow("space after dollar") << QByteArray("$ 10") << kFails;
    QTest::newRow("hex trailing space") << QByteArray("$10 ") << kFails;
    QTest::newRow("not a hex digit") << QByteArray("$1G") << kFails;
    // parseInteger knows only the $ form. The 0x spelling is accepted one level up, by readNumber,
    // whose rows expect 14 for 0x0E.
    QTest::newRow("C prefix is not the rule's") << QByteArray("0x10") << kFails;
}

void TestSettingsStore::parseInteger() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, expected);
    // The namespace is spelled out because inside this class the plain name finds the test slot.
    // The view carries its length, so the bytes after an embedded NUL reach the parser too.
    const std::optional<std::int32_t> value =
        velorin::parseInteger(std::string_view(text.constData(), text.size()));
    QCOMPARE(value ? qint64(*value) : kFails, expected);
}

// Prints random values in four spellings and expects each to parse back to the same value, which
// covers combinations the hand-written rows do not.
void TestSettingsStore::parseIntegerAgreesWithPrintfForEveryForm() {
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t value = std::int32_t(random.generate());
        char text[32];
        std::snprintf(text, sizeof text, "$%X", std::uint32_t(value));
        QCOMPARE(velorin::parseInteger(text), std::optional<std::int32_t>(value));
        // The first form has no padding and the second is padded to eight lower-case digits: 14 is
        // tried as $E and then as $0000000e.
        std::snprintf(text, sizeof text, "$%08x", std::uint32_t(value));
        QCOMPARE(velorin::parseInteger(text), std::optional<std::int32_t>(value));
        // The minimum is a valid hex pattern, $80000000, but is refused in decimal. The skip
        // therefore has to stand after the hex checks and before the decimal ones.
        if (value == std::numeric_limits<std::int32_t>::min())
            continue;
        std::snprintf(text, sizeof text, "%d", value);
        QCOMPARE(velorin::parseInteger(text), std::optional<std::int32_t>(value));
        // Combines leading spaces, an explicit sign and zero padding. The width of 12 includes the
        // sign, so 14 becomes two spaces followed by +00000000014.
        std::snprintf(text, sizeof text, "  %+012d", value);
        QCOMPARE(velorin::parseInteger(text), std::optional<std::int32_t>(value));
    }
}

void TestSettingsStore::readNumber_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");
    // Wraps a bare value in the section and key that readNumber asks for. Rows that need a missing
    // key, another spelling or no file at all build their bytes themselves.
    const auto row = [](const char* name, const QByteArray& value, int expected) {
        QTest::newRow(name) << QByteArray("[Fuentes]\nColor=" + value + "\n") << expected;
    };
    // The default is 77 throughout.
    QTest::newRow("no file") << QByteArray() << 77;
    QTest::newRow("no key") << QByteArray("[Fuentes]\nTamanio=3\n") << 77;
    row("empty value", "", 77);
    row("plain", "14", 14);
    row("0x0E", "0x0E", 14);
    row("0X0e", "0X0e", 14);
    row("$E", "$E", 14);
    row("+14", "+14", 14);
    row("0x alone", "0x", 77);
    // The 0x prefix must come first and be followed directly by digits. A sign on either side of
    // it makes the value unreadable, and so does an extra zero before it, as in 00x10 below.
    row("-0x10", "-0x10", 77);
    row("0x-10", "0x-10", 77);
    row("12 px", "12 px", 77);
    row("2147483648", "2147483648", 77);
    row("0xFFFFFFFF", "0xFFFFFFFF", -1);
    row("0x80000005", "0x80000005", -2147483643);
    row("0x with nine digits", "0x100000000", 77);
    row("0x0 is not x", "0x0", 0);
    row("00x10 is no prefix", "00x10", 77);
    // The integer rule refuses a leading tab and trailing blanks, so 42 can only come back if the
    // blanks around the value are removed before it is parsed.
    row("blanks trimmed by the file", " \t 42 \t", 42);
    row("quoted", "\"42\"", 42);
    // Quotes are dropped but the blanks inside them stay, and the integer rule then decides: a
    // leading space is allowed and gives 42, a trailing one is refused and gives the default 77.
    row("quoted with inner space", "\" 42\"", 42);
    row("quoted with trailing space", "\"42 \"", 77);
    // The two bytes are the UTF-8 form of an Arabic-Indic three. Only ASCII digits count, so a
    // Unicode-aware digit test in the parser would break this row.
    row("non-ASCII digit", "\xD9\xA3", 77);
    row("minimum int", "-2147483648", 77);
    QTest::newRow("case of section and key") << QByteArray("[FUENTES]\ncOLOR=5\n") << 5;
}

void TestSettingsStore::readNumber() {
    QFETCH(QByteArray, file);
    QFETCH(int, expected);
    // An empty array stands for no file at all, not for an empty file; init has already removed
    // the one from the row before.
    if (!file.isEmpty())
        writeFile(Path(), file);
    const SettingsStore store = storeIn(dir_.path());
    QCOMPARE(store.read().readNumber(QStringLiteral("Fuentes"), QStringLiteral("Color"), 77),
             expected);
}

// A flag is read as a number: zero is false, other numbers are true, and what is not a number
// gives the fallback. The numeric rows use a fallback opposite to the expected result, so
// returning the fallback by mistake cannot pass.
void TestSettingsStore::readFlag_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    QTest::newRow("2") << QByteArray("2") << false << true;
    QTest::newRow("-1") << QByteArray("-1") << false << true;
    QTest::newRow("0x0") << QByteArray("0x0") << true << false;
    QTest::newRow("$10") << QByteArray("$10") << false << true;
    QTest::newRow("yes reads as the default true") << QByteArray("yes") << true << true;
    QTest::newRow("yes reads as the default false") << QByteArray("yes") << false << false;
    // The word is not understood as a flag. It gives false here only because the fallback is
    // false.
    QTest::newRow("true is no number") << QByteArray("true") << false << false;
    QTest::newRow("empty reads as the default") << QByteArray("") << true << true;
    QTest::newRow("missing reads as the default") << QByteArray("<missing>") << true << true;
}

void TestSettingsStore::readFlag() {
    QFETCH(QByteArray, value);
    QFETCH(bool, fallback);
    QFETCH(bool, expected);
    // The marker <missing> is never written. It selects a file that has the section but not the
    // key, which differs from a key with an empty value.
    writeFile(Path(), value == "<missing>" ? QByteArray("[Opciones]\n")
                                           : QByteArray("[Opciones]\nLogotipo=" + value + "\n"));
    const SettingsStore store = storeIn(dir_.path());
    QCOMPARE(
        store.read().readFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), fallback),
        expected);
}

void TestSettingsStore::readText_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no file") << QByteArray() << QStringLiteral("Error");
    QTest::newRow("no section") << QByteArray("[Color]\nFuente=x\n") << QStringLiteral("Error");
    // An empty text is a value in its own right, unlike an empty number or flag, which gives the
    // default.
    QTest::newRow("empty value, not the default") << QByteArray("[Fuentes]\nFuente=\n") << QString();
    QTest::newRow("UTF-8") << QByteArray("[Fuentes]\nFuente=Bodoni \xC3\x91\n") << QStringLiteral("Bodoni Ñ");
    // The byte 0xFF never occurs in valid UTF-8. It becomes one replacement character and the text
    // before it survives, so a damaged file still reads.
    QTest::newRow("invalid bytes are replaced")
        << QByteArray("[Fuentes]\nFuente=a\xFF\n") << QStringLiteral("a\uFFFD");
    const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    QTest::newRow("40 characters come back whole")
        << QByteArray("[Fuentes]\nFuente=" + forty.toUtf8() + "\n") << forty;
    // Long values are cut and not rejected: of 1500 characters the first 1023 are returned.
    QTest::newRow("cut to 1023") << QByteArray("[Fuentes]\nFuente=" + QByteArray(1500, 'w') + "\n")
                                 << QString(1023, QLatin1Char('w'));
}

void TestSettingsStore::readText() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    if (!file.isEmpty())
        writeFile(Path(), file);
    const SettingsStore store = storeIn(dir_.path());
    QCOMPARE(store.read().readText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"),
                                   QStringLiteral("Error")),
             expected);
}

void TestSettingsStore::writesSpellNumbersAndFlags() {
    SettingsStore store = storeIn(dir_.path());
    writeFlag(store, QStringLiteral("Opciones"), QStringLiteral("Logotipo"), false);
    writeNumber(store, QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), 482);
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // spelled as one negated int literal.
    writeNumber(store, QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), -2147483647 - 1);
    writeFlag(store, QStringLiteral("Fuentes"), QStringLiteral("Negrita"), true);
    writeText(store, QStringLiteral("Fuentes"), QStringLiteral("Fuente"),
              QStringLiteral("Arrus BT"));
    // Compares whole bytes, so it fixes the layout as well as the values: sections and keys stand
    // in the order they were first written, a blank line separates sections, and flags are 0 or 1.
    QCOMPARE(readAll(Path()),
             QByteArray("[Opciones]\nLogotipo=0\nAnchoVentana=482\nAltoVentana=-2147483648\n"
                        "\n[Fuentes]\nNegrita=1\nFuente=Arrus BT\n"));

    // The one number the integer rule refuses is written all the same and reads
    // as the default.
    QCOMPARE(
        store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399),
        399);

    QRandomGenerator random(99);
    for (int i = 0; i < 300; ++i) {
        std::int32_t value = std::int32_t(random.generate());
        // The minimum would be written but read back as the default 0, as shown above, so it
        // cannot take part in the round trip.
        if (value == std::numeric_limits<std::int32_t>::min())
            continue;
        writeNumber(store, QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), value);
        QCOMPARE(
            store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), 0),
            value);
        writeFlag(store, QStringLiteral("Fuentes"), QStringLiteral("Italica"), value & 1);
        // The default is the opposite of the flag just written, so the check passes only if the
        // stored value was really read.
        QCOMPARE(store.read().readFlag(QStringLiteral("Fuentes"), QStringLiteral("Italica"),
                                       !(value & 1)),
                 bool(value & 1));
    }
}

// Section and key names match without regard to case, and a write to an existing entry keeps the
// spelling already in the file. The second write therefore changes 255 to 65280 under [Color] and
// color, and adds no second section or key.
void TestSettingsStore::colourWrittenAsLowerCaseKeyReadsBack() {
    SettingsStore store = storeIn(dir_.path());
    writeNumber(store, QStringLiteral("Color"), QStringLiteral("color"), 255);
    QCOMPARE(store.read().readNumber(QStringLiteral("Color"), QStringLiteral("Color"), 16579836),
             255);
    writeNumber(store, QStringLiteral("COLOR"), QStringLiteral("COLOR"), 65280);
    QCOMPARE(readAll(Path()), QByteArray("[Color]\ncolor=65280\n"));
}

// One store object is used throughout while the file is changed behind it. Each read and each
// write must start from what is on disk at that moment.
void TestSettingsStore::nothingIsCachedBetweenOperations() {
    SettingsStore store = storeIn(dir_.path());
    QCOMPARE(
        store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399),
        399);
    writeFile(Path(), "[Opciones]\nAltoVentana=500\n");
    QCOMPARE(
        store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399),
        500);
    // A hand edit between two writes is kept by the second.
    writeNumber(store, QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), 600);
    // Adds a comment and a section by hand after the store's own write. If the next write worked
    // from remembered contents, both would be lost.
    writeFile(Path(), readAll(Path()) + "; hand note\n[Fuentes]\nFuente=Parade\n");
    writeNumber(store, QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 450);
    // The changed key keeps its place as the first line of its section, and the comment and the
    // hand-made section come through byte for byte.
    QCOMPARE(readAll(Path()), QByteArray("[Opciones]\nAltoVentana=450\nAnchoVentana=600\n; hand "
                                         "note\n[Fuentes]\nFuente=Parade\n"));
    QFile::remove(Path());
    QCOMPARE(store.read().readText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"),
                                   QStringLiteral("Error")),
             QStringLiteral("Error"));
}

// Neither making a store nor reading from it may create anything. The folder itself is checked at
// the end, since a file in it could not exist without it.
void TestSettingsStore::creationTouchesNoFile() {
    const QString folder = dir_.filePath(QStringLiteral("not-yet"));
    const SettingsStore store = storeIn(folder);
    QCOMPARE(pathOf(store), folder + QStringLiteral("/Velorin.ini"));
    QCOMPARE(store.read().readFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true),
             true);
    QVERIFY(!QFileInfo::exists(folder));
}

void TestSettingsStore::writeErrorNamesTheFile() {
    // A folder in the file's place: the write cannot succeed, even as root.
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("Velorin.ini")));
    SettingsStore store = storeIn(dir_.path());
    try {
        writeFlag(store, QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true);
        QFAIL("no error");
    } catch (const WriteError& error) {
        // The message names the resolved path, so the expected text uses canonicalPath; the
        // temporary folder may be reached through a symbolic link.
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Unable to write to Velorin.ini.\n%1/Velorin.ini is a folder").arg(QDir(dir_.path()).canonicalPath()));
    }
    // Has to go before the next part, which checks that nothing exists at this path, and before
    // the next test, because init cannot remove a folder.
    QVERIFY(QDir(dir_.path()).rmdir(QStringLiteral("Velorin.ini")));
    // A value that could not read back is refused the same way, and nothing is written.
    QVERIFY_THROWS_EXCEPTION(WriteError,
                             writeText(store, QStringLiteral("Fuentes"), QStringLiteral("Fuente"),
                                       QStringLiteral("two\nlines")));
    // A line break would end the value early in a line-based file. The text is refused before the
    // file is created, not after part of it is written.
    QVERIFY(!QFileInfo::exists(Path()));
}

// The rows follow the order of choice: an absolute XDG_CONFIG_HOME is used as it is, otherwise an
// absolute HOME with .config added, otherwise the home from the user database. Unset, empty and
// relative values are all passed over.
void TestSettingsStore::defaultDirectory_data() {
    QTest::addColumn<QByteArray>("config"); // XDG_CONFIG_HOME; "-" unset
    QTest::addColumn<QByteArray>("home");   // HOME; "-" unset
    QTest::addColumn<QString>("expected");  // "account": the user database's home
    QTest::newRow("XDG_CONFIG_HOME") << QByteArray("/somewhere/config/") << QByteArray("/home/u")
                                     << "/somewhere/config";
    // ".." is the kernel's to resolve, after the link before it if there is one.
    QTest::newRow("XDG_CONFIG_HOME with //, . and ..")
        << QByteArray("//somewhere/./links//../config/.") << QByteArray("/home/u") << "/somewhere/links/../config";
    QTest::newRow("relative XDG_CONFIG_HOME ignored")
        << QByteArray("relative/config") << QByteArray("/home/u") << "/home/u/.config";
    QTest::newRow("HOME") << QByteArray("-") << QByteArray("/home/u/") << "/home/u/.config";
    QTest::newRow("empty HOME") << QByteArray("-") << QByteArray("") << "account";
    QTest::newRow("unset HOME") << QByteArray("-") << QByteArray("-") << "account";
    // Both variables are set and neither is usable: the first is empty and the second is relative,
    // so the lookup goes on to the user database.
    QTest::newRow("relative HOME") << QByteArray("") << QByteArray("rel/home") << "account";
}

void TestSettingsStore::defaultDirectory() {
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // Unsetting is kept apart from setting to empty, because the rows test both cases.
    const auto set = [](const char* name, const QByteArray& value) {
        if (value == "-")
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("XDG_CONFIG_HOME", config);
    set("HOME", home);
    const QString directory = QFile::decodeName(defaultSettingsDirectory());
    // The saved values go back before the first check, since a failing QVERIFY or QCOMPARE returns
    // at once and would leave this row's values to the tests that follow.
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("HOME", savedHome);
    if (expected == QLatin1String("account")) {
        const passwd* account = ::getpwuid(::getuid());
        QVERIFY(account != nullptr && account->pw_dir[0] == '/');
        // Takes the home from the user database, which does not depend on HOME. Cleaning the path
        // matters when the entry ends in a slash: a home of / would otherwise give //.config
        // instead of /.config.
        expected = QDir::cleanPath(QFile::decodeName(account->pw_dir) + QStringLiteral("/.config"));
    }
    QCOMPARE(directory, expected);
}

// With no home to keep them in, settings read as missing and every write fails:
// nothing is written to the folder the program happens to run in.
void TestSettingsStore::noPlaceForSettings() {
    SettingsStore store = storeIn(QString());
    QCOMPARE(pathOf(store), QString());
    QCOMPARE(
        store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399),
        399);
    const QString before = QDir::currentPath();
    // A fresh empty folder becomes the current one, so a file written by relative path would land
    // there and be seen. The old folder is restored before this one is deleted.
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY_THROWS_EXCEPTION(WriteError, writeNumber(store, QStringLiteral("Opciones"),
                                                     QStringLiteral("AltoVentana"), 420));
    QVERIFY(QDir::setCurrent(before));
    // Hidden entries are included so that a temporary or dot file left by the failed write counts
    // too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// The expected numbers follow points * dpi / 72, rounded to the nearest integer. For 14 at 96 that
// is 18.67, so 19 pixels, and back 19 * 72 / 96 is 14.25, so 14 points.
void TestSettingsStore::fontPoints_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("pointsBack");
    QTest::newRow("14 at 96") << 14 << 96.0 << 19 << 14;
    QTest::newRow("8 at 96") << 8 << 96.0 << 11 << 8;
    QTest::newRow("28 at 96") << 28 << 96.0 << 37 << 28;
    QTest::newRow("12 at 120") << 12 << 120.0 << 20 << 12;
    QTest::newRow("halves round away from zero") << 3 << 84.0 << 4 << 3;      // 3.5
    QTest::newRow("negative halves too") << -3 << 84.0 << -4 << -3;         // -3.5
    QTest::newRow("zero stays zero") << 0 << 96.0 << 0 << 0;
    QTest::newRow("no dpi counts as 96") << 14 << 0.0 << 19 << 14;
    // The true result, about 2863311529, does not fit an int and is held at the largest one. The
    // way back starts from that held value, so it gives three quarters of 2147483647 and not the
    // original points.
    QTest::newRow("largest points saturate") << 2147483647 << 96.0 << 2147483647 << 1610612735;
    QTest::newRow("smallest points saturate") << -2147483647 << 96.0 << int(std::numeric_limits<int>::min())
                                              << -1610612736;
}

void TestSettingsStore::fontPoints() {
    QFETCH(int, points);
    QFETCH(double, dpi);
    QFETCH(int, pixels);
    QFETCH(int, pointsBack);
    QCOMPARE(pixelHeightFromPoints(points, dpi), pixels);
    // Converts the row's pixel height, which the check above has just shown to be the forward
    // result, so together the two lines test the round trip.
    QCOMPARE(pointsFromPixelHeight(pixels, dpi), pointsBack);
}

// Supplies a main without a GUI application, so the tests run without a display. The moc include
// has to follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
