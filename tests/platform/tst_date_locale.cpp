// Which locale writes the dates: the title's long date and the weekday names follow
// LC_TIME (or LC_ALL over it, or LANG under it) wholly, digits included, whatever
// LC_NUMERIC says. Each case runs this program again as a child with the case's
// variables, because the locale is read once per process.
#include "platform/host.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

// Used both to start the child and to recognise it in main, so the two cannot drift apart.
constexpr const char* kPrintFlag = "--print-date-text";

// The child's whole output: the date on the first line, the first weekday name, Sunday, on the
// second. The parent reads them back by position, so anything else printed before them would shift
// the lines.
int printDateText() {
    const QString date = velorin::host::formatLongDate(QDate(2026, 12, 16));
    const QString sunday = velorin::host::shortDayNames().at(0);
    std::fputs(qPrintable(date + u'\n' + sunday + u'\n'), stdout);
    return 0;
}

} // namespace

class DateLocaleTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheTimeLocale_data() {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("sunday");

        // LANG is Arabic, so an answer taken from it instead of LC_TIME would differ in both words
        // and digits.
        QTest::newRow("LC_TIME over LANG")
            << QStringList{"LANG=ar_EG.UTF-8", "LC_TIME=en_GB.UTF-8"}
            << "Wednesday, 16 December 2026" << "Sun";
        QTest::newRow("LC_TIME with its own digits")
            << QStringList{"LANG=en_US.UTF-8", "LC_TIME=ar_EG.UTF-8"}
            << QString::fromUtf8("الأربعاء، ١٦ ديسمبر ٢٠٢٦") << QString::fromUtf8("الأحد");
        QTest::newRow("LC_NUMERIC has no say")
            << QStringList{"LANG=de_DE.UTF-8", "LC_NUMERIC=ar_EG.UTF-8"}
            << "Mittwoch, 16. Dezember 2026" << "So.";
        QTest::newRow("LC_ALL over LC_TIME")
            << QStringList{"LC_ALL=fr_FR.UTF-8", "LC_TIME=en_US.UTF-8"}
            << QString::fromUtf8("mercredi 16 décembre 2026") << "dim.";
        QTest::newRow("POSIX") << QStringList{"LANG=POSIX"} << "Wednesday, 16 December 2026"
                               << "Sun";
        QTest::newRow("nothing set") << QStringList{} << "Wednesday, 16 December 2026" << "Sun";
    }

    void followsTheTimeLocale() {
        QFETCH(QStringList, variables);
        QFETCH(QString, date);
        QFETCH(QString, sunday);

        // The child keeps the rest of the environment it may need to start. The locale variables
        // are removed first, so that the shell running the tests cannot change a row, least of all
        // the one with nothing set.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG", "LANGUAGE"})
            environment.remove(QLatin1String(name));
        // Splits at the first equals sign: "LANG=POSIX" gives LANG and POSIX.
        for (const QString& variable : variables)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kPrintFlag)});
        QVERIFY(child.waitForFinished(60000));
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The output ends in a newline, so the split leaves an empty last part. value() gives an
        // empty string for a line that is not there, so short output fails the comparison instead
        // of reading past the list.
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
        QCOMPARE(lines.value(0), date);
        QCOMPARE(lines.value(1), sunday);
    }
};

int main(int argc, char** argv) {
    // Must exist before the test runs, since applicationFilePath needs it to find the program to
    // start again.
    QCoreApplication app(argc, argv);
    // Decided before the tests are run; otherwise each child would go into the test run itself
    // instead of printing its two lines.
    if (argc == 2 && std::strcmp(argv[1], kPrintFlag) == 0)
        return printDateText();
    DateLocaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_date_locale.moc"
