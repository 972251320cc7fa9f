/*
 * Cuts an INI text into lines and splits them without copying: names, keys and values are views
 * into the caller's text. Scanner::next finds and classifies a line, then advances pos_, the only
 * state that changes. sectionName and splitEntry work from that Line's offsets alone.
 */
#include "settings/profile_scanner.h"

#include <cstring>

namespace velorin::profile {

namespace {

Line::Kind kindOf(QByteArrayView text, qsizetype start, qsizetype end) {
    qsizetype first = start;
    while (first < end && isBlank(text[first]))
        ++first;
    if (first == end)
        return Line::Kind::Blank;
    if (text[first] == ';')
        return Line::Kind::Comment;
    if (text[first] == '[')
        return Line::Kind::Section;
    return Line::Kind::Entry;
}

} // namespace

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

Scanner::Scanner(QByteArrayView text) : text_(text) {
    if (text_.startsWith(kByteOrderMark))
        pos_ = kByteOrderMark.size();
}

bool Scanner::next(Line& line) {
    const qsizetype size = text_.size();
    if (pos_ >= size)
        return false;
    line.start = pos_;
    const void* lf = std::memchr(text_.data() + pos_, '\n', size_t(size - pos_));
    qsizetype end = lf ? static_cast<const char*>(lf) - text_.data() : size;
    line.next = lf ? end + 1 : size;
    // A CR is dropped even when the text ends without an LF; a CR inside the line stays.
    if (end > pos_ && text_[end - 1] == '\r')
        --end;
    line.end = end;
    line.kind = kindOf(text_, line.start, end);
    pos_ = line.next;
    return true;
}

QByteArrayView Scanner::sectionName(const Line& line) const {
    const QByteArrayView body = text_.sliced(line.start, line.end - line.start);
    const qsizetype open = body.indexOf('[') + 1;
    qsizetype close = body.lastIndexOf(']');
    // With no closing bracket the name runs to the line's end: for "[abc", open is 1 and close
    // goes from -1 to 4.
    if (close < open)
        close = body.size();
    return trimmed(body.sliced(open, close - open));
}

Entry Scanner::splitEntry(const Line& line) const {
    const QByteArrayView body = text_.sliced(line.start, line.end - line.start);
    const qsizetype equals = body.indexOf('=');
    if (equals < 0)
        return {trimmed(body), {}, line.end, false};
    qsizetype valueStart = equals + 1;
    while (valueStart < body.size() && isBlank(body[valueStart]))
        ++valueStart;
    QByteArrayView value = trimmed(body.sliced(valueStart));
    // The size check keeps a lone quote from pairing with itself. Only one pair goes, so quotes
    // inside the pair encodedValue adds survive.
    if (value.size() >= 2 && isQuote(value.front()) && value.front() == value.back())
        value = value.sliced(1, value.size() - 2);
    // For "k = v" starting at offset 10, valueStart becomes 14, so replaceValue keeps the blank
    // after "=".
    return {trimmed(body.first(equals)), value, line.start + valueStart, true};
}

} // namespace velorin::profile
