// An exclusive lock that holds across machines: the lock file is made whole
// beside its name and hard-linked to it (or, where the file system has no hard
// links, made by name with O_CREAT|O_EXCL); NFS and sshfs carry either out on
// the server, so of two copies on two machines sharing one home only one makes
// it. (flock() does not cross machines there: each mount keeps its own.) The
// file names its maker, as "<machine tag> <pid> <start time> <random token>",
// and is removed on release.
//
// A lock whose maker is gone is broken, so a crash never wedges the saves: on
// the maker's machine, when its process no longer runs (or the PID now belongs
// to a process started at another time); from any other machine, when the file
// is older than kStaleAfterSeconds by this machine's clock. A lock is broken by renaming
// it aside and removing it only when the file renamed is the one judged stale
// (its text, size and modification time); a fresh lock caught instead is linked
// back. The holder checks that its file is
// still in place, its text too (stillHeld), right before it renames its new
// file in.
//
// The file is named relative to its folder's descriptor, looked at before it is
// opened and never followed: a symbolic link, a folder, a device, a socket or a
// FIFO by that name is in the way.
#pragma once

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace velorin::profile {

class FileSystem;

// How old a lock or temporary file made on another machine must be before it is
// taken for left behind by a crash. A save holds the lock for milliseconds.
inline constexpr std::int64_t kStaleAfterSeconds = 20;

// Whether the file `status`, made by process `pid` (started at `start`, empty
// when not known) of the machine tagged `machine`, was left behind by a maker
// that is gone, by the rule above. Files that are not the maker's own lock are
// also left behind once older than kStaleAfterSeconds, with `anyMachine`.
bool isLeftBehind(FileSystem& files, const QByteArray& machine, pid_t pid, const QByteArray& start,
                  const struct stat& status, bool anyMachine);

// "<prefix><machine tag>.<pid>.<random hex>": a name of a file this process
// makes, which no other writer makes, and which says who made it.
QByteArray makerName(FileSystem& files, const QByteArray& prefix);

// Who made the file `name`, given as makerName makes it with `prefix`.
struct Maker {
    QByteArray machine;
    pid_t pid = 0;
};
std::optional<Maker> makerOf(const QByteArray& name, const QByteArray& prefix);

class FileLock {
public:
    enum class Result {
        Locked,
        Busy,     // another writer held it all the time given
        InTheWay, // something other than a plain file has the lock file's name
        Failed,   // the file could not be made (error() says why)
    };

    // `files` and the descriptor `folder` must outlive the lock.
    FileLock(FileSystem& files, int folder, QByteArray name);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Tries at once, then every few milliseconds until `wait` has passed.
    Result tryLock(std::chrono::milliseconds wait);
    // Whether the lock file by the name is still the one this lock made.
    bool stillHeld() const;
    // errno of the last Failed.
    int error() const { return error_; }

private:
    enum class Attempt { Locked, Busy, Again, InTheWay, Failed };
    Attempt tryOnce();
    Attempt make();
    Attempt makeWithoutLinks();
    bool writeHolder(int fd);
    std::optional<QByteArray> readText(const QByteArray& name, const struct stat& named) const;
    Attempt breakIfLeftBehind(const struct stat& named);

    FileSystem& files_;
    int folder_;
    QByteArray name_;
    bool held_ = false;
    int error_ = 0;
    QByteArray text_; // what this lock wrote in its file
};

} // namespace velorin::profile
