// The profile layer: how a hand-edited file reads, what a write changes and what
// it leaves alone, and the files it leaves behind.
#include "settings/profile_file.h"
#include "settings/profile_text.h"
#include "tests/settings/file_text.h"
#include "tests/settings/settings_writes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <map>

#include <sys/stat.h>

using namespace velorin;
using namespace velorin::testing;

namespace {

// Stands for "no such entry" in the expected columns, so that a missing key and a key with an
// empty value stay two different results.
constexpr char kMissing[] = "<missing>";

// Turns the optional result into plain bytes that QCOMPARE can print: `k=` gives an empty array,
// an absent `k` gives kMissing. toByteArray() copies, so the result does not depend on `text`
// staying alive, which the random test needs because it replaces its text in each round.
QByteArray foundValue(QByteArrayView text, QByteArrayView section, QByteArrayView key) {
    const auto value = profile::findValue(text, section, key);
    return value ? value->toByteArray() : QByteArray(kMissing);
}

// The lines of a text, each with its ending.
QList<QByteArray> linesOf(const QByteArray& text) {
    // Splits after each LF, so a CR before it stays with its line. "a\nb" gives "a\n" and "b": the
    // first LF is at 1, so the next line starts at 2, and with no further LF the last line runs to
    // the end. An empty text gives no lines, and a final LF adds no empty line after it.
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype lf = text.indexOf('\n', start);
        const qsizetype next = lf < 0 ? text.size() : lf + 1;
        lines.append(text.sliced(start, next - start));
        start = next;
    }
    return lines;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data, and runs the test once for
// each row that one adds. The class has no fields, so nothing carries over from one test to the
// next; the tests that touch the disk each work in a temporary folder of their own.
class TestProfile : public QObject {
    Q_OBJECT
private slots:
    void findValue_data();
    void findValue();
    void setValue_data();
    void setValue();
    void setValueRefusesWhatWouldNotReadBack_data();
    void setValueRefusesWhatWouldNotReadBack();
    void randomWritesReadBackAndKeepHandEditedLines_data();
    void randomWritesReadBackAndKeepHandEditedLines();
    void fileRoundTripCreatesFolderAndLeavesNoStrayFiles();
    void longValuesReadCutTo1023Characters_data();
    void longValuesReadCutTo1023Characters();
    void notAFileReadsAsNothingAndIsNotReplaced_data();
    void notAFileReadsAsNothingAndIsNotReplaced();
    void writeKeepsPermissionsAndSymbolicLinks();
    void unchangedValueLeavesFileUntouched();
};

// Each row gives a whole file's text, the names asked for and the raw bytes that must come back,
// with kMissing where nothing may be found.
void TestProfile::findValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray s = "Fuentes", k = "Fuente";
    QTest::newRow("empty text") << QByteArray() << s << k << QByteArray(kMissing);
    QTest::newRow("plain") << QByteArray("[Fuentes]\nFuente=Arial\n") << s << k << QByteArray("Arial");
    QTest::newRow("no final line break") << QByteArray("[Fuentes]\nFuente=Arial") << s << k << QByteArray("Arial");
    QTest::newRow("section and key in other case")
        << QByteArray("[FUENTES]\nfUENTE=Arial\n") << s << k << QByteArray("Arial");
    QTest::newRow("colour written as color") << QByteArray("[Color]\ncolor=255\n") << QByteArray("Color")
                                             << QByteArray("Color") << QByteArray("255");
    // C3 B1 is ñ and C3 91 is Ñ, so the names match only if they are folded as characters. Folding
    // the ASCII letters alone would leave these two apart.
    QTest::newRow("non-ASCII names fold") << QByteArray("[A\xC3\xB1o]\nCLAVE=1\n") << QByteArray("A\xC3\x91O")
                                          << QByteArray("clave") << QByteArray("1");
    // Neither FF nor FE can occur in UTF-8, and a lenient decoder turns both into the same
    // replacement character. Comparing decoded names would therefore make these two equal; invalid
    // names have to be compared as bytes.
    QTest::newRow("invalid UTF-8 names match only exactly")
        << QByteArray("[\xFF]\nk=1\n") << QByteArray("\xFE") << QByteArray("k") << QByteArray(kMissing);
    QTest::newRow("invalid UTF-8 name found as written")
        << QByteArray("[\xFF]\nk=1\n") << QByteArray("\xFF") << QByteArray("k") << QByteArray("1");
    QTest::newRow("other section") << QByteArray("[Color]\nFuente=Arial\n") << s << k << QByteArray(kMissing);
    // The key in the file begins with the one asked for, so a match on the start of the line would
    // wrongly succeed.
    QTest::newRow("other key") << QByteArray("[Fuentes]\nFuentes=Arial\n") << s << k << QByteArray(kMissing);

    QTest::newRow("blanks around section name")
        << QByteArray(" \t[ \tFuentes \t] \t\nFuente=Arial\n") << s << k << QByteArray("Arial");
    QTest::newRow("blanks around key and value")
        << QByteArray("[Fuentes]\n \tFuente \t= \tArial Black \t\n") << s << k << QByteArray("Arial Black");
    QTest::newRow("blanks inside key") << QByteArray("[Fuentes]\nFuente Grande=9\n") << s
                                       << QByteArray("Fuente Grande") << QByteArray("9");
    QTest::newRow("asked names are trimmed")
        << QByteArray("[Fuentes]\nFuente=Arial\n") << QByteArray(" Fuentes\t") << QByteArray(" Fuente ")
        << QByteArray("Arial");
    QTest::newRow("double quotes removed") << QByteArray("[Fuentes]\nFuente=\"Arial\"\n") << s << k << QByteArray("Arial");
    QTest::newRow("single quotes removed") << QByteArray("[Fuentes]\nFuente='Arial'\n") << s << k << QByteArray("Arial");
    QTest::newRow("quotes keep inner blanks") << QByteArray("[Fuentes]\nFuente=\" Arial \"\n") << s << k
                                              << QByteArray(" Arial ");
    // The order matters: the outer blanks go first, then the quotes. Looking for quotes first
    // would see a blank at either end and leave them in the value.
    QTest::newRow("quotes after trimming") << QByteArray("[Fuentes]\nFuente= \"Arial\" \n") << s << k
                                           << QByteArray("Arial");
    QTest::newRow("only one pair removed") << QByteArray("[Fuentes]\nFuente=\"\"Arial\"\"\n") << s << k
                                           << QByteArray("\"Arial\"");
    QTest::newRow("unmatched quotes kept") << QByteArray("[Fuentes]\nFuente=\"Arial'\n") << s << k
                                           << QByteArray("\"Arial'");
    // A single quote is both the first and the last character of the value, so taking off a pair
    // needs at least two characters.
    QTest::newRow("lone quote kept") << QByteArray("[Fuentes]\nFuente=\"\n") << s << k << QByteArray("\"");
    QTest::newRow("empty quotes") << QByteArray("[Fuentes]\nFuente=\"\"\n") << s << k << QByteArray("");
    QTest::newRow("empty value is found") << QByteArray("[Fuentes]\nFuente=\n") << s << k << QByteArray("");
    // Such a line counts as an entry: the result is an empty value, not kMissing.
    QTest::newRow("line without equals is an empty key")
        << QByteArray("[Fuentes]\n Fuente \n") << s << k << QByteArray("");
    QTest::newRow("value keeps later equals") << QByteArray("[Fuentes]\nFuente=a=b\n") << s << k << QByteArray("a=b");
    QTest::newRow("value keeps semicolon") << QByteArray("[Fuentes]\nFuente=a ;b\n") << s << k << QByteArray("a ;b");
    QTest::newRow("empty key") << QByteArray("[Fuentes]\n=5\n") << s << QByteArray() << QByteArray("5");
    QTest::newRow("empty section name") << QByteArray("[]\nFuente=5\n") << QByteArray() << k << QByteArray("5");

    QTest::newRow("comment skipped") << QByteArray("[Fuentes]\n;Fuente=Comic\nFuente=Arial\n") << s << k
                                     << QByteArray("Arial");
    QTest::newRow("indented comment skipped") << QByteArray("[Fuentes]\n \t; Fuente=Comic\nFuente=Arial\n") << s
                                              << k << QByteArray("Arial");
    // The header is commented out, so the Fuente line still belongs to [Color].
    QTest::newRow("commented section is no section")
        << QByteArray("[Color]\n;[Fuentes]\nFuente=Arial\n") << s << k << QByteArray(kMissing);
    QTest::newRow("hash starts a key, not a comment")
        << QByteArray("[Fuentes]\n#Fuente=Comic\n") << s << QByteArray("#Fuente") << QByteArray("Comic");
    QTest::newRow("blank lines skipped") << QByteArray("\n\n[Fuentes]\n\n \t\n\nFuente=Arial\n\n") << s << k
                                         << QByteArray("Arial");

    QTest::newRow("CRLF") << QByteArray("[Fuentes]\r\nFuente=Arial\r\n") << s << k << QByteArray("Arial");
    // A CR that ends the text counts as part of the line ending even though no LF follows it. In
    // the next row the CR has text after it and belongs to the value.
    QTest::newRow("CR at the end of the file") << QByteArray("[Fuentes]\r\nFuente=Arial\r") << s << k
                                               << QByteArray("Arial");
    QTest::newRow("CR inside a line is kept") << QByteArray("[Fuentes]\nFuente=a\rb\n") << s << k
                                              << QByteArray("a\rb");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Fuentes]\nFuente=Arial\n") << s << k
                                     << QByteArray("Arial");
    // Away from the start of the text the three bytes are ordinary content. The line then does not
    // begin with `[`, so it opens no section and Fuente stays in [Color].
    QTest::newRow("byte-order mark only at the start")
        << QByteArray("[Color]\n\xEF\xBB\xBF[Fuentes]\nFuente=Arial\n") << s << k << QByteArray(kMissing);

    // The later [fuentes] does hold the key, but the search ends with the first section of that
    // name. Repeated sections are not merged, and setValue has to follow the same rule.
    QTest::newRow("first of repeated sections wins")
        << QByteArray("[Fuentes]\nNegrita=1\n[Color]\n[fuentes]\nFuente=Late\n") << s << k << QByteArray(kMissing);
    QTest::newRow("first of repeated keys wins")
        << QByteArray("[Fuentes]\nFuente=First\nFUENTE=Second\n") << s << k << QByteArray("First");
    QTest::newRow("entries before any section belong to none")
        << QByteArray("Fuente=Stray\n[Fuentes]\n") << s << k << QByteArray(kMissing);
    // With no `]` on the line, the name runs to the end of the line.
    QTest::newRow("section without closing bracket")
        << QByteArray("[Fuentes\nFuente=Arial\n") << s << k << QByteArray("Arial");
    QTest::newRow("text after the bracket ignored")
        << QByteArray("[Fuentes] ; the grid's font\nFuente=Arial\n") << s << k << QByteArray("Arial");
    QTest::newRow("name runs to the last bracket")
        << QByteArray("[a]b]\nk=1\n") << QByteArray("a]b") << QByteArray("k") << QByteArray("1");
    // The lengths are given because a QByteArray made from a bare C string stops at the first NUL.
    // Here 20 is the 10 bytes of the section line, the 7 of `Fuente=` and the 3 of the value, so
    // this text ends without its line break.
    QTest::newRow("NUL byte in a value") << QByteArray("[Fuentes]\nFuente=a\0b\n", 20) << s << k
                                         << QByteArray("a\0b", 3);
    // C3 starts a two-byte character, but `(` cannot continue one. The value must come back as the
    // same bytes, so the lookup may not pass it through a decoder, which would replace them.
    QTest::newRow("invalid UTF-8 value kept") << QByteArray("[Fuentes]\nFuente=\xC3(\xFF\n") << s << k
                                              << QByteArray("\xC3(\xFF");
}

void TestProfile::findValue() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    QCOMPARE(foundValue(text, section, key), expected);
}

// The expected column holds the whole text after the write, so a row also fails when a line other
// than the intended one changes.
void TestProfile::setValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray o = "Opciones", k = "Logotipo";
    QTest::newRow("new file") << QByteArray() << o << k << QByteArray("1")
                              << QByteArray("[Opciones]\nLogotipo=1\n");
    QTest::newRow("replace, other lines kept")
        << QByteArray("; mine\n[Opciones]\nAltoVentana=399\nLogotipo=0\nAnchoVentana=482\n") << o << k
        << QByteArray("1") << QByteArray("; mine\n[Opciones]\nAltoVentana=399\nLogotipo=1\nAnchoVentana=482\n");
    // The part replaced runs from the first character after the blanks behind `=` to the end of
    // the line. The indentation, the key as the user spelled it and the blank before the value
    // survive; the blank and tab after the old value go with it.
    QTest::newRow("replace keeps the key's spelling and the blanks before the value")
        << QByteArray("[opciones]\n  LOGOTIPO = 0 \t\n") << o << k << QByteArray("1")
        << QByteArray("[opciones]\n  LOGOTIPO = 1\n");
    QTest::newRow("replace a quoted value") << QByteArray("[Opciones]\nLogotipo=\"0\"\n") << o << k
                                            << QByteArray("1") << QByteArray("[Opciones]\nLogotipo=1\n");
    QTest::newRow("replace keeps CRLF") << QByteArray("[Opciones]\r\nLogotipo=0\r\nAltoVentana=1\r\n") << o << k
                                        << QByteArray("1")
                                        << QByteArray("[Opciones]\r\nLogotipo=1\r\nAltoVentana=1\r\n");
    // Replacing a value adds no line break where there was none, unlike adding a key after such a
    // line, which has to end that line first.
    QTest::newRow("replace the last line without line break")
        << QByteArray("[Opciones]\nLogotipo=0") << o << k << QByteArray("1") << QByteArray("[Opciones]\nLogotipo=1");
    // There is no `=` behind which a value could go, so the line is written anew as key, `=` and
    // value, and loses its blanks.
    QTest::newRow("replace a key without equals") << QByteArray("[Opciones]\n  Logotipo \nX=1\n") << o << k
                                                  << QByteArray("1") << QByteArray("[Opciones]\nLogotipo=1\nX=1\n");
    // The write must go to the section that findValue reads. Changing the second one would leave
    // the old 0 as the value read back.
    QTest::newRow("replace in the first of repeated sections")
        << QByteArray("[Opciones]\nLogotipo=0\n[Opciones]\nLogotipo=0\n") << o << k << QByteArray("1")
        << QByteArray("[Opciones]\nLogotipo=1\n[Opciones]\nLogotipo=0\n");
    QTest::newRow("invalid bytes elsewhere kept")
        << QByteArray("[Opciones]\nNota=\xFF\xC3(\nLogotipo=0\n") << o << k << QByteArray("1")
        << QByteArray("[Opciones]\nNota=\xFF\xC3(\nLogotipo=1\n");

    // The new line goes directly behind the last entry, not at the next header, so that the blank
    // line and the comment stay with the section they introduce.
    QTest::newRow("add after the section's last entry")
        << QByteArray("[Opciones]\nAltoVentana=1\n\n; colours next\n[Color]\nColor=2\n") << o << k
        << QByteArray("1")
        << QByteArray("[Opciones]\nAltoVentana=1\nLogotipo=1\n\n; colours next\n[Color]\nColor=2\n");
    QTest::newRow("add to an empty section") << QByteArray("[Opciones]\n[Color]\n") << o << k << QByteArray("1")
                                             << QByteArray("[Opciones]\nLogotipo=1\n[Color]\n");
    // The old last line has to be ended first; otherwise the new key would become part of its
    // value, as in `AltoVentana=1Logotipo=1`.
    QTest::newRow("add after a last line without line break")
        << QByteArray("[Opciones]\nAltoVentana=1") << o << k << QByteArray("1")
        << QByteArray("[Opciones]\nAltoVentana=1\nLogotipo=1\n");
    // The lone CR is completed with an LF to form one CRLF. Adding a full CRLF behind it would
    // leave a second CR at the end of the value.
    QTest::newRow("add after a lone CR at the end")
        << QByteArray("[Opciones]\r\nAltoVentana=1\r") << o << k << QByteArray("1")
        << QByteArray("[Opciones]\r\nAltoVentana=1\r\nLogotipo=1\r\n");
    QTest::newRow("add with CRLF") << QByteArray("[Opciones]\r\nAltoVentana=1\r\n") << o << k << QByteArray("1")
                                   << QByteArray("[Opciones]\r\nAltoVentana=1\r\nLogotipo=1\r\n");
    QTest::newRow("add section after a blank line")
        << QByteArray("[Color]\nColor=2\n") << o << k << QByteArray("1")
        << QByteArray("[Color]\nColor=2\n\n[Opciones]\nLogotipo=1\n");
    // The text already ends in a blank line, so none is added before the new section. The row
    // above, without one, gains it.
    QTest::newRow("add section, one blank line only")
        << QByteArray("[Color]\nColor=2\n\n") << o << k << QByteArray("1")
        << QByteArray("[Color]\nColor=2\n\n[Opciones]\nLogotipo=1\n");
    // Three things happen in order: the last line gets its ending, a blank line follows, then the
    // section. All the new endings are CRLF, as in the line already there.
    QTest::newRow("add section after a last line without line break")
        << QByteArray("[Color]\r\nColor=2") << o << k << QByteArray("1")
        << QByteArray("[Color]\r\nColor=2\r\n\r\n[Opciones]\r\nLogotipo=1\r\n");
    // `Logotipo=0` stands before any section and so belongs to none. It is not the entry asked
    // for: it stays as it is, and the section is added with its own key.
    QTest::newRow("add section when only a later duplicate name would match a stray")
        << QByteArray("Logotipo=0\n") << o << k << QByteArray("1")
        << QByteArray("Logotipo=0\n\n[Opciones]\nLogotipo=1\n");
    // A text holding nothing but the mark counts as empty, so no blank line comes before the
    // section. The mark has to stay first, because reading skips it nowhere else.
    QTest::newRow("byte-order mark kept on a new file")
        << QByteArray("\xEF\xBB\xBF") << o << k << QByteArray("1")
        << QByteArray("\xEF\xBB\xBF[Opciones]\nLogotipo=1\n");
    QTest::newRow("byte-order mark kept on replace")
        << QByteArray("\xEF\xBB\xBF[Opciones]\r\nLogotipo=0\r\n") << o << k << QByteArray("1")
        << QByteArray("\xEF\xBB\xBF[Opciones]\r\nLogotipo=1\r\n");

    // Reading trims blanks and then removes one pair of quotes, so a value with blanks at its ends
    // survives only inside quotes.
    QTest::newRow("value with blanks at the ends is quoted")
        << QByteArray("[S]\n") << QByteArray("S") << QByteArray("k") << QByteArray(" x\t")
        << QByteArray("[S]\nk=\" x\t\"\n");
    // Written bare, 'x' would read back as x. The added outer pair is the one that reading
    // removes, which leaves the single quotes in the value.
    QTest::newRow("value in quotes is quoted again")
        << QByteArray("[S]\n") << QByteArray("S") << QByteArray("k") << QByteArray("'x'")
        << QByteArray("[S]\nk=\"'x'\"\n");
    QTest::newRow("inner quotes and blanks left bare")
        << QByteArray("[S]\n") << QByteArray("S") << QByteArray("k") << QByteArray("a \"b\" c")
        << QByteArray("[S]\nk=a \"b\" c\n");
    // An empty value leaves the key in place with nothing after the `=`; it does not remove the
    // line.
    QTest::newRow("empty value") << QByteArray("[S]\nk=1\n") << QByteArray("S") << QByteArray("k") << QByteArray()
                                 << QByteArray("[S]\nk=\n");
}

// Checks the text written, then reads the value back with the same names, so a row whose expected
// text were itself unreadable would fail too. The optional is tested before it is dereferenced, as
// QVERIFY leaves the function on failure.
void TestProfile::setValue() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    const std::optional<QByteArray> written = profile::setValue(text, section, key, value);
    QVERIFY(written);
    QCOMPARE(*written, expected);
    QCOMPARE(foundValue(*written, section, key), value);
}

// Each row would produce a line that findValue reads as something else. Key `a=b` with value 1
// would give `a=b=1`, which is key `a` with value `b=1`; a value ending in CR would lose it to the
// line ending.
void TestProfile::setValueRefusesWhatWouldNotReadBack_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("LF in value") << QByteArray("S") << QByteArray("k") << QByteArray("a\nb");
    QTest::newRow("CR in value") << QByteArray("S") << QByteArray("k") << QByteArray("a\r");
    QTest::newRow("line break in section") << QByteArray("S\nT") << QByteArray("k") << QByteArray("1");
    QTest::newRow("line break in key") << QByteArray("S") << QByteArray("k\r\nj") << QByteArray("1");
    QTest::newRow("equals in key") << QByteArray("S") << QByteArray("a=b") << QByteArray("1");
    QTest::newRow("key that reads as a comment") << QByteArray("S") << QByteArray(";k") << QByteArray("1");
    QTest::newRow("key that reads as a section") << QByteArray("S") << QByteArray("[k") << QByteArray("1");
}

void TestProfile::setValueRefusesWhatWouldNotReadBack() {
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    // Refusal means an empty optional. Section and key of the two value rows exist in this text,
    // so there the value alone is the reason to refuse.
    QVERIFY(!profile::setValue("[S]\nk=0\n", section, key, value));
}

// The base text gathers what a user may leave in a file: odd indentation, quotes, a commented-out
// key, text after a header, invalid bytes, a key without `=` and a repeated section. Its keys
// start with Base or Stray, which none of the randomly written keys do, so no write may change
// them.
void TestProfile::randomWritesReadBackAndKeepHandEditedLines_data() {
    QTest::addColumn<QByteArray>("base");
    const QByteArray lf = "; Velorin settings, edited by hand\n"
                          "Stray=before any section\n"
                          "[Fuentes]\n"
                          "  BaseFace = \"Palatia\"  \n"
                          "\tBaseSize=\t0x0E\n"
                          "; BaseOff=1\n"
                          "\n"
                          "[ Color ] trailing words\n"
                          "BaseColor='255'\n"
                          "BaseOdd=\xFF\xC3(\n"
                          "BaseBare\n"
                          "\n"
                          "[Opciones]\n"
                          "BaseOne=1\n"
                          "[opciones]\n"
                          "BaseLate=9\n";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QTest::newRow("LF") << lf;
    QTest::newRow("CRLF with byte-order mark") << QByteArray("\xEF\xBB\xBF") + crlf;
    QTest::newRow("no final line break") << lf.chopped(1);
    QTest::newRow("empty") << QByteArray();
}

// Writes 400 random values one after another into the same text and compares it with a simple map
// after each write. At the end it checks that the hand-written part came through whole.
void TestProfile::randomWritesReadBackAndKeepHandEditedLines() {
    QFETCH(QByteArray, base);
    // Keys never named in the base file, in sections that are and are not in it,
    // in any case; values with every character reading treats specially.
    const QList<QByteArray> sections = {"Fuentes", "COLOR", "opciones", "Nueva", "A\xC3\xB1o"};
    const QList<QByteArray> keys = {"k0", "K1", "Fuente", "TAMANIO", "x y", "\xC3\xA9t\xC3\xA9"};
    const QList<QByteArray> alphabet = {"a", "Z", "0", "9", " ", "\t", "\"", "'", ";", "=",
                                        "[", "]", "#", "$", "-", "x", "\xC3\xA9", "\xE6\x97\xA5"};

    // The base file's own entries, as read before any write.
    QList<std::pair<QByteArray, QByteArray>> baseKeys = {
        {"Fuentes", "BaseFace"}, {"Fuentes", "BaseSize"}, {"Fuentes", "BaseOff"}, {"Color", "BaseColor"},
        {"Color", "BaseOdd"},    {"Color", "BaseBare"},   {"Opciones", "BaseOne"}, {"Opciones", "BaseLate"},
        {"", "Stray"}};
    // Taken from findValue itself, because what matters is that the writes do not change the
    // answer. BaseOff, in a comment, and BaseLate, in the second [opciones], read as missing and
    // must still do so afterwards.
    QList<QByteArray> baseValues;
    for (const auto& [s, k] : baseKeys)
        baseValues.append(foundValue(base, s, k));

    // The fixed seed gives the same sequence in each run, so a round named in a failure message
    // can be reached again.
    QRandomGenerator random(20261215);
    // The last value written under each name. The names are case-folded because the profile layer
    // treats `COLOR` and `color` as one; with the written spellings as keys, one entry could be
    // expected to hold two values.
    std::map<std::pair<QString, QString>, QByteArray> model;
    QByteArray text = base;
    for (int round = 0; round < 400; ++round) {
        const QByteArray section = sections[random.bounded(sections.size())];
        const QByteArray key = keys[random.bounded(keys.size())];
        QByteArray value;
        // bounded(12) gives 0 to 11, so values have at most 11 characters and are sometimes empty.
        // The alphabet consists of whole characters, hence the result is valid UTF-8, and it has
        // no CR or LF, which setValue would refuse.
        for (int i = random.bounded(12); i > 0; --i)
            value += alphabet[random.bounded(alphabet.size())];
        QVERIFY(value.isValidUtf8());
        const std::optional<QByteArray> written = profile::setValue(text, section, key, value);
        QVERIFY2(written, value.constData());
        text = *written;
        model[{QString::fromUtf8(section).toCaseFolded(), QString::fromUtf8(key).toCaseFolded()}] = value;

        // Looks up all names written so far, not just the latest, so a write that damages another
        // entry shows up in the round that did it. The lookup uses the folded names, which often
        // differ in case from those in the text.
        for (const auto& [name, expected] : model) {
            const QByteArray found = foundValue(text, name.first.toUtf8(), name.second.toUtf8());
            QVERIFY2(found == expected, qPrintable(QStringLiteral("round %1, [%2] %3: read %4, wrote %5")
                                                       .arg(round)
                                                       .arg(name.first, name.second, QString::fromUtf8(found),
                                                            QString::fromUtf8(expected))));
        }
    }
    for (qsizetype i = 0; i < baseKeys.size(); ++i)
        QCOMPARE(foundValue(text, baseKeys[i].first, baseKeys[i].second), baseValues[i]);

    // Every line of the base file is still there, byte for byte and in order (the
    // last one may have gained its line ending).
    const QList<QByteArray> before = linesOf(base);
    const QList<QByteArray> after = linesOf(text);
    // Walks both lists forwards: lines that the writes added are passed over, and a base line that
    // was changed, lost or moved ahead runs `at` to the end and fails.
    qsizetype at = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Without a final line break the base ends in `BaseLate=9`, which becomes `BaseLate=9\n`
        // once something is added behind it. Comparing the start of the line allows for that, in
        // the last line alone.
        const bool last = i == before.size() - 1;
        while (at < after.size() && !(after[at] == before[i] || (last && after[at].startsWith(before[i]))))
            ++at;
        QVERIFY2(at < after.size(), before[i].constData());
        // Steps past the matched line so that it cannot serve twice: two blank lines in the base
        // need two in the result.
        ++at;
    }
    // The walk above would accept new lines in front of the first one. Comparing the first three
    // bytes rules that out, which matters for the byte-order mark, since it counts only at the
    // start.
    QVERIFY(base.isEmpty() || text.startsWith(base.first(3)));
}

// Neither `a` nor `a/b` exists at first, so the first write has to create both levels of folder.
void TestProfile::fileRoundTripCreatesFolderAndLeavesNoStrayFiles() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("a/b"));
    const QString path = folder + QStringLiteral("/Velorin.ini");
    QVERIFY(!testing::readProfileString(path, QStringLiteral("S"), QStringLiteral("k")));
    QVERIFY(!QDir(folder).exists()); // reading creates nothing

    QVERIFY(testing::writeProfileString(path, QStringLiteral("Fuentes"), QStringLiteral("Fuente"),
                                        QStringLiteral("Añoranza Ünicode 日本")));
    QVERIFY(testing::writeProfileString(path, QStringLiteral("Opciones"),
                                        QStringLiteral("Logotipo"), QStringLiteral("0")));
    // Names in other case must find the entry made by the first write. The file compared below
    // therefore has one [Fuentes] section, the key still spelled `Fuente`, and the new value in
    // quotes because of its blanks.
    QVERIFY(testing::writeProfileString(path, QStringLiteral("fuentes"), QStringLiteral("FUENTE"),
                                        QStringLiteral(" quoted ")));
    QCOMPARE(testing::readProfileString(path, QStringLiteral("FUENTES"), QStringLiteral("fuente")),
             QStringLiteral(" quoted "));
    QCOMPARE(
        testing::readProfileString(path, QStringLiteral("Opciones"), QStringLiteral("Logotipo")),
        QStringLiteral("0"));
    QCOMPARE(readAll(path, kMissing),
             QByteArray("[Fuentes]\nFuente=\" quoted \"\n\n[Opciones]\nLogotipo=0\n"));
    // Hidden and system entries are listed too, so a temporary or lock file left beside the
    // settings would fail this.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Velorin.ini")});
}

void TestProfile::longValuesReadCutTo1023Characters_data() {
    QTest::addColumn<QString>("unit");
    QTest::newRow("ASCII") << QStringLiteral("x");
    QTest::newRow("two-byte UTF-8") << QStringLiteral("ñ");
    // One character that takes four bytes in UTF-8 and two QChars. It shows that the limit counts
    // whole characters: 1023 of them are 2046 QChars and must still come back uncut.
    QTest::newRow("outside the BMP, never split") << QString::fromUtf8("\xF0\x9F\x98\x80");
}

void TestProfile::longValuesReadCutTo1023Characters() {
    QFETCH(QString, unit);
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Velorin.ini"));
    // Lengths on both sides of the limit: 1022 and 1023 come back whole, 1024 loses one character
    // and 3000 loses 1977. The write succeeds at all four lengths, since the cut is made by
    // readProfileString and not when saving.
    for (const int length : {1022, 1023, 1024, 3000}) {
        const QString value = unit.repeated(length);
        QVERIFY(testing::writeProfileString(path, QStringLiteral("S"), QStringLiteral("k"), value));
        QCOMPARE(testing::readProfileString(path, QStringLiteral("S"), QStringLiteral("k")),
                 unit.repeated(std::min(length, 1023)));
    }
}

void TestProfile::notAFileReadsAsNothingAndIsNotReplaced_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("folder") << false;
    QTest::newRow("FIFO, which would block a reader") << true;
}

// Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader that
// did not guard against it would hang the test instead of failing it.
void TestProfile::notAFileReadsAsNothingAndIsNotReplaced() {
    QFETCH(bool, fifo);
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Velorin.ini"));
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("Velorin.ini")));
    QVERIFY(!testing::readProfileString(path, QStringLiteral("S"), QStringLiteral("k")));
    // The write has to report failure and leave what stands at the path, rather than put a new
    // file over it.
    QVERIFY(!testing::writeProfileString(path, QStringLiteral("S"), QStringLiteral("k"),
                                         QStringLiteral("1")));
    QCOMPARE(QFileInfo(path).isDir(), !fifo);
    // QDir::System is needed for the FIFO to be listed at all. The list also shows that the failed
    // write left no file of its own behind.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Velorin.ini")});
}

void TestProfile::writeKeepsPermissionsAndSymbolicLinks() {
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("dotfiles")));
    const QString real = root.filePath(QStringLiteral("dotfiles/Velorin.ini"));
    const QString link = root.filePath(QStringLiteral("Velorin.ini"));
    QVERIFY(testing::writeProfileString(real, QStringLiteral("S"), QStringLiteral("k"),
                                        QStringLiteral("1")));
    // Narrowed to the owner before the second write, so that a replacement file made with default
    // permissions would be noticed.
    QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The target is relative, so it has to be resolved from the folder holding the link, not from
    // the program's working directory.
    QVERIFY(QFile::link(QStringLiteral("dotfiles/Velorin.ini"), link));

    QVERIFY(testing::writeProfileString(link, QStringLiteral("S"), QStringLiteral("k"),
                                        QStringLiteral("2")));
    // Had the write renamed a new file over the link, the link would now be a plain file and
    // `real` would still hold 1.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real, kMissing), QByteArray("[S]\nk=2\n"));
    // On Unix, Qt reports the current user's rights next to the owner's, so the two User flags
    // appear although only the Owner flags were set.
    QCOMPARE(QFile::permissions(real), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser);
    QCOMPARE(QDir(root.filePath(QStringLiteral("dotfiles"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Velorin.ini")});
}

// The second write names the key as `K` but asks for the value already there. It must report
// success without writing the file again.
void TestProfile::unchangedValueLeavesFileUntouched() {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Velorin.ini"));
    QVERIFY(testing::writeProfileString(path, QStringLiteral("S"), QStringLiteral("k"),
                                        QStringLiteral("1")));
    const QDateTime before = QFileInfo(path).lastModified();
    // Leaves enough time for a rewrite to get a visibly later modification time; without the
    // pause, one could carry the same time and go unnoticed.
    QTest::qWait(20);
    QVERIFY(testing::writeProfileString(path, QStringLiteral("S"), QStringLiteral("K"),
                                        QStringLiteral("1")));
    QCOMPARE(QFileInfo(path).lastModified(), before);
}

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
