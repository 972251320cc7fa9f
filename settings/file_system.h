// The calls the profile layer makes on files, one virtual function each, so that
// a test can watch them, make one of them fail or put another file in place of
// the one asked for. This class makes the real calls: each returns what the call
// returns and leaves errno as the call does. Names are resolved by the kernel:
// every call but the settings folder's first open is relative to a folder's
// descriptor.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

#include <sys/stat.h>
#include <sys/types.h>

namespace velorin::profile {

class FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem() = default;

    virtual int openAt(int folder, const char* name, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fdatasync(int fd);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int fstat(int fd, struct stat* status);
    // Asks the file system for the open file's attributes afresh
    // (AT_STATX_FORCE_SYNC): FUSE and NFS clients may otherwise hold a size that
    // another machine's rename has made stale, and cut reads short at it.
    virtual int refreshAttributes(int fd);
    virtual int fstatat(int folder, const char* name, struct stat* status, int flags);
    virtual ssize_t readlinkat(int folder, const char* name, char* buffer, size_t size);
    virtual int faccessat(int folder, const char* name, int mode, int flags);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual ssize_t flistxattr(int fd, char* names, size_t size);
    virtual ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);
    virtual int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
    virtual int mkdirat(int folder, const char* name, mode_t mode);
    virtual int renameat(int fromFolder, const char* from, int toFolder, const char* to);
    virtual int unlinkat(int folder, const char* name, int flags);
    // The names in the folder, "." and ".." left out; empty when it cannot be read.
    virtual QList<QByteArray> namesIn(int folder);
    virtual int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);

    // Who saves, for the lock and the temporary files' names. This machine: its
    // host name, boot and PID namespace, as a short tag of hex digits; two copies
    // with one tag see each other's processes.
    virtual QByteArray machineTag();
    virtual pid_t processId();
    // When the process `pid` of this machine started (clock ticks since boot);
    // empty when no such process runs.
    virtual QByteArray processStart(pid_t pid);
    // The wall clock, in seconds since the epoch: a file's age is now less its
    // modification time.
    virtual std::int64_t now();

private:
    QByteArray machineTag_;
};

// A descriptor closed through its FileSystem when it goes; -1 holds none.
class Descriptor {
public:
    Descriptor() = default;
    Descriptor(FileSystem& files, int fd) : files_(&files), fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : files_(other.files_), fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    // Closes it now: the result of close(2).
    int close();

private:
    FileSystem* files_ = nullptr;
    int fd_ = -1;
};

// Where the kernel says `folder` is, for messages; empty when it does not say.
QByteArray folderPathOf(FileSystem& files, int folder);

} // namespace velorin::profile
