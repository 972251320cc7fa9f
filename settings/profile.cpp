#include "settings/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velorin::profile {

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
constexpr std::chrono::milliseconds kLockWait{2000};
constexpr std::chrono::milliseconds kLockPoll{2};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }

QByteArrayView Trimmed(QByteArrayView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool HasNonAscii(QByteArrayView text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

bool HasLineBreak(QByteArrayView text) {
    return text.contains('\n') || text.contains('\r');
}

// A value that reading would change (blanks at an end, a quote pair around it).
bool NeedsQuotes(QByteArrayView value) {
    if (value.isEmpty())
        return false;
    return IsBlank(value.front()) || IsBlank(value.back()) ||
           (value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back());
}

QByteArray EncodedValue(QByteArrayView value) {
    if (!NeedsQuotes(value))
        return value.toByteArray();
    return '"' + value.toByteArray() + '"';
}

// The ending new lines take: CRLF when the file's first line ends so, else LF.
QByteArrayView LineEnding(QByteArrayView text) {
    const qsizetype lf = text.indexOf('\n');
    if (lf > 0 && text[lf - 1] == '\r')
        return "\r\n";
    return "\n";
}

// Ends the text's last line, if it has no LF, so that a line can follow it. A
// lone CR there only needs its LF.
void EndLastLine(QByteArray& text, QByteArrayView eol) {
    if (text.isEmpty() || text.back() == '\n')
        return;
    if (text.back() == '\r')
        text.append('\n');
    else
        text.append(eol);
}

QByteArray ToName(const QString& name) { return Trimmed(name.toUtf8()).toByteArray(); }

// An exclusive lock on a lock file, held through flock(): the kernel lets go of
// it when its holder dies, so the lock of a killed process is free at once. (A
// lock that names its holder's PID inside the file, as QLockFile's does, stays
// for half a minute when the holder is killed before writing the PID.) The file
// is removed on release; a waiter that then locks the removed file tries again.
class FileLock {
public:
    explicit FileLock(QByteArray path) : path_(std::move(path)) {}
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
        if (fd_ < 0)
            return;
        ::unlink(path_.constData());
        ::close(fd_);
    }

    // False when the lock is not had within `wait`, or the file cannot be made.
    bool TryLock(std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const int fd = ::open(path_.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0)
                return false;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (IsStillNamed(fd)) {
                    fd_ = fd;
                    return true;
                }
            } else if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(fd);
                return false;
            }
            ::close(fd);
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(kLockPoll);
        }
    }

private:
    bool IsStillNamed(int fd) const {
        struct stat held {}, named {};
        return ::fstat(fd, &held) == 0 && ::stat(path_.constData(), &named) == 0 &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

    QByteArray path_;
    int fd_ = -1;
};

// Writes all of `data` to `fd`.
bool WriteAll(int fd, QByteArrayView data) {
    const char* at = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false; // a full disk, a file size limit, an I/O error
        at += written;
        left -= written;
    }
    return true;
}

// Puts `text` in place of the file at `path` by way of `<path>.tmp`: written,
// flushed to disk, then renamed over the old file, whose permissions it takes;
// the folder is synced last. On failure the old file is untouched and the
// temporary file gone. Run under the file's lock only: the temporary name is
// fixed, so that one left by a writer killed before its rename is reclaimed here.
bool ReplaceFile(const QString& path, QByteArrayView text) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;

    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (exists) {
        // The file stays its owner's when someone else (root) writes it. Only root
        // may give a file away; anyone else makes it their own, as they would by
        // saving it anew.
        (void)::fchown(fd, old.st_uid, old.st_gid);
    }
    bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, text) &&
              ::fdatasync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        // The new file is in place already; a failing sync only weakens its
        // survival of a power cut, so it is not reported.
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The file a write replaces: the target of a symbolic link, so that the link stays.
QString RealPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace

Scanner::Scanner(QByteArrayView text) : text_(text) {
    if (text_.startsWith(kByteOrderMark))
        pos_ = kByteOrderMark.size();
}

bool Scanner::Next(Line& line) {
    const qsizetype size = text_.size();
    if (pos_ >= size)
        return false;
    line.start = pos_;
    const void* lf = std::memchr(text_.data() + pos_, '\n', size_t(size - pos_));
    qsizetype end = lf ? static_cast<const char*>(lf) - text_.data() : size;
    line.next = lf ? end + 1 : size;
    if (end > pos_ && text_[end - 1] == '\r')
        --end;
    line.end = end;
    pos_ = line.next;

    qsizetype first = line.start;
    while (first < end && IsBlank(text_[first]))
        ++first;
    if (first == end)
        line.kind = Line::Kind::Blank;
    else if (text_[first] == ';')
        line.kind = Line::Kind::Comment;
    else if (text_[first] == '[')
        line.kind = Line::Kind::Section;
    else
        line.kind = Line::Kind::Entry;
    return true;
}

QByteArrayView Scanner::SectionName(const Line& line) const {
    const QByteArrayView body = text_.sliced(line.start, line.end - line.start);
    const qsizetype open = body.indexOf('[') + 1;
    qsizetype close = body.lastIndexOf(']');
    if (close < open)
        close = body.size();
    return Trimmed(body.sliced(open, close - open));
}

Entry Scanner::SplitEntry(const Line& line) const {
    const QByteArrayView body = text_.sliced(line.start, line.end - line.start);
    const qsizetype equals = body.indexOf('=');
    if (equals < 0)
        return {Trimmed(body), {}, line.end, false};
    qsizetype valueStart = equals + 1;
    while (valueStart < body.size() && IsBlank(body[valueStart]))
        ++valueStart;
    QByteArrayView value = Trimmed(body.sliced(valueStart));
    if (value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back())
        value = value.sliced(1, value.size() - 2);
    return {Trimmed(body.first(equals)), value, line.start + valueStart, true};
}

bool NamesMatch(QByteArrayView a, QByteArrayView b) {
    if (a.size() == b.size()) {
        qsizetype i = 0;
        while (i < a.size() && FoldAscii(a[i]) == FoldAscii(b[i]))
            ++i;
        if (i == a.size())
            return true;
    }
    if (!HasNonAscii(a) && !HasNonAscii(b))
        return false;
    if (!a.isValidUtf8() || !b.isValidUtf8())
        return false;
    return QString::compare(QString::fromUtf8(a), QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

namespace {

// Where `key` of `section` is, or where it would go.
struct Place {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;      // keyFound: the key's line
    Line lastLine;     // sectionFound: the section's last entry, or its header
    Entry entry{};     // keyFound: the key's line split
};

Place Locate(QByteArrayView text, QByteArrayView section, QByteArrayView key) {
    Place place;
    Scanner scanner(text);
    Line line;
    bool inSection = false;
    while (scanner.Next(line)) {
        switch (line.kind) {
        case Line::Kind::Section:
            if (inSection)
                return place; // the first section of the name has ended
            if (NamesMatch(scanner.SectionName(line), section)) {
                inSection = place.sectionFound = true;
                place.lastLine = line;
            }
            break;
        case Line::Kind::Entry:
            if (!inSection)
                break;
            place.lastLine = line;
            if (const Entry entry = scanner.SplitEntry(line); NamesMatch(entry.key, key)) {
                place.keyFound = true;
                place.keyLine = line;
                place.entry = entry;
                return place;
            }
            break;
        case Line::Kind::Blank:
        case Line::Kind::Comment:
            break;
        }
    }
    return place;
}

} // namespace

std::optional<QByteArrayView> FindValue(QByteArrayView text, QByteArrayView section,
                                        QByteArrayView key) {
    const Place place = Locate(text, Trimmed(section), Trimmed(key));
    if (!place.keyFound)
        return std::nullopt;
    return place.entry.value;
}

std::optional<QByteArray> SetValue(QByteArrayView text, QByteArrayView section,
                                   QByteArrayView key, QByteArrayView value) {
    section = Trimmed(section);
    key = Trimmed(key);
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || key.contains('=') ||
        key.startsWith(';') || key.startsWith('['))
        return std::nullopt;
    const QByteArrayView eol = LineEnding(text);
    const QByteArray encoded = EncodedValue(value);
    const Place place = Locate(text, section, key);
    QByteArray out;
    out.reserve(text.size() + section.size() + key.size() + encoded.size() + 8);

    if (place.keyFound) {
        // Replace the value only; the key keeps its spelling and the line its ending.
        const Line& line = place.keyLine;
        if (place.entry.hasEquals) {
            out.append(text.first(place.entry.valueStart));
        } else {
            out.append(text.first(line.start));
            out.append(place.entry.key.data(), place.entry.key.size());
            out.append('=');
        }
        out.append(encoded);
        out.append(text.sliced(line.end));
        return out;
    }

    const QByteArray entryLine = key.toByteArray() + '=' + encoded + eol.toByteArray();
    if (place.sectionFound) {
        // After the section's last entry, before the blank lines and comments that
        // usually lead into the next section.
        const Line& after = place.lastLine;
        out.append(text.first(after.next));
        EndLastLine(out, eol);
        out.append(entryLine);
        out.append(text.sliced(after.next));
        return out;
    }

    out.append(text);
    const bool onlyMark = text.isEmpty() || text == kByteOrderMark;
    if (!onlyMark) {
        EndLastLine(out, eol);
        // A blank line between sections, unless there is one already.
        Scanner scanner(text);
        Line line, last;
        while (scanner.Next(line))
            last = line;
        if (last.kind != Line::Kind::Blank)
            out.append(eol);
    }
    out.append('[').append(section.data(), section.size()).append(']').append(eol);
    out.append(entryLine);
    return out;
}

QString CutToCharacters(const QString& text, qsizetype count) {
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

std::optional<QString> ReadProfileString(const QString& path, const QString& section,
                                         const QString& key) {
    // Only a regular file: a FIFO or a device in its place would block or never end.
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    const std::optional<QByteArrayView> value = FindValue(text, ToName(section), ToName(key));
    if (!value)
        return std::nullopt;
    return CutToCharacters(QString::fromUtf8(*value), kMaxValueCharacters);
}

bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value) {
    // A relative path would write wherever the program happened to start.
    if (!QDir::isAbsolutePath(path) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;

    FileLock lock(QFile::encodeName(path) + ".lock");
    if (!lock.TryLock(kLockWait))
        return false;

    // Read again under the lock, so that another instance's write is kept.
    const QString real = RealPath(path);
    QByteArray text;
    QFile current(real);
    const bool exists = current.exists();
    if (exists) {
        // A file made read-only is respected, never replaced; nor is what is not a file.
        const QFileInfo info(real);
        if (!info.isFile() || !info.isWritable() || info.size() > kMaxFileBytes ||
            !current.open(QIODevice::ReadOnly))
            return false;
        text = current.readAll();
        if (current.error() != QFileDevice::NoError)
            return false;
        current.close();
    }

    const std::optional<QByteArray> updated =
        SetValue(text, ToName(section), ToName(key), value.toUtf8());
    if (!updated)
        return false;
    if (exists && *updated == text)
        return true;
    return ReplaceFile(real, *updated);
}

} // namespace velorin::profile
