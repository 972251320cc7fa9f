// The profile layer's file: keys of an INI file read or written at the moment
// they are asked for, with nothing cached between calls. It stands in for the
// Windows profile service; the text rules are profile_text.h's.
#pragma once

#include "settings/profile_text.h"

#include <QString>

#include <optional>
#include <span>

namespace velorin::profile {

class FileSystem;

// A file larger than this is none the program wrote: it reads as missing and is
// never written, rather than read whole into memory at every key.
inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Reads the file at `path`: the value cut to kMaxValueCharacters, or nothing when
// the file, the section or the key is missing or the file cannot be read (or is
// larger than kMaxFileBytes).
std::optional<QString> ReadProfileString(const QString& path, const QString& section,
                                         const QString& key);

// Makes every edit, in order, in one replacement of the file at `path`. The file
// replaced is the end of the chain of symbolic links `path` may be, which stay
// links. Missing folders are made, private to their owner (0700). Under an
// exclusive lock on "<file>.lock" (a FileLock; about two seconds of waiting at
// most) it reads the file once, makes the edits, writes the new text to
// "<file>.tmp" (a new file never group- or world-writable; an old file's owner,
// group and permissions are kept, the owner where the writer may give it), flushes
// it to disk, renames it over the file and syncs the folder. A text that comes out
// as it was is not written at all.
//
// False when the path is not absolute, an edit cannot be made so that it reads
// back, the lock is not had, the file is not a regular file, is read-only (no
// write permission bit: read-only for root too), may not be written by this user
// or is larger than kMaxFileBytes, or anything else fails; the file is then as it
// was, and no edit of the call is in it.
bool WriteProfileStrings(FileSystem& files, const QString& path, std::span<const Edit> edits);

// One edit, through the real file system.
bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value);

} // namespace velorin::profile
