#include "settings/settings_store.h"

#include "settings/profile_file.h"
#include "settings/profile_scanner.h"

#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace velorin {

namespace {

// The home directory of the account the program runs as, from the user database;
// empty when it has none that is absolute.
QByteArray accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return QByteArray();
    return QByteArray(found->pw_dir);
}

// One slash between names, none at the end (but for the root), no "." names.
QByteArray tidied(const QByteArray& path) {
    QByteArray tidy = "/";
    for (const QByteArray& name : path.split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        if (!tidy.endsWith('/'))
            tidy += '/';
        tidy += name;
    }
    return tidy;
}

// The reason a save failed, in the user's words, with the path it is about.
QString reasonOf(const profile::WriteResult& result) {
    const QString path = QFile::decodeName(result.path);
    switch (result.status) {
    case profile::WriteResult::Status::Written:
        return QString();
    case profile::WriteResult::Status::Busy:
        return QStringLiteral("Another Velorin is saving %1").arg(path);
    case profile::WriteResult::Status::InTheWay:
        return QStringLiteral("%1 is in the way").arg(path);
    case profile::WriteResult::Status::Failed:
        break;
    }
    switch (result.error) {
    case EROFS:
        return QStringLiteral("The file system of %1 is read-only").arg(path);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("No space is left on the disk for %1").arg(path);
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied: %1").arg(path);
    case ENOENT:
    case ENOTDIR:
        return path.startsWith(QLatin1Char('/'))
                   ? QStringLiteral("A folder on the way to %1 is missing").arg(path)
                   : QStringLiteral(
                         "No folder for the settings: neither XDG_CONFIG_HOME nor HOME is set");
    case EFBIG:
        return QStringLiteral("%1 is too large").arg(path);
    case EISDIR:
        return QStringLiteral("%1 is a folder").arg(path);
    case EINVAL:
        return QStringLiteral("%1 is not a file that Velorin can write").arg(path);
    default:
        return QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(result.error)),
                                            path);
    }
}

// Between two tries while another copy holds the lock.
constexpr std::chrono::milliseconds kRetryInterval{20};

WriteError errorOf(const QString& fileName, const profile::WriteResult& result) {
    return WriteError(
        QStringLiteral("Unable to write to %1.\n%2").arg(fileName, reasonOf(result)).toStdString());
}

} // namespace

// The saves that writeWithoutWaiting could not make at once, oldest first, and
// the timer that tries the oldest again.
class SettingsStore::Waiting {
public:
    struct Save {
        SettingsEdits edits;
        std::function<void(const WriteError&)> failed;
        std::chrono::steady_clock::time_point deadline;
    };

    Waiting(QString fileName, QByteArray directory, std::shared_ptr<profile::FileSystem> files)
        : fileName_(std::move(fileName)), directory_(std::move(directory)),
          files_(std::move(files)) {
        timer.setSingleShot(true);
        timer.setInterval(kRetryInterval);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { tryWaiting(); });
    }

    // Makes the waiting saves in order until one finds the lock held.
    void tryWaiting();

    std::deque<Save> saves;
    QTimer timer;

private:
    QString fileName_;
    QByteArray directory_;
    std::shared_ptr<profile::FileSystem> files_;
};

QByteArray defaultSettingsDirectory() {
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (config.startsWith('/'))
        return tidied(config);
    // Nor does an empty or relative HOME name a home: the account's own does.
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/'))
        home = accountHome();
    // With no home at all the settings have no place: they read as missing and
    // every write reports its failure.
    if (home.isEmpty())
        return QByteArray();
    return tidied(home + "/.config");
}

QString SettingsSnapshot::readText(const QString& section, const QString& key,
                                   const QString& fallback) const {
    const std::optional<QByteArrayView> value = profile::findValue(
        text_, profile::trimmed(section.toUtf8()), profile::trimmed(key.toUtf8()));
    if (!value)
        return fallback;
    return profile::cutToCharacters(QString::fromUtf8(*value), profile::kMaxValueCharacters);
}

std::int32_t SettingsSnapshot::readNumber(const QString& section, const QString& key,
                                          std::int32_t fallback) const {
    QByteArray text = readText(section, key, QString()).toUtf8();
    // The C form of hex: 0x1F reads as $1F.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.replace(0, 2, "$");
    return parseInteger(std::string_view(text.constData(), std::size_t(text.size())))
        .value_or(fallback);
}

bool SettingsSnapshot::readFlag(const QString& section, const QString& key, bool fallback) const {
    return readNumber(section, key, fallback ? 1 : 0) != 0;
}

SettingsStore::SettingsStore(QString fileName, QByteArray directory,
                             std::shared_ptr<profile::FileSystem> files)
    : fileName_(std::move(fileName)), directory_(std::move(directory)),
      files_(files ? std::move(files) : std::make_shared<profile::FileSystem>()) {}

SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;
SettingsStore::~SettingsStore() = default;

QByteArray SettingsStore::filePath() const {
    return directory_.isEmpty() ? QByteArray() : directory_ + '/' + QFile::encodeName(fileName_);
}

SettingsSnapshot SettingsStore::read() const {
    return SettingsSnapshot(
        profile::readProfile(*files_, directory_, QFile::encodeName(fileName_)));
}

void SettingsStore::write(const SettingsEdits& edits) {
    // The saves still waiting come first, in one replacement with this one.
    SettingsEdits all;
    if (waiting_) {
        for (const Waiting::Save& save : waiting_->saves)
            all.append(save.edits);
        waiting_->saves.clear();
        waiting_->timer.stop();
    }
    all.append(edits);
    const profile::WriteResult result =
        profile::writeProfileStrings(*files_, directory_, QFile::encodeName(fileName_), all.list());
    if (result.status != profile::WriteResult::Status::Written)
        throw errorOf(fileName_, result);
}

void SettingsStore::writeWithoutWaiting(const SettingsEdits& edits,
                                        std::function<void(const WriteError&)> failed) {
    // Kept apart from this store, which may be moved: the timer's slot reaches
    // only what it owns.
    if (!waiting_)
        waiting_ = std::make_unique<Waiting>(fileName_, directory_, files_);
    waiting_->saves.push_back(
        {edits, std::move(failed), std::chrono::steady_clock::now() + profile::kLockWait});
    if (waiting_->saves.size() == 1)
        waiting_->tryWaiting();
}

void SettingsStore::Waiting::tryWaiting() {
    while (!saves.empty()) {
        Save& save = saves.front();
        const profile::WriteResult result =
            profile::writeProfileStrings(*files_, directory_, QFile::encodeName(fileName_),
                                         save.edits.list(), std::chrono::milliseconds(0));
        if (result.status == profile::WriteResult::Status::Busy &&
            std::chrono::steady_clock::now() < save.deadline) {
            timer.start();
            return;
        }
        const Save done = std::move(save);
        saves.pop_front();
        if (result.status != profile::WriteResult::Status::Written && done.failed)
            done.failed(errorOf(fileName_, result));
    }
}

} // namespace velorin
