#include "settings/profile_file.h"

#include "settings/file_lock.h"
#include "settings/file_system.h"

#include <QList>

#include <cerrno>
#include <chrono>
#include <optional>

#include <climits>

#include <fcntl.h>
#include <unistd.h>

namespace velorin::profile {

namespace {

// More links in a row than this is a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// What a read opens: not following a link (the name was resolved already), not
// waiting on a FIFO, never taking a terminal.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// What a name is looked at with: the link itself, never what it leads to.
constexpr int kLinkFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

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

// The target of the link open as `link` (O_PATH), as the kernel holds it; empty
// when it cannot be read. The buffer's size is the kernel's own bound, whatever
// the file system says the link's size is.
QByteArray readLink(FileSystem& files, int link) {
    QByteArray target(PATH_MAX, '\0');
    const ssize_t got = files.readlinkat(link, "", target.data(), size_t(target.size()));
    if (got <= 0 || got >= target.size())
        return QByteArray();
    target.truncate(got);
    return target;
}

// Follows `name` in `folderPath` to the file it stands for, as described in the
// header; nothing (errno saying why) when the folder is missing or a link is
// refused.
std::optional<Place> resolve(FileSystem& files, const QByteArray& folderPath,
                             const QByteArray& name) {
    Place place{Descriptor(files, files.openAt(AT_FDCWD, folderPath.constData(), kFolderFlags, 0)),
                name};
    if (!place.folder)
        return std::nullopt;
    for (int links = 0;; ++links) {
        const Descriptor link(
            files, files.openAt(place.folder.get(), place.name.constData(), kLinkFlags, 0));
        struct stat status {};
        if (!link) {
            if (errno != ENOENT)
                return std::nullopt;
            return place;
        }
        if (files.fstat(link.get(), &status) != 0)
            return std::nullopt;
        if (!S_ISLNK(status.st_mode))
            return place;
        if (links == kMaxLinks) {
            errno = ELOOP;
            return std::nullopt;
        }
        if (!isTrusted(files, place.folder.get(), status.st_uid, true)) {
            errno = EPERM;
            return std::nullopt;
        }
        const QByteArray target = readLink(files, link.get());
        const qsizetype slash = target.lastIndexOf('/');
        const QByteArray last = target.sliced(slash + 1);
        if (last.isEmpty() || last == "." || last == "..") {
            errno = EISDIR; // a folder, or nothing
            return std::nullopt;
        }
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
    // A stale size would cut the read short: a save would then write back half a
    // file. Where the attributes cannot be refreshed, the cached ones serve.
    (void)files.refreshAttributes(opened.fd.get());
    if (files.fstat(opened.fd.get(), &opened.status) != 0)
        return OpenResult::Refused;
    if (!S_ISREG(opened.status.st_mode) || opened.status.st_size > kMaxFileBytes) {
        errno = S_ISREG(opened.status.st_mode)   ? EFBIG
                : S_ISDIR(opened.status.st_mode) ? EISDIR
                                                 : EINVAL;
        return OpenResult::Refused;
    }
    return readAll(files, opened.fd.get(), opened.status.st_size, opened.text)
               ? OpenResult::Read
               : OpenResult::Refused;
}

// Whether this user may write the file open as `fd`: asked of the descriptor,
// so of the file that was read, not of whatever has its name now.
bool mayWrite(FileSystem& files, int fd) {
    if (files.faccessat(fd, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A kernel before faccessat2: the descriptor's own entry in /proc.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return files.faccessat(AT_FDCWD, self.constData(), W_OK, AT_EACCESS) == 0;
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
    if ((current.status.st_mode & 0222) == 0) {
        errno = EACCES;
        return std::nullopt;
    }
    if (!mayWrite(files, current.fd.get()))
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

// Where `name` in `folder` is, for messages: the kernel's path of the folder,
// or the path the caller gave.
QByteArray pathIn(FileSystem& files, int folder, const QByteArray& folderPath,
                  const QByteArray& name) {
    QByteArray where = folderPathOf(files, folder);
    if (where.isEmpty())
        where = folderPath;
    return (where.endsWith('/') ? where : where + '/') + name;
}

WriteResult inTheWayError(FileSystem& files, int folder, const QByteArray& folderPath,
                          const QByteArray& name) {
    return {WriteResult::Status::InTheWay, pathIn(files, folder, folderPath, name), 0};
}

// A failure of the file `name`, errno saying why.
WriteResult failure(FileSystem& files, int folder, const QByteArray& folderPath,
                    const QByteArray& name) {
    const int error = errno != 0 ? errno : EIO;
    return {WriteResult::Status::Failed, pathIn(files, folder, folderPath, name), error};
}

// Removes the "<file>.tmp" that an earlier version's writer, killed before its
// rename, left: a plain file of this user's or of the folder's owner. False when
// anything else has its name, or it cannot be removed.
bool removeOldLeftover(FileSystem& files, int folder, const QByteArray& name, bool& inTheWay) {
    struct stat status {};
    if (files.fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISREG(status.st_mode) || !isTrusted(files, folder, status.st_uid, false)) {
        inTheWay = true;
        return false;
    }
    return files.unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT;
}

// Removes the temporary files and broken locks beside `name` whose maker is
// gone: plain files of this user's or of the folder's owner only. Run under the
// lock; what cannot be removed stays, in no one's way.
void removeLeftBehind(FileSystem& files, int folder, const QByteArray& name) {
    const QByteArray prefixes[] = {name + ".tmp.", name + ".lock.new.", name + ".lock.stale."};
    for (const QByteArray& entry : files.namesIn(folder)) {
        for (const QByteArray& prefix : prefixes) {
            const std::optional<Maker> maker = makerOf(entry, prefix);
            struct stat status {};
            if (!maker ||
                files.fstatat(folder, entry.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(status.st_mode) || !isTrusted(files, folder, status.st_uid, false) ||
                !isLeftBehind(files, maker->machine, maker->pid, QByteArray(), status, true))
                continue;
            files.unlinkat(folder, entry.constData(), 0);
        }
    }
}

// Puts `text` in place of the file `name` in `folder` by way of a temporary file
// of this writer's own: written, flushed to disk, the old file closed, then
// renamed over it; the folder is synced last. On failure the old file is
// untouched and the temporary file gone. Run under `lock` only.
WriteResult replaceFile(FileSystem& files, const QByteArray& folderPath, int folder,
                        const QByteArray& name, Opened& current, QByteArrayView text,
                        const FileLock& lock) {
    const QByteArray oldTemporary = name + ".tmp";
    bool inTheWay = false;
    if (!removeOldLeftover(files, folder, oldTemporary, inTheWay))
        return inTheWay ? inTheWayError(files, folder, folderPath, oldTemporary)
                        : failure(files, folder, folderPath, oldTemporary);
    removeLeftBehind(files, folder, name);
    const QByteArray temporary = makerName(files, name + ".tmp.");
    Descriptor fd(files, files.openAt(folder, temporary.constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd)
        return failure(files, folder, folderPath, name);
    errno = 0;
    bool ok = keepAttributes(files, fd.get(), current) && writeAll(files, fd.get(), text) &&
              files.fdatasync(fd.get()) == 0;
    ok = fd.close() == 0 && ok;
    WriteResult failed = ok ? WriteResult{} : failure(files, folder, folderPath, name);
    // FUSE moves a file that is open at its rename aside (".fuse_hidden…") rather
    // than replacing it, and the name stands for nothing until it is closed.
    current.fd.close();
    if (ok && !lock.stillHeld()) {
        ok = false; // taken for left behind and broken: another writer may be saving
        failed = {WriteResult::Status::Busy, pathIn(files, folder, folderPath, name), 0};
    }
    if (ok && files.renameat(folder, temporary.constData(), folder, name.constData()) != 0) {
        ok = false;
        failed = failure(files, folder, folderPath, name);
    }
    if (!ok) {
        const int error = errno;
        files.unlinkat(folder, temporary.constData(), 0);
        errno = error;
        return failed;
    }
    // The new file is in place; a failing sync only weakens its lasting through a
    // power cut, so it is not reported.
    (void)files.fsync(folder);
    return {WriteResult::Status::Written, {}, 0};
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
                                std::span<const Edit> edits, std::chrono::milliseconds lockWait) {
    const QByteArray path = (folder.endsWith('/') ? folder : folder + '/') + name;
    // A relative path would write wherever the program happened to start.
    if (!folder.startsWith('/'))
        return {WriteResult::Status::Failed, path, ENOENT};
    if (!canMakeAll(edits))
        return {WriteResult::Status::Failed, path, EINVAL};
    errno = 0;
    if (!makeFolders(files, folder))
        return {WriteResult::Status::Failed, path, errno != 0 ? errno : ENOTDIR};
    const std::optional<Place> place = resolve(files, folder, name);
    if (!place)
        return {WriteResult::Status::Failed, path, errno != 0 ? errno : EIO};
    const int at = place->folder.get();
    const QByteArray lockName = place->name + ".lock";
    FileLock lock(files, at, lockName);
    switch (lock.tryLock(lockWait)) {
    case FileLock::Result::Locked:
        break;
    case FileLock::Result::InTheWay:
        return inTheWayError(files, at, folder, lockName);
    case FileLock::Result::Busy:
        return {WriteResult::Status::Busy, pathIn(files, at, folder, place->name), 0};
    case FileLock::Result::Failed:
        errno = lock.error();
        return failure(files, at, folder, place->name);
    }

    // Read again under the lock, so that another instance's write is kept.
    std::optional<Opened> current = readCurrent(files, at, place->name);
    if (!current)
        return failure(files, at, folder, place->name);
    const std::optional<QByteArray> updated = setValues(current->text, edits);
    if (!updated) {
        errno = EFBIG;
        return failure(files, at, folder, place->name);
    }
    if (current->fd && *updated == current->text)
        return {WriteResult::Status::Written, {}, 0};
    return replaceFile(files, folder, at, place->name, *current, *updated, lock);
}

} // namespace velorin::profile
