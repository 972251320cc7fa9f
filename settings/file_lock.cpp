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

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// "<machine> <pid> <start> <random>", as a lock file holds it.
struct Holder {
    QByteArray machine;
    pid_t pid = 0;
    QByteArray start;
};

std::optional<Holder> ParseHolder(const QByteArray& text) {
    const QList<QByteArray> fields = text.trimmed().split(' ');
    bool ok = false;
    const long pid = fields.size() >= 3 ? fields[1].toLong(&ok) : 0;
    if (!ok || pid <= 0 || fields[0].isEmpty())
        return std::nullopt;
    return Holder{fields[0], pid_t(pid), fields[2]};
}

} // namespace

bool IsLeftBehind(FileSystem& files, const QByteArray& machine, pid_t pid, const QByteArray& start,
                  const struct stat& status, bool anyMachine) {
    if (!machine.isEmpty() && machine == files.MachineTag()) {
        const QByteArray running = files.ProcessStart(pid);
        if (running.isEmpty() || (!start.isEmpty() && running != start))
            return true;
        if (!anyMachine)
            return false;
    }
    return files.Now() - std::int64_t(status.st_mtime) > kStaleAfterSeconds;
}

QByteArray MakerName(FileSystem& files, const QByteArray& prefix) {
    return prefix + files.MachineTag() + '.' + QByteArray::number(files.ProcessId()) + '.' +
           QByteArray::number(QRandomGenerator::system()->generate64(), 16);
}

std::optional<Maker> MakerOf(const QByteArray& name, const QByteArray& prefix) {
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
    if (StillHeld())
        files_.Unlinkat(folder_, name_.constData(), 0);
}

FileLock::Result FileLock::TryLock(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        switch (TryOnce()) {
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

bool FileLock::StillHeld() const {
    struct stat named {};
    if (!held_ || files_.Fstatat(folder_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_dev != device_ || named.st_ino != inode_)
        return false;
    // The inode number of a removed lock is soon another's: the text, which
    // holds a random token, tells the two apart.
    return ReadLockText(named) == text_;
}

// The text of the lock file, when it is still `named`; nothing otherwise.
std::optional<QByteArray> FileLock::ReadLockText(const struct stat& named) const {
    const int fd = files_.OpenAt(folder_, name_.constData(), O_RDONLY | kLockFlags, 0);
    if (fd < 0)
        return std::nullopt;
    char text[256];
    struct stat opened {};
    const ssize_t got = files_.Read(fd, text, sizeof text);
    const bool same = files_.Fstat(fd, &opened) == 0 && SameFile(opened, named);
    files_.Close(fd);
    if (!same)
        return std::nullopt;
    return got > 0 ? QByteArray(text, qsizetype(got)) : QByteArray();
}

FileLock::Attempt FileLock::TryOnce() {
    if (held_)
        return Attempt::Locked;
    const Attempt made = Make();
    if (made != Attempt::Busy)
        return made;
    // Something has the name: looked at before anything opens it.
    struct stat named {};
    if (files_.Fstatat(folder_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        error_ = errno;
        return errno == ENOENT ? Attempt::Again : Attempt::Failed;
    }
    if (!S_ISREG(named.st_mode))
        return Attempt::InTheWay;
    return BreakIfLeftBehind(named);
}

// Makes the lock file, naming this process in it; Busy when the name is taken.
// The text goes into a file of this writer's own first, which is then linked
// to the lock's name: link(2) is exclusive as O_EXCL is, on NFS too, and the
// lock is never seen without its maker's name, so that a writer killed at any
// point leaves a lock that the next one on its machine can judge at once.
FileLock::Attempt FileLock::Make() {
    const QByteArray fresh = MakerName(files_, name_ + ".new.");
    const int fd = files_.OpenAt(folder_, fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | kLockFlags, 0644);
    if (fd < 0) {
        error_ = errno;
        return Attempt::Failed;
    }
    struct stat made {};
    Attempt result = Attempt::Failed;
    bool noLinks = false;
    if (!WriteHolder(fd, made)) {
        // error_ says why
    } else if (files_.Linkat(folder_, fresh.constData(), folder_, name_.constData(), 0) == 0) {
        result = Attempt::Locked;
    } else {
        error_ = errno;
        struct stat linked {};
        // NFS may report a link it made as failed when its reply was lost.
        if (files_.Fstatat(folder_, fresh.constData(), &linked, AT_SYMLINK_NOFOLLOW) == 0 && linked.st_nlink == 2)
            result = Attempt::Locked;
        else if (error_ == EEXIST)
            result = Attempt::Busy;
        else if (error_ == EPERM || error_ == EOPNOTSUPP || error_ == EMLINK || error_ == ENOSYS)
            noLinks = true;
    }
    files_.Unlinkat(folder_, fresh.constData(), 0);
    if (noLinks)
        return MakeWithoutLinks();
    if (result == Attempt::Locked)
        Hold(made);
    return result;
}

// Where the file system has no hard links: the lock made by name with O_EXCL and
// its text written after. A writer killed between the two leaves an empty lock,
// which waits out kStaleAfterSeconds.
FileLock::Attempt FileLock::MakeWithoutLinks() {
    const int fd = files_.OpenAt(folder_, name_.constData(), O_WRONLY | O_CREAT | O_EXCL | kLockFlags, 0644);
    if (fd < 0) {
        error_ = errno;
        if (errno == EEXIST)
            return Attempt::Busy;
        return errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == ENOTDIR ? Attempt::InTheWay
                                                                                      : Attempt::Failed;
    }
    struct stat made {};
    if (!WriteHolder(fd, made)) {
        files_.Unlinkat(folder_, name_.constData(), 0);
        return Attempt::Failed;
    }
    Hold(made);
    return Attempt::Locked;
}

// Writes who holds the lock into the new file `fd` and closes it at once: nothing
// stays open on a file that another copy may remove. False (error_ saying why)
// when any of it fails.
bool FileLock::WriteHolder(int fd, struct stat& made) {
    const pid_t pid = files_.ProcessId();
    text_ = files_.MachineTag() + ' ' + QByteArray::number(pid) + ' ' + files_.ProcessStart(pid) + ' ' +
            QByteArray::number(QRandomGenerator::system()->generate64(), 16) + '\n';
    errno = 0;
    bool ok = files_.Write(fd, text_.constData(), size_t(text_.size())) == text_.size() && files_.Fstat(fd, &made) == 0;
    const int error = errno;
    ok = files_.Close(fd) == 0 && ok;
    if (!ok)
        error_ = error != 0 ? error : (errno != 0 ? errno : EIO);
    return ok;
}

void FileLock::Hold(const struct stat& made) {
    held_ = true;
    device_ = made.st_dev;
    inode_ = made.st_ino;
}

// Reads who holds the lock file `named`; breaks it when its maker is gone.
FileLock::Attempt FileLock::BreakIfLeftBehind(const struct stat& named) {
    const std::optional<QByteArray> text = ReadLockText(named);
    if (!text)
        return Attempt::Again; // gone or replaced since it was looked at
    // Empty or unreadable: being written now, or an earlier version's lock file.
    const std::optional<Holder> holder = ParseHolder(*text);
    const bool leftBehind = holder ? IsLeftBehind(files_, holder->machine, holder->pid, holder->start, named, false)
                                   : IsLeftBehind(files_, QByteArray(), 0, QByteArray(), named, true);
    if (!leftBehind)
        return Attempt::Busy;
    const QByteArray aside = MakerName(files_, name_ + ".stale.");
    if (files_.Renameat(folder_, name_.constData(), folder_, aside.constData()) != 0)
        return errno == ENOENT ? Attempt::Again : Attempt::Busy;
    struct stat moved {};
    const bool judged = files_.Fstatat(folder_, aside.constData(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
                        SameFile(moved, named);
    // Another writer broke it first and made a new one, which was caught instead:
    // it goes back, unless a third has made one meanwhile (that holder's StillHeld
    // check then stops its rename).
    if (!judged)
        files_.Linkat(folder_, aside.constData(), folder_, name_.constData(), 0);
    files_.Unlinkat(folder_, aside.constData(), 0);
    return judged ? Attempt::Again : Attempt::Busy;
}

} // namespace velorin::profile
