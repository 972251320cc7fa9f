// Nothing lost, ever: read-only files and folders, a full disk, a file size
// limit, writers killed mid-write, a dead writer's lock, a live one's, a lock
// removed under its waiter, and two writers at once, through one name or two
// links. The other processes are settings_fault_helper.
#include "settings/settings_store.h"
#include "tests/settings/file_text.h"
#include "tests/settings/settings_writes.h"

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
#include <QThread>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velorin;
using namespace velorin::testing;

namespace {

const QString kHelper = QStringLiteral(VELORIN_FAULT_HELPER);
constexpr uid_t kNobody = 65534;

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// Whether `text` is what the writers of section "S" leave, whole: the header and
// complete "key=number" lines. Collects the keys.
bool isWhole(const QByteArray& text, QSet<QByteArray>* keys) {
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

bool started(QProcess& process) {
    return process.waitForStarted(10000) && process.waitForReadyRead(10000);
}

// The process's next line of output; empty when none comes within ten seconds.
QByteArray nextLine(QProcess& process) {
    QElapsedTimer waited;
    waited.start();
    while (!process.canReadLine() && waited.elapsed() < 10000)
        process.waitForReadyRead(100);
    return process.canReadLine() ? process.readLine() : QByteArray();
}

// Whether the process is stopped (by SIGSTOP) within ten seconds.
bool stopped(const QProcess& process) {
    const QString stat = QStringLiteral("/proc/%1/stat").arg(process.processId());
    for (int tries = 0; tries < 1000; ++tries) {
        QFile file(stat);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = file.readAll();
        // pid (name) state ...: the name may hold blanks and parentheses.
        const qsizetype state = line.lastIndexOf(')') + 2;
        if (state < line.size() && line[state] == 'T')
            return true;
        QThread::msleep(10);
    }
    return false;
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
    void waiterOnARemovedLockTriesAgain();
    void twoWritersAtOnceLoseNoKey_data();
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
        writeFile(path, before);
    if (asRoot) {
        QCOMPARE(::chown(folder.toLocal8Bit().constData(), kNobody, kNobody), 0);
        if (fileMode != 0)
            QCOMPARE(::chown(path.toLocal8Bit().constData(), kNobody, kNobody), 0);
    }
    if (fileMode != 0)
        QCOMPARE(::chmod(path.toLocal8Bit().constData(), mode_t(fileMode)), 0);
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), mode_t(folderMode)), 0);
    const QStringList entriesBefore = entries(folder);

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
    QCOMPARE(output, "Unable to write to Velorin.ini.\nPermission denied: " +
                         QFile::encodeName(folder + subfolder) + "/Velorin.ini\n");

    QCOMPARE(readAll(path), fileMode != 0 ? before : QByteArray("<none>"));
    QCOMPARE(entries(folder), entriesBefore);
    struct stat status {};
    if (fileMode != 0) {
        QCOMPARE(::stat(path.toLocal8Bit().constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 0777), fileMode);
    }
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0755), 0); // so the folder can be removed
}

void TestSettingsFaults::fileSizeLimitKeepsTheOldFile() {
    QTemporaryDir dir;
    SettingsStore store = storeIn(dir.path());
    writeNumber(store, QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399);
    const QByteArray before = readAll(pathOf(store));

    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(before.size() + 16);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    bool raised = false;
    try {
        writeText(store, QStringLiteral("Fuentes"), QStringLiteral("Fuente"),
                  QString(200, QLatin1Char('F')));
    } catch (const WriteError&) {
        raised = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(raised);
    QCOMPARE(readAll(pathOf(store)), before);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Velorin.ini")});
    // Room again: the next write goes through.
    writeText(store, QStringLiteral("Fuentes"), QStringLiteral("Fuente"),
              QString(200, QLatin1Char('F')));
    QCOMPARE(store.read().readText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"), QString()),
             QString(200, QLatin1Char('F')));
}

// A file far larger than any the program writes (sparse here: nothing is stored)
// is neither read into memory nor rewritten: the defaults apply, a write fails
// with its error, and the file stays as it was.
void TestSettingsFaults::hugeFileReadsAsMissingAndIsKept() {
    QTemporaryDir dir;
    SettingsStore store = storeIn(dir.path());
    const QByteArray head = "[Opciones]\nLogotipo=0\nAltoVentana=500\n";
    writeFile(pathOf(store), head);
    const qint64 size = qint64(8) << 30; // 8 GiB
    QVERIFY(QFile::resize(pathOf(store), size));
    QCOMPARE(
        store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399),
        399);
    QVERIFY_THROWS_EXCEPTION(WriteError, writeNumber(store, QStringLiteral("Opciones"),
                                                     QStringLiteral("AltoVentana"), 420));
    QFile file(pathOf(store));
    QCOMPARE(file.size(), size);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(head.size()), head);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Velorin.ini")});
}

// Root writing a user's file (sudo with the user's home) leaves it the user's, so
// that the user's own next write still goes through.
void TestSettingsFaults::rootWriteKeepsTheOwner() {
    if (::geteuid() != 0)
        QSKIP("only root can write another user's file through");
    QTemporaryDir dir;
    SettingsStore store = storeIn(dir.path());
    writeFile(pathOf(store), "[Opciones]\nLogotipo=0\n");
    const QByteArray path = QFile::encodeName(pathOf(store));
    QCOMPARE(::chown(path.constData(), kNobody, kNobody), 0);
    writeNumber(store, QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 420);
    struct stat after {};
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(after.st_uid, kNobody);
    QCOMPARE(after.st_gid, gid_t(kNobody));
    QCOMPARE(store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 0),
             420);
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
        QVERIFY(started(writer));
        QTest::qSleep(int(random.bounded(80))); // a write takes a few to tens of ms
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(10000));

        QSet<QByteArray> keys;
        const QByteArray text = readAll(path);
        QVERIFY2(isWhole(text == "<none>" ? QByteArray() : text, &keys),
                 text.right(200).constData());
        QVERIFY2(keys.contains(seen), qPrintable(QStringLiteral("a key was lost in round %1").arg(round)));
        seen = keys;
        if (QFileInfo::exists(path + QStringLiteral(".lock")))
            ++leftLocks;
    }
    // The kills did land inside writes, and the writers after them went on.
    QVERIFY(leftLocks > 0);
    QVERIFY(seen.size() >= 40);

    // The next write takes over whatever the last kill left behind.
    SettingsStore store = storeIn(dir.path());
    writeNumber(store, QStringLiteral("S"), QStringLiteral("last"), 1);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Velorin.ini")});
}

void TestSettingsFaults::lockOfALiveWriterIsWaitedForThenRefused() {
    QTemporaryDir dir;
    SettingsStore store = storeIn(dir.path());
    writeFlag(store, QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true);
    const QByteArray before = readAll(pathOf(store));

    QProcess holder;
    holder.start(kHelper, {QStringLiteral("hold-lock"), dir.path()});
    QVERIFY(started(holder));
    QCOMPARE(holder.readAllStandardOutput(), QByteArray("locked\n"));
    QElapsedTimer waited;
    waited.start();
    QVERIFY_THROWS_EXCEPTION(WriteError, writeFlag(store, QStringLiteral("Opciones"),
                                                   QStringLiteral("Logotipo"), false));
    QVERIFY(waited.elapsed() >= 1000); // it did wait for the holder
    QCOMPARE(readAll(pathOf(store)), before);

    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    writeFlag(store, QStringLiteral("Opciones"), QStringLiteral("Logotipo"), false);
    QCOMPARE(store.read().readFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true),
             false);
}

void TestSettingsFaults::lockOfADeadWriterIsTakenOver() {
    QTemporaryDir dir;
    QProcess holder;
    holder.start(kHelper, {QStringLiteral("hold-lock"), dir.path()});
    QVERIFY(started(holder));
    ::kill(pid_t(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Velorin.ini.lock"))));

    SettingsStore store = storeIn(dir.path());
    writeNumber(store, QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 420);
    QCOMPARE(
        store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399),
        420);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Velorin.ini")});
}

// Three processes: the first holds the lock; the waiter opens the lock file to
// read who holds it and is stopped there; the first lets go, removing the file,
// and the second makes a new lock file. The waiter then reads the first's
// removed file, whose maker is gone: it must see that the lock it moves aside as
// left behind is the second's, put it back, and wait, not write beside the
// second.
void TestSettingsFaults::waiterOnARemovedLockTriesAgain() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velorin.ini"));
    QProcess second; // started first, so that it locks at once on its cue
    second.start(kHelper, {QStringLiteral("hold-lock"), dir.path(), QStringLiteral("cue")});
    QVERIFY(second.waitForStarted(10000));
    QProcess first;
    first.start(kHelper, {QStringLiteral("hold-lock"), dir.path()});
    QVERIFY(first.waitForStarted(10000));
    QCOMPARE(nextLine(first), QByteArray("locked\n"));

    QProcess waiter;
    waiter.start(kHelper, {QStringLiteral("paused-write"), dir.path(), QStringLiteral("S"), QStringLiteral("k"),
                           QStringLiteral("waiter")});
    QVERIFY(waiter.waitForStarted(10000));
    QCOMPARE(nextLine(waiter), QByteArray("opened\n"));
    QVERIFY(stopped(waiter));

    first.write("\n");
    QCOMPARE(nextLine(first), QByteArray("released\n"));
    QVERIFY(first.waitForFinished(10000));
    second.write("\n");
    QCOMPARE(nextLine(second), QByteArray("locked\n"));

    ::kill(pid_t(waiter.processId()), SIGCONT);
    QCOMPARE(nextLine(waiter), QByteArray("reopened\n"));
    QCOMPARE(readAll(path), QByteArray("<none>"));
    // The second's lock, moved aside for a moment as the first's, is back.
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".lock")));

    // Once the second lets go, the waiter has the lock and writes. (Under a heavy
    // load its two seconds of waiting, counted from its start, may be spent; it
    // then gives up, as a writer does, and writes nothing.)
    second.write("\n");
    QCOMPARE(nextLine(second), QByteArray("released\n"));
    QVERIFY(second.waitForFinished(10000));
    QVERIFY(waiter.waitForFinished(10000));
    QCOMPARE(waiter.exitStatus(), QProcess::NormalExit);
    const QByteArray rest = waiter.readAllStandardOutput();
    if (waiter.exitCode() == 3) {
        QVERIFY2(rest.endsWith("Unable to write to Velorin.ini.\nAnother Velorin is saving " +
                               QFile::encodeName(QDir(dir.path()).canonicalPath()) + "/Velorin.ini\n") &&
                     !rest.contains("renamed"),
                 rest.constData());
        QCOMPARE(readAll(path), QByteArray("<none>"));
    } else {
        QCOMPARE(waiter.exitCode(), 0);
        QVERIFY2(rest.count("renamed") == 1, rest.constData());
        QCOMPARE(readAll(path), QByteArray("[S]\nk=waiter\n"));
    }
    QCOMPARE(entries(dir.path()), readAll(path) == "<none>"
                                      ? QStringList()
                                      : QStringList{QStringLiteral("Velorin.ini")});
}

void TestSettingsFaults::twoWritersAtOnceLoseNoKey_data() {
    QTest::addColumn<QString>("first");  // the folders the two write in, under one folder
    QTest::addColumn<QString>("second");
    QTest::newRow("one name") << QStringLiteral("config") << QStringLiteral("config");
    // Two links, one relative and one absolute, to a file in a third folder: one
    // lock, at the file they name.
    QTest::newRow("two links to one file") << QStringLiteral("one") << QStringLiteral("two");
}

void TestSettingsFaults::twoWritersAtOnceLoseNoKey() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QTemporaryDir base;
    const QDir dir(base.path());
    for (const QString& folder : {first, second, QStringLiteral("real")})
        QVERIFY(dir.mkpath(folder));
    QString path = dir.filePath(first + QStringLiteral("/Velorin.ini"));
    if (first != second) {
        path = dir.filePath(QStringLiteral("real/Velorin.ini"));
        QVERIFY(QFile::link(QStringLiteral("../real/Velorin.ini"), dir.filePath(first + QStringLiteral("/Velorin.ini"))));
        QVERIFY(QFile::link(path, dir.filePath(second + QStringLiteral("/Velorin.ini"))));
    }
    constexpr int kKeys = 100;
    QProcess a, b;
    a.start(kHelper, {QStringLiteral("keys"), dir.filePath(first), QStringLiteral("a"), QString::number(kKeys)});
    b.start(kHelper, {QStringLiteral("keys"), dir.filePath(second), QStringLiteral("b"), QString::number(kKeys)});
    QVERIFY(a.waitForStarted(10000) && b.waitForStarted(10000));

    // Watch the file while they race: always whole, never a key fewer.
    QSet<QByteArray> seen;
    int looks = 0;
    QElapsedTimer deadline;
    deadline.start();
    while ((a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) &&
           deadline.elapsed() < 120000) {
        QSet<QByteArray> keys;
        const QByteArray text = readAll(path);
        QVERIFY2(isWhole(text == "<none>" ? QByteArray() : text, &keys),
                 text.right(200).constData());
        QVERIFY(keys.contains(seen));
        seen = keys;
        ++looks;
        a.waitForFinished(1);
        b.waitForFinished(1);
    }
    for (QProcess* writer : {&a, &b}) {
        writer->waitForFinished(10000);
        QCOMPARE(writer->state(), QProcess::NotRunning);
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer->exitCode(), 0);
    }
    QVERIFY(looks > 0);

    const SettingsStore store = storeIn(QFileInfo(path).absolutePath());
    for (int i = 0; i < kKeys; ++i) {
        QCOMPARE(store.read().readNumber(QStringLiteral("S"), QStringLiteral("a%1").arg(i), -1), i);
        QCOMPARE(store.read().readNumber(QStringLiteral("S"), QStringLiteral("b%1").arg(i), -1), i);
    }
    QCOMPARE(entries(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("Velorin.ini")});
    if (first != second) {
        QVERIFY(QFileInfo(dir.filePath(first + QStringLiteral("/Velorin.ini"))).isSymLink());
        QVERIFY(QFileInfo(dir.filePath(second + QStringLiteral("/Velorin.ini"))).isSymLink());
        QCOMPARE(entries(dir.filePath(first)), QStringList{QStringLiteral("Velorin.ini")});
        QCOMPARE(entries(dir.filePath(second)), QStringList{QStringLiteral("Velorin.ini")});
    }
}

QTEST_GUILESS_MAIN(TestSettingsFaults)
#include "tst_settings_faults.moc"
