#include "settings/file_lock.h"

#include "settings/file_system.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <thread>

#include <fcntl.h>

namespace velorin::profile {

namespace {

constexpr std::chrono::milliseconds kLockPoll{5};

// Not following a link, not waiting on a FIFO, never a controlling terminal.
constexpr int kLockFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "<machine> <pid> <start> <random>", as a lock file holds it.
struct Holder {
    QByteArray machine;
    pid_t pid = 0;
    QByteArray start;
};

std::optional<Holder> parseHolder(const QByteArray& text) {
    const QList<QByteArray> fields = text.trimmed().split(' ');
    bool ok = false;
    const long pid = fields.size() >= 3 ? fields[1].toLong(&ok) : 0;
    if (!ok || pid <= 0 || fields[0].isEmpty())
        return std::nullopt;
    return Holder{fields[0], pid_t(pid), fields[2]};
}

} // namespace

bool isLeftBehind(FileSystem& files, const QByteArray& machine, pid_t pid, const QByteArray& start,
                  const struct stat& status, bool anyMachine) {
    if (!machine.isEmpty() && machine == files.machineTag()) {
        const QByteArray running = files.processStart(pid);
        if (running.isEmpty() || (!start.isEmpty() && running != start))
            return true;
        if (!anyMachine)
            return false;
    }
    return files.now() - std::int64_t(status.st_mtime) > kStaleAfterSeconds;
}

QByteArray makerName(FileSystem& files, const QByteArray& prefix) {
    return prefix + files.machineTag() + '.' + QByteArray::number(files.processId()) + '.' +
           QByteArray::number(QRandomGenerator::system()->generate64(), 16);
}

std::optional<Maker> makerOf(const QByteArray& name, const QByteArray& prefix) {
    if (!name.startsWith(prefix))
        return std::nullopt;
    const QList<QByteArray> fields = name.sliced(prefix.size()).split('.');
    bool ok = false;
    const long pid = fields.size() == 3 ? fields[1].toLong(&ok) : 0;
    if (!ok || pid <= 0 || fields[0].isEmpty())
        return std::nullopt;
    return Maker{fields[0], pid_t(pid)};
}

FileLock::FileLock(FileSystem& files, int folder, QByteArray name)
    : files_(files), folder_(folder), name_(std::move(name)) {}

FileLock::~FileLock() {
    if (stillHeld())
        files_.unlinkat(folder_, name_.constData(), 0);
}

FileLock::Result FileLock::tryLock(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        switch (tryOnce()) {
        case Attempt::Locked:
            return Result::Locked;
        case Attempt::InTheWay:
            return Result::InTheWay;
        case Attempt::Failed:
            return Result::Failed;
        case Attempt::Again:
            continue;
        case Attempt::Busy:
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return Result::Busy;
        std::this_thread::sleep_for(kLockPoll);
    }
}

// The text, with its random token, tells this lock from any other: inode numbers
// do not (sshfs numbers each name of a hard-linked file apart, and a removed
// lock's number is soon another's).
bool FileLock::stillHeld() const {
    struct stat named {};
    return held_ && files_.fstatat(folder_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(named.st_mode) && readText(name_, named) == text_;
}

// The text of the file `name`, when it is still `named` (looked at by the same
// name); nothing otherwise.
std::optional<QByteArray> FileLock::readText(const QByteArray& name,
                                             const struct stat& named) const {
    const int fd = files_.openAt(folder_, name.constData(), O_RDONLY | kLockFlags, 0);
    if (fd < 0)
        return std::nullopt;
    char text[256];
    struct stat opened {};
    const ssize_t got = files_.read(fd, text, sizeof text);
    const bool same = files_.fstat(fd, &opened) == 0 && sameFile(opened, named);
    files_.close(fd);
    if (!same)
        return std::nullopt;
    return got > 0 ? QByteArray(text, qsizetype(got)) : QByteArray();
}

FileLock::Attempt FileLock::tryOnce() {
    if (held_)
        return Attempt::Locked;
    const Attempt made = make();
    if (made != Attempt::Busy)
        return made;
    // Something has the name: looked at before anything opens it.
    struct stat named {};
    if (files_.fstatat(folder_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        error_ = errno;
        return errno == ENOENT ? Attempt::Again : Attempt::Failed;
    }
    if (!S_ISREG(named.st_mode))
        return Attempt::InTheWay;
    return breakIfLeftBehind(named);
}

// Makes the lock file, naming this process in it; Busy when the name is taken.
// The text goes into a file of this writer's own first, which is then linked
// to the lock's name: link(2) is exclusive as O_EXCL is, on NFS too, and the
// lock is never seen without its maker's name, so that a writer killed at any
// point leaves a lock that the next one on its machine can judge at once.
FileLock::Attempt FileLock::make() {
    const QByteArray fresh = makerName(files_, name_ + ".new.");
    const int fd =
        files_.openAt(folder_, fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | kLockFlags, 0644);
    if (fd < 0) {
        error_ = errno;
        return Attempt::Failed;
    }
    Attempt result = Attempt::Failed;
    bool noLinks = false;
    if (!writeHolder(fd)) {
        // error_ says why
    } else if (files_.linkat(folder_, fresh.constData(), folder_, name_.constData(), 0) == 0) {
        result = Attempt::Locked;
    } else {
        error_ = errno;
        struct stat linked {};
        // NFS may report a link it made as failed when its reply was lost.
        if (files_.fstatat(folder_, fresh.constData(), &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
            linked.st_nlink == 2)
            result = Attempt::Locked;
        else if (error_ == EEXIST)
            result = Attempt::Busy;
        else if (error_ == EPERM || error_ == EOPNOTSUPP || error_ == EMLINK || error_ == ENOSYS)
            noLinks = true;
    }
    files_.unlinkat(folder_, fresh.constData(), 0);
    if (noLinks)
        return makeWithoutLinks();
    if (result == Attempt::Locked)
        held_ = true;
    return result;
}

// Where the file system has no hard links: the lock made by name with O_EXCL and
// its text written after. A writer killed between the two leaves an empty lock,
// which waits out kStaleAfterSeconds.
FileLock::Attempt FileLock::makeWithoutLinks() {
    const int fd =
        files_.openAt(folder_, name_.constData(), O_WRONLY | O_CREAT | O_EXCL | kLockFlags, 0644);
    if (fd < 0) {
        error_ = errno;
        if (errno == EEXIST)
            return Attempt::Busy;
        return errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == ENOTDIR
                   ? Attempt::InTheWay
                   : Attempt::Failed;
    }
    if (!writeHolder(fd)) {
        files_.unlinkat(folder_, name_.constData(), 0);
        return Attempt::Failed;
    }
    held_ = true;
    return Attempt::Locked;
}

// Writes who holds the lock into the new file `fd` and closes it at once: nothing
// stays open on a file that another copy may remove. False (error_ saying why)
// when any of it fails.
bool FileLock::writeHolder(int fd) {
    const pid_t pid = files_.processId();
    text_ = files_.machineTag() + ' ' + QByteArray::number(pid) + ' ' + files_.processStart(pid) +
            ' ' + QByteArray::number(QRandomGenerator::system()->generate64(), 16) + '\n';
    errno = 0;
    bool ok = files_.write(fd, text_.constData(), size_t(text_.size())) == text_.size();
    const int error = errno;
    ok = files_.close(fd) == 0 && ok;
    if (!ok)
        error_ = error != 0 ? error : (errno != 0 ? errno : EIO);
    return ok;
}

// Reads who holds the lock file `named`; breaks it when its maker is gone.
FileLock::Attempt FileLock::breakIfLeftBehind(const struct stat& named) {
    const std::optional<QByteArray> text = readText(name_, named);
    if (!text)
        return Attempt::Again; // gone or replaced since it was looked at
    // Empty or unreadable: being written now, or an earlier version's lock file.
    const std::optional<Holder> holder = parseHolder(*text);
    const bool leftBehind =
        holder ? isLeftBehind(files_, holder->machine, holder->pid, holder->start, named, false)
               : isLeftBehind(files_, QByteArray(), 0, QByteArray(), named, true);
    if (!leftBehind)
        return Attempt::Busy;
    const QByteArray aside = makerName(files_, name_ + ".stale.");
    if (files_.renameat(folder_, name_.constData(), folder_, aside.constData()) != 0)
        return errno == ENOENT ? Attempt::Again : Attempt::Busy;
    struct stat moved {};
    const bool judged =
        files_.fstatat(folder_, aside.constData(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
        moved.st_size == named.st_size && moved.st_mtim.tv_sec == named.st_mtim.tv_sec &&
        moved.st_mtim.tv_nsec == named.st_mtim.tv_nsec && readText(aside, moved) == text;
    // Another writer broke it first and made a new one, which was caught instead:
    // it goes back, unless a third has made one meanwhile (that holder's stillHeld
    // check then stops its rename).
    if (!judged)
        files_.linkat(folder_, aside.constData(), folder_, name_.constData(), 0);
    files_.unlinkat(folder_, aside.constData(), 0);
    return judged ? Attempt::Again : Attempt::Busy;
}

} // namespace velorin::profile
