// An exclusive lock on a lock file, held through flock(): the kernel lets go of
// it when its holder dies, so the lock of a killed process is free at once. (A
// lock that names its holder's PID inside the file, as QLockFile's does, stays
// for half a minute when the holder is killed before writing the PID.) The file
// is opened for reading and writing: on NFS, flock() becomes a POSIX lock, and an
// exclusive one needs a descriptor open for writing. The file is removed on
// release; a waiter that then locks the removed file sees that the name now
// stands for another file and tries again.
#pragma once

#include <QByteArray>

#include <chrono>

namespace velorin::profile {

class FileSystem;

class FileLock {
public:
    // `files` must outlive the lock.
    FileLock(FileSystem& files, QByteArray path);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // False when the lock is not had within `wait`, or the file cannot be made.
    bool TryLock(std::chrono::milliseconds wait);

private:
    int OpenLockFile() const;
    bool IsStillNamed(int fd) const;

    FileSystem& files_;
    QByteArray path_;
    int fd_ = -1;
};

} // namespace velorin::profile
