#include "settings/file_system.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velorin::profile {

int FileSystem::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileSystem::Read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t FileSystem::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileSystem::Fdatasync(int fd) { return ::fdatasync(fd); }
int FileSystem::Fsync(int fd) { return ::fsync(fd); }
int FileSystem::Close(int fd) { return ::close(fd); }
int FileSystem::Flock(int fd, int operation) { return ::flock(fd, operation); }
int FileSystem::Fstat(int fd, struct stat* status) { return ::fstat(fd, status); }
int FileSystem::Stat(const char* path, struct stat* status) { return ::stat(path, status); }
int FileSystem::Access(const char* path, int mode) { return ::access(path, mode); }
int FileSystem::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileSystem::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int FileSystem::Mkdir(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int FileSystem::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileSystem::Unlink(const char* path) { return ::unlink(path); }

} // namespace velorin::profile
