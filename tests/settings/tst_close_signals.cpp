// The real program, ended by the signals a session or a terminal sends: each
// closes the window as its close box does, so the close request's save runs and
// the program ends normally.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VELORIN_PROGRAM);

// Whether the process catches `signal` (its handler is installed) within 30 seconds.
bool Catches(const QProcess& process, int signal) {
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

} // namespace

class TestCloseSignals : public QObject {
    Q_OBJECT
private slots:
    void signalClosesAndSaves_data();
    void signalClosesAndSaves();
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.start(kProgram, {});
    QVERIFY(program.waitForStarted(30000));
    // SIGTERM's handler is installed with the others, before the event loop runs.
    QVERIFY(Catches(program, SIGTERM));
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QFile file(config.filePath(u"Velorin.ini"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression saved(
        u"^\\[Opciones\\]\\nLogotipo=1\\nAnchoVentana=[1-9][0-9]*\\nAltoVentana=[1-9][0-9]*\\n$"_s);
    QVERIFY2(saved.match(text).hasMatch(), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestCloseSignals)
#include "tst_close_signals.moc"
