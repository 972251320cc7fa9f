// An exclusive lock on a lock file, held through flock(): the kernel lets go of
// it when its holder dies, so the lock of a killed process is free at once. (A
// lock that names its holder's PID inside the file, as QLockFile's does, stays
// for half a minute when the holder is killed before writing the PID.) The file
// is opened for reading and writing: on NFS, flock() becomes a POSIX lock, and an
// exclusive one needs a descriptor open for writing. The file is removed on
// release; a waiter that then locks the removed file sees that the name now
// stands for another file and tries again.
//
// The file is named relative to its folder's descriptor and never followed: a
// symbolic link, a folder, a socket or a FIFO by that name is in the way, and a
// plain file left by a killed holder is taken over.
#pragma once

#include "settings/file_system.h"

#include <QByteArray>

#include <chrono>

namespace velorin::profile {

class FileLock {
public:
    enum class Result {
        Locked,
        Busy,     // another writer held it all the time given
        InTheWay, // something other than a plain file has the lock file's name
        Failed,   // the file could not be made or locked
    };

    // `files` and the descriptor `folder` must outlive the lock.
    FileLock(FileSystem& files, int folder, QByteArray name);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    Result tryLock(std::chrono::milliseconds wait);

private:
    int openLockFile() const;
    bool isStillNamed(int fd) const;

    FileSystem& files_;
    int folder_;
    QByteArray name_;
    Descriptor held_;
};

} // namespace velorin::profile
