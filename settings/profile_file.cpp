#include "settings/profile_file.h"

#include "settings/file_lock.h"
#include "settings/profile_scanner.h"
#include "settings/profile_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velorin::profile {

namespace {

constexpr std::chrono::milliseconds kLockWait{2000};

QByteArray ToName(const QString& name) { return Trimmed(name.toUtf8()).toByteArray(); }

// Writes all of `data` to `fd`.
bool WriteAll(int fd, QByteArrayView data) {
    const char* at = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false; // a full disk, a file size limit, an I/O error
        at += written;
        left -= written;
    }
    return true;
}

// Syncs the folder of `path`, so that a rename in it survives a power cut. The new
// file is in place already; a failing sync only weakens that, so it is not
// reported.
void SyncFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

// Puts `text` in place of the file at `path` by way of `<path>.tmp`: written,
// flushed to disk, then renamed over the old file, whose permissions it takes;
// the folder is synced last. On failure the old file is untouched and the
// temporary file gone. Run under the file's lock only: the temporary name is
// fixed, so that one left by a writer killed before its rename is reclaimed here.
bool ReplaceFile(const QString& path, QByteArrayView text) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;

    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (exists) {
        // The file stays its owner's when someone else (root) writes it. Only root
        // may give a file away; anyone else makes it their own, as they would by
        // saving it anew.
        (void)::fchown(fd, old.st_uid, old.st_gid);
    }
    bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, text) &&
              ::fdatasync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    SyncFolder(path);
    return true;
}

// The file a write replaces: the target of a symbolic link, so that the link stays.
QString RealPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// The file's text as it is now, or nothing when it may not be replaced: a file
// made read-only is respected, and what is not a file is left alone. `exists`
// tells whether there was a file at all.
std::optional<QByteArray> CurrentText(const QString& path, bool& exists) {
    QFile current(path);
    exists = current.exists();
    if (!exists)
        return QByteArray();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isWritable() || info.size() > kMaxFileBytes ||
        !current.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = current.readAll();
    if (current.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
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

bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value) {
    // A relative path would write wherever the program happened to start.
    if (!QDir::isAbsolutePath(path) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;

    FileLock lock(QFile::encodeName(path) + ".lock");
    if (!lock.TryLock(kLockWait))
        return false;

    // Read again under the lock, so that another instance's write is kept.
    const QString real = RealPath(path);
    bool exists = false;
    const std::optional<QByteArray> text = CurrentText(real, exists);
    if (!text)
        return false;
    const std::optional<QByteArray> updated =
        SetValue(*text, ToName(section), ToName(key), value.toUtf8());
    if (!updated)
        return false;
    if (exists && *updated == *text)
        return true;
    return ReplaceFile(real, *updated);
}

} // namespace velorin::profile
