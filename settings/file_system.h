// The calls the profile layer makes on files, one virtual function each, so that
// a test can watch them or make one of them fail. This class makes the real
// calls: each returns what the call returns and leaves errno as the call does.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace velorin::profile {

class FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem() = default;

    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, size_t size);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Fdatasync(int fd);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Flock(int fd, int operation);
    virtual int Fstat(int fd, struct stat* status);
    virtual int Stat(const char* path, struct stat* status);
    virtual int Access(const char* path, int mode);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Fchown(int fd, uid_t owner, gid_t group);
    virtual int Mkdir(const char* path, mode_t mode);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
};

} // namespace velorin::profile
