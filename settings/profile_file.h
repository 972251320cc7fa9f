// The profile layer's file: an INI file read whole, or changed by a set of edits
// in one replacement, at the moment it is asked, with nothing cached between
// calls. It stands in for the Windows profile service; the text rules are
// profile_text.h's. Paths are bytes, as the kernel takes them.
//
// Where the file is: the kernel resolves every name. The settings folder is opened
// once (links in its path followed by the kernel), and every later step is
// relative to that descriptor. When the file's name is a symbolic link, its target
// is followed from the folder the link is in (a chain of at most 40 links): the
// target's folder is opened by the kernel, relative to the link's folder, and the
// file is the target's last name in it. So reads and writes reach the same file,
// which is the file the kernel itself would open. A link is refused, for root too,
// where others may plant one (the kernel's protected_symlinks rule, made stricter):
// in a sticky or world-writable folder, a link owned by neither this user (the
// effective one) nor the folder's owner. A link that leads into a folder that
// does not exist is refused too: no folder is ever made along a link's target.
// Each link is opened (O_PATH|O_NOFOLLOW) once, and its owner and target are
// taken from that one descriptor, so a link swapped in between is never followed.
#pragma once

#include "settings/profile_text.h"

#include <QByteArray>

#include <chrono>
#include <span>

namespace velorin::profile {

class FileSystem;

// A file larger than this is none the program wrote: it reads as missing and is
// never written, rather than read whole into memory.
inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// The whole text of the file `name` in the folder `folder` (an absolute path):
// opened once without blocking and never as a controlling terminal, its type and
// size taken from the open descriptor, read whole. Empty when the folder or the
// file is missing, when the file is not a regular file (a FIFO, a device) or is
// larger than kMaxFileBytes, when a link on the way is refused, or when anything
// fails: reads never fail, they find nothing.
QByteArray readProfile(FileSystem& files, const QByteArray& folder, const QByteArray& name);

struct WriteResult {
    enum class Status {
        Written,
        Failed,   // `error` says why (an errno value), `path` of what
        InTheWay, // `path` names what stands where the lock or temporary file goes
        Busy,     // another writer held the lock all the time given; `path` is the file's
    };
    Status status = Status::Failed;
    QByteArray path;
    int error = 0;
};

// How long a save waits for another writer's lock when not told otherwise.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// Makes every edit, in order, in one replacement of the file `name` in `folder`
// (an absolute path), the file found as above; the links stay links. When the
// settings folder is missing it is made, with the folders above it, private to
// their owner (0700); a folder whose name is a link is never made. Under the
// exclusive lock "<file>.lock" beside the file (a FileLock, which holds across
// machines; waited for `lockWait` at most) it reads the file once, makes the
// edits, writes the new text to a temporary file of its own beside it
// ("<file>.tmp.<machine>.<pid>.<random>", made new, never group- or
// world-writable), gives it the old file's owner and group where the writer may,
// its extended attributes (its POSIX ACL with them; "security." ones are the
// system's to set) and its permissions, flushes it to disk, closes the old file
// (so that no descriptor is open on it: FUSE would move a file open at its
// rename aside and leave no file by the name), checks that the lock is still its
// own, renames the new file over the old one (the name always stands for one
// whole file) and syncs the folder. A text that comes out as it was is not
// written at all.
//
// Where the owner cannot be kept (only root may give a file away), the new file
// is the writer's; where the group cannot be kept, the new file gives its group
// nothing and loses any set-ID bit: access is never widened.
//
// Leftovers are removed under the lock, and only ones that are plain files of
// this user's or of the folder's owner: a "<file>.tmp" of earlier versions
// (anything else by that name, or by the lock's, is InTheWay), and temporary
// files, lock files not yet linked and broken locks whose maker is gone by the lock's rule
// (file_lock.h) or that are older than kStaleAfterSeconds. Nothing else is removed or truncated.
//
// Failed when the folder is not absolute, an edit cannot be made so that it
// reads back, a link is refused, the file is not a regular file, is read-only (no
// write permission bit: read-only for root too), may not be written by this
// user, is larger than kMaxFileBytes, its attributes cannot be kept, or anything
// else fails. On failure the file is as it was, no edit of the call is in it,
// and nothing was made but the settings folder.
WriteResult writeProfileStrings(FileSystem& files, const QByteArray& folder, const QByteArray& name,
                                std::span<const Edit> edits,
                                std::chrono::milliseconds lockWait = kLockWait);

} // namespace velorin::profile
