// Test support: the settings object made on a folder named as a QString, and the
// one-key saves and reads the tests use to set up and look at a file. The
// program itself only saves whole sets of keys (window_settings.h) and reads
// whole snapshots.
#pragma once

#include "settings/file_system.h"
#include "settings/profile_file.h"
#include "settings/settings_store.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>
#include <optional>

namespace velorin::testing {

inline SettingsStore storeIn(const QString& folder,
                             std::shared_ptr<profile::FileSystem> files = nullptr) {
    return SettingsStore(QStringLiteral("Velorin.ini"), QFile::encodeName(folder), std::move(files));
}

inline QString pathOf(const SettingsStore& store) {
    return QFile::decodeName(store.filePath());
}

inline void writeText(SettingsStore& store, const QString& section, const QString& key,
                      const QString& value) {
    store.write(SettingsEdits().text(section, key, value));
}
inline void writeNumber(SettingsStore& store, const QString& section, const QString& key,
                        std::int32_t value) {
    store.write(SettingsEdits().number(section, key, value));
}
inline void writeFlag(SettingsStore& store, const QString& section, const QString& key,
                      bool value) {
    store.write(SettingsEdits().flag(section, key, value));
}

// One key of the file at `path`, through the profile layer and the real file
// system: nothing when the file, the section or the key is missing.
inline std::optional<QString> readProfileString(const QString& path, const QString& section,
                                                const QString& key) {
    profile::FileSystem files;
    const QFileInfo info(path);
    const QByteArray text = profile::readProfile(files, QFile::encodeName(info.absolutePath()),
                                                 QFile::encodeName(info.fileName()));
    const std::optional<QByteArrayView> value =
        profile::findValue(text, section.toUtf8(), key.toUtf8());
    if (!value)
        return std::nullopt;
    return profile::cutToCharacters(QString::fromUtf8(*value), profile::kMaxValueCharacters);
}

inline bool writeProfileString(const QString& path, const QString& section, const QString& key,
                               const QString& value) {
    profile::FileSystem files;
    const QFileInfo info(path);
    const profile::Edit edit{section.toUtf8(), key.toUtf8(), value.toUtf8()};
    return profile::writeProfileStrings(files, QFile::encodeName(info.absolutePath()),
                                        QFile::encodeName(info.fileName()), std::span(&edit, 1))
               .status == profile::WriteResult::Status::Written;
}

} // namespace velorin::testing
