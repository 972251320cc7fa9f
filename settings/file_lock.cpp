#include "settings/file_lock.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velorin::profile {

namespace {

constexpr std::chrono::milliseconds kLockPoll{2};

} // namespace

FileLock::FileLock(QByteArray path) : path_(std::move(path)) {}

FileLock::~FileLock() {
    if (fd_ < 0)
        return;
    ::unlink(path_.constData());
    ::close(fd_);
}

bool FileLock::TryLock(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = ::open(path_.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (IsStillNamed(fd)) {
                fd_ = fd;
                return true;
            }
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return false;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kLockPoll);
    }
}

// Whether the locked file is still the one the path names: its holder may have
// removed it between the open and the lock.
bool FileLock::IsStillNamed(int fd) const {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path_.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace velorin::profile
