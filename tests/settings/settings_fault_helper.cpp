// A second process for the settings fault tests: writes as another user, writes
// until killed, races another writer, holds the lock, or writes on a full disk.
//   write DIR SECTION KEY VALUE   one write; prints the error and exits 3 on failure
//   paused-write DIR SECTION KEY VALUE
//                                 the same, but stops itself (SIGSTOP) right after
//                                 its first open of the lock file, saying "opened";
//                                 says "reopened" at each later open of it and
//                                 "renamed" before it puts the new file in place
//   loop DIR KEY ROUNDS           writes KEY=0, 1, ... in section "S"; ROUNDS 0 is endless
//   keys DIR PREFIX COUNT         writes PREFIX0=0 .. PREFIX<COUNT-1> in section "S", a
//                                 pause of up to 10 ms after each, as a program
//                                 writes (a writer in a tight loop can keep another
//                                 from the lock past its wait)
//   hold-lock DIR [cue]           takes the file's lock the way a writer does (after
//                                 a line on standard input, with "cue"), says
//                                 "locked", and lets it go, saying "released", at
//                                 the next line
//   full-disk DIR                 DIR is a tiny file system of its own: fills it, then
//                                 checks that a write fails and changes nothing
#include "settings/file_lock.h"
#include "settings/file_system.h"
#include "settings/settings_store.h"
#include "tests/settings/settings_writes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace velorin;
using namespace velorin::testing;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

int fail(const char* what) {
    std::printf("FAIL %s\n", what);
    return 1;
}

void say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

// Stops the process after its first open of the lock file (to read who holds it),
// so that the test can let the lock's holder go and another writer take a new
// lock before it goes on.
class PausingFiles : public profile::FileSystem {
public:
    int openAt(int folder, const char* path, int flags, mode_t mode) override {
        const int fd = FileSystem::openAt(folder, path, flags, mode);
        if (QByteArrayView(path).endsWith(".lock")) {
            say(lockOpens_++ == 0 ? "opened" : "reopened");
            if (lockOpens_ == 1)
                ::raise(SIGSTOP);
        }
        return fd;
    }
    int renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
        if (QByteArrayView(to) == "Velorin.ini")
            say("renamed");
        return FileSystem::renameat(fromFolder, from, toFolder, to);
    }

private:
    int lockOpens_ = 0;
};

int write(const QString& dir, const QString& section, const QString& key, const QString& value,
          std::shared_ptr<profile::FileSystem> files = nullptr) {
    SettingsStore store = storeIn(dir, std::move(files));
    try {
        writeText(store, section, key, value);
    } catch (const WriteError& error) {
        std::printf("%s\n", error.what());
        return 3;
    }
    return 0;
}

int loop(const QString& dir, const QString& key, long rounds) {
    SettingsStore store = storeIn(dir);
    std::printf("go\n");
    std::fflush(stdout);
    for (long round = 0; rounds == 0 || round < rounds; ++round)
        writeNumber(store, QStringLiteral("S"), key,
                    std::int32_t(round)); // an error ends the process
    return 0;
}

int keys(const QString& dir, const QString& prefix, int count) {
    SettingsStore store = storeIn(dir);
    std::printf("go\n");
    std::fflush(stdout);
    QRandomGenerator random{quint32(::getpid())};
    for (int i = 0; i < count; ++i) {
        writeNumber(store, QStringLiteral("S"), prefix + QString::number(i),
                    i); // an error ends the process
        QThread::usleep(random.bounded(10000));
    }
    return 0;
}

void waitForLine() {
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
}

int holdLock(const QString& dir, bool cue) {
    if (cue)
        waitForLine();
    profile::FileSystem files;
    const profile::Descriptor folder(files,
                                     files.openAt(AT_FDCWD, QFile::encodeName(dir).constData(),
                                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    {
        profile::FileLock lock(files, folder.get(), "Velorin.ini.lock");
        if (lock.tryLock(std::chrono::seconds(60)) != profile::FileLock::Result::Locked)
            return fail("lock");
        say("locked");
        waitForLine();
    }
    say("released");
    return 0;
}

int fullDisk(const QString& dir) {
    const QString path = dir + QStringLiteral("/Velorin.ini");
    if (write(dir, QStringLiteral("Opciones"), QStringLiteral("Logotipo"), QStringLiteral("1")) !=
        0)
        return fail("first write");
    const QByteArray before = readAll(path);

    // Fill every free block.
    QFile filler(dir + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return fail("filler");
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    if (write(dir, QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"),
              QStringLiteral("482")) != 3)
        return fail("write on a full disk did not fail");
    if (readAll(path) != before)
        return fail("file changed");
    const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (left != QStringList({QStringLiteral("Velorin.ini"), QStringLiteral("filler")}))
        return fail(qPrintable(left.join(u' ')));

    filler.remove();
    if (write(dir, QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"),
              QStringLiteral("482")) != 0)
        return fail("write with room again");
    if (readAll(path) != before + "AnchoVentana=482\n")
        return fail("second write");
    std::printf("ok\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command == QLatin1String("write") && args.size() == 6)
        return write(args[2], args[3], args[4], args[5]);
    if (command == QLatin1String("loop") && args.size() == 5)
        return loop(args[2], args[3], args[4].toLong());
    if (command == QLatin1String("keys") && args.size() == 5)
        return keys(args[2], args[3], args[4].toInt());
    if (command == QLatin1String("paused-write") && args.size() == 6)
        return write(args[2], args[3], args[4], args[5], std::make_shared<PausingFiles>());
    if (command == QLatin1String("hold-lock") && (args.size() == 3 || args.size() == 4))
        return holdLock(args[2], args.value(3) == QLatin1String("cue"));
    if (command == QLatin1String("full-disk") && args.size() == 3)
        return fullDisk(args[2]);
    return fail("usage");
}
