#include "settings/profile_file.h"

#include "settings/file_lock.h"
#include "settings/file_system.h"
#include "settings/profile_scanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace velorin::profile {

namespace {

constexpr std::chrono::milliseconds kLockWait{2000};
// More links in a row than this is a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

QByteArray ToName(const QString& name) { return Trimmed(name.toUtf8()).toByteArray(); }

// The file as it was found under the lock.
struct Current {
    bool exists = false;
    struct stat status {};
    QByteArray text;
};

// Makes `folder` and the folders above it that are missing, each private to its
// owner. True when it is a folder now.
bool MakeFolders(FileSystem& files, const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    struct stat status {};
    if (files.Stat(name.constData(), &status) == 0)
        return S_ISDIR(status.st_mode);
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !MakeFolders(files, parent))
        return false;
    if (files.Mkdir(name.constData(), 0700) == 0)
        return true;
    // Made by another writer meanwhile.
    return errno == EEXIST && files.Stat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The file a write replaces: the end of the chain of symbolic links `path` may
// be, so that the links stay. Its folder is named by its canonical path where it
// has one, so that every link to one file names it, its lock and its temporary
// file alike. Empty when the chain loops.
QString ResolvedPath(const QString& path) {
    QString at = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        const QFileInfo info(at);
        if (!info.isSymLink()) {
            const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
            if (folder.isEmpty())
                return QDir::cleanPath(info.absoluteFilePath());
            return QDir::cleanPath(folder + QLatin1Char('/') + info.fileName());
        }
        at = info.symLinkTarget();
    }
    return QString();
}

// Reads all of `fd`, which holds `size` bytes.
bool ReadAll(FileSystem& files, int fd, qint64 size, QByteArray& text) {
    text.resize(qsizetype(size));
    qsizetype done = 0;
    for (;;) {
        if (done == text.size())
            text.resize(done + 4096); // the file grew; its end is still to come
        const ssize_t got = files.Read(fd, text.data() + done, size_t(text.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || done + got > kMaxFileBytes)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    text.truncate(done);
    return true;
}

// The file as it is now, or nothing when it may not be replaced: what is not a
// regular file, a file with no write permission bit (read-only for everyone,
// root included), one this user may not write, or one over kMaxFileBytes.
std::optional<Current> ReadCurrent(FileSystem& files, const QByteArray& path) {
    Current current;
    // Not blocking: a FIFO in the file's place would wait for a writer.
    const int fd = files.Open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno != ENOENT)
            return std::nullopt;
        return current;
    }
    current.exists = true;
    const bool ok = files.Fstat(fd, &current.status) == 0 && S_ISREG(current.status.st_mode) &&
                    (current.status.st_mode & 0222) != 0 &&
                    files.Access(path.constData(), W_OK) == 0 &&
                    current.status.st_size <= kMaxFileBytes &&
                    ReadAll(files, fd, current.status.st_size, current.text);
    files.Close(fd);
    if (!ok)
        return std::nullopt;
    return current;
}

// Writes all of `data` to `fd`.
bool WriteAll(FileSystem& files, int fd, QByteArrayView data) {
    const char* at = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = files.Write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false; // a full disk, a file size limit, an I/O error
        at += written;
        left -= written;
    }
    return true;
}

// The new file takes the old one's permissions and stays its owner's when someone
// else (root) writes it. Only root may give a file away; anyone else makes it
// their own, as they would by saving it anew.
bool KeepOwnerAndMode(FileSystem& files, int fd, const Current& current) {
    if (!current.exists)
        return true;
    (void)files.Fchown(fd, current.status.st_uid, current.status.st_gid);
    return files.Fchmod(fd, current.status.st_mode & 07777) == 0;
}

// Syncs the folder of `path`, so that a rename in it survives a power cut. The new
// file is in place already; a failing sync only weakens that, so it is not
// reported.
void SyncFolder(FileSystem& files, const QByteArray& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    if (const int dir = files.Open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); dir >= 0) {
        (void)files.Fsync(dir);
        files.Close(dir);
    }
}

// Puts `text` in place of the file at `path` by way of `<path>.tmp`: written,
// flushed to disk, then renamed over the old file; the folder is synced last. On
// failure the old file is untouched and the temporary file gone. Run under the
// file's lock only: the temporary name is fixed, so that one left by a writer
// killed before its rename is reclaimed here.
bool ReplaceFile(FileSystem& files, const QByteArray& path, const Current& current,
                 QByteArrayView text) {
    const QByteArray temporary = path + ".tmp";
    files.Unlink(temporary.constData());
    const int fd = files.Open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = KeepOwnerAndMode(files, fd, current) && WriteAll(files, fd, text) &&
              files.Fdatasync(fd) == 0;
    ok = files.Close(fd) == 0 && ok;
    ok = ok && files.Rename(temporary.constData(), path.constData()) == 0;
    if (!ok) {
        files.Unlink(temporary.constData());
        return false;
    }
    SyncFolder(files, path);
    return true;
}

bool CanMakeAll(std::span<const Edit> edits) {
    for (const Edit& edit : edits)
        if (!CanSetValue(edit.section, edit.key, edit.value))
            return false;
    return true;
}

} // namespace

std::optional<QString> ReadProfileString(const QString& path, const QString& section,
                                         const QString& key) {
    // Only a regular file: a FIFO or a device in its place would block or never end.
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    const std::optional<QByteArrayView> value = FindValue(text, ToName(section), ToName(key));
    if (!value)
        return std::nullopt;
    return CutToCharacters(QString::fromUtf8(*value), kMaxValueCharacters);
}

bool WriteProfileStrings(FileSystem& files, const QString& path, std::span<const Edit> edits) {
    // A relative path would write wherever the program happened to start.
    if (!QDir::isAbsolutePath(path) || !CanMakeAll(edits) ||
        !MakeFolders(files, QFileInfo(path).absolutePath()))
        return false;
    const QString resolved = ResolvedPath(path);
    if (resolved.isEmpty() || !MakeFolders(files, QFileInfo(resolved).absolutePath()))
        return false;
    const QByteArray target = QFile::encodeName(resolved);
    FileLock lock(files, target + ".lock");
    if (!lock.TryLock(kLockWait))
        return false;

    // Read again under the lock, so that another instance's write is kept.
    const std::optional<Current> current = ReadCurrent(files, target);
    if (!current)
        return false;
    const std::optional<QByteArray> updated = SetValues(current->text, edits);
    if (!updated)
        return false;
    if (current->exists && *updated == current->text)
        return true;
    return ReplaceFile(files, target, *current, *updated);
}

bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value) {
    FileSystem files;
    const Edit edit{section.toUtf8(), key.toUtf8(), value.toUtf8()};
    return WriteProfileStrings(files, path, std::span(&edit, 1));
}

} // namespace velorin::profile
