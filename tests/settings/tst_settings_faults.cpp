// Nothing lost, ever: read-only files and folders, a full disk, a file size
// limit, writers killed mid-write, a dead writer's lock, a live one's, and two
// writers at once. The other processes are settings_fault_helper.
#include "settings/settings_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velorin;

namespace {

const QString kHelper = QStringLiteral(VELORIN_FAULT_HELPER);
constexpr uid_t kNobody = 65534;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// Whether `text` is what the writers of section "S" leave, whole: the header and
// complete "key=number" lines. Collects the keys.
bool IsWhole(const QByteArray& text, QSet<QByteArray>* keys) {
    static const QRegularExpression line(QStringLiteral("^[a-z0-9_]+=-?[0-9]+$"));
    if (text.isEmpty())
        return true; // not written yet
    if (!text.startsWith("[S]\n") || !text.endsWith('\n'))
        return false;
    QList<QByteArray> lines = text.sliced(4).split('\n');
    lines.removeLast(); // after the final LF
    for (const QByteArray& entry : lines) {
        if (!line.match(QString::fromLatin1(entry)).hasMatch())
            return false;
        keys->insert(entry.left(entry.indexOf('=')));
    }
    return true;
}

bool Started(QProcess& process) {
    return process.waitForStarted(10000) && process.waitForReadyRead(10000);
}

} // namespace

class TestSettingsFaults : public QObject {
    Q_OBJECT
private slots:
    void unwritableFileStaysAsItWas_data();
    void unwritableFileStaysAsItWas();
    void fileSizeLimitKeepsTheOldFile();
    void hugeFileReadsAsMissingAndIsKept();
    void rootWriteKeepsTheOwner();
    void fullDiskKeepsTheOldFile();
    void killedWritersNeverLeaveAHalfFile();
    void lockOfALiveWriterIsWaitedForThenRefused();
    void lockOfADeadWriterIsTakenOver();
    void twoWritersAtOnceLoseNoKey();
};

void TestSettingsFaults::unwritableFileStaysAsItWas_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode"); // 0: no file
    QTest::addColumn<QString>("subfolder");
    QTest::newRow("read-only file") << 0755 << 0444 << QString();
    QTest::newRow("read-only file in a read-only folder") << 0555 << 0444 << QString();
    QTest::newRow("writable file in a read-only folder") << 0555 << 0644 << QString();
    QTest::newRow("no file in a read-only folder") << 0555 << 0 << QString();
    QTest::newRow("folder that cannot be made") << 0555 << 0 << QStringLiteral("/sub");
}

void TestSettingsFaults::unwritableFileStaysAsItWas() {
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(QString, subfolder);
    // Root writes through permission bits: as root, write as nobody.
    const bool asRoot = ::geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (asRoot && setpriv.isEmpty())
        QSKIP("running as root without setpriv: permission bits would not stop the write");

    QTemporaryDir base;
    QVERIFY(base.isValid());
    QVERIFY(QFile::setPermissions(base.path(), QFileDevice::Permissions(0x7755)));
    const QString helper = base.filePath(QStringLiteral("helper"));
    QVERIFY(QFile::copy(kHelper, helper));
    const QString folder = base.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/Velorin.ini");
    const QByteArray before = "; mine\r\n[Opciones]\r\nLogotipo=0\r\n";
    if (fileMode != 0)
        WriteFile(path, before);
    if (asRoot) {
        QCOMPARE(::chown(folder.toLocal8Bit().constData(), kNobody, kNobody), 0);
        if (fileMode != 0)
            QCOMPARE(::chown(path.toLocal8Bit().constData(), kNobody, kNobody), 0);
    }
    if (fileMode != 0)
        QCOMPARE(::chmod(path.toLocal8Bit().constData(), mode_t(fileMode)), 0);
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), mode_t(folderMode)), 0);
    const QStringList entriesBefore = Entries(folder);

    QProcess process;
    QStringList args = {QStringLiteral("write"), folder + subfolder, QStringLiteral("Opciones"),
                        QStringLiteral("Logotipo"), QStringLiteral("1")};
    if (asRoot) {
        args.prepend(helper);
        args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("--")} +
               args;
        process.start(setpriv, args);
    } else {
        process.start(helper, args);
    }
    QVERIFY(process.waitForFinished(30000));
    const QByteArray output = process.readAllStandardOutput();
    QCOMPARE(process.exitCode(), 3);
    QCOMPARE(output, QByteArray("Unable to write to Velorin.ini\n"));

    QCOMPARE(ReadAll(path), fileMode != 0 ? before : QByteArray("<none>"));
    QCOMPARE(Entries(folder), entriesBefore);
    struct stat status {};
    if (fileMode != 0) {
        QCOMPARE(::stat(path.toLocal8Bit().constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 0777), fileMode);
    }
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0755), 0); // so the folder can be removed
}

void TestSettingsFaults::fileSizeLimitKeepsTheOldFile() {
    QTemporaryDir dir;
    SettingsStore store(QStringLiteral("Velorin.ini"), dir.path());
    store.WriteNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399);
    const QByteArray before = ReadAll(store.FilePath());

    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(before.size() + 16);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    bool raised = false;
    try {
        store.WriteText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"), QString(200, QLatin1Char('F')));
    } catch (const WriteError&) {
        raised = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(raised);
    QCOMPARE(ReadAll(store.FilePath()), before);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("Velorin.ini")});
    // Room again: the next write goes through.
    store.WriteText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"), QString(200, QLatin1Char('F')));
    QCOMPARE(store.ReadText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"), QString()),
             QString(200, QLatin1Char('F')));
}

// A file far larger than any the program writes (sparse here: nothing is stored)
// is neither read into memory nor rewritten: the defaults apply, a write fails
// with its error, and the file stays as it was.
void TestSettingsFaults::hugeFileReadsAsMissingAndIsKept() {
    QTemporaryDir dir;
    SettingsStore store(QStringLiteral("Velorin.ini"), dir.path());
    const QByteArray head = "[Opciones]\nLogotipo=0\nAltoVentana=500\n";
    WriteFile(store.FilePath(), head);
    const qint64 size = qint64(8) << 30; // 8 GiB
    QVERIFY(QFile::resize(store.FilePath(), size));
    QCOMPARE(store.ReadNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399), 399);
    QVERIFY_THROWS_EXCEPTION(WriteError, store.WriteNumber(QStringLiteral("Opciones"),
                                                           QStringLiteral("AltoVentana"), 420));
    QFile file(store.FilePath());
    QCOMPARE(file.size(), size);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(head.size()), head);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("Velorin.ini")});
}

// Root writing a user's file (sudo with the user's home) leaves it the user's, so
// that the user's own next write still goes through.
void TestSettingsFaults::rootWriteKeepsTheOwner() {
    if (::geteuid() != 0)
        QSKIP("only root can write another user's file through");
    QTemporaryDir dir;
    SettingsStore store(QStringLiteral("Velorin.ini"), dir.path());
    WriteFile(store.FilePath(), "[Opciones]\nLogotipo=0\n");
    const QByteArray path = QFile::encodeName(store.FilePath());
    QCOMPARE(::chown(path.constData(), kNobody, kNobody), 0);
    store.WriteNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 420);
    struct stat after {};
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(after.st_uid, kNobody);
    QCOMPARE(after.st_gid, gid_t(kNobody));
    QCOMPARE(store.ReadNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 0), 420);
}

void TestSettingsFaults::fullDiskKeepsTheOldFile() {
    // A 64 KiB tmpfs in a private mount namespace; the helper fills it and checks.
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 99; exec \"$1\" full-disk \"$0\""),
                   dir.path(), kHelper});
    if (!process.waitForStarted(10000))
        QSKIP("no unshare");
    QVERIFY(process.waitForFinished(60000));
    const QByteArray output = process.readAllStandardOutput();
    // Only a namespace or mount refused is a skip; a writer that crashed on the
    // full disk (a sanitizer's abort, say) is a failure.
    const bool refused = process.exitStatus() == QProcess::NormalExit &&
                         (process.exitCode() == 99 ||
                          process.readAllStandardError().startsWith("unshare:"));
    if (refused)
        QSKIP("cannot mount a private tmpfs here (needs root and mount namespaces)");
    QVERIFY2(output.endsWith("\nok\n") && !output.contains("FAIL"), output.constData());
    QCOMPARE(process.exitCode(), 0);
}

void TestSettingsFaults::killedWritersNeverLeaveAHalfFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velorin.ini"));
    QRandomGenerator random(1215);
    QSet<QByteArray> seen;
    int leftLocks = 0;
    for (int round = 0; round < 300; ++round) {
        QProcess writer;
        writer.start(kHelper, {QStringLiteral("loop"), dir.path(), QStringLiteral("r%1").arg(round),
                               QStringLiteral("0")});
        QVERIFY(Started(writer));
        QTest::qSleep(int(random.bounded(80))); // a write takes a few to tens of ms
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(10000));

        QSet<QByteArray> keys;
        const QByteArray text = ReadAll(path);
        QVERIFY2(IsWhole(text == "<none>" ? QByteArray() : text, &keys), text.right(200).constData());
        QVERIFY2(keys.contains(seen), qPrintable(QStringLiteral("a key was lost in round %1").arg(round)));
        seen = keys;
        if (QFileInfo::exists(path + QStringLiteral(".lock")))
            ++leftLocks;
    }
    // The kills did land inside writes, and the writers after them went on.
    QVERIFY(leftLocks > 0);
    QVERIFY(seen.size() >= 40);

    // The next write takes over whatever the last kill left behind.
    SettingsStore store(QStringLiteral("Velorin.ini"), dir.path());
    store.WriteNumber(QStringLiteral("S"), QStringLiteral("last"), 1);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("Velorin.ini")});
}

void TestSettingsFaults::lockOfALiveWriterIsWaitedForThenRefused() {
    QTemporaryDir dir;
    SettingsStore store(QStringLiteral("Velorin.ini"), dir.path());
    store.WriteFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true);
    const QByteArray before = ReadAll(store.FilePath());

    QProcess holder;
    holder.start(kHelper, {QStringLiteral("hold-lock"), dir.path()});
    QVERIFY(Started(holder));
    QCOMPARE(holder.readAllStandardOutput(), QByteArray("locked\n"));
    QElapsedTimer waited;
    waited.start();
    QVERIFY_THROWS_EXCEPTION(WriteError,
                             store.WriteFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), false));
    QVERIFY(waited.elapsed() >= 1000); // it did wait for the holder
    QCOMPARE(ReadAll(store.FilePath()), before);

    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    store.WriteFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), false);
    QCOMPARE(store.ReadFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true), false);
}

void TestSettingsFaults::lockOfADeadWriterIsTakenOver() {
    QTemporaryDir dir;
    QProcess holder;
    holder.start(kHelper, {QStringLiteral("hold-lock"), dir.path()});
    QVERIFY(Started(holder));
    ::kill(pid_t(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Velorin.ini.lock"))));

    SettingsStore store(QStringLiteral("Velorin.ini"), dir.path());
    store.WriteNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 420);
    QCOMPARE(store.ReadNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399), 420);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("Velorin.ini")});
}

void TestSettingsFaults::twoWritersAtOnceLoseNoKey() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velorin.ini"));
    constexpr int kKeys = 100;
    QProcess first, second;
    first.start(kHelper, {QStringLiteral("keys"), dir.path(), QStringLiteral("a"), QString::number(kKeys)});
    second.start(kHelper, {QStringLiteral("keys"), dir.path(), QStringLiteral("b"), QString::number(kKeys)});
    QVERIFY(first.waitForStarted(10000) && second.waitForStarted(10000));

    // Watch the file while they race: always whole, never a key fewer.
    QSet<QByteArray> seen;
    int looks = 0;
    QElapsedTimer deadline;
    deadline.start();
    while ((first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) &&
           deadline.elapsed() < 120000) {
        QSet<QByteArray> keys;
        const QByteArray text = ReadAll(path);
        QVERIFY2(IsWhole(text == "<none>" ? QByteArray() : text, &keys), text.right(200).constData());
        QVERIFY(keys.contains(seen));
        seen = keys;
        ++looks;
        first.waitForFinished(1);
        second.waitForFinished(1);
    }
    first.waitForFinished(10000);
    second.waitForFinished(10000);
    QCOMPARE(first.state(), QProcess::NotRunning);
    QCOMPARE(second.state(), QProcess::NotRunning);
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(looks > 0);

    const SettingsStore store(QStringLiteral("Velorin.ini"), dir.path());
    for (int i = 0; i < kKeys; ++i) {
        QCOMPARE(store.ReadNumber(QStringLiteral("S"), QStringLiteral("a%1").arg(i), -1), i);
        QCOMPARE(store.ReadNumber(QStringLiteral("S"), QStringLiteral("b%1").arg(i), -1), i);
    }
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("Velorin.ini")});
}

QTEST_GUILESS_MAIN(TestSettingsFaults)
#include "tst_settings_faults.moc"
