// A file layer for the settings tests: the real calls, each recorded as
// "<call> <name>" with the name relative to one folder ("." for the folder
// itself; a descriptor stands for the name it was opened with, and a name given
// relative to a folder's descriptor is joined to that folder's name; a writer's
// own temporary file, "Velorin.ini.tmp.<machine>.<pid>.<random>", is recorded as
// "Velorin.ini.tmp"), and one call, named the same way, made to fail with EIO
// every time it comes (with EIO unless told otherwise).
#pragma once

#include "settings/file_system.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <map>

#include <fcntl.h>

namespace velorin::testing {

class WatchedFiles : public profile::FileSystem {
public:
    explicit WatchedFiles(QString folder) : folder_(QDir(folder).canonicalPath()) {}

    QStringList calls;
    QString failing; // e.g. "rename Velorin.ini.tmp Velorin.ini"
    int error = EIO; // what the failing call sets errno to

    // How many recorded calls start with `prefix`.
    int Count(const QString& prefix) const {
        int count = 0;
        for (const QString& call : calls)
            count += call.startsWith(prefix) ? 1 : 0;
        return count;
    }

    int OpenAt(int folder, const char* path, int flags, mode_t mode) override {
        const QString name = Name(folder, path);
        // An O_PATH open only looks at what has the name; it reads nothing.
        if (Fails(((flags & O_PATH) != 0 ? QStringLiteral("look ") : QStringLiteral("open ")) + name))
            return -1;
        const int fd = FileSystem::OpenAt(folder, path, flags, mode);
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
    int Fstat(int fd, struct stat* status) override {
        return Fails(QStringLiteral("fstat ") + names_[fd]) ? -1 : FileSystem::Fstat(fd, status);
    }
    int Fstatat(int folder, const char* path, struct stat* status, int flags) override {
        return Fails(QStringLiteral("stat ") + Name(folder, path)) ? -1
                                                                    : FileSystem::Fstatat(folder, path, status, flags);
    }
    ssize_t Readlinkat(int folder, const char* path, char* buffer, size_t size) override {
        return Fails(QStringLiteral("readlink ") + Name(folder, path))
                   ? -1
                   : FileSystem::Readlinkat(folder, path, buffer, size);
    }
    int Faccessat(int folder, const char* path, int mode, int flags) override {
        return Fails(QStringLiteral("access ") + Name(folder, path)) ? -1
                                                                      : FileSystem::Faccessat(folder, path, mode, flags);
    }
    int Fchmod(int fd, mode_t mode) override {
        return Fails(QStringLiteral("fchmod ") + names_[fd]) ? -1 : FileSystem::Fchmod(fd, mode);
    }
    int Fchown(int fd, uid_t owner, gid_t group) override {
        return Fails(QStringLiteral("fchown ") + names_[fd]) ? -1 : FileSystem::Fchown(fd, owner, group);
    }
    ssize_t Flistxattr(int fd, char* list, size_t size) override {
        return Fails(QStringLiteral("flistxattr ") + names_[fd]) ? -1 : FileSystem::Flistxattr(fd, list, size);
    }
    ssize_t Fgetxattr(int fd, const char* name, void* value, size_t size) override {
        return Fails(QStringLiteral("fgetxattr ") + names_[fd]) ? -1
                                                                 : FileSystem::Fgetxattr(fd, name, value, size);
    }
    int Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) override {
        return Fails(QStringLiteral("fsetxattr ") + names_[fd]) ? -1
                                                                 : FileSystem::Fsetxattr(fd, name, value, size, flags);
    }
    int Mkdirat(int folder, const char* path, mode_t mode) override {
        return Fails(QStringLiteral("mkdir ") + Name(folder, path)) ? -1 : FileSystem::Mkdirat(folder, path, mode);
    }
    int Renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
        return Fails(QStringLiteral("rename ") + Name(fromFolder, from) + QLatin1Char(' ') + Name(toFolder, to))
                   ? -1
                   : FileSystem::Renameat(fromFolder, from, toFolder, to);
    }
    int Unlinkat(int folder, const char* path, int flags) override {
        return Fails(QStringLiteral("unlink ") + Name(folder, path)) ? -1 : FileSystem::Unlinkat(folder, path, flags);
    }
    int Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override {
        return Fails(QStringLiteral("link ") + Name(fromFolder, from) + QLatin1Char(' ') + Name(toFolder, to))
                   ? -1
                   : FileSystem::Linkat(fromFolder, from, toFolder, to, flags);
    }
    QList<QByteArray> Names(int folder) override {
        const QString name = Name(folder, ".");
        return Fails(QStringLiteral("list ") + name) ? QList<QByteArray>() : FileSystem::Names(folder);
    }

protected:
    // The name recorded for `path` relative to the descriptor `folder`.
    QString Name(int folder, const char* path) const {
        QString name = QFile::decodeName(path);
        if (folder != AT_FDCWD && !name.startsWith(QLatin1Char('/'))) {
            const auto known = names_.find(folder);
            const QString base = known == names_.end() ? QStringLiteral("?") : known->second;
            if (base.startsWith(QLatin1Char('/')) || base == QLatin1String("?"))
                name = base + QLatin1Char('/') + name;
            else
                name = QDir::cleanPath(folder_ + QLatin1Char('/') + base + QLatin1Char('/') + name);
        }
        name = QDir::cleanPath(name);
        static const QRegularExpression made(QStringLiteral("^(.*\\.(?:tmp|lock\\.new|lock\\.stale))\\.[0-9a-f]+\\.[0-9]+\\.[0-9a-f]+$"));
        const QRegularExpressionMatch match = made.match(name);
        if (match.hasMatch())
            name = match.captured(1);
        if (name == folder_)
            return QStringLiteral(".");
        return name.startsWith(folder_ + QLatin1Char('/')) ? name.sliced(folder_.size() + 1) : name;
    }

    bool Fails(const QString& call) {
        calls << call;
        if (call != failing)
            return false;
        errno = error;
        return true;
    }

private:
    QString folder_;
    std::map<int, QString> names_;
};

} // namespace velorin::testing
