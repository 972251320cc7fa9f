// The profile layer's file: one key of an INI file read or written at the moment
// it is asked, with nothing cached between calls. It stands in for the Windows
// profile service; the text rules are profile_text.h's.
#pragma once

#include <QString>

#include <optional>

namespace velorin::profile {

// A file larger than this is none the program wrote: it reads as missing and is
// never written, rather than read whole into memory at every key.
inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Reads the file at `path`: the value cut to kMaxValueCharacters, or nothing when
// the file, the section or the key is missing or the file cannot be read (or is
// larger than kMaxFileBytes).
std::optional<QString> ReadProfileString(const QString& path, const QString& section,
                                         const QString& key);

// Writes one value into the file at `path`, creating its folder and the file as
// needed. Under an exclusive lock (the file "<path>.lock", a FileLock; about two
// seconds of waiting at most) it reads the file again, writes the new text to
// "<path>.tmp", flushes it to disk, renames it over the old file (whose
// permissions and, where the writer may give them, owner and group it keeps; a
// symbolic link is written through) and syncs the folder. False when the path is
// not absolute, the value cannot be written, the lock is not had, the file is
// read-only or larger than kMaxFileBytes, or anything fails; the file is then as
// it was.
bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value);

} // namespace velorin::profile
