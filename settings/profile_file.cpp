#include "settings/profile_file.h"

#include "settings/file_lock.h"
#include "settings/file_system.h"

#include <QList>

#include <cerrno>
#include <chrono>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace velorin::profile {

namespace {

constexpr std::chrono::milliseconds kLockWait{2000};
// More links in a row than this is a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// What a read opens: not following a link (the name was resolved already), not
// waiting on a FIFO, never taking a terminal.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The file's place: the folder it is in, open, and its name there, which is not a
// link (or nothing yet).
struct Place {
    Descriptor folder;
    QByteArray name;
};

// Where others may put a link: a sticky or world-writable folder.
bool isShared(const struct stat& folder) {
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) != 0;
}

// Whether something owned by `owner` in `folder` may be used as this user's:
// owned by this user or by the folder's owner; with `anyInPrivate`, anything in
// a folder that is neither sticky nor world-writable (a link there could only be
// planted by the folder's owner or by root).
bool isTrusted(FileSystem& files, int folder, uid_t owner, bool anyInPrivate) {
    if (owner == ::geteuid())
        return true;
    struct stat status {};
    return files.fstat(folder, &status) == 0 &&
           (owner == status.st_uid || (anyInPrivate && !isShared(status)));
}

// The link's target as the kernel holds it; empty when it cannot be read.
QByteArray readLink(FileSystem& files, int folder, const QByteArray& name, qint64 size) {
    QByteArray target(qsizetype(size > 0 ? size : 4095) + 1, '\0');
    const ssize_t got =
        files.readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
    if (got <= 0 || got >= target.size())
        return QByteArray(); // changed since its size was taken
    target.truncate(got);
    return target;
}

// Follows `name` in `folderPath` to the file it stands for, as described in the
// header; nothing when the folder is missing or a link is refused.
std::optional<Place> resolve(FileSystem& files, const QByteArray& folderPath,
                             const QByteArray& name) {
    Place place{Descriptor(files, files.openAt(AT_FDCWD, folderPath.constData(), kFolderFlags, 0)),
                name};
    if (!place.folder)
        return std::nullopt;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (files.fstatat(place.folder.get(), place.name.constData(), &status,
                          AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return std::nullopt;
            return place;
        }
        if (!S_ISLNK(status.st_mode))
            return place;
        if (links == kMaxLinks || !isTrusted(files, place.folder.get(), status.st_uid, true))
            return std::nullopt;
        const QByteArray target = readLink(files, place.folder.get(), place.name, status.st_size);
        const qsizetype slash = target.lastIndexOf('/');
        const QByteArray last = target.sliced(slash + 1);
        if (last.isEmpty() || last == "." || last == "..")
            return std::nullopt; // a folder, or nothing
        if (slash >= 0) {
            const QByteArray folder = slash == 0 ? QByteArray("/") : target.first(slash);
            Descriptor next(files,
                            files.openAt(place.folder.get(), folder.constData(), kFolderFlags, 0));
            if (!next)
                return std::nullopt;
            place.folder = std::move(next);
        }
        place.name = last;
    }
}

// `path` without the last name; empty at the root.
QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray() : path.first(slash);
}

// Makes the folder `path` and the folders above it that are missing, each private
// to its owner. True when it is a folder now. mkdir(2) never follows a link: a
// name that is a link to nowhere stays so, and the open after this fails.
bool makeFolders(FileSystem& files, const QByteArray& path) {
    struct stat status {};
    if (files.fstatat(AT_FDCWD, path.constData(), &status, 0) == 0)
        return S_ISDIR(status.st_mode);
    if (errno != ENOENT)
        return false;
    const QByteArray parent = parentOf(path);
    if (!parent.isEmpty() && !makeFolders(files, parent))
        return false;
    if (files.mkdirat(AT_FDCWD, path.constData(), 0700) == 0)
        return true;
    // Made by another writer meanwhile.
    return errno == EEXIST && files.fstatat(AT_FDCWD, path.constData(), &status, 0) == 0 &&
           S_ISDIR(status.st_mode);
}

// Reads all of `fd`, never more than kMaxFileBytes: a file that grows past it
// (or a device that never ends) is not read.
bool readAll(FileSystem& files, int fd, qint64 sizeHint, QByteArray& text) {
    text.resize(qsizetype(std::min(sizeHint, kMaxFileBytes)) + 1);
    qsizetype done = 0;
    for (;;) {
        if (done == text.size()) {
            if (done > kMaxFileBytes)
                return false;
            text.resize(std::min<qsizetype>(done * 2 + 4096, kMaxFileBytes + 1));
        }
        const ssize_t got = files.read(fd, text.data() + done, size_t(text.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    text.truncate(done);
    return true;
}

// Opens `name` in `folder` for reading and reads it whole when it is a regular
// file of at most kMaxFileBytes. The descriptor is kept, open.
struct Opened {
    Descriptor fd;
    struct stat status {};
    QByteArray text;
};
enum class OpenResult { Read, Missing, Refused };
OpenResult openAndRead(FileSystem& files, int folder, const QByteArray& name, Opened& opened) {
    opened.fd = Descriptor(files, files.openAt(folder, name.constData(), kReadFlags, 0));
    if (!opened.fd)
        return errno == ENOENT ? OpenResult::Missing : OpenResult::Refused;
    const bool ok = files.fstat(opened.fd.get(), &opened.status) == 0 &&
                    S_ISREG(opened.status.st_mode) && opened.status.st_size <= kMaxFileBytes &&
                    readAll(files, opened.fd.get(), opened.status.st_size, opened.text);
    return ok ? OpenResult::Read : OpenResult::Refused;
}

// The file as it is now, under the lock, or nothing when it may not be replaced:
// what is not a regular file, a file with no write permission bit (read-only for
// everyone, root included), one this user may not write, or one over kMaxFileBytes.
std::optional<Opened> readCurrent(FileSystem& files, int folder, const QByteArray& name) {
    Opened current;
    switch (openAndRead(files, folder, name, current)) {
    case OpenResult::Missing:
        return current;
    case OpenResult::Refused:
        return std::nullopt;
    case OpenResult::Read:
        break;
    }
    if ((current.status.st_mode & 0222) == 0 ||
        files.faccessat(folder, name.constData(), W_OK, AT_EACCESS) != 0)
        return std::nullopt;
    return current;
}

// Writes all of `data` to `fd`.
bool writeAll(FileSystem& files, int fd, QByteArrayView data) {
    const char* at = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = files.write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false; // a full disk, a file size limit, an I/O error
        at += written;
        left -= written;
    }
    return true;
}

// The extended attributes of `from` on `to`, the POSIX ACL ("system.posix_acl_access")
// among them; the "security." ones (SELinux's, file capabilities) are the
// system's to give a new file. False when one cannot be kept.
bool copyExtendedAttributes(FileSystem& files, int from, int to) {
    QByteArray names;
    for (;;) {
        const ssize_t size = files.flistxattr(from, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP; // a file system without them
        names.resize(qsizetype(size));
        const ssize_t got = files.flistxattr(from, names.data(), size_t(names.size()));
        if (got >= 0) {
            names.truncate(got);
            break;
        }
        if (errno != ERANGE)
            return false;
    }
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty() || name.startsWith("security."))
            continue;
        QByteArray value;
        ssize_t got = -1;
        do {
            const ssize_t size = files.fgetxattr(from, name.constData(), nullptr, 0);
            if (size < 0)
                return false;
            value.resize(qsizetype(size));
            got = files.fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
        } while (got < 0 && errno == ERANGE);
        if (got < 0 ||
            files.fsetxattr(to, name.constData(), value.constData(), size_t(got), 0) != 0)
            return false;
    }
    return true;
}

// The new file takes the old one's owner, group, extended attributes and
// permissions, as far as the writer may give them without widening access.
bool keepAttributes(FileSystem& files, int fd, const Opened& current) {
    if (!current.fd)
        return true;
    const struct stat& old = current.status;
    const bool ownerKept = files.fchown(fd, old.st_uid, old.st_gid) == 0;
    bool groupKept = ownerKept;
    if (!ownerKept) {
        struct stat made {};
        groupKept = files.fchown(fd, uid_t(-1), old.st_gid) == 0 ||
                    (files.fstat(fd, &made) == 0 && made.st_gid == old.st_gid);
    }
    if (!copyExtendedAttributes(files, current.fd.get(), fd))
        return false;
    mode_t mode = old.st_mode & 07777;
    if (!ownerKept)
        mode &= ~mode_t(S_ISUID);
    if (!groupKept)
        mode &= ~mode_t(S_ISGID | S_IRWXG);
    return files.fchmod(fd, mode) == 0;
}

WriteResult inTheWayError(FileSystem& files, int folder, const QByteArray& folderPath,
                          const QByteArray& name) {
    QByteArray where = folderPathOf(files, folder);
    if (where.isEmpty())
        where = folderPath;
    return {WriteResult::Status::InTheWay, (where.endsWith('/') ? where : where + '/') + name};
}

// Removes a temporary file that a writer killed before its rename left: a plain
// file of this user's or of the folder's owner. False when anything else has
// its name, or it cannot be removed.
bool removeLeftover(FileSystem& files, int folder, const QByteArray& name, bool& inTheWay) {
    struct stat status {};
    if (files.fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISREG(status.st_mode) || !isTrusted(files, folder, status.st_uid, false)) {
        inTheWay = true;
        return false;
    }
    return files.unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT;
}

// Puts `text` in place of the file `name` in `folder` by way of "<name>.tmp":
// written, flushed to disk, then renamed over the old file; the folder is synced
// last. On failure the old file is untouched and the temporary file gone. Run
// under the file's lock only: the temporary name is fixed, so that one left by a
// writer killed before its rename is reclaimed here.
WriteResult replaceFile(FileSystem& files, const QByteArray& folderPath, int folder,
                        const QByteArray& name, const Opened& current, QByteArrayView text) {
    const QByteArray temporary = name + ".tmp";
    bool inTheWay = false;
    if (!removeLeftover(files, folder, temporary, inTheWay))
        return inTheWay ? inTheWayError(files, folder, folderPath, temporary) : WriteResult{};
    Descriptor fd(files, files.openAt(folder, temporary.constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd)
        return {};
    bool ok = keepAttributes(files, fd.get(), current) && writeAll(files, fd.get(), text) &&
              files.fdatasync(fd.get()) == 0;
    ok = fd.close() == 0 && ok;
    ok = ok && files.renameat(folder, temporary.constData(), folder, name.constData()) == 0;
    if (!ok) {
        files.unlinkat(folder, temporary.constData(), 0);
        return {};
    }
    // The new file is in place; a failing sync only weakens its lasting through a
    // power cut, so it is not reported.
    (void)files.fsync(folder);
    return {WriteResult::Status::Written, {}};
}

bool canMakeAll(std::span<const Edit> edits) {
    for (const Edit& edit : edits)
        if (!canSetValue(edit.section, edit.key, edit.value))
            return false;
    return true;
}

} // namespace

QByteArray readProfile(FileSystem& files, const QByteArray& folder, const QByteArray& name) {
    if (!folder.startsWith('/'))
        return QByteArray();
    const std::optional<Place> place = resolve(files, folder, name);
    Opened opened;
    if (!place || openAndRead(files, place->folder.get(), place->name, opened) != OpenResult::Read)
        return QByteArray();
    return opened.text;
}

WriteResult writeProfileStrings(FileSystem& files, const QByteArray& folder, const QByteArray& name,
                                std::span<const Edit> edits) {
    // A relative path would write wherever the program happened to start.
    if (!folder.startsWith('/') || !canMakeAll(edits) || !makeFolders(files, folder))
        return {};
    const std::optional<Place> place = resolve(files, folder, name);
    if (!place)
        return {};
    const int at = place->folder.get();
    const QByteArray lockName = place->name + ".lock";
    FileLock lock(files, at, lockName);
    switch (lock.tryLock(kLockWait)) {
    case FileLock::Result::Locked:
        break;
    case FileLock::Result::InTheWay:
        return inTheWayError(files, at, folder, lockName);
    case FileLock::Result::Busy:
    case FileLock::Result::Failed:
        return {};
    }

    // Read again under the lock, so that another instance's write is kept.
    const std::optional<Opened> current = readCurrent(files, at, place->name);
    if (!current)
        return {};
    const std::optional<QByteArray> updated = setValues(current->text, edits);
    if (!updated)
        return {};
    if (current->fd && *updated == current->text)
        return {WriteResult::Status::Written, {}};
    return replaceFile(files, folder, at, place->name, *current, *updated);
}

} // namespace velorin::profile
