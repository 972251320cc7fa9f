// Every text box of the program asked, through QAccessibleTextInterface as a screen
// reader asks it, for the character, word, sentence, line and paragraph at, before
// and after every offset of short texts, and for the whole text. The answers are
// checked against pieces worked out here by plain rules; each query has ten seconds
// to answer, so a query that never returns (Qt's own line edit loops for ever on
// the word at the end of its text) fails the test instead of hanging it: the
// queries run in a child process, this very binary started with --answer BOX,
// which writes each query before it asks it and each answer as it comes.
#include "dialogs/change_year_dialog.h"
#include "dialogs/color_dialog.h"
#include "dialogs/font_dialog.h"
#include "dialogs/text_box_accessible.h"
#include "month/month_grid.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velorin;

namespace {

const QStringList kTexts{QString(), QStringLiteral("2"), QStringLiteral("2027"),
                         QStringLiteral("12 34"), QStringLiteral("Sans  Bold")};

struct Boundary {
    QAccessible::TextBoundaryType type;
    const char* name;
};
const std::vector<Boundary> kBoundaries{
    {QAccessible::CharBoundary, "char"},           {QAccessible::WordBoundary, "word"},
    {QAccessible::SentenceBoundary, "sentence"},   {QAccessible::LineBoundary, "line"},
    {QAccessible::ParagraphBoundary, "paragraph"}, {QAccessible::NoBoundary, "whole"}};
const char* const kSides[] = {"before", "at", "after"};

// A query that loops for ever, not a slow one: a loaded build machine answers far
// within this.
constexpr int kAnswerMilliseconds = 10000;
// The child's start (a QApplication and three dialogs, sanitized, on a busy machine)
// is no query: it has longer.
constexpr int kStartMilliseconds = 60000;

struct piece {
    int start;
    int end;
    QString text;
    bool operator==(const piece&) const = default;
};

// The pieces `text` divides into, by rules of their own: each character; runs of
// letters and digits and runs of anything else; the whole text for the rest.
std::vector<piece> expectedPieces(const QString& text, const QString& boundary) {
    std::vector<piece> pieces;
    const int length = int(text.size());
    if (length == 0)
        return pieces;
    if (boundary == QLatin1String("char")) {
        for (int i = 0; i < length; ++i)
            pieces.push_back({i, i + 1, text.mid(i, 1)});
    } else if (boundary == QLatin1String("word")) {
        int start = 0;
        for (int i = 1; i <= length; ++i) {
            if (i == length || text[i].isLetterOrNumber() != text[i - 1].isLetterOrNumber()) {
                pieces.push_back({start, i, text.mid(start, i - start)});
                start = i;
            }
        }
    } else {
        pieces.push_back({0, length, text});
    }
    return pieces;
}

// The piece a screen reader gets: the one holding the character at `offset`, at
// the end of the text the last one (characters: none, the empty piece at the end),
// or its neighbour before or after; the empty piece at the start or end where
// there is none, and -1, -1 for an offset outside the text.
piece expectedAnswer(const QString& text, const QString& boundary, const QString& side,
                     int offset) {
    const int length = int(text.size());
    if (offset < 0 || offset > length)
        return {-1, -1, QString()};
    const std::vector<piece> pieces = expectedPieces(text, boundary);
    const int count = int(pieces.size());
    int index = count;
    for (int i = 0; i < count; ++i)
        if (pieces[std::size_t(i)].start <= offset && offset < pieces[std::size_t(i)].end)
            index = i;
    if (offset == length && boundary != QLatin1String("char") && count > 0)
        index = count - 1;
    index += side == QLatin1String("before") ? -1 : side == QLatin1String("after") ? 1 : 0;
    if (index < 0)
        return {0, 0, QString()};
    if (index >= count)
        return {length, length, QString()};
    return pieces[std::size_t(index)];
}

// ---- the child: asks the box and writes what it asks and gets ----

QWidget* findBox(const QString& name, std::vector<std::unique_ptr<QWidget>>& keep) {
    auto grid = std::make_unique<MonthGrid>();
    auto* years = new ChangeYearDialog(*grid, grid.get());
    keep.push_back(std::move(grid));
    keep.push_back(std::make_unique<FontDialog>());
    keep.push_back(std::make_unique<ColorDialog>());
    QList<QWidget*> found{years->findChild<QWidget*>(name)};
    for (const auto& dialog : keep)
        found += dialog->findChild<QWidget*>(name);
    found.removeAll(nullptr);
    return found.isEmpty() ? nullptr : found.first();
}

void setBoxText(QWidget* box, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else if (auto* line = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        line->setText(text); // a spin box's own text, as typed, unchecked
}

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int answer(const QString& name, bool qtOwn) {
    if (!qtOwn)
        installWidgetAccessibility();
    std::vector<std::unique_ptr<QWidget>> keep;
    QWidget* box = findBox(name, keep);
    QAccessibleInterface* face = box ? QAccessible::queryAccessibleInterface(box) : nullptr;
    QAccessibleTextInterface* text = face ? face->textInterface() : nullptr;
    if (!text) {
        say(QStringLiteral("no text interface for ") + name);
        return 1;
    }
    say(QStringLiteral("ready"));
    for (int t = 0; t < kTexts.size(); ++t) {
        setBoxText(box, kTexts[t]);
        say(QStringLiteral("whole %1|%2|%3")
                .arg(t)
                .arg(text->characterCount())
                .arg(text->text(0, text->characterCount())));
        const int length = int(kTexts[t].size());
        for (const Boundary& boundary : kBoundaries) {
            for (int side = 0; side < 3; ++side) {
                for (int offset = 0; offset <= length + 1; ++offset) {
                    say(QStringLiteral("ask %1|%2|%3|%4")
                            .arg(t)
                            .arg(QLatin1String(boundary.name), QLatin1String(kSides[side]))
                            .arg(offset));
                    int start = -2;
                    int end = -2;
                    QString got;
                    if (side == 0)
                        got = text->textBeforeOffset(offset, boundary.type, &start, &end);
                    else if (side == 1)
                        got = text->textAtOffset(offset, boundary.type, &start, &end);
                    else
                        got = text->textAfterOffset(offset, boundary.type, &start, &end);
                    say(QStringLiteral("got %1|%2|%3").arg(start).arg(end).arg(got));
                }
            }
        }
    }
    say(QStringLiteral("done"));
    return 0;
}

} // namespace

class TestTextBoxAccessible : public QObject {
    Q_OBJECT

    // Every text box of the program, by its objectName.
    static void everyBox() {
        QTest::addColumn<QString>("box");
        for (const char* name :
             {"EdAnio", "FaceEdit", "SizeEdit", "Hue", "Sat", "Lum", "Red", "Green", "Blue"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

private slots:
    void everyQueryAnsweredInTime_data() { everyBox(); }
    void everyQueryAnsweredInTime() {
        QFETCH(QString, box);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--answer"), box};
        // VELORIN_QT_OWN_TEXT_BOXES=1 asks Qt's own interfaces instead, to see them hang.
        if (qEnvironmentVariableIntValue("VELORIN_QT_OWN_TEXT_BOXES") == 1)
            arguments << QStringLiteral("--qt-own");
        child.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY2(child.waitForStarted(), "the child did not start");
        QString asked = QStringLiteral("(the start)");
        QString lastText;
        int answers = 0;
        QStringList wrong;
        bool ready = false;
        for (;;) {
            while (!child.canReadLine()) {
                if (child.state() == QProcess::NotRunning)
                    break;
                const int limit = ready ? kAnswerMilliseconds : kStartMilliseconds;
                if (!child.waitForReadyRead(limit) && !child.canReadLine()) {
                    child.kill();
                    child.waitForFinished();
                    QFAIL(qPrintable(QStringLiteral("no answer within %1 ms to %2 (text \"%3\")")
                                         .arg(limit)
                                         .arg(asked, lastText)));
                }
            }
            if (!child.canReadLine())
                break;
            const QString line = QString::fromUtf8(child.readLine()).chopped(1);
            if (line == QLatin1String("done"))
                break;
            if (line == QLatin1String("ready")) {
                ready = true;
                continue;
            }
            if (line.startsWith(QLatin1String("whole "))) {
                const QStringList whole = line.mid(6).split(u'|');
                const QString expected = kTexts[whole[0].toInt()];
                QCOMPARE(whole[1].toInt(), int(expected.size()));
                QCOMPARE(whole[2], expected);
            } else if (line.startsWith(QLatin1String("ask "))) {
                asked = line.mid(4);
                lastText = kTexts[asked.section(u'|', 0, 0).toInt()];
            } else if (line.startsWith(QLatin1String("got "))) {
                const QStringList question = asked.split(u'|');
                const QStringList reply = line.mid(4).split(u'|');
                QCOMPARE(reply.size(), 3);
                const piece got{reply[0].toInt(), reply[1].toInt(), reply[2]};
                const piece expected =
                    expectedAnswer(lastText, question[1], question[2], question[3].toInt());
                ++answers;
                if (!(got == expected))
                    wrong << QStringLiteral(
                                 "%1 of \"%2\" at %3: got %4..%5 \"%6\", want %7..%8 \"%9\"")
                                 .arg(question[2] + QLatin1Char(' ') + question[1], lastText,
                                      question[3])
                                 .arg(got.start)
                                 .arg(got.end)
                                 .arg(got.text)
                                 .arg(expected.start)
                                 .arg(expected.end)
                                 .arg(expected.text);
            } else {
                QFAIL(qPrintable(QStringLiteral("the child said: ") + line));
            }
        }
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 12).join(QLatin1Char('\n'))));
        QVERIFY(answers > 0);
    }

    // A screen reader speaks the runs of attributes it is given, joined: every
    // offset, the end's included, lies in one run that spans the whole text.
    void attributeRunCoversWholeText_data() { everyBox(); }
    void attributeRunCoversWholeText() {
        QFETCH(QString, box);
        installWidgetAccessibility();
        std::vector<std::unique_ptr<QWidget>> keep;
        QWidget* widget = findBox(box, keep);
        QVERIFY(widget);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QAccessibleTextInterface* text = face ? face->textInterface() : nullptr;
        QVERIFY(text);
        for (const QString& shown : kTexts) {
            setBoxText(widget, shown);
            const int length = int(shown.size());
            for (int offset : {0, length / 2, std::max(0, length - 1), length}) {
                int start = -2;
                int end = -2;
                text->attributes(offset, &start, &end);
                QVERIFY2(start == 0 && end == length,
                         qPrintable(QStringLiteral("\"%1\" at %2: run %3..%4")
                                        .arg(shown)
                                        .arg(offset)
                                        .arg(start)
                                        .arg(end)));
            }
        }
    }

    // Read and written as a whole, the box's text is its own, and a password box
    // tells nothing of it.
    void wholeTextAndHiddenText() {
        installWidgetAccessibility();
        QLineEdit box;
        box.setText(QStringLiteral("2027"));
        box.setCursorPosition(2);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(face && face->textInterface() && face->editableTextInterface());
        QCOMPARE(face->role(), QAccessible::EditableText);
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("2027"));
        QCOMPARE(face->textInterface()->characterCount(), 4);
        QCOMPARE(face->textInterface()->cursorPosition(), 2);
        int start = 0, end = 0;
        // -2 is the caret, -1 the end of the text.
        QCOMPARE(face->textInterface()->textAtOffset(-2, QAccessible::CharBoundary, &start, &end),
                 QStringLiteral("2"));
        QCOMPARE(face->textInterface()->textAtOffset(-1, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("2027"));
        face->editableTextInterface()->replaceText(0, 2, QStringLiteral("19"));
        QCOMPARE(box.text(), QStringLiteral("1927"));
        box.setReadOnly(true);
        face->editableTextInterface()->deleteText(0, 4);
        QCOMPARE(box.text(), QStringLiteral("1927"));
        QVERIFY(face->state().readOnly);
        box.setEchoMode(QLineEdit::Password);
        QCOMPARE(face->textInterface()->text(0, 4), QString());
        QCOMPARE(face->textInterface()->textAtOffset(1, QAccessible::WordBoundary, &start, &end),
                 QString());
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("****"));
    }
};

int main(int argc, char** argv) {
    // The child: --answer BOX [--qt-own], the latter to see Qt's own interface fail.
    if (argc >= 3 && qstrcmp(argv[1], "--answer") == 0) {
        QApplication app(argc, argv);
        return answer(QString::fromLocal8Bit(argv[2]),
                      argc >= 4 && qstrcmp(argv[3], "--qt-own") == 0);
    }
    QApplication app(argc, argv);
    TestTextBoxAccessible test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_text_box_accessible.moc"
