#include "settings/settings_store.h"

#include "settings/profile_file.h"

#include <QDir>
#include <QFile>

#include <limits>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace velorin {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        if (significant > 0 || digit != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        pattern = pattern << 4 | std::uint32_t(digit);
    }
    return static_cast<std::int32_t>(pattern); // $FFFFFFFF is -1
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0; // [0, kMax]
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > kMax)
            return std::nullopt; // so -2147483648 fails too
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// The home directory of the account the program runs as, from the user database;
// empty when it has none that is absolute.
QString AccountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr)
        return QString();
    const QString home = QFile::decodeName(found->pw_dir);
    return QDir::isAbsolutePath(home) ? home : QString();
}

} // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    if (text.front() == '$')
        return ParseHex(text.substr(1));
    return ParseDecimal(text);
}

QString DefaultSettingsDirectory() {
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return QDir::cleanPath(config);
    // Nor does an empty or relative HOME name a home: the account's own does.
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = AccountHome();
    // With no home at all the settings have no place: they read as missing and
    // every write reports its failure.
    if (home.isEmpty())
        return QString();
    return QDir::cleanPath(home + QStringLiteral("/.config"));
}

SettingsStore::SettingsStore(QString fileName, QString directory,
                             std::shared_ptr<profile::FileSystem> files)
    : fileName_(std::move(fileName)), directory_(std::move(directory)),
      files_(files ? std::move(files) : std::make_shared<profile::FileSystem>()) {}

QString SettingsStore::FilePath() const {
    return directory_.isEmpty() ? QString() : directory_ + QLatin1Char('/') + fileName_;
}

QString SettingsStore::ReadText(const QString& section, const QString& key,
                                const QString& fallback) const {
    return profile::ReadProfileString(FilePath(), section, key).value_or(fallback);
}

std::int32_t SettingsStore::ReadNumber(const QString& section, const QString& key,
                                       std::int32_t fallback) const {
    QByteArray text = ReadText(section, key, QString()).toUtf8();
    // The C form of hex: 0x1F reads as $1F.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.replace(0, 2, "$");
    return ParseInteger(std::string_view(text.constData(), std::size_t(text.size())))
        .value_or(fallback);
}

bool SettingsStore::ReadFlag(const QString& section, const QString& key, bool fallback) const {
    return ReadNumber(section, key, fallback ? 1 : 0) != 0;
}

void SettingsStore::Write(const SettingsEdits& edits) {
    if (!profile::WriteProfileStrings(*files_, FilePath(), edits.List()))
        throw WriteError("Unable to write to " + fileName_.toStdString());
}

void SettingsStore::WriteText(const QString& section, const QString& key, const QString& value) {
    Write(SettingsEdits().Text(section, key, value));
}

void SettingsStore::WriteNumber(const QString& section, const QString& key, std::int32_t value) {
    Write(SettingsEdits().Number(section, key, value));
}

void SettingsStore::WriteFlag(const QString& section, const QString& key, bool value) {
    Write(SettingsEdits().Flag(section, key, value));
}

} // namespace velorin
