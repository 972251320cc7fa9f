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

} // namespace

FileLock::FileLock(FileSystem& files, QByteArray path) : files_(files), path_(std::move(path)) {}

FileLock::~FileLock() {
    if (fd_ < 0)
        return;
    files_.Unlink(path_.constData());
    files_.Close(fd_);
}

bool FileLock::TryLock(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = OpenLockFile();
        if (fd < 0)
            return false;
        if (files_.Flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (IsStillNamed(fd)) {
                fd_ = fd;
                return true;
            }
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            files_.Close(fd);
            return false;
        }
        files_.Close(fd);
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kLockPoll);
    }
}

// For reading and writing, made if missing, never group- or world-writable. A
// lock file that another user left behind and that this one may only read
// still serves where flock() is the kernel's own.
int FileLock::OpenLockFile() const {
    const int fd = files_.Open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return files_.Open(path_.constData(), O_RDONLY | O_CLOEXEC, 0);
}

// Whether the locked file is still the one the path names: its holder may have
// removed it between this open and this lock, and another writer may have made
// and locked a new one since.
bool FileLock::IsStillNamed(int fd) const {
    struct stat held {}, named {};
    return files_.Fstat(fd, &held) == 0 && files_.Stat(path_.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace velorin::profile
