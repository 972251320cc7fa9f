// The profile layer's text rules: how an INI text reads, and the text with one
// key set. Pure functions on bytes; the file they come from and go to is
// profile_file.h's. They know nothing of the keys the program keeps.
//
// How a text reads (the bytes are taken as UTF-8; invalid bytes are kept as they are):
// - Lines end at LF; one CR before the LF (or at the end of the text) belongs to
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
// How a key is set: only the one entry's line changes (the key keeps its
// spelling in the text), or one line is added after the section's last entry, or
// the section is added at the end; every other byte stays. New lines take the
// text's line ending. A value that reading would alter is written in double quotes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>

namespace velorin::profile {

// A value longer than this many characters reads back cut to its first 1023.
inline constexpr qsizetype kMaxValueCharacters = 1023;

// Case-blind comparison of two trimmed names: ASCII letters always; other
// letters when both names are valid UTF-8.
bool namesMatch(QByteArrayView a, QByteArrayView b);

// The value of `key` in the first `section`, or nothing when either is missing.
// The view points into `text`.
std::optional<QByteArrayView> findValue(QByteArrayView text, QByteArrayView section,
                                        QByteArrayView key);

// Whether `key` of `section` can hold `value` so that it reads back: no line
// break in any of them, no "=" in the key, and a key that starts with neither
// ";" nor "[". Blanks around the names do not count.
bool canSetValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);

// The text with `key` of `section` set to `value`; nothing when canSetValue
// refuses them.
std::optional<QByteArray> setValue(QByteArrayView text, QByteArrayView section, QByteArrayView key,
                                   QByteArrayView value);

// One key to set: the names and the value, as UTF-8.
struct Edit {
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

// The text with every edit made, in order, each as setValue makes it; nothing
// when any one of them is refused.
std::optional<QByteArray> setValues(QByteArrayView text, std::span<const Edit> edits);

// The first `count` characters (code points) of `text`.
QString cutToCharacters(const QString& text, qsizetype count);

} // namespace velorin::profile
