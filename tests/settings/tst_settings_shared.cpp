// A home shared by several machines (NFS, sshfs), seen through the settings
// object's file layer: each copy is given its own machine and process, so that
// the lock is seen from two machines at once. The lock holds across them, a
// lock or temporary file is cleaned only when its maker is gone, a link is read
// through the descriptor that was checked, what is not a plain file in the
// lock's place is never opened, the font and colour saves never wait on the
// event loop's thread, and a failed save says why.
#include "settings/file_lock.h"
#include "settings/profile_file.h"
#include "settings/settings_store.h"
#include "settings/window_settings.h"
#include "tests/settings/file_text.h"
#include "tests/settings/settings_writes.h"
#include "tests/settings/watched_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velorin;
using namespace velorin::testing;

namespace {

// The processes that run, by machine tag and PID, with their start times: one
// table for every copy of a test, as the kernel keeps one per machine.
using Processes = std::map<std::pair<QByteArray, pid_t>, QByteArray>;

// One copy of the program: on the machine `tag`, as process `pid`. Watched like
// WatchedFiles; `beforeRename` runs as the copy is about to rename its new file in.
class CopyFiles : public WatchedFiles {
public:
    CopyFiles(QString folder, QByteArray tag, pid_t pid, std::shared_ptr<Processes> processes)
        : WatchedFiles(std::move(folder)), tag_(std::move(tag)), pid_(pid), processes_(std::move(processes)) {
        (*processes_)[{tag_, pid_}] = "100";
    }

    std::function<void()> beforeRename;
    std::function<void()> afterFlush; // once the new file is on disk, before the lock is checked
    // The link's size as the file system reports it, when set.
    std::optional<off_t> linkSize;
    // What the kernel says of the lock's name, when set: a device, say.
    std::optional<mode_t> lockType;
    QStringList lockOpens; // the flags of every open of the lock's name

    QByteArray machineTag() override { return tag_; }
    pid_t processId() override { return pid_; }
    QByteArray processStart(pid_t pid) override {
        const auto found = processes_->find({tag_, pid});
        return found == processes_->end() ? QByteArray() : found->second;
    }
    int renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
        if (beforeRename && QByteArray(from).contains(".tmp."))
            std::exchange(beforeRename, nullptr)();
        return WatchedFiles::renameat(fromFolder, from, toFolder, to);
    }
    int fdatasync(int fd) override {
        const int result = WatchedFiles::fdatasync(fd);
        if (afterFlush)
            std::exchange(afterFlush, nullptr)();
        return result;
    }
    int openAt(int folder, const char* path, int flags, mode_t mode) override {
        if (QByteArray(path).endsWith(".lock"))
            lockOpens << ((flags & O_EXCL) != 0 ? QStringLiteral("create") : QStringLiteral("open"));
        return WatchedFiles::openAt(folder, path, flags, mode);
    }
    int fstat(int fd, struct stat* status) override {
        const int result = WatchedFiles::fstat(fd, status);
        if (result == 0 && linkSize && S_ISLNK(status->st_mode))
            status->st_size = *linkSize;
        return result;
    }
    int fstatat(int folder, const char* path, struct stat* status, int flags) override {
        const int result = WatchedFiles::fstatat(folder, path, status, flags);
        if (result == 0 && lockType && QByteArray(path).endsWith(".lock"))
            status->st_mode = (status->st_mode & ~S_IFMT) | *lockType;
        return result;
    }

private:
    QByteArray tag_;
    pid_t pid_;
    std::shared_ptr<Processes> processes_;
};

void setAge(const QString& path, int seconds) {
    const struct timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray kStart = "[Fuentes]\nFuente=Parade\n";

} // namespace

class TestSettingsShared : public QObject {
    Q_OBJECT
private slots:
    void init();
    void anotherCopysLock_data();
    void anotherCopysLock();
    void twoMachinesClosingTogether();
    void aLockBrokenMeanwhileStopsTheRename();
    void aCommandsSaveNeverWaits();
    void aCommandsSaveThatFindsNoLockSaysWhy();
    void theClosesSaveTakesTheWaitingSaves();
    void anotherCopysTemporaryFile_data();
    void anotherCopysTemporaryFile();
    void linkSwappedAfterItsCheckIsNotFollowed();
    void linkSizeIsNotTrusted();
    void notAPlainFileInTheLocksPlaceIsNeverOpened_data();
    void notAPlainFileInTheLocksPlaceIsNeverOpened();
    void extendedAttributesNotKept_data();
    void extendedAttributesNotKept();
    void aFileSystemWithoutHardLinks();
    void aFailedSaveSaysWhy_data();
    void aFailedSaveSaysWhy();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<Processes> processes_;
    QString Folder() const { return QDir(dir_->path()).canonicalPath(); }
    QString Path() const { return Folder() + QStringLiteral("/Velorin.ini"); }
    std::shared_ptr<CopyFiles> Copy(const QByteArray& tag, pid_t pid) {
        return std::make_shared<CopyFiles>(Folder(), tag, pid, processes_);
    }
    profile::WriteResult SaveNow(profile::FileSystem& files, const QString& section, const QString& key,
                                 const QString& value) {
        const profile::Edit edit{section.toUtf8(), key.toUtf8(), value.toUtf8()};
        return profile::writeProfileStrings(files, QFile::encodeName(Folder()), "Velorin.ini", std::span(&edit, 1),
                                            std::chrono::milliseconds(0));
    }
};

void TestSettingsShared::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    processes_ = std::make_shared<Processes>();
    writeFile(Path(), kStart);
}

void TestSettingsShared::anotherCopysLock_data() {
    QTest::addColumn<QByteArray>("holder"); // the lock file's text
    QTest::addColumn<int>("age");           // seconds since it was made
    QTest::addColumn<bool>("broken");       // taken for left behind: the save goes through
    // This copy runs on machine "aaaa"; process 7 of it runs, started at 100.
    QTest::newRow("another machine's, fresh") << QByteArray("bbbb 7 100\n") << 0 << false;
    QTest::newRow("another machine's, near the bound") << QByteArray("bbbb 7 100\n") << 15 << false;
    QTest::newRow("another machine's, older than the bound") << QByteArray("bbbb 7 100\n") << 60 << true;
    QTest::newRow("this machine's, its process running") << QByteArray("aaaa 7 100\n") << 0 << false;
    QTest::newRow("this machine's, its process running long") << QByteArray("aaaa 7 100\n") << 600 << false;
    QTest::newRow("this machine's, its process gone") << QByteArray("aaaa 8 100\n") << 0 << true;
    QTest::newRow("this machine's, its PID reused") << QByteArray("aaaa 7 99\n") << 0 << true;
    QTest::newRow("empty, being written") << QByteArray() << 0 << false;
    QTest::newRow("empty, older than the bound (an earlier version's)") << QByteArray() << 60 << true;
    QTest::newRow("not a holder, fresh") << QByteArray("x") << 0 << false;
}

void TestSettingsShared::anotherCopysLock() {
    QFETCH(QByteArray, holder);
    QFETCH(int, age);
    QFETCH(bool, broken);
    (*processes_)[{"aaaa", 7}] = "100";
    const QString lock = Path() + QStringLiteral(".lock");
    writeFile(lock, holder);
    setAge(lock, age);
    const std::shared_ptr<CopyFiles> files = Copy("aaaa", 5);
    const profile::WriteResult result = SaveNow(*files, QStringLiteral("Color"), QStringLiteral("color"), "255");
    if (broken) {
        QCOMPARE(result.status, profile::WriteResult::Status::Written);
        QCOMPARE(readAll(Path()), kStart + "\n[Color]\ncolor=255\n");
        QCOMPARE(entries(Folder()), QStringList{QStringLiteral("Velorin.ini")});
    } else {
        QCOMPARE(result.status, profile::WriteResult::Status::Busy);
        QCOMPARE(result.path, QFile::encodeName(Path()));
        QCOMPARE(readAll(Path()), kStart);
        QCOMPARE(readAll(lock), holder);
        QCOMPARE(entries(Folder()), (QStringList{QStringLiteral("Velorin.ini"), QStringLiteral("Velorin.ini.lock")}));
    }
}

// Two copies on two machines, where flock() would let both in: the second copy
// finds the first's lock while the first is about to rename, and the file is
// whole all the while. Each copy's font or colour is kept; the size and logo are
// the last close's.
void TestSettingsShared::twoMachinesClosingTogether() {
    const std::shared_ptr<CopyFiles> first = Copy("aaaa", 5);
    const std::shared_ptr<CopyFiles> second = Copy("bbbb", 5);
    SettingsStore one = storeIn(Folder(), first);
    SettingsStore two = storeIn(Folder(), second);
    saveGridFont(one, {QStringLiteral("Arrus BT"), 14, 255, true, false});
    saveGridColor(two, 65280);
    const QByteArray both = readAll(Path());
    bool secondWasBusy = false;
    first->beforeRename = [&] {
        QCOMPARE(readAll(Path()), both);
        const profile::WriteResult result =
            SaveNow(*second, QStringLiteral("Opciones"), QStringLiteral("Logotipo"), QStringLiteral("1"));
        secondWasBusy = result.status == profile::WriteResult::Status::Busy;
        QCOMPARE(readAll(Path()), both);
    };
    saveWindowState(one, false, 600, 500);
    QVERIFY(secondWasBusy);
    saveWindowState(two, true, 700, 550);
    const WindowSettings read = loadWindowSettings(one);
    QCOMPARE(read.font.face, QStringLiteral("Arrus BT"));
    QCOMPARE(read.gridColor, 65280);
    QCOMPARE(read.logoShown, true);
    QCOMPARE(read.width, 700);
    QCOMPARE(read.height, 550);
    QCOMPARE(entries(Folder()), QStringList{QStringLiteral("Velorin.ini")});
}

// A copy so slow that another took its lock for left behind (past the stale
// bound) finds, before its rename, that the lock is no longer its own: it
// renames nothing, so the other's save is not overwritten.
void TestSettingsShared::aLockBrokenMeanwhileStopsTheRename() {
    const std::shared_ptr<CopyFiles> slow = Copy("aaaa", 5);
    const QString lock = Path() + QStringLiteral(".lock");
    slow->afterFlush = [&] {
        QVERIFY(QFile::remove(lock));
        writeFile(lock, "bbbb 9 100\n");
    };
    const profile::WriteResult result = SaveNow(*slow, QStringLiteral("Color"), QStringLiteral("color"), "255");
    QCOMPARE(result.status, profile::WriteResult::Status::Busy);
    QCOMPARE(readAll(Path()), kStart);
    QCOMPARE(readAll(lock), QByteArray("bbbb 9 100\n")); // the other's, left alone
    QCOMPARE(entries(Folder()), (QStringList{QStringLiteral("Velorin.ini"), QStringLiteral("Velorin.ini.lock")}));
}

// While another copy holds the lock, the colour command's save returns at once;
// it is made from the event loop as soon as the lock is free.
void TestSettingsShared::aCommandsSaveNeverWaits() {
    const std::shared_ptr<CopyFiles> other = Copy("bbbb", 9);
    const QByteArray folder = QFile::encodeName(Folder());
    const profile::Descriptor at(*other, other->openAt(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY, 0));
    auto held = std::make_unique<profile::FileLock>(*other, at.get(), "Velorin.ini.lock");
    QCOMPARE(held->tryLock(std::chrono::milliseconds(0)), profile::FileLock::Result::Locked);

    SettingsStore store = storeIn(Folder(), Copy("aaaa", 5));
    QStringList failures;
    const auto failed = [&failures](const WriteError& error) { failures << QString::fromUtf8(error.what()); };
    store.writeWithoutWaiting(gridColorEdits(255), failed);
    store.writeWithoutWaiting(gridFontEdits({QStringLiteral("Arrus BT"), 14, 0, false, false}), failed);
    QCOMPARE(readAll(Path()), kStart); // not yet: the lock is the other copy's
    QTest::qWait(100);                 // the event loop runs; tries find the lock held
    QCOMPARE(readAll(Path()), kStart);
    held.reset();
    QTRY_COMPARE(store.read().readText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"), QString()),
                 QStringLiteral("Arrus BT"));
    QCOMPARE(store.read().readNumber(QStringLiteral("Color"), QStringLiteral("Color"), 0), 255);
    QCOMPARE(failures, QStringList());
}

void TestSettingsShared::aCommandsSaveThatFindsNoLockSaysWhy() {
    writeFile(Path() + QStringLiteral(".lock"), "bbbb 9 100\n");
    SettingsStore store = storeIn(Folder(), Copy("aaaa", 5));
    QStringList failures;
    store.writeWithoutWaiting(gridColorEdits(255),
                              [&failures](const WriteError& error) { failures << QString::fromUtf8(error.what()); });
    QCOMPARE(failures, QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 10000);
    QCOMPARE(failures[0], QStringLiteral("Unable to write to Velorin.ini.\nAnother Velorin is saving %1").arg(Path()));
    QCOMPARE(readAll(Path()), kStart);
}

// The close's save is synchronous, and a command's save still waiting goes with it.
void TestSettingsShared::theClosesSaveTakesTheWaitingSaves() {
    const QString lock = Path() + QStringLiteral(".lock");
    writeFile(lock, "bbbb 9 100\n");
    SettingsStore store = storeIn(Folder(), Copy("aaaa", 5));
    int failures = 0;
    store.writeWithoutWaiting(gridColorEdits(255), [&failures](const WriteError&) { ++failures; });
    QVERIFY(QFile::remove(lock));
    saveWindowState(store, false, 600, 500);
    QCOMPARE(readAll(Path()),
             kStart + "\n[Color]\ncolor=255\n\n[Opciones]\nLogotipo=0\nAnchoVentana=600\nAltoVentana=500\n");
    QTest::qWait(100);
    QCOMPARE(failures, 0);
    QCOMPARE(readAll(Path()),
             kStart + "\n[Color]\ncolor=255\n\n[Opciones]\nLogotipo=0\nAnchoVentana=600\nAltoVentana=500\n");
}

void TestSettingsShared::anotherCopysTemporaryFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("removed");
    // This copy is process 5 of machine "aaaa"; process 7 of it runs.
    QTest::newRow("another machine's, being written") << QStringLiteral("Velorin.ini.tmp.bbbb.7.1f") << 0 << false;
    QTest::newRow("another machine's, older than the bound") << QStringLiteral("Velorin.ini.tmp.bbbb.7.1f") << 60 << true;
    QTest::newRow("this machine's, its process running") << QStringLiteral("Velorin.ini.tmp.aaaa.7.1f") << 0 << false;
    QTest::newRow("this machine's, its process gone") << QStringLiteral("Velorin.ini.tmp.aaaa.8.1f") << 0 << true;
    QTest::newRow("a lock not yet linked, its maker gone") << QStringLiteral("Velorin.ini.lock.new.aaaa.8.3d") << 0 << true;
    QTest::newRow("a lock broken by a copy since gone") << QStringLiteral("Velorin.ini.lock.stale.aaaa.8.2e") << 0 << true;
    QTest::newRow("a name that only looks like one") << QStringLiteral("Velorin.ini.tmp.notes") << 60 << false;
    QTest::newRow("another file's") << QStringLiteral("Other.ini.tmp.aaaa.8.1f") << 60 << false;
}

void TestSettingsShared::anotherCopysTemporaryFile() {
    QFETCH(QString, name);
    QFETCH(int, age);
    QFETCH(bool, removed);
    (*processes_)[{"aaaa", 7}] = "100";
    const QString path = Folder() + QLatin1Char('/') + name;
    writeFile(path, "[Fuentes]\nFuente=half writ");
    setAge(path, age);
    SettingsStore store = storeIn(Folder(), Copy("aaaa", 5));
    saveGridColor(store, 255);
    QCOMPARE(readAll(Path()), kStart + "\n[Color]\ncolor=255\n");
    QCOMPARE(QFileInfo::exists(path), !removed);
    if (!removed)
        QCOMPARE(readAll(path), QByteArray("[Fuentes]\nFuente=half writ"));
}

// The link checked is the link read: a link put in its place after the check
// (another user's, in a shared folder) is never followed.
void TestSettingsShared::linkSwappedAfterItsCheckIsNotFollowed() {
    QVERIFY(QFile::remove(Path()));
    writeFile(Folder() + QStringLiteral("/mine.ini"), kStart);
    writeFile(Folder() + QStringLiteral("/victim"), "precious\n");
    QCOMPARE(::symlink("mine.ini", QFile::encodeName(Path()).constData()), 0);
    QCOMPARE(::symlink("victim", QFile::encodeName(Folder() + QStringLiteral("/planted")).constData()), 0);

    class SwappingFiles : public CopyFiles {
    public:
        using CopyFiles::CopyFiles;
        QString folder;
        int fstat(int fd, struct stat* status) override {
            const int result = CopyFiles::fstat(fd, status);
            if (result == 0 && S_ISLNK(status->st_mode) && !swapped_) {
                swapped_ = true; // between the owner's check and the target's read
                ::rename(QFile::encodeName(folder + QStringLiteral("/planted")).constData(),
                         QFile::encodeName(folder + QStringLiteral("/Velorin.ini")).constData());
            }
            return result;
        }

    private:
        bool swapped_ = false;
    };
    const auto files = std::make_shared<SwappingFiles>(Folder(), "aaaa", 5, processes_);
    files->folder = Folder();
    const profile::WriteResult result = SaveNow(*files, QStringLiteral("Color"), QStringLiteral("color"), "255");
    QCOMPARE(result.status, profile::WriteResult::Status::Written);
    QCOMPARE(readAll(Folder() + QStringLiteral("/victim")), QByteArray("precious\n"));
    QCOMPARE(readAll(Folder() + QStringLiteral("/mine.ini")), kStart + "\n[Color]\ncolor=255\n");
}

// A file system may report any size for a link (FUSE passes on what the server
// says); the target is read into a buffer of the kernel's own bound.
void TestSettingsShared::linkSizeIsNotTrusted() {
    QVERIFY(QFile::rename(Path(), Folder() + QStringLiteral("/mine.ini")));
    QCOMPARE(::symlink("mine.ini", QFile::encodeName(Path()).constData()), 0);
    for (const off_t size : {off_t(0), off_t(1), off_t(0x7fffffffffffffff), off_t(-1)}) {
        const std::shared_ptr<CopyFiles> files = Copy("aaaa", 5);
        files->linkSize = size;
        QCOMPARE(SaveNow(*files, QStringLiteral("Color"), QStringLiteral("color"), QString::number(size)).status,
                 profile::WriteResult::Status::Written);
        QCOMPARE(readProfileString(Path(), QStringLiteral("Color"), QStringLiteral("color")), QString::number(size));
        QVERIFY(QFileInfo(Path()).isSymLink());
    }
}

void TestSettingsShared::notAPlainFileInTheLocksPlaceIsNeverOpened_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("a character device") << int(S_IFCHR);
    QTest::newRow("a block device") << int(S_IFBLK);
    QTest::newRow("a FIFO") << int(S_IFIFO);
    QTest::newRow("a socket") << int(S_IFSOCK);
    QTest::newRow("a folder") << int(S_IFDIR);
}

// The name is looked at before it is opened: a device there is never opened
// (a tape would rewind, a terminal hang up), and the message names it.
void TestSettingsShared::notAPlainFileInTheLocksPlaceIsNeverOpened() {
    QFETCH(int, type);
    const QString lock = Path() + QStringLiteral(".lock");
    writeFile(lock, "");
    const std::shared_ptr<CopyFiles> files = Copy("aaaa", 5);
    files->lockType = mode_t(type); // what the kernel would say of a node made by mknod
    SettingsStore store = storeIn(Folder(), files);
    try {
        saveGridColor(store, 255);
        QFAIL("saved");
    } catch (const WriteError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Unable to write to Velorin.ini.\n%1 is in the way").arg(lock));
    }
    QCOMPARE(files->lockOpens, QStringList()); // made beside it and linked: what is there is never opened
    QCOMPARE(readAll(Path()), kStart);
}

void TestSettingsShared::extendedAttributesNotKept_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("written");
    // sshfs and some NFS mounts have none to keep.
    QTest::newRow("a file system without them (ENOTSUP)") << int(ENOTSUP) << true;
    QTest::newRow("an I/O error") << int(EIO) << false;
}

void TestSettingsShared::extendedAttributesNotKept() {
    QFETCH(int, error);
    QFETCH(bool, written);
    const std::shared_ptr<CopyFiles> files = Copy("aaaa", 5);
    files->failing = QStringLiteral("flistxattr Velorin.ini");
    files->error = error;
    const profile::WriteResult result = SaveNow(*files, QStringLiteral("Color"), QStringLiteral("color"), "255");
    QVERIFY(files->calls.contains(QStringLiteral("flistxattr Velorin.ini")));
    QCOMPARE(result.status == profile::WriteResult::Status::Written, written);
    QCOMPARE(readAll(Path()), written ? kStart + "\n[Color]\ncolor=255\n" : kStart);
    QCOMPARE(entries(Folder()), QStringList{QStringLiteral("Velorin.ini")});
}

// Where link(2) is refused (a FUSE file system without hard links), the lock is
// made by name with O_EXCL.
void TestSettingsShared::aFileSystemWithoutHardLinks() {
    const std::shared_ptr<CopyFiles> files = Copy("aaaa", 5);
    files->failing = QStringLiteral("link Velorin.ini.lock.new Velorin.ini.lock");
    files->error = EPERM;
    SettingsStore store = storeIn(Folder(), files);
    saveGridColor(store, 255);
    QCOMPARE(readAll(Path()), kStart + "\n[Color]\ncolor=255\n");
    QCOMPARE(entries(Folder()), QStringList{QStringLiteral("Velorin.ini")});
    // While it is held, another copy waits for it as for a linked one.
    const QByteArray folder = QFile::encodeName(Folder());
    const profile::Descriptor at(*files, files->openAt(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY, 0));
    profile::FileLock held(*files, at.get(), "Velorin.ini.lock");
    QCOMPARE(held.tryLock(std::chrono::milliseconds(0)), profile::FileLock::Result::Locked);
    QVERIFY(readAll(Path() + QStringLiteral(".lock")).startsWith("aaaa 5 100 "));
    QCOMPARE(SaveNow(*Copy("bbbb", 5), QStringLiteral("Color"), QStringLiteral("color"), "0").status,
             profile::WriteResult::Status::Busy);
}

void TestSettingsShared::aFailedSaveSaysWhy_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason"); // %1: the file's path
    QTest::newRow("read-only file system") << QStringLiteral("open Velorin.ini.lock.new") << EROFS
                                           << QStringLiteral("The file system of %1 is read-only");
    QTest::newRow("full disk") << QStringLiteral("write Velorin.ini.tmp") << ENOSPC
                               << QStringLiteral("No space is left on the disk for %1");
    QTest::newRow("over quota") << QStringLiteral("fdatasync Velorin.ini.tmp") << EDQUOT
                                << QStringLiteral("No space is left on the disk for %1");
    QTest::newRow("permission denied") << QStringLiteral("open Velorin.ini.tmp") << EACCES
                                       << QStringLiteral("Permission denied: %1");
    QTest::newRow("not allowed") << QStringLiteral("rename Velorin.ini.tmp Velorin.ini") << EPERM
                                 << QStringLiteral("Permission denied: %1");
    QTest::newRow("anything else, in the system's words") << QStringLiteral("open Velorin.ini") << EIO
                                                          << QStringLiteral("Input/output error: %1");
}

void TestSettingsShared::aFailedSaveSaysWhy() {
    QFETCH(QString, failing);
    QFETCH(int, error);
    QFETCH(QString, reason);
    const std::shared_ptr<CopyFiles> files = Copy("aaaa", 5);
    files->failing = failing;
    files->error = error;
    SettingsStore store = storeIn(Folder(), files);
    QStringList failures;
    store.writeWithoutWaiting(gridColorEdits(255),
                              [&failures](const WriteError& e) { failures << QString::fromUtf8(e.what()); });
    QCOMPARE(failures, QStringList{QStringLiteral("Unable to write to Velorin.ini.\n") + reason.arg(Path())});
    QCOMPARE(readAll(Path()), kStart);
    QCOMPARE(entries(Folder()), QStringList{QStringLiteral("Velorin.ini")});
}

QTEST_GUILESS_MAIN(TestSettingsShared)
#include "tst_settings_shared.moc"
