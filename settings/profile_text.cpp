#include "settings/profile_text.h"

#include "settings/profile_scanner.h"

namespace velorin::profile {

namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool hasNonAscii(QByteArrayView text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

bool hasLineBreak(QByteArrayView text) {
    return text.contains('\n') || text.contains('\r');
}

// A value that reading would change (blanks at an end, a quote pair around it).
bool needsQuotes(QByteArrayView value) {
    if (value.isEmpty())
        return false;
    return isBlank(value.front()) || isBlank(value.back()) ||
           (value.size() >= 2 && isQuote(value.front()) && value.front() == value.back());
}

QByteArray encodedValue(QByteArrayView value) {
    if (!needsQuotes(value))
        return value.toByteArray();
    return '"' + value.toByteArray() + '"';
}

// The ending new lines take: CRLF when the text's first line ends so, else LF.
QByteArrayView lineEnding(QByteArrayView text) {
    const qsizetype lf = text.indexOf('\n');
    if (lf > 0 && text[lf - 1] == '\r')
        return "\r\n";
    return "\n";
}

// Ends the text's last line, if it has no LF, so that a line can follow it. A
// lone CR there only needs its LF.
void endLastLine(QByteArray& text, QByteArrayView eol) {
    if (text.isEmpty() || text.back() == '\n')
        return;
    if (text.back() == '\r')
        text.append('\n');
    else
        text.append(eol);
}

// Where `key` of `section` is, or where it would go.
struct KeyPlace {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;      // keyFound: the key's line
    Line lastLine;     // sectionFound: the section's last entry, or its header
    Entry entry{};     // keyFound: the key's line split
};

KeyPlace locate(QByteArrayView text, QByteArrayView section, QByteArrayView key) {
    KeyPlace place;
    Scanner scanner(text);
    Line line;
    bool inSection = false;
    while (scanner.next(line)) {
        if (line.kind == Line::Kind::Section) {
            if (inSection)
                return place; // the first section of the name has ended
            if (namesMatch(scanner.sectionName(line), section)) {
                inSection = place.sectionFound = true;
                place.lastLine = line;
            }
        } else if (line.kind == Line::Kind::Entry && inSection) {
            place.lastLine = line;
            if (const Entry entry = scanner.splitEntry(line); namesMatch(entry.key, key)) {
                place.keyFound = true;
                place.keyLine = line;
                place.entry = entry;
                return place;
            }
        }
    }
    return place;
}

// The key's value replaced; the key keeps its spelling and the line its ending.
QByteArray replaceValue(QByteArrayView text, const KeyPlace& place, QByteArrayView encoded) {
    QByteArray out;
    out.reserve(text.size() + encoded.size() + 1);
    if (place.entry.hasEquals) {
        out.append(text.first(place.entry.valueStart));
    } else {
        out.append(text.first(place.keyLine.start));
        out.append(place.entry.key.data(), place.entry.key.size());
        out.append('=');
    }
    out.append(encoded);
    out.append(text.sliced(place.keyLine.end));
    return out;
}

// A line added after the section's last entry, before the blank lines and
// comments that usually lead into the next section.
QByteArray addToSection(QByteArrayView text, const KeyPlace& place, QByteArrayView entryLine,
                        QByteArrayView eol) {
    QByteArray out;
    out.reserve(text.size() + entryLine.size() + eol.size());
    out.append(text.first(place.lastLine.next));
    endLastLine(out, eol);
    out.append(entryLine);
    out.append(text.sliced(place.lastLine.next));
    return out;
}

// The section added at the end, after a blank line unless there is one already.
QByteArray addSection(QByteArrayView text, QByteArrayView section, QByteArrayView entryLine,
                      QByteArrayView eol) {
    QByteArray out;
    out.reserve(text.size() + section.size() + entryLine.size() + 3 * eol.size() + 2);
    out.append(text);
    const bool onlyMark = text.isEmpty() || text == kByteOrderMark;
    if (!onlyMark) {
        endLastLine(out, eol);
        Scanner scanner(text);
        Line line, last;
        while (scanner.next(line))
            last = line;
        if (last.kind != Line::Kind::Blank)
            out.append(eol);
    }
    out.append('[').append(section.data(), section.size()).append(']').append(eol);
    out.append(entryLine);
    return out;
}

} // namespace

bool namesMatch(QByteArrayView a, QByteArrayView b) {
    if (a.size() == b.size()) {
        qsizetype i = 0;
        while (i < a.size() && foldAscii(a[i]) == foldAscii(b[i]))
            ++i;
        if (i == a.size())
            return true;
    }
    if (!hasNonAscii(a) && !hasNonAscii(b))
        return false;
    if (!a.isValidUtf8() || !b.isValidUtf8())
        return false;
    return QString::compare(QString::fromUtf8(a), QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

std::optional<QByteArrayView> findValue(QByteArrayView text, QByteArrayView section,
                                        QByteArrayView key) {
    const KeyPlace place = locate(text, trimmed(section), trimmed(key));
    if (!place.keyFound)
        return std::nullopt;
    return place.entry.value;
}

bool canSetValue(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
    key = trimmed(key);
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value) &&
           !key.contains('=') && !key.startsWith(';') && !key.startsWith('[');
}

std::optional<QByteArray> setValue(QByteArrayView text, QByteArrayView section, QByteArrayView key,
                                   QByteArrayView value) {
    section = trimmed(section);
    key = trimmed(key);
    if (!canSetValue(section, key, value))
        return std::nullopt;
    const QByteArrayView eol = lineEnding(text);
    const QByteArray encoded = encodedValue(value);
    const KeyPlace place = locate(text, section, key);
    if (place.keyFound)
        return replaceValue(text, place, encoded);
    const QByteArray entryLine = key.toByteArray() + '=' + encoded + eol.toByteArray();
    if (place.sectionFound)
        return addToSection(text, place, entryLine, eol);
    return addSection(text, section, entryLine, eol);
}

std::optional<QByteArray> setValues(QByteArrayView text, std::span<const Edit> edits) {
    QByteArray out = text.toByteArray();
    for (const Edit& edit : edits) {
        std::optional<QByteArray> next = setValue(out, edit.section, edit.key, edit.value);
        if (!next)
            return std::nullopt;
        out = std::move(*next);
    }
    return out;
}

QString cutToCharacters(const QString& text, qsizetype count) {
    if (text.size() <= count)
        return text;
    qsizetype units = 0;
    for (qsizetype characters = 0; characters < count && units < text.size(); ++characters) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                          text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.first(units);
}

} // namespace velorin::profile
