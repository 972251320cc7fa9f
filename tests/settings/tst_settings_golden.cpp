// The settings file's format as a newcomer reads it: each folder of golden/ holds an
// input.ini as a user might have edited it (none: no file yet), a steps.txt of what
// the program reads from it and the saves it makes, and expected.ini, the file's
// bytes after those saves (none: the same bytes as input.ini). A steps.txt line:
//   read KIND [SECTION] KEY = VALUE   KIND text, number or flag: the value read, or
//                                     (default) when the caller's default comes back;
//                                     length: the text's length in characters
//   save KIND [SECTION] KEY = VALUE   KIND text, number or flag: one save of it
// Lines starting with "#" say what the folder shows.
#include "settings/settings_store.h"
#include "tests/settings/file_text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;
using namespace velorin::testing;

namespace {

constexpr char kDefault[] = "(default)";
// Defaults no golden file holds, so that "(default)" is told from a value read.
constexpr char kTextDefault[] = "\x01" "default";
constexpr std::int32_t kNumberDefault = -1234567;

struct Step {
    bool save = false;
    QString kind;
    QString section;
    QString key;
    QString value;
};

// The steps of a steps.txt, or a failure naming the line that is not one.
std::optional<QList<Step>> stepsOf(const QByteArray& text, QString* fault) {
    static const QRegularExpression line(
        QStringLiteral(R"(^(read|save) (text|number|flag|length) \[(.*)\] (.*?) = (.*)$)"));
    QList<Step> steps;
    int number = 0;
    for (const QByteArray& raw : text.split('\n')) {
        ++number;
        const QString content = QString::fromUtf8(raw);
        if (content.isEmpty() || content.startsWith('#'))
            continue;
        const QRegularExpressionMatch match = line.match(content);
        if (!match.hasMatch() || (match.captured(1) == "save" && match.captured(2) == "length")) {
            *fault = QStringLiteral("line %1 is not a step: %2").arg(number).arg(content);
            return std::nullopt;
        }
        steps.append({match.captured(1) == "save", match.captured(2), match.captured(3), match.captured(4),
                      match.captured(5)});
    }
    return steps;
}

QString valueRead(const SettingsSnapshot& snapshot, const Step& step) {
    if (step.kind == "text") {
        const QString text = snapshot.readText(step.section, step.key, kTextDefault);
        return text == kTextDefault ? kDefault : text;
    }
    if (step.kind == "length")
        return QString::number(snapshot.readText(step.section, step.key, QString()).size());
    const std::int32_t number = snapshot.readNumber(step.section, step.key, kNumberDefault);
    if (number == kNumberDefault)
        return kDefault;
    if (step.kind == "flag")
        return snapshot.readFlag(step.section, step.key, false) ? "1" : "0";
    return QString::number(number);
}

SettingsEdits editOf(const Step& step) {
    SettingsEdits edits;
    if (step.kind == "text")
        edits.text(step.section, step.key, step.value);
    else if (step.kind == "number")
        edits.number(step.section, step.key, step.value.toInt());
    else
        edits.flag(step.section, step.key, step.value != "0");
    return edits;
}

} // namespace

class TestSettingsGolden : public QObject {
    Q_OBJECT
private slots:
    void goldenFiles_data();
    void goldenFiles();
};

void TestSettingsGolden::goldenFiles_data() {
    QTest::addColumn<QString>("folder");
    const QDir golden(QStringLiteral(VELORIN_GOLDEN_DIR));
    const QStringList folders = golden.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY2(!folders.isEmpty(), qPrintable(golden.path()));
    for (const QString& name : folders)
        QTest::newRow(qPrintable(name)) << golden.filePath(name);
}

void TestSettingsGolden::goldenFiles() {
    QFETCH(QString, folder);
    QString fault;
    const std::optional<QList<Step>> steps = stepsOf(readAll(folder + "/steps.txt"), &fault);
    QVERIFY2(steps, qPrintable(fault));
    QVERIFY2(!steps->isEmpty(), "steps.txt has no step");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString file = home.filePath("Velorin.ini");
    const bool hasInput = QFile::exists(folder + "/input.ini");
    const QByteArray input = readAll(folder + "/input.ini");
    if (hasInput)
        writeFile(file, input);
    SettingsStore store("Velorin.ini", QFile::encodeName(home.path()));

    for (const Step& step : *steps) {
        const QString where = QStringLiteral("%1 %2 [%3] %4").arg(step.save ? "save" : "read", step.kind,
                                                                  step.section, step.key);
        if (step.save) {
            store.write(editOf(step));
            continue;
        }
        const QString read = valueRead(store.read(), step);
        if (read != step.value)
            QFAIL(qPrintable(QStringLiteral("%1: read '%2', expected '%3'").arg(where, read.left(80), step.value)));
    }

    const QByteArray expected = QFile::exists(folder + "/expected.ini") ? readAll(folder + "/expected.ini")
                                : hasInput                             ? input
                                                                       : QByteArray("<none>");
    QCOMPARE(readAll(file), expected);
}

QTEST_GUILESS_MAIN(TestSettingsGolden)
#include "tst_settings_golden.moc"
