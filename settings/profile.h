// The profile layer: one key of an INI file read or written at the moment it is
// asked, with nothing cached between calls. It stands in for the Windows profile
// service and knows nothing of the keys the program keeps.
//
// How a file reads (the bytes are taken as UTF-8; invalid bytes are kept as they are):
// - Lines end at LF; one CR before the LF (or at the end of the file) belongs to
//   the ending. A UTF-8 byte-order mark at the start is skipped.
// - Blank lines and lines whose first non-blank character is ";" are skipped.
// - A line whose first non-blank character is "[" opens a section; its name runs
//   to the last "]" of the line (to the end of the line when there is none).
// - Any other line is an entry: the key is the text before the first "=", the
//   value the text after it (a line with no "=" is a key with an empty value).
//   Entries before the first section belong to none and are never found.
// - Names and values lose the blanks (spaces, tabs) around them; then one pair of
//   matching single or double quotes around a value is removed.
// - Names match without regard to case. Of repeated sections only the first is
//   seen, and of repeated keys in it only the first.
//
// How a file is written: only the one entry's line changes (the key keeps its
// spelling in the file), or one line is added after the section's last entry, or
// the section is added at the end; every other byte stays. New lines take the
// file's line ending. A value that reading would alter is written in double quotes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace velorin::profile {

// A value longer than this many characters reads back cut to its first 1023.
inline constexpr qsizetype kMaxValueCharacters = 1023;

// A file larger than this is none the program wrote: it reads as missing and is
// never written, rather than read whole into memory at every key.
inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// One line of the text. Offsets index the whole text, byte-order mark included.
struct Line {
    enum class Kind { Blank, Comment, Section, Entry };
    Kind kind = Kind::Blank;
    qsizetype start = 0; // first byte of the line
    qsizetype end = 0;   // one past its last byte, the line ending excluded
    qsizetype next = 0;  // first byte of the following line
};

// An entry line split at its first "=".
struct Entry {
    QByteArrayView key;      // trimmed
    QByteArrayView value;    // trimmed, one pair of quotes removed
    qsizetype valueStart;    // where the value's text starts, after "=" and blanks
    bool hasEquals;
};

// Walks the lines of an INI text in order. The text must outlive the scanner.
class Scanner {
public:
    explicit Scanner(QByteArrayView text);
    bool Next(Line& line);
    QByteArrayView SectionName(const Line& line) const; // Section lines only
    Entry SplitEntry(const Line& line) const;           // Entry lines only

private:
    QByteArrayView text_;
    qsizetype pos_ = 0;
};

// Case-blind comparison of two trimmed names: ASCII letters always; other
// letters when both names are valid UTF-8.
bool NamesMatch(QByteArrayView a, QByteArrayView b);

// The value of `key` in the first `section`, or nothing when either is missing.
// The view points into `text`.
std::optional<QByteArrayView> FindValue(QByteArrayView text, QByteArrayView section,
                                        QByteArrayView key);

// The text with `key` of `section` set to `value`; nothing when a name or the
// value cannot be written so that it reads back (a line break in any of them,
// "=" in the key, a key starting with ";" or "[").
std::optional<QByteArray> SetValue(QByteArrayView text, QByteArrayView section,
                                   QByteArrayView key, QByteArrayView value);

// The first `count` characters (code points) of `text`.
QString CutToCharacters(const QString& text, qsizetype count);

// Reads the file at `path`: the value cut to kMaxValueCharacters, or nothing when
// the file, the section or the key is missing or the file cannot be read (or is
// larger than kMaxFileBytes).
std::optional<QString> ReadProfileString(const QString& path, const QString& section,
                                         const QString& key);

// Writes one value into the file at `path`, creating its folder and the file as
// needed. Under an exclusive lock (the file "<path>.lock", held with flock() so
// that a dead process's lock is free at once; about two seconds of waiting at
// most) it reads the file
// again, writes the new text to "<path>.tmp", flushes it to disk, renames it over
// the old file (whose permissions and, where the writer may give them, owner and
// group it keeps; a symbolic link is written through) and syncs the folder. False
// when the path is not absolute, the value cannot be written, the lock is not had,
// the file is read-only or larger than kMaxFileBytes, or anything fails; the file
// is then as it was.
bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value);

} // namespace velorin::profile
