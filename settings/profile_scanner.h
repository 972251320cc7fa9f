// The lines of an INI text, one at a time: what kind each is, a section line's
// name and an entry line's key and value. Pure functions on bytes; the rules for
// reading are in profile_text.h.
#pragma once

#include <QByteArrayView>

namespace velorin::profile {

// A UTF-8 byte-order mark: skipped at the start of a text, and kept there.
inline constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
inline bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// `text` without the blanks (spaces, tabs) at its ends.
QByteArrayView trimmed(QByteArrayView text);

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
    bool next(Line& line);
    QByteArrayView sectionName(const Line& line) const; // Section lines only
    Entry splitEntry(const Line& line) const;           // Entry lines only

private:
    QByteArrayView text_;
    qsizetype pos_ = 0;
};

} // namespace velorin::profile
