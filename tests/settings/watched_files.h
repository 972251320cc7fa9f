// A file layer for the settings tests: the real calls, each recorded as
// "<call> <name>" with the name relative to one folder ("." for the folder
// itself; a descriptor stands for the name it was opened with), and one call,
// named the same way, made to fail with EIO every time it comes.
#pragma once

#include "settings/file_system.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <map>

namespace velorin::testing {

class WatchedFiles : public profile::FileSystem {
public:
    explicit WatchedFiles(QString folder) : folder_(QDir(folder).canonicalPath()) {}

    QStringList calls;
    QString failing; // e.g. "rename Velorin.ini.tmp Velorin.ini"

    // How many recorded calls start with `prefix`.
    int Count(const QString& prefix) const {
        int count = 0;
        for (const QString& call : calls)
            count += call.startsWith(prefix) ? 1 : 0;
        return count;
    }

    int Open(const char* path, int flags, mode_t mode) override {
        const QString name = Name(path);
        if (Fails(QStringLiteral("open ") + name))
            return -1;
        const int fd = FileSystem::Open(path, flags, mode);
        if (fd >= 0)
            names_[fd] = name;
        return fd;
    }
    ssize_t Read(int fd, void* buffer, size_t size) override {
        return Fails(QStringLiteral("read ") + names_[fd]) ? -1 : FileSystem::Read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        return Fails(QStringLiteral("write ") + names_[fd]) ? -1 : FileSystem::Write(fd, data, size);
    }
    int Fdatasync(int fd) override {
        return Fails(QStringLiteral("fdatasync ") + names_[fd]) ? -1 : FileSystem::Fdatasync(fd);
    }
    int Fsync(int fd) override {
        return Fails(QStringLiteral("fsync ") + names_[fd]) ? -1 : FileSystem::Fsync(fd);
    }
    int Close(int fd) override {
        const QString name = names_[fd];
        names_.erase(fd);
        const int result = FileSystem::Close(fd); // closed either way, as close(2) does
        return Fails(QStringLiteral("close ") + name) ? -1 : result;
    }
    int Flock(int fd, int operation) override {
        return Fails(QStringLiteral("flock ") + names_[fd]) ? -1 : FileSystem::Flock(fd, operation);
    }
    int Fstat(int fd, struct stat* status) override {
        return Fails(QStringLiteral("fstat ") + names_[fd]) ? -1 : FileSystem::Fstat(fd, status);
    }
    int Stat(const char* path, struct stat* status) override {
        return Fails(QStringLiteral("stat ") + Name(path)) ? -1 : FileSystem::Stat(path, status);
    }
    int Access(const char* path, int mode) override {
        return Fails(QStringLiteral("access ") + Name(path)) ? -1 : FileSystem::Access(path, mode);
    }
    int Fchmod(int fd, mode_t mode) override {
        return Fails(QStringLiteral("fchmod ") + names_[fd]) ? -1 : FileSystem::Fchmod(fd, mode);
    }
    int Fchown(int fd, uid_t owner, gid_t group) override {
        return Fails(QStringLiteral("fchown ") + names_[fd]) ? -1 : FileSystem::Fchown(fd, owner, group);
    }
    int Mkdir(const char* path, mode_t mode) override {
        return Fails(QStringLiteral("mkdir ") + Name(path)) ? -1 : FileSystem::Mkdir(path, mode);
    }
    int Rename(const char* from, const char* to) override {
        return Fails(QStringLiteral("rename ") + Name(from) + QLatin1Char(' ') + Name(to))
                   ? -1
                   : FileSystem::Rename(from, to);
    }
    int Unlink(const char* path) override {
        return Fails(QStringLiteral("unlink ") + Name(path)) ? -1 : FileSystem::Unlink(path);
    }

private:
    QString Name(const char* path) const {
        const QString name = QDir::cleanPath(QFile::decodeName(path));
        if (name == folder_)
            return QStringLiteral(".");
        return name.startsWith(folder_ + QLatin1Char('/')) ? name.sliced(folder_.size() + 1) : name;
    }

    bool Fails(const QString& call) {
        calls << call;
        if (call != failing)
            return false;
        errno = EIO;
        return true;
    }

    QString folder_;
    std::map<int, QString> names_;
};

} // namespace velorin::testing
