// Labels cut from one shared line must be the labels laid out one by one: the
// same glyphs at the same places, the same advance, ink and lines.
#include "month/label_layout.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

using namespace velorin;

namespace {

// Mixes labels of one and two characters ("9", "10"), so the cuts through the shared line fall at
// uneven steps.
QStringList dayNumbers() {
    QStringList numbers;
    for (int day = 1; day <= 31; ++day)
        numbers.append(QString::number(day));
    return numbers;
}

// The size is set in pixels, so the layout does not hang on the screen's dots per inch. One flag,
// lines, switches underline and strike-out together.
QFont makeFont(const QString& family, int pixels, bool bold, bool italic, bool lines) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(lines);
    font.setStrikeOut(lines);
    return font;
}

} // namespace

class TestLabelLayout : public QObject {
    Q_OBJECT
private slots:
    void togetherAsAlone_data();
    void togetherAsAlone();
    void refused_data();
    void refused();
};

void TestLabelLayout::togetherAsAlone_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QStringList>("texts");
    const QStringList english{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const QStringList spanish{"dom", "lun", "mar", "mi\u00e9", "jue", "vie", "s\u00e1b"};
    const QStringList russian{"\u0412\u0441", "\u041f\u043d", "\u0412\u0442", "\u0421\u0440",
                              "\u0427\u0442", "\u041f\u0442", "\u0421\u0431"};
    const QStringList greek{"\u039a\u03c5\u03c1", "\u0394\u03b5\u03c5", "\u03a4\u03c1\u03b9"};
    // Kerning pairs and letters that hang over their advance.
    const QStringList kerned{"AV", "To", "Wa", "Ty", "fj", "LT", "11", "17", "77"};
    // QFont takes a family that is not installed and quietly matches another, so QFontInfo is
    // asked which face was really found. A family that is missing adds no rows.
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Serif Condensed",
                               "DejaVu Sans Mono", "C059", "Z003", "URW Gothic", "Nimbus Sans"}) {
        // Qt names a face that two foundries make with the foundry after it.
        if (!QFontInfo(QFont(QLatin1String(family))).family().startsWith(QLatin1String(family)))
            continue; // not installed
        for (const int pixels : {8, 11, 21, 37}) {
            // Bold, italic, underline and strike-out go on together. An installed family thus
            // gives 4 sizes x 2 styles x 6 lists = 48 rows.
            for (const bool styled : {false, true}) {
                const QFont font = makeFont(QLatin1String(family), pixels, styled, styled, styled);
                const QByteArray name = QByteArray(family) + ' ' + QByteArray::number(pixels) +
                                        (styled ? " styled" : "");
                QTest::newRow(name + " days") << font << dayNumbers();
                QTest::newRow(name + " english") << font << english;
                QTest::newRow(name + " spanish") << font << spanish;
                QTest::newRow(name + " russian") << font << russian;
                QTest::newRow(name + " greek") << font << greek;
                QTest::newRow(name + " kerned") << font << kerned;
            }
        }
    }
}

void TestLabelLayout::togetherAsAlone() {
    QFETCH(QFont, font);
    QFETCH(QStringList, texts);
    // An empty optional means the list was refused. The check below must come before any use of
    // the value: a failed QVERIFY leaves the function, so nothing is read from an empty optional.
    const std::optional<QList<LaidLabel>> together = layOutLabelsTogether(texts, font);
    // Each face here shapes these one glyph to a character.
    QVERIFY(together);
    // The loop walks texts and reads the result by the same index, so the counts must agree first.
    // The runs and positions further down are guarded in the same way.
    QCOMPARE(together->size(), texts.size());
    for (qsizetype index = 0; index < texts.size(); ++index) {
        const LaidLabel alone = layOutLabel(texts[index], font);
        const LaidLabel& cut = (*together)[index];
        QCOMPARE(cut.glyphs.size(), alone.glyphs.size());
        for (qsizetype run = 0; run < cut.glyphs.size(); ++run) {
            // Glyph indexes are the font's own numbers for its shapes. Equal lists mean the same
            // shapes in the same order, but say nothing of where they stand, hence the positions
            // next.
            QCOMPARE(cut.glyphs[run].glyphIndexes(), alone.glyphs[run].glyphIndexes());
            const QList<QPointF> cutAt = cut.glyphs[run].positions();
            const QList<QPointF> aloneAt = alone.glyphs[run].positions();
            QCOMPARE(cutAt.size(), aloneAt.size());
            // The x tolerance is half a step: 1/128 is about 0.0078, so rounding noise passes
            // while a glyph one whole step off (1/64, about 0.0156) fails. The y must match
            // exactly.
            for (qsizetype glyph = 0; glyph < cutAt.size(); ++glyph) {
                // Both are sums of the same advances in 1/64 pixel.
                QVERIFY2(qAbs(cutAt[glyph].x() - aloneAt[glyph].x()) < 1.0 / 128 &&
                             cutAt[glyph].y() == aloneAt[glyph].y(),
                         qPrintable(texts[index]));
            }
            // This holds for the styled rows too, whose font asks for both strokes: the glyph runs
            // must not carry them, and the strokes are compared through lines below.
            QCOMPARE(cut.glyphs[run].underline(), false);
            QCOMPARE(cut.glyphs[run].strikeOut(), false);
        }
        QCOMPARE(cut.ascent, alone.ascent);
        QCOMPARE(cut.width, alone.width);
        QCOMPARE(cut.ink, alone.ink);
        QCOMPARE(cut.lines, alone.lines);
    }
}

void TestLabelLayout::refused_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("none") << QStringList{};
    // One unsuitable label refuses the whole list, even between two plain numbers.
    QTest::newRow("empty label") << QStringList{"1", "", "3"};
    QTest::newRow("label with a space") << QStringList{"1 2", "3"};
    QTest::newRow("full stop") << QStringList{"lun.", "mar."};
    QTest::newRow("arabic") << QStringList{"\u0627\u0644\u0623\u062d\u062f", "1"};
    QTest::newRow("hebrew") << QStringList{"\u05d0\u05f3", "\u05d1\u05f3"};
    QTest::newRow("thai") << QStringList{"\u0e2d\u0e32", "\u0e08"};
    // Two code points that show as one letter. The spanish row above writes its accented letters
    // as single code points, and that list is accepted.
    QTest::newRow("combining mark") << QStringList{"e\u0301", "a"};
    // QString stores this character as two UTF-16 units, so its length is 2 for one visible
    // letter.
    QTest::newRow("outside the basic plane") << QStringList{"\U0001D400", "1"};
    QTest::newRow("chinese") << QStringList{"\u65e5", "\u4e00"};
}

void TestLabelLayout::refused() {
    QFETCH(QStringList, texts);
    // The same family and size appear among the rows of togetherAsAlone, so what is refused here
    // is the text and not the font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QVERIFY(!layOutLabelsTogether(texts, font));
}

QTEST_MAIN(TestLabelLayout)
#include "tst_label_layout.moc"
