#include "settings/settings_store.h"

#include "settings/profile_file.h"
#include "settings/profile_scanner.h"

#include <QFile>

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

} // namespace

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

QByteArray SettingsStore::filePath() const {
    return directory_.isEmpty() ? QByteArray() : directory_ + '/' + QFile::encodeName(fileName_);
}

SettingsSnapshot SettingsStore::read() const {
    return SettingsSnapshot(
        profile::readProfile(*files_, directory_, QFile::encodeName(fileName_)));
}

void SettingsStore::write(const SettingsEdits& edits) {
    const profile::WriteResult result = profile::writeProfileStrings(
        *files_, directory_, QFile::encodeName(fileName_), edits.list());
    const std::string message = "Unable to write to " + fileName_.toStdString();
    switch (result.status) {
    case profile::WriteResult::Status::Written:
        return;
    case profile::WriteResult::Status::Failed:
        throw WriteError(message);
    case profile::WriteResult::Status::InTheWay:
        throw WriteError(message + ": " + QFile::decodeName(result.inTheWay).toStdString() +
                         " is in the way");
    }
}

} // namespace velorin
