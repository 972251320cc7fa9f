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

// Puts a recorder in front of each file call: an override builds the call's text, passes it to
// fails(), and goes on to the real FileSystem only if that text is not the one in `failing`.
// openAt() ties each new descriptor to its name and close() unties it, so calls that get only a
// descriptor can still be recorded by name. nameOf() does the naming for calls that take a path. A
// test sets `failing` and `error` beforehand and reads `calls` or count() afterwards.
class WatchedFiles : public profile::FileSystem {
public:
    // The canonical path has its symbolic links resolved, while nameOf() tidies names only as
    // text, so a path that reaches the folder through a link is recorded whole.
    explicit WatchedFiles(QString folder) : folder_(QDir(folder).canonicalPath()) {}

    QStringList calls;
    // Compared with the whole recorded text, not as a prefix; while it is empty no call fails,
    // since every record starts with its call's word.
    QString failing; // e.g. "rename Velorin.ini.tmp Velorin.ini"
    int error = EIO; // what the failing call sets errno to

    // How many recorded calls start with `prefix`.
    int count(const QString& prefix) const {
        // Failed calls count too, and a prefix can take in longer names: "open Velorin.ini" also
        // counts "open Velorin.ini.tmp".
        int count = 0;
        for (const QString& call : calls)
            count += call.startsWith(prefix) ? 1 : 0;
        return count;
    }

    int openAt(int folder, const char* path, int flags, mode_t mode) override {
        const QString name = nameOf(folder, path);
        // An O_PATH open only looks at what has the name; it reads nothing.
        if (fails(((flags & O_PATH) != 0 ? QStringLiteral("look ") : QStringLiteral("open ")) + name))
            return -1;
        // Reached only when the call is not to fail, so a failed open creates or truncates
        // nothing.
        const int fd = FileSystem::openAt(folder, path, flags, mode);
        if (fd >= 0)
            names_[fd] = name;
        return fd;
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        return fails(QStringLiteral("read ") + names_[fd]) ? -1
                                                           : FileSystem::read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        // The size is not part of the record, so a failing write fails whole, with no bytes
        // written.
        return fails(QStringLiteral("write ") + names_[fd]) ? -1
                                                            : FileSystem::write(fd, data, size);
    }
    int fdatasync(int fd) override {
        return fails(QStringLiteral("fdatasync ") + names_[fd]) ? -1 : FileSystem::fdatasync(fd);
    }
    int fsync(int fd) override {
        return fails(QStringLiteral("fsync ") + names_[fd]) ? -1 : FileSystem::fsync(fd);
    }
    int close(int fd) override {
        // The name is copied before the entry goes, because the record below still needs it and
        // the system may give the same number to the next open.
        const QString name = names_[fd];
        names_.erase(fd);
        const int result = FileSystem::close(fd); // closed either way, as close(2) does
        // Checked after the real close, so a test that makes close fail leaks no descriptor, and
        // errno ends as `error`.
        return fails(QStringLiteral("close ") + name) ? -1 : result;
    }
    int fstat(int fd, struct stat* status) override {
        return fails(QStringLiteral("fstat ") + names_[fd]) ? -1 : FileSystem::fstat(fd, status);
    }
    int refreshAttributes(int fd) override {
        return fails(QStringLiteral("refresh ") + names_[fd]) ? -1 : FileSystem::refreshAttributes(fd);
    }
    int fstatat(int folder, const char* path, struct stat* status, int flags) override {
        // The flags are left out, so a stat that follows a link and one that does not share one
        // record.
        return fails(QStringLiteral("stat ") + nameOf(folder, path))
                   ? -1
                   : FileSystem::fstatat(folder, path, status, flags);
    }
    ssize_t readlinkat(int folder, const char* path, char* buffer, size_t size) override {
        return fails(QStringLiteral("readlink ") + nameOf(folder, path))
                   ? -1
                   : FileSystem::readlinkat(folder, path, buffer, size);
    }
    int faccessat(int folder, const char* path, int mode, int flags) override {
        return fails(QStringLiteral("access ") + nameOf(folder, path))
                   ? -1
                   : FileSystem::faccessat(folder, path, mode, flags);
    }
    int fchmod(int fd, mode_t mode) override {
        return fails(QStringLiteral("fchmod ") + names_[fd]) ? -1 : FileSystem::fchmod(fd, mode);
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return fails(QStringLiteral("fchown ") + names_[fd]) ? -1
                                                             : FileSystem::fchown(fd, owner, group);
    }
    ssize_t flistxattr(int fd, char* list, size_t size) override {
        return fails(QStringLiteral("flistxattr ") + names_[fd])
                   ? -1
                   : FileSystem::flistxattr(fd, list, size);
    }
    ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) override {
        // The attribute's name is not recorded, so failing this call fails it for every attribute
        // of the file.
        return fails(QStringLiteral("fgetxattr ") + names_[fd])
                   ? -1
                   : FileSystem::fgetxattr(fd, name, value, size);
    }
    int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) override {
        return fails(QStringLiteral("fsetxattr ") + names_[fd])
                   ? -1
                   : FileSystem::fsetxattr(fd, name, value, size, flags);
    }
    int mkdirat(int folder, const char* path, mode_t mode) override {
        return fails(QStringLiteral("mkdir ") + nameOf(folder, path))
                   ? -1
                   : FileSystem::mkdirat(folder, path, mode);
    }
    // The names kept for open descriptors do not change here: a file opened as Velorin.ini.tmp and
    // renamed is still recorded as "fsync Velorin.ini.tmp" if synced afterwards.
    int renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
        return fails(QStringLiteral("rename ") + nameOf(fromFolder, from) + QLatin1Char(' ') +
                     nameOf(toFolder, to))
                   ? -1
                   : FileSystem::renameat(fromFolder, from, toFolder, to);
    }
    int unlinkat(int folder, const char* path, int flags) override {
        // Removing a directory through AT_REMOVEDIR is recorded as "unlink" as well.
        return fails(QStringLiteral("unlink ") + nameOf(folder, path))
                   ? -1
                   : FileSystem::unlinkat(folder, path, flags);
    }
    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override {
        return fails(QStringLiteral("link ") + nameOf(fromFolder, from) + QLatin1Char(' ') + nameOf(toFolder, to))
                   ? -1
                   : FileSystem::linkat(fromFolder, from, toFolder, to, flags);
    }
    QList<QByteArray> namesIn(int folder) override {
        // Joining "." to the descriptor's name and cleaning the path gives the folder's own name.
        const QString name = nameOf(folder, ".");
        // There is no -1 to return here, so a failure is an empty list with errno set.
        return fails(QStringLiteral("list ") + name) ? QList<QByteArray>() : FileSystem::namesIn(folder);
    }

protected:
    // The name recorded for `path` relative to the descriptor `folder`.
    QString nameOf(int folder, const char* path) const {
        QString name = QFile::decodeName(path);
        // An absolute path ignores the descriptor, as in the system calls; a relative one with
        // AT_FDCWD stays as given.
        if (folder != AT_FDCWD && !name.startsWith(QLatin1Char('/'))) {
            const auto known = names_.find(folder);
            // "?" marks a descriptor that has no entry in names_, so its file "x" is recorded as
            // "?/x".
            const QString base = known == names_.end() ? QStringLiteral("?") : known->second;
            if (base.startsWith(QLatin1Char('/')) || base == QLatin1String("?"))
                name = base + QLatin1Char('/') + name;
            else
                name = QDir::cleanPath(folder_ + QLatin1Char('/') + base + QLatin1Char('/') + name);
        }
        name = QDir::cleanPath(name);
        // Only lowercase hexadecimal, decimal, hexadecimal endings are cut, as in
        // "a.tmp.3f.812.9c", which becomes "a.tmp"; this keeps records the same from run to run.
        static const QRegularExpression made(QStringLiteral("^(.*\\.(?:tmp|lock\\.new|lock\\.stale))\\.[0-9a-f]+\\.[0-9]+\\.[0-9a-f]+$"));
        const QRegularExpressionMatch match = made.match(name);
        if (match.hasMatch())
            name = match.captured(1);
        if (name == folder_)
            return QStringLiteral(".");
        // The slash keeps a sibling out: /t/ab/x does not lie in /t/a. The extra 1 drops that
        // slash from the result.
        return name.startsWith(folder_ + QLatin1Char('/')) ? name.sliced(folder_.size() + 1) : name;
    }

    bool fails(const QString& call) {
        // Recorded before the comparison, so the call that fails is in the list too.
        calls << call;
        if (call != failing)
            return false;
        // Set last, so that nothing done for the record can overwrite it before the caller
        // returns.
        errno = error;
        return true;
    }

private:
    QString folder_;
    // Open descriptors to recorded names, as nameOf() returned them: relative inside the folder,
    // absolute outside it.
    std::map<int, QString> names_;
};

} // namespace velorin::testing
