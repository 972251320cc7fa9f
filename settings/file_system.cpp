/*
 * Carries out the settings code's file operations as plain system calls, handing back their
 * results and leaving errno for the caller to read at once, as FileLock does. Nothing is retried
 * here. It also identifies processes: the machine tag, PID and start time that FileLock writes
 * into its lock come from here, and isLeftBehind later compares them with fresh answers. A
 * Descriptor owns one file descriptor and closes it through its FileSystem, which must therefore
 * outlive it.
 */
#include "settings/file_system.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace velorin::profile {

int FileSystem::openAt(int folder, const char* name, int flags, mode_t mode) {
    return ::openat(folder, name, flags, mode);
}
ssize_t FileSystem::read(int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, size);
}
// May write fewer bytes than asked without failing, so the caller has to compare the count, as
// FileLock::writeHolder does.
ssize_t FileSystem::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}
int FileSystem::fdatasync(int fd) {
    return ::fdatasync(fd);
}
int FileSystem::fsync(int fd) {
    return ::fsync(fd);
}
int FileSystem::close(int fd) {
    return ::close(fd);
}
int FileSystem::fstat(int fd, struct stat* status) {
    return ::fstat(fd, status);
}
// The size fetched is thrown away: the call is made for AT_STATX_FORCE_SYNC, which has a network
// file system bring its cached attributes up to date with the server. The empty path makes `fd`
// itself the file asked about.
int FileSystem::refreshAttributes(int fd) {
    struct statx status {};
    return ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &status);
}
int FileSystem::fstatat(int folder, const char* name, struct stat* status, int flags) {
    return ::fstatat(folder, name, status, flags);
}
ssize_t FileSystem::readlinkat(int folder, const char* name, char* buffer, size_t size) {
    return ::readlinkat(folder, name, buffer, size);
}
int FileSystem::faccessat(int folder, const char* name, int mode, int flags) {
    return ::faccessat(folder, name, mode, flags);
}
int FileSystem::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int FileSystem::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}
ssize_t FileSystem::flistxattr(int fd, char* names, size_t size) {
    return ::flistxattr(fd, names, size);
}
ssize_t FileSystem::fgetxattr(int fd, const char* name, void* value, size_t size) {
    return ::fgetxattr(fd, name, value, size);
}
int FileSystem::fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return ::fsetxattr(fd, name, value, size, flags);
}
int FileSystem::mkdirat(int folder, const char* name, mode_t mode) {
    return ::mkdirat(folder, name, mode);
}
int FileSystem::renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    return ::renameat(fromFolder, from, toFolder, to);
}
int FileSystem::unlinkat(int folder, const char* name, int flags) {
    return ::unlinkat(folder, name, flags);
}
// An empty list stands for an empty folder and for one that could not be opened alike.
QList<QByteArray> FileSystem::namesIn(int folder) {
    QList<QByteArray> names;
    // Opened anew because closedir() closes the descriptor it was given and reading moves its
    // position; `folder` stays open and unmoved.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (listing == nullptr) {
        // A failed fdopendir() does not take the descriptor over, so it is still ours to close.
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const struct dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(listing);
    return names;
}

int FileSystem::linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

namespace {

// A small file of /proc, whole; empty when it cannot be read.
QByteArray procText(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.read(4096).trimmed()
                                                                  : QByteArray();
}

} // namespace

// Twelve hex digits, so the tag holds neither the blank that separates a lock's fields nor the dot
// that separates makerName's. The boot id changes at each start: a lock from before a reboot looks
// like another machine's and is judged by age alone.
QByteArray FileSystem::machineTag() {
    if (machineTag_.isEmpty()) {
        struct utsname names {};
        ::uname(&names);
        // Copies in two PID namespaces of one host may share a PID: the namespace
        // tells them apart. Unreadable, it adds nothing.
        char pidNamespace[64] = {};
        // readlink() writes no terminating zero; the length it returns bounds the copy below, and
        // -1 counts as empty.
        const ssize_t length =
            ::readlink("/proc/self/ns/pid", pidNamespace, sizeof pidNamespace - 1);
        const QByteArray identity = QByteArray(names.nodename) + '\n' +
                                    procText("/proc/sys/kernel/random/boot_id") + '\n' +
                                    QByteArray(pidNamespace, length > 0 ? length : 0);
        machineTag_ =
            QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(12);
    }
    return machineTag_;
}

pid_t FileSystem::processId() {
    return ::getpid();
}

// Empty means that no such process was found, which isLeftBehind takes as the maker being gone.
QByteArray FileSystem::processStart(pid_t pid) {
    const QByteArray stat = procText(("/proc/" + QByteArray::number(pid) + "/stat").constData());
    // The command name in parentheses may hold blanks; the fields after it do not.
    const qsizetype close = stat.lastIndexOf(')');
    // Also reached when /proc is there but the process is not: kill() then fails with ESRCH.
    // Signal 0 only tests, and EPERM means that it runs under another user.
    if (close < 0) // no /proc: whether it runs, with no start time
        return ::kill(pid, 0) == 0 || errno == EPERM ? QByteArray("0") : QByteArray();
    // The start time is the 22nd field; the 3rd is the first after the name.
    const QList<QByteArray> fields = stat.sliced(close + 2).split(' ');
    // `close + 2` skips the parenthesis and the blank, so fields[0] is the 3rd field and the 22nd
    // is at 22 - 3 = 19.
    return fields.size() > 19 ? fields[19] : QByteArray();
}

std::int64_t FileSystem::now() {
    return std::int64_t(::time(nullptr));
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before the other is taken, or it would leak;
        // release() leaves `other` with -1, so only one of them closes it.
        close();
        files_ = other.files_;
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    close();
}

int Descriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int Descriptor::close() {
    // release() clears fd_ before the close, so a second call or the destructor does nothing, even
    // after a failed close.
    return fd_ >= 0 ? files_->close(release()) : 0;
}

QByteArray folderPathOf(FileSystem& files, int folder) {
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(folder);
    QByteArray path(4096, '\0');
    const ssize_t size =
        files.readlinkat(AT_FDCWD, link.constData(), path.data(), size_t(path.size()));
    // A result that fills the buffer may be cut short, and a target without a leading slash, such
    // as a pipe's, is no path.
    if (size <= 0 || size >= path.size() || path[0] != '/')
        return QByteArray();
    path.truncate(size);
    return path;
}

} // namespace velorin::profile
