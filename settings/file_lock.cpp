#include "settings/file_lock.h"

#include "settings/file_system.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace velorin::profile {

namespace {

constexpr std::chrono::milliseconds kLockPoll{2};

// Not following a link, not waiting on a FIFO, never a controlling terminal.
constexpr int kLockFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

} // namespace

FileLock::FileLock(FileSystem& files, int folder, QByteArray name)
    : files_(files), folder_(folder), name_(std::move(name)) {}

FileLock::~FileLock() {
    // Removed before it is let go, so no waiter locks a file about to vanish.
    if (held_)
        files_.unlinkat(folder_, name_.constData(), 0);
}

FileLock::Result FileLock::tryLock(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        Descriptor fd(files_, openLockFile());
        if (!fd)
            return errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == ENOTDIR
                       ? Result::InTheWay
                       : Result::Failed;
        struct stat status {};
        if (files_.fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            const bool fifo = S_ISFIFO(status.st_mode);
            fd.close();
            return fifo ? Result::InTheWay : Result::Failed;
        }
        if (files_.flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            if (isStillNamed(fd.get())) {
                held_ = std::move(fd);
                return Result::Locked;
            }
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            fd.close();
            return Result::Failed;
        }
        fd.close();
        if (std::chrono::steady_clock::now() >= deadline)
            return Result::Busy;
        std::this_thread::sleep_for(kLockPoll);
    }
}

// For reading and writing, made if missing, never group- or world-writable. A
// lock file that another user left behind and that this one may only read
// still serves where flock() is the kernel's own.
int FileLock::openLockFile() const {
    const int fd = files_.openAt(folder_, name_.constData(), O_RDWR | O_CREAT | kLockFlags, 0644);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return files_.openAt(folder_, name_.constData(), O_RDONLY | kLockFlags, 0);
}

// Whether the locked file is still the one the name stands for: its holder may
// have removed it between this open and this lock, and another writer may have
// made and locked a new one since.
bool FileLock::isStillNamed(int fd) const {
    struct stat held {}, named {};
    return files_.fstat(fd, &held) == 0 &&
           files_.fstatat(folder_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace velorin::profile
