// A second process for the settings fault tests: writes as another user, writes
// until killed, races another writer, holds the lock, or writes on a full disk.
//   write DIR SECTION KEY VALUE   one write; prints the error and exits 3 on failure
//   loop DIR KEY ROUNDS           writes KEY=0, 1, ... in section "S"; ROUNDS 0 is endless
//   keys DIR PREFIX COUNT         writes PREFIX0=0 .. PREFIX<COUNT-1> in section "S", a
//                                 pause of up to 10 ms after each, as a program
//                                 writes (a writer in a tight loop can keep another
//                                 from the lock past its wait)
//   hold-lock DIR                 takes the file's lock the way a writer does, then waits
//   full-disk DIR                 DIR is a tiny file system of its own: fills it, then
//                                 checks that a write fails and changes nothing
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace velorin;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

int Fail(const char* what) {
    std::printf("FAIL %s\n", what);
    return 1;
}

int Write(const QString& dir, const QString& section, const QString& key, const QString& value) {
    SettingsStore store(QStringLiteral("Velorin.ini"), dir);
    try {
        store.WriteText(section, key, value);
    } catch (const WriteError& error) {
        std::printf("%s\n", error.what());
        return 3;
    }
    return 0;
}

int Loop(const QString& dir, const QString& key, long rounds) {
    SettingsStore store(QStringLiteral("Velorin.ini"), dir);
    std::printf("go\n");
    std::fflush(stdout);
    for (long round = 0; rounds == 0 || round < rounds; ++round)
        store.WriteNumber(QStringLiteral("S"), key, std::int32_t(round)); // an error ends the process
    return 0;
}

int Keys(const QString& dir, const QString& prefix, int count) {
    SettingsStore store(QStringLiteral("Velorin.ini"), dir);
    std::printf("go\n");
    std::fflush(stdout);
    QRandomGenerator random{quint32(::getpid())};
    for (int i = 0; i < count; ++i) {
        store.WriteNumber(QStringLiteral("S"), prefix + QString::number(i), i); // an error ends the process
        QThread::usleep(random.bounded(10000));
    }
    return 0;
}

int HoldLock(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/Velorin.ini.lock"));
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return Fail("lock");
    std::printf("locked\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int FullDisk(const QString& dir) {
    const QString path = dir + QStringLiteral("/Velorin.ini");
    if (Write(dir, QStringLiteral("Opciones"), QStringLiteral("Logotipo"), QStringLiteral("1")) != 0)
        return Fail("first write");
    const QByteArray before = ReadAll(path);

    // Fill every free block.
    QFile filler(dir + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return Fail("filler");
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    if (Write(dir, QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), QStringLiteral("482")) != 3)
        return Fail("write on a full disk did not fail");
    if (ReadAll(path) != before)
        return Fail("file changed");
    const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (left != QStringList({QStringLiteral("Velorin.ini"), QStringLiteral("filler")}))
        return Fail(qPrintable(left.join(u' ')));

    filler.remove();
    if (Write(dir, QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), QStringLiteral("482")) != 0)
        return Fail("write with room again");
    if (ReadAll(path) != before + "AnchoVentana=482\n")
        return Fail("second write");
    std::printf("ok\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command == QLatin1String("write") && args.size() == 6)
        return Write(args[2], args[3], args[4], args[5]);
    if (command == QLatin1String("loop") && args.size() == 5)
        return Loop(args[2], args[3], args[4].toLong());
    if (command == QLatin1String("keys") && args.size() == 5)
        return Keys(args[2], args[3], args[4].toInt());
    if (command == QLatin1String("hold-lock") && args.size() == 3)
        return HoldLock(args[2]);
    if (command == QLatin1String("full-disk") && args.size() == 3)
        return FullDisk(args[2]);
    return Fail("usage");
}
