// The real program, ended by the signals a session or a terminal sends: each
// closes the window as its close box does, so the close request's save runs and
// the program ends normally. A hang-up or an interrupt that the program was
// started with ignored (nohup, a script's background job) stays ignored.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VELORIN_PROGRAM);

// Whether the process catches `signal` (its handler is installed) within 30 seconds.
bool catches(const QProcess& process, int signal) {
    const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
    for (int tries = 0; tries < 3000; ++tries) {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("SigCgt:") &&
                (line.sliced(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1) & 1) != 0)
                return true;
        }
        QThread::msleep(10);
    }
    return false;
}

// Whether the process catches `signal` now; its handlers are all installed at once.
bool catchesNow(const QProcess& process, int signal) {
    QFile file(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.sliced(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

// The program, offscreen, with its settings in `config`.
void start(QProcess& program, const QTemporaryDir& config, const QString& command,
           const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.start(command, arguments);
}

// What the close request saves, and nothing else.
bool saved(const QTemporaryDir& config, QString* text) {
    QFile file(config.filePath(u"Velorin.ini"_s));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *text = QString::fromUtf8(file.readAll());
    static const QRegularExpression saved(
        u"^\\[Opciones\\]\\nLogotipo=1\\nAnchoVentana=[1-9][0-9]*\\nAltoVentana=[1-9][0-9]*\\n$"_s);
    return saved.match(*text).hasMatch();
}

} // namespace

class TestCloseSignals : public QObject {
    Q_OBJECT
private slots:
    void signalClosesAndSaves_data();
    void signalClosesAndSaves();
    void signalIgnoredAtStartStaysIgnored_data();
    void signalIgnoredAtStartStaysIgnored();
};

void TestCloseSignals::signalClosesAndSaves_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT, Ctrl+C in the terminal") << int(SIGINT);
    QTest::newRow("SIGTERM, the session's end") << int(SIGTERM);
    QTest::newRow("SIGHUP, the terminal gone") << int(SIGHUP);
}

void TestCloseSignals::signalClosesAndSaves() {
    QFETCH(int, signal);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QProcess program;
    start(program, config, kProgram, {});
    QVERIFY(program.waitForStarted(30000));
    // SIGTERM's handler is installed with the others, before the event loop runs.
    QVERIFY(catches(program, SIGTERM));
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QString text;
    QVERIFY2(saved(config, &text), qPrintable(text));
}

void TestCloseSignals::signalIgnoredAtStartStaysIgnored_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("nohup"); // else ignored as a shell ignores it for a script's background job
    QTest::newRow("nohup velorin &, then the terminal goes") << int(SIGHUP) << true;
    QTest::newRow("velorin & in a script, then SIGINT") << int(SIGINT) << false;
}

// A program started with SIGHUP or SIGINT ignored keeps ignoring it, and still
// saves when the session ends it with SIGTERM.
void TestCloseSignals::signalIgnoredAtStartStaysIgnored() {
    QFETCH(int, signal);
    QFETCH(bool, nohup);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QProcess program;
    if (nohup) {
        const QString command = QStandardPaths::findExecutable(u"nohup"_s);
        if (command.isEmpty())
            QSKIP("no nohup");
        start(program, config, command, {kProgram});
    } else {
        program.setChildProcessModifier([signal] { ::signal(signal, SIG_IGN); });
        start(program, config, kProgram, {});
    }
    QVERIFY(program.waitForStarted(30000));
    QVERIFY(catches(program, SIGTERM));
    QVERIFY(!catchesNow(program, signal));
    ::kill(pid_t(program.processId()), signal);
    QVERIFY2(!program.waitForFinished(1500), "the ignored signal ended the program");
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QString text;
    QVERIFY2(saved(config, &text), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestCloseSignals)
#include "tst_close_signals.moc"
