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

    virtual int OpenAt(int folder, const char* name, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, size_t size);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Fdatasync(int fd);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Fstat(int fd, struct stat* status);
    virtual int Fstatat(int folder, const char* name, struct stat* status, int flags);
    virtual ssize_t Readlinkat(int folder, const char* name, char* buffer, size_t size);
    virtual int Faccessat(int folder, const char* name, int mode, int flags);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Fchown(int fd, uid_t owner, gid_t group);
    virtual ssize_t Flistxattr(int fd, char* names, size_t size);
    virtual ssize_t Fgetxattr(int fd, const char* name, void* value, size_t size);
    virtual int Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
    virtual int Mkdirat(int folder, const char* name, mode_t mode);
    virtual int Renameat(int fromFolder, const char* from, int toFolder, const char* to);
    virtual int Unlinkat(int folder, const char* name, int flags);
    // The names in the folder, "." and ".." left out; empty when it cannot be read.
    virtual QList<QByteArray> Names(int folder);
    virtual int Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);

    // Who saves, for the lock and the temporary files' names. This machine: its
    // host name, boot and PID namespace, as a short tag of hex digits; two copies
    // with one tag see each other's processes.
    virtual QByteArray MachineTag();
    virtual pid_t ProcessId();
    // When the process `pid` of this machine started (clock ticks since boot);
    // empty when no such process runs.
    virtual QByteArray ProcessStart(pid_t pid);
    // The wall clock, in seconds since the epoch: a file's age is now less its
    // modification time.
    virtual std::int64_t Now();

private:
    QByteArray machineTag_;
};

// A descriptor closed through its FileSystem when it goes; -1 holds none.
class Descriptor {
public:
    Descriptor() = default;
    Descriptor(FileSystem& files, int fd) : files_(&files), fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : files_(other.files_), fd_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release();
    // Closes it now: the result of close(2).
    int Close();

private:
    FileSystem* files_ = nullptr;
    int fd_ = -1;
};

// Where the kernel says `folder` is, for messages; empty when it does not say.
QByteArray FolderPath(FileSystem& files, int folder);

} // namespace velorin::profile
